// The cut-in screen's view of the story: the panels' label records in the
// script state, the script's speed and fast-forward, the scene restore, the
// character effects taken down on closing, the models' readiness and the
// busy flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/wrd_cutin_story.h"
#include "support/log_capture.h"
#include "wrd_chara_fixture.h"

namespace {

using q7test::kAsha;

class WrdCutInStoryTest : public q7test::WrdCharaTest {
 protected:
  void SetUp() override {
    q7test::WrdCharaTest::SetUp();
    made_ = std::make_unique<WrdCutInStory>(*manager_);
  }
  WrdCutInStory& Story() { return *made_; }
  std::unique_ptr<WrdCutInStory> made_;
};

TEST_F(WrdCutInStoryTest, PanelLabelsGoToTheScriptStatesRecords) {
  Story().StorePanelLabel(0, "fl_in_1");
  Story().StorePanelLabel(2, "fl_talk");
  EXPECT_STREQ(state_->kinema_text[0], "fl_in_1");
  EXPECT_STREQ(state_->kinema_text[2], "fl_talk");

  const std::string long_label(sizeof(state_->kinema_text[1]), 'x');
  Story().StorePanelLabel(1, "fl_wait");
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { Story().StorePanelLabel(1, long_label.c_str()); });
  EXPECT_STREQ(state_->kinema_text[1], "fl_wait") << "a label that does not fit leaves the record as it was";
  EXPECT_NE(log.find("panel 1's label is longer than 99 characters"), std::string::npos) << log;

  Story().StorePanelLabel(3, "fl_in");
  Story().StorePanelLabel(-1, "fl_in");
  Story().StorePanelLabel(0, nullptr);
  EXPECT_STREQ(state_->kinema_text[0], "fl_in_1") << "panels outside 0-2 and no label change nothing";
}

TEST_F(WrdCutInStoryTest, TheScreenRunsAtTheScriptsSpeed) {
  EXPECT_FLOAT_EQ(Story().GetSpeedFactor(), manager_->Story().speed_factor);
  EXPECT_FALSE(Story().IsSkipping());
  manager_->Story().speed_factor = 6.0f;
  EXPECT_FLOAT_EQ(Story().GetSpeedFactor(), 6.0f);
  EXPECT_TRUE(Story().IsSkipping());
  EXPECT_FALSE(Story().IsRestoringScene());
  manager_->Restore().restore_state = 3;
  EXPECT_TRUE(Story().IsRestoringScene());
  manager_->Restore().restore_state = 0;
}

TEST_F(WrdCutInStoryTest, ClosingTakesDownEveryCharacterEffect) {
  for (int32_t s = 0; s < kWrdCharaEffectCount; ++s) {
    state_->chara_effect_entry[s] = s + 1;
    runtime_->chara_effect_handle[s] = s;
  }
  Story().ClearCharaEffects();
  for (int32_t s = 0; s < kWrdCharaEffectCount; ++s) {
    EXPECT_EQ(state_->chara_effect_entry[s], -1) << s;
    EXPECT_EQ(runtime_->chara_effect_handle[s], -1) << s;
  }
}

TEST_F(WrdCutInStoryTest, ModelsReadyAndTheBusyFlag) {
  Ready(kAsha, 1);
  EXPECT_TRUE(Story().AreCharaModelsReady());
  EXPECT_EQ(Story().IsCutInBusy(), 0);
  Story().SetCutInBusy(5);
  EXPECT_EQ(Story().IsCutInBusy(), 1);
  Story().SetCutInBusy(0);
  EXPECT_EQ(Story().IsCutInBusy(), 0);
}

}  // namespace
