// The engine's debug-menu trees made at server creation: the remote folders and the local menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_server_fixture.h"
#include "kernel/debug/debug_menu_item.h"
#include "kernel/debug/debug_menu_trees.h"
#include "kernel/debug/debug_meter.h"
#include "kernel/debug/debug_position_manager.h"
#include "kernel/debug/debug_remote_menu.h"
#include "kernel/debug/debug_window_server.h"

namespace gs_test {
// Named so that the file can share a chunk with the folder's other test files.
namespace debug_remote_trees_test {
namespace {

std::vector<std::string> DebugRemoteTreesChildNames(const KtDebugRemoteMenuFolder* folder) {
  std::vector<std::string> names;
  if (folder == nullptr) return names;
  for (auto* child = folder->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    names.emplace_back(child->GetName());
  }
  return names;
}

class EngineRemoteFoldersTest : public GameServerFixture {
 protected:
  void SetUp() override {
    GameServerFixture::SetUp();
    LinkPendingDebugMenuItems();  // as the module start does
  }
};

int32_t CountItems(const KtDebugMenuItem* item) {
  int32_t count = 0;
  for (auto* child = item->first_child(); child != nullptr; child = child->next_sibling()) {
    EXPECT_EQ(child->parent(), item);
    count += 1 + CountItems(child);
  }
  return count;
}

// The n-th child of `item` (0-based), or null.
KtDebugMenuItem* DebugRemoteTreesChild(const KtDebugMenuItem* item, int32_t n) {
  KtDebugMenuItem* child = item != nullptr ? item->first_child() : nullptr;
  while (child != nullptr && n-- > 0) child = child->next_sibling();
  return child;
}

int32_t ChildCount(const KtDebugMenuItem* item) {
  int32_t count = 0;
  for (auto* child = item->first_child(); child != nullptr; child = child->next_sibling()) ++count;
  return count;
}

TEST_F(EngineRemoteFoldersTest, ServerCreationBuildsTheLocalMenuAndMeters) {
  Start();
  ASSERT_TRUE(started_);
  KtDebugMenuRoot* root = GetDebugMenuRoot();
  ASSERT_NE(root, nullptr);
  KtDebugMenuItem* top = GetDebugMenuTopItem();
  EXPECT_EQ(root->first_child(), top);
  EXPECT_EQ(CountItems(top), kKtEngineLocalItemCount);
  KtDebugMenuItem** table = KtGetEngineLocalItems();
  for (int32_t i = 0; i < kKtEngineLocalItemCount; ++i) {
    ASSERT_NE(table[i], nullptr) << i;
    // Parents are listed before their children, so deleting from the end goes children first.
    for (int32_t j = i + 1; j < kKtEngineLocalItemCount; ++j) EXPECT_NE(table[j], table[i]->parent());
  }
  EXPECT_EQ(table[kKtEngineLocalItemCount], nullptr);
  EXPECT_EQ(ChildCount(top), 5);
  // Children counts in link order: Environment, Debug, Tool, System, Extend.
  const int32_t environment[] = {1, 4, 3, 3, 3, 2, 1, 3};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(ChildCount(DebugRemoteTreesChild(DebugRemoteTreesChild(top, 0), i)), environment[i]) << i;
  KtDebugMenuItem* debug_meter = DebugRemoteTreesChild(DebugRemoteTreesChild(top, 1), 3);
  EXPECT_EQ(ChildCount(debug_meter), 4);
  EXPECT_EQ(ChildCount(DebugRemoteTreesChild(debug_meter, 0)), 2);  // "Force" first
  KtDebugMenuItem* system = DebugRemoteTreesChild(top, 3);
  EXPECT_EQ(ChildCount(system), 4);
  EXPECT_EQ(ChildCount(DebugRemoteTreesChild(system, 3)), 0);         // "Request Exit" last
  EXPECT_EQ(ChildCount(DebugRemoteTreesChild(DebugRemoteTreesChild(top, 1), 4)), 8);  // the window-creating actions
  EXPECT_EQ(ChildCount(DebugRemoteTreesChild(DebugRemoteTreesChild(top, 4), 0)), 7);  // "Enable" and six groups
  EXPECT_NE(KtGetDebugMeterCpu(), nullptr);
  EXPECT_NE(KtGetDebugMeterVpu(), nullptr);
  EXPECT_NE(KtDebugWindowServer::GetInstance(), nullptr);
  EXPECT_NE(KtDebugPositionManager::GetInstance(), nullptr);

  // The listing names the engine's items by the labels they were made with.
  std::string listing;
  auto print = [](int32_t depth, const char* name, void* user) {
    *static_cast<std::string*>(user) += std::string(depth * 2, ' ') + name + "\n";
  };
  EXPECT_EQ(KtDumpEngineDebugTrees(print, &listing), 1 + kKtEngineLocalItemCount + 1 + kKtEngineRemoteFolderCount);
  EXPECT_EQ(listing.rfind("Local debug menu\n  Environment\n    Sdk Info\n      1800\n", 0), 0u) << listing;
  EXPECT_NE(listing.find("\n    Debug Dip Switch & Param\n      Switch\n        Switch  0\n"), std::string::npos);
  EXPECT_NE(listing.find("\nRemote debug menu\n  KtLib\n    Env\n      Sdk\n"), std::string::npos);

  // Teardown: every item once (a double delete would trip the heap), the top item stays.
  server_.reset();
  EXPECT_EQ(GetDebugMenuRoot(), nullptr);
  EXPECT_EQ(KtGetDebugMeterCpu(), nullptr);
  EXPECT_EQ(KtDebugWindowServer::GetInstance(), nullptr);
  EXPECT_EQ(KtDebugPositionManager::GetInstance(), nullptr);
  for (int32_t i = 0; i < kKtEngineLocalItemSlots; ++i) EXPECT_EQ(table[i], nullptr);
  EXPECT_EQ(top->parent(), nullptr);
  EXPECT_EQ(top->first_child(), nullptr);
  EXPECT_NE(top->flags() & kKtDebugMenuItemStatic, 0);
}

TEST_F(EngineRemoteFoldersTest, ServerCreationBuildsTheFoldersUnderKtLib) {
  Start();
  ASSERT_TRUE(started_);
  KtDebugRemoteMenuFolder* root = GetDebugRemoteMenuRoot();
  ASSERT_NE(root, nullptr);
  KtDebugRemoteMenuFolder* lib = GetDebugRemoteMenuFolder("KtLib", '/');
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetParent(), root);
  EXPECT_EQ(DebugRemoteTreesChildNames(lib),
            (std::vector<std::string>{"Env", "Debug", "Tool", "Kernel", "Hardware", "System", "Platform"}));
  EXPECT_EQ(DebugRemoteTreesChildNames(GetDebugRemoteMenuFolder("KtLib/Env", '/')),
            (std::vector<std::string>{"Sdk", "Svn", "Define", "Cri", "Screen"}));
  EXPECT_EQ(DebugRemoteTreesChildNames(GetDebugRemoteMenuFolder("KtLib/Hardware", '/')),
            (std::vector<std::string>{"Env", "Job", "File", "Sound", "Font", "Light", "Postprocess", "Resource",
                                      "Model", "Render Target", "Draw State", "Texture State", "Pad"}));
  EXPECT_EQ(DebugRemoteTreesChildNames(GetDebugRemoteMenuFolder("KtLib/System", '/')),
            (std::vector<std::string>{"Game Server", "Task"}));

  // Same names in two places are two folders with their own flags.
  KtDebugRemoteMenuFolder* hardware_model = GetDebugRemoteMenuFolder("KtLib/Hardware/Model", '/');
  KtDebugRemoteMenuFolder* debug_model = GetDebugRemoteMenuFolder("KtLib/Debug/Model", '/');
  ASSERT_NE(hardware_model, nullptr);
  ASSERT_NE(debug_model, nullptr);
  EXPECT_NE(hardware_model, debug_model);
  EXPECT_EQ(hardware_model->GetFlags(), 2);
  EXPECT_EQ(debug_model->GetFlags(), 4);
  EXPECT_EQ(GetDebugRemoteMenuFolder("KtLib/Env/Screen", '/')->GetFlags(), 4);

  for (const char* path : {"KtLib/Hardware/Postprocess", "KtLib/Hardware/Render Target", "KtLib/Hardware/Light",
                           "KtLib/Tool/Render Target Viewer", "KtLib/Kernel/Heap", "KtLib/Debug/Dip SAP"}) {
    KtDebugRemoteMenuFolder* folder = GetDebugRemoteMenuFolder(path, '/');
    ASSERT_NE(folder, nullptr) << path;
    char text[128];
    folder->GetPath(text, sizeof(text), '/');
    EXPECT_STREQ(text, path);
    EXPECT_EQ(folder->GetRoot(), root);
  }
  KtDebugRemoteMenuFolder** table = KtGetEngineRemoteFolders();
  for (int32_t i = 0; i < kKtEngineRemoteFolderCount; ++i) EXPECT_NE(table[i], nullptr) << i;
  EXPECT_EQ(table[0], lib);
  EXPECT_STREQ(table[kKtEngineRemoteFolderCount - 1]->GetName(), "Task");

  // A pack of another subsystem under one of them is orphaned, not broken, by the teardown.
  auto* pack = new KtDebugRemoteMenuWidgetPack(GetDebugRemoteMenuFolder("KtLib/Hardware/Light", '/'), "lamp", 1, 1);
  pack->SetWidget(0, new KtDebugRemoteMenuCheckBox(pack->GetFolder(), "On"));
  server_.reset();
  EXPECT_EQ(GetDebugRemoteMenuFolder("KtLib", '/'), nullptr);
  EXPECT_EQ(DebugRemoteTreesChildNames(root), std::vector<std::string>{});
  for (int32_t i = 0; i < kKtEngineRemoteFolderCount; ++i) EXPECT_EQ(table[i], nullptr) << i;
  EXPECT_EQ(pack->GetFolder()->GetParent(), nullptr);
  delete pack;

  // A second server builds them again under the same root.
  Start();
  EXPECT_EQ(GetDebugRemoteMenuRoot(), root);
  EXPECT_NE(GetDebugRemoteMenuFolder("KtLib/Hardware/Light", '/'), nullptr);
}

}  // namespace
}  // namespace debug_remote_trees_test
}  // namespace gs_test
