#include "kernel/debug/debug_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/debug/debug_display.h"
#include "kernel/debug/debug_meter.h"
#include "kernel/debug/debug_position_manager.h"
#include "kernel/debug/debug_window_server.h"

namespace {

TEST(DebugWindowTest, RecreatingThePrintWindowKeepsExactlyOne) {
  KtDeleteDebugPrintWindow();
  const int32_t before = KtDebugTextWindow::live_count();
  KtDebugTextWindow* first = KtRecreateDebugPrintWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(KtGetDebugPrintWindow(), first);
  KtDebugTextWindow* second = KtRecreateDebugPrintWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(KtGetDebugPrintWindow(), second);
  EXPECT_EQ(KtDebugTextWindow::live_count(), before + 1);
  KtDeleteDebugPrintWindow();
  EXPECT_EQ(KtGetDebugPrintWindow(), nullptr);
  EXPECT_EQ(KtDebugTextWindow::live_count(), before);
}

TEST(DebugWindowTest, ServerCloseDeletesTheWindowAndIgnoresNull) {
  KtDebugWindowServer server;
  const int32_t before = KtDebugTextWindow::live_count();
  auto* window = new KtDebugTextWindow("text");
  server.Show(window, 1);
  EXPECT_EQ(KtDebugTextWindow::live_count(), before + 1);
  server.Close(window);
  EXPECT_EQ(KtDebugTextWindow::live_count(), before);
  server.Close(nullptr);
  // Any window kind goes through the base destructor.
  server.Close(new KtDebugDisplayMeter(nullptr));
  server.Close(new KtDebugGraphWindow("graph"));
}

TEST(DebugWindowTest, DisplayWindowsAndWidgetsAreInert) {
  KtDebugMeterCpu meter;
  std::unique_ptr<KtDebugWindowBase> windows[] = {
      std::make_unique<KtDebugDisplayHeap>(0),    std::make_unique<KtDebugDisplayEnv>(),
      std::make_unique<KtDebugDisplayFile>(),     std::make_unique<KtDebugDisplaySound>(),
      std::make_unique<KtDebugDisplayJob>(),      std::make_unique<KtDebugDisplayMeter>(&meter),
      std::make_unique<KtDebugDisplayPlatform>(), std::make_unique<KtDebugMeterWindow>("meter"),
  };
  for (auto& window : windows) {
    window->Update();
    window->Draw();
    window->Print("%d %s", 1, "x");
    EXPECT_EQ(window->GetWidth(), 0);
    EXPECT_EQ(window->GetAlpha(), 0.0f);
    EXPECT_EQ(window->GetSelectedIndex(), -1);
  }

  int32_t calls = 0;
  KtDebugWindowWidgetFuncButton button([](void* data) { ++*static_cast<int32_t*>(data); }, &calls);
  button.OnClick();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(button.user_data(), &calls);
  EXPECT_NE(button.callback(), nullptr);
  EXPECT_EQ(button.state(), 0);
  KtDebugWindowWidgetSelector selector;
  EXPECT_EQ(selector.GetWidth(), 0.0f);
  EXPECT_EQ(selector.Layout(12.5f), 12.5f);
}

struct Position : KtDebugPosition {};

TEST(DebugPositionManagerTest, KeepsTheMouseAndAListOfPositions) {
  KtDebugPositionManager manager;
  EXPECT_EQ(manager.GetMouse(), nullptr);
  auto* mouse = reinterpret_cast<KtMouse*>(&manager);  // only the pointer is kept
  manager.SetMouse(mouse);
  EXPECT_EQ(manager.GetMouse(), mouse);

  Position a, b, c;
  manager.Push(&a);
  manager.Push(&b);
  manager.Push(&c);
  manager.Push(&b);  // already listed
  manager.Push(nullptr);
  EXPECT_EQ(manager.head(), &c);
  EXPECT_EQ(c.next(), &b);
  EXPECT_EQ(b.next(), &a);
  EXPECT_EQ(a.next(), nullptr);

  EXPECT_EQ(manager.Remove(&b), 1);
  EXPECT_EQ(b.next(), nullptr);
  EXPECT_EQ(c.next(), &a);
  EXPECT_EQ(manager.Remove(&b), 0);
  EXPECT_EQ(manager.Remove(&c), 1);
  EXPECT_EQ(manager.head(), &a);
  EXPECT_EQ(manager.Remove(&a), 1);
  EXPECT_EQ(manager.head(), nullptr);
}

TEST(DebugTreeDumpTest, CountsEveryNode) {
  KtDebugTreeNode leaf2{"leaf2", nullptr, nullptr};
  KtDebugTreeNode leaf1{"leaf1", nullptr, &leaf2};
  KtDebugTreeNode inner{nullptr, &leaf1, nullptr};
  KtDebugTreeNode sibling{"sibling", nullptr, &inner};
  KtDebugTreeNode root{"root", &sibling, nullptr};
  EXPECT_EQ(KtDebugDumpTree(&root), 5);
  EXPECT_EQ(KtDebugDumpTree(&leaf2), 1);
  EXPECT_EQ(KtDebugDumpTree(nullptr), 0);
  // The root's own siblings are not part of its tree.
  EXPECT_EQ(KtDebugDumpTree(&leaf1), 1);

  // With a print of our own: depth-first, each node with its depth; no name prints as "".
  std::string listing;
  auto print = [](int32_t depth, const char* name, void* user) {
    *static_cast<std::string*>(user) += std::to_string(depth) + ":" + name + ";";
  };
  EXPECT_EQ(KtDebugDumpTree(&root, print, &listing), 5);
  EXPECT_EQ(listing, "0:root;1:sibling;1:;2:leaf1;2:leaf2;");
}

}  // namespace
