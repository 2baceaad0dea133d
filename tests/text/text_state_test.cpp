#include "text/text_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "text/font.h"
#include "text/text_install.h"
#include "support/scoped_engine_globals.h"

namespace {

class TextStateTest : public ::testing::Test {
 protected:
  TextStateTest() : server_(1 << 16), packet_("main", 0x1000) {}
  void SetUp() override {
    KtTextInstall();
    // The "Font" module's start-up, as the engine runs it.
    const KtModule& font = KtGetHardwareLayerModules()[8];
    ASSERT_NE(font.HardInit, nullptr);
    font.HardInit();
  }
  void TearDown() override { KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot); }

  // Runs `body` on a thread bound to drawing slot `slot`.
  template <class Body>
  static void OnSlot(int32_t slot, KtDynamicPacket* packet, Body body) {
    std::thread thread([&] {
      KtGraphicBindThread(nullptr, packet, slot);
      body();
    });
    thread.join();
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
};

TEST_F(TextStateTest, FontStartUpGivesSevenCleanStates) {
  for (int32_t i = 0; i < kKtTextStateCount; ++i) {
    const KtTextState* state = KtTextGetState(i);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->overlay_queue.count, 0);
    EXPECT_EQ(state->user_queue.count, 0);
    EXPECT_EQ(state->enabled, 1);
    EXPECT_EQ(state->pushable.single_pass_shadow, 1);
  }
  EXPECT_EQ(KtTextGetState(kKtTextStateCount), nullptr);
  EXPECT_EQ(KtTextGetState(-1), nullptr);
  for (int32_t i = 0; i < kKtFontSlotCount; ++i) {
    const KtFont* font = KtTextGetFont(i);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->empty());
    EXPECT_EQ(font->index.Lookup(0), -1);
  }
}

TEST_F(TextStateTest, ASnapshotReachesTheWorkerWithItsListsEmptied) {
  ASSERT_NE(KtGetEngineServices().text, nullptr);
  KtITextService& text = KtGetTextService();

  KtGraphicBindThread(nullptr, &packet_, 0);
  KtTextState* main_state = KtTextGetCurrentState();
  ASSERT_EQ(main_state, KtTextGetState(0));
  int32_t records[3] = {};
  main_state->overlay_queue = KtTextList{&records[0], &records[1], 2};
  main_state->user_queue = KtTextList{&records[2], &records[2], 1};
  main_state->enabled = 0;
  main_state->pushable.shadow_type = 3;
  main_state->pushable.size = 1.5f;

  KtTextState* snapshot = text.SnapshotState();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_GE(reinterpret_cast<const char*>(snapshot), server_.base());  // in the thread's frame memory
  EXPECT_LT(reinterpret_cast<const char*>(snapshot), server_.end());
  EXPECT_EQ(std::memcmp(snapshot, main_state, sizeof(KtTextState)), 0);

  OnSlot(3, nullptr, [&] {
    text.ApplyState(snapshot);
    const KtTextState* worker_state = KtTextGetCurrentState();
    ASSERT_EQ(worker_state, KtTextGetState(3));
    EXPECT_EQ(worker_state->overlay_queue.count, 0);
    EXPECT_EQ(worker_state->overlay_queue.first, nullptr);
    EXPECT_EQ(worker_state->user_queue.count, 0);
    EXPECT_EQ(worker_state->enabled, 0);
    EXPECT_EQ(worker_state->pushable.shadow_type, 3);
    EXPECT_EQ(worker_state->pushable.size, 1.5f);
  });
  // The starter's own state keeps its lists.
  EXPECT_EQ(main_state->overlay_queue.count, 2);
  // Other states are untouched.
  EXPECT_EQ(KtTextGetState(2)->pushable.shadow_type, 0);
}

TEST_F(TextStateTest, ThreadsWithoutADrawingSlotHaveNoState) {
  KtITextService& text = KtGetTextService();
  KtGraphicBindThread(nullptr, &packet_, 0);
  KtTextState* snapshot = text.SnapshotState();
  ASSERT_NE(snapshot, nullptr);
  OnSlot(kKtGraphicNoSlot, &packet_, [&] {
    EXPECT_EQ(KtTextGetCurrentState(), nullptr);
    EXPECT_EQ(text.SnapshotState(), nullptr);
    text.ApplyState(snapshot);  // nothing to copy into
  });
  // A slot without frame memory cannot take a snapshot.
  OnSlot(1, nullptr, [&] { EXPECT_EQ(text.SnapshotState(), nullptr); });
  for (int32_t i = 0; i < kKtTextStateCount; ++i) EXPECT_EQ(KtTextGetState(i)->enabled, 1);
}

TEST_F(TextStateTest, EndOfFrameEmptiesTheListsOfEveryState) {
  ASSERT_NE(KtGetEngineServices().text, nullptr);
  for (int32_t i = 0; i < kKtTextStateCount; ++i) {
    KtTextState* state = KtTextGetState(i);
    state->user_queue.count = 5;
    state->pushable.shadow_type = i;
  }
  KtGetTextService().ResetFrame();
  for (int32_t i = 0; i < kKtTextStateCount; ++i) {
    const KtTextState* state = KtTextGetState(i);
    EXPECT_EQ(state->user_queue.count, 0);
    EXPECT_EQ(state->pushable.shadow_type, i);
  }
}

}  // namespace
