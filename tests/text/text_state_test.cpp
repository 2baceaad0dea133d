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
    for (int32_t counter : state->counters) EXPECT_EQ(counter, 0);
    EXPECT_EQ(state->enabled, 1);
    EXPECT_EQ(state->shader_shadow, 0);
  }
  EXPECT_EQ(KtTextGetState(kKtTextStateCount), nullptr);
  EXPECT_EQ(KtTextGetState(-1), nullptr);
  for (int32_t i = 0; i < kKtFontRecordCount; ++i) {
    const KtFontRecord* font = KtFontGetRecord(i);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->loaded, 0);
    EXPECT_EQ(font->glyph_index.Lookup(0), -1);
  }
}

TEST_F(TextStateTest, ASnapshotReachesTheWorkerWithItsCountersCleared) {
  ASSERT_NE(KtGetEngineServices().text, nullptr);
  KtITextService& text = KtGetTextService();

  KtGraphicBindThread(nullptr, &packet_, 0);
  KtTextState* main_state = KtTextGetCurrentState();
  ASSERT_EQ(main_state, KtTextGetState(0));
  for (int32_t i = 0; i < kKtTextCounterCount; ++i) main_state->counters[i] = 100 + i;
  KtFontSetEnabled(0);
  KtFontSetShaderShadow(3);
  for (size_t i = 0; i < sizeof(main_state->drawing); ++i) main_state->drawing[i] = static_cast<uint8_t>(i);

  KtTextState* snapshot = text.SnapshotState();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_GE(reinterpret_cast<const char*>(snapshot), server_.base());  // in the thread's frame memory
  EXPECT_LT(reinterpret_cast<const char*>(snapshot), server_.end());
  EXPECT_EQ(std::memcmp(snapshot, main_state, kKtTextStateSize), 0);

  OnSlot(3, nullptr, [&] {
    text.ApplyState(snapshot);
    const KtTextState* worker_state = KtTextGetCurrentState();
    ASSERT_EQ(worker_state, KtTextGetState(3));
    for (int32_t counter : worker_state->counters) EXPECT_EQ(counter, 0);
    EXPECT_EQ(KtFontGetEnabled(), 0);
    EXPECT_EQ(KtFontGetShaderShadow(), 3);
    EXPECT_EQ(std::memcmp(worker_state->drawing, main_state->drawing, sizeof(main_state->drawing)), 0);
  });
  // The starter's own state keeps its counters.
  EXPECT_EQ(main_state->counters[11], 111);
  // Other states are untouched.
  EXPECT_EQ(KtTextGetState(2)->shader_shadow, 0);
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
    KtFontSetEnabled(0);                // no state: no effect anywhere
  });
  // A slot without frame memory cannot take a snapshot.
  OnSlot(1, nullptr, [&] { EXPECT_EQ(text.SnapshotState(), nullptr); });
  for (int32_t i = 0; i < kKtTextStateCount; ++i) EXPECT_EQ(KtTextGetState(i)->enabled, 1);
}

TEST_F(TextStateTest, EndOfFrameClearsTheCountersOfEveryState) {
  ASSERT_NE(KtGetEngineServices().text, nullptr);
  for (int32_t i = 0; i < kKtTextStateCount; ++i) {
    KtTextState* state = KtTextGetState(i);
    for (int32_t& counter : state->counters) counter = 5;
    state->shader_shadow = i;
  }
  KtGetTextService().ResetFrame();
  for (int32_t i = 0; i < kKtTextStateCount; ++i) {
    const KtTextState* state = KtTextGetState(i);
    for (int32_t counter : state->counters) EXPECT_EQ(counter, 0);
    EXPECT_EQ(state->shader_shadow, i);
  }
}

}  // namespace
