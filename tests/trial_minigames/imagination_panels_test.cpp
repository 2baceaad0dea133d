// The picture dig's question panel, clear banner and miss flash over a
// recording flash player: the guide opened and closed (closing a closed guide
// does nothing), hidden with "fl_open_out" or "fl_out", the banner's in-done
// from the step after its timeline stops until "fl_out", a release that does
// not wait for an animation, and the miss flash from 30/30 down to 1/30 (a
// second miss starting it again).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial_minigames/imagination_panels.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace imagination_panels_test {

namespace {

std::string PanelLabel(int32_t slot, const char* label) {
  char line[64];
  std::snprintf(line, sizeof(line), "GotoLabel %d #%08x 1", slot, KtStringHash(label));
  return line;
}

class GuideTexts : public ImaginationPanelTexts {
 public:
  const char16_t* GuideLine(bool open) override { return open ? u"Close the guide" : u"Open the guide"; }
  void ShowGuideButton(FlashSlots&, int32_t, const char* part) override { buttons += part == std::string("p_bt_03_sys_square"); }
  int32_t buttons = 0;
};

TEST(ImaginationQuestionPanel, TheGuideOpensClosesAndDecidesHowThePanelLeaves) {
  RecordingFlashSlots flash;
  GuideTexts texts;
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    ImaginationQuestionPanel panel;
    panel.Load(flash, "x", 1, nullptr);
    panel.Setup(u"Which picture shows the ferry?");
    for (int32_t i = 0; i < 4 && !panel.IsIdle(); ++i) panel.Step(flash, texts);
    ASSERT_TRUE(panel.IsIdle());
    const int32_t slot = panel.GetSlot();
    const std::string s = std::to_string(slot);
    EXPECT_TRUE(flash.HasCall("CreateTextDictionary " + s + " 2"));
    panel.Show(flash, texts);
    panel.Step(flash, texts);
    panel.Step(flash, texts);
    EXPECT_GE(texts.buttons, 1) << "the glyph follows the language every step";
    EXPECT_EQ(flash.CountCalls(PanelLabel(slot, "fl_in")), 1);
    const int32_t texts_before = flash.CountCalls("SetDictionaryText " + s);
    panel.CloseGuide(flash, texts);  // closed already: nothing
    EXPECT_EQ(flash.CountCalls("SetDictionaryText " + s), texts_before);
    EXPECT_EQ(flash.CountCalls(PanelLabel(slot, "fl_close")), 0);
    panel.OpenGuide(flash, texts);
    EXPECT_TRUE(panel.IsGuideOpen());
    EXPECT_EQ(flash.CountCalls(PanelLabel(slot, "fl_open")), 1);
    if (!open) {
      panel.CloseGuide(flash, texts);
      EXPECT_EQ(flash.CountCalls(PanelLabel(slot, "fl_close")), 1);
    }
    panel.Hide(flash);
    EXPECT_EQ(flash.CountCalls(PanelLabel(slot, open ? "fl_open_out" : "fl_out")), 1);
    EXPECT_EQ(flash.CountCalls(PanelLabel(slot, open ? "fl_out" : "fl_open_out")), 0);
    panel.Step(flash, texts);
    EXPECT_TRUE(panel.IsIdle());
    EXPECT_EQ(panel.GetSlot(), -1);
  }
}

TEST(ImaginationClearBanner, InDoneAfterTheTimelineStopsAndAReleaseThatDoesNotWait) {
  RecordingFlashSlots flash;
  ImaginationClearBanner banner;
  banner.Load(flash, "x", 1, nullptr);
  for (int32_t i = 0; i < 4 && !banner.IsIdle(); ++i) banner.Step(flash);
  ASSERT_TRUE(banner.IsIdle());
  const int32_t slot = banner.GetSlot();
  flash.playing.insert(slot);
  banner.In(flash);
  banner.Step(flash);
  EXPECT_FALSE(banner.IsInDone()) << "still playing";
  flash.playing.clear();
  EXPECT_FALSE(banner.IsInDone()) << "not before the next step";
  banner.Step(flash);
  EXPECT_TRUE(banner.IsInDone());
  banner.Step(flash);
  EXPECT_TRUE(banner.IsInDone()) << "until fl_out";
  flash.playing.insert(slot);
  banner.Out(flash);
  EXPECT_FALSE(banner.IsInDone());
  banner.Release();  // while going out: no wait for the animation
  banner.Step(flash);
  EXPECT_TRUE(banner.IsIdle());
  EXPECT_EQ(banner.GetSlot(), -1);
  EXPECT_EQ(flash.CountCalls("Release " + std::to_string(slot)), 1);
}

TEST(ImaginationMissHolder, AMissFadesFromThirtyThirtiethsToOneAndASecondStartsItAgain) {
  ImaginationMissHolder miss;
  miss.Setup();
  miss.Start();
  EXPECT_FALSE(miss.GetRecord().visible);
  miss.Trigger();
  for (int32_t left = 30; left >= 1; --left) {
    const ImaginationMissRecord r = miss.GetRecord();
    ASSERT_TRUE(r.visible) << left;
    EXPECT_FLOAT_EQ(r.alpha, left / 30.0f);
    miss.Update(1.0f / 60.0f);
  }
  EXPECT_FALSE(miss.GetRecord().visible) << "gone after 30 frames";
  EXPECT_EQ(miss.GetRecord().alpha, 0.0f);
  miss.Trigger();
  for (int32_t i = 0; i < 10; ++i) miss.Update(1.0f / 60.0f);
  miss.Trigger();
  EXPECT_FLOAT_EQ(miss.GetRecord().alpha, 1.0f) << "restarted at full strength";
  EXPECT_EQ(miss.GetFramesLeft(), 30);
}

}  // namespace

}  // namespace imagination_panels_test
