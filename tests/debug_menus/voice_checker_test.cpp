// The voice checker over a voice sheet of our own with gaps between its cue
// numbers: numbers without a name are skipped, the names sorted ignoring case
// and grouped by speaker, and the voice list's buttons reach the sound
// manager (play, stop, prepare, pause, the stick's speeds). Render commands
// run at once (the test thread is the queue's window thread).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "debug_menus/voice_checker.h"
#include "kernel/thread.h"
#include "media/game_sound_manager.h"
#include "shell/checker_pad.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "support/game_sound_fixture.h"
#include "support/temp_folder.h"

namespace {

class VoiceCheckerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(q7test::StartGameSound(folder_.text()));
    ASSERT_TRUE(q7test::LoadTestCueSheet(GameSoundManager::kSheetVoice, {{3, "V_RUNO_002"},
                                           {4, "v_adel_001"},
                                           {90, "V_RUNO_001"},
                                           {91, "V_ADEL_000"},
                                           {16383, "V_MIRA_000"},
                                           {16384, "V_ZETA_000"}}));  // beyond the numbers the checker asks for
    sound_ = GameSoundManager::GetInstance();
    queue_ = std::make_unique<RenderCommandQueue>();
    queue_->SetWindowThreadId(KtGetCurrentThreadId());
  }
  void TearDown() override { q7test::StopGameSound(); }
  void Press(uint32_t buttons) {
    checker_.Step(buttons);
    checker_.Step(0u);
  }

  q7test::TempFolder folder_{"q7_voice_checker"};
  GameSoundManager* sound_ = nullptr;
  std::unique_ptr<RenderCommandQueue> queue_;
  VoiceChecker checker_;
};

TEST_F(VoiceCheckerTest, SkipsNumbersWithoutANameAndGroupsBySpeaker) {
  checker_.Open(nullptr, queue_.get());
  checker_.Step(0u);
  ASSERT_EQ(checker_.phase(), VoiceChecker::kGroups);
  const std::vector<std::string> names(checker_.voiceNames().begin(), checker_.voiceNames().end());
  EXPECT_EQ(names, (std::vector<std::string>{"V_ADEL_000", "v_adel_001", "V_MIRA_000", "V_RUNO_001", "V_RUNO_002"}));
  std::vector<std::string> groups;
  for (const VoiceGroup& group : checker_.voiceGroups()) groups.push_back(std::to_string(group.count) + group.names[0]);
  EXPECT_EQ(groups, (std::vector<std::string>{"2V_ADEL_000", "1V_MIRA_000", "2V_RUNO_001"}));
  // The group panel shows each group's first name, the cursor's row white.
  const std::vector<CheckerLine> lines = checker_.namePanel()->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_STREQ(lines[0].narrow, "V_ADEL_000");
  EXPECT_EQ(lines[0].color, kCheckerWhite);
  EXPECT_STREQ(lines[2].narrow, "V_RUNO_001");
  EXPECT_EQ(lines[2].color, kCheckerGrey);
  EXPECT_FLOAT_EQ(lines[2].y, 320.0f);
  checker_.Close();
}

TEST_F(VoiceCheckerTest, TheVoiceListPlaysPreparesPausesAndSetsTheSpeed) {
  checker_.Open(nullptr, queue_.get());
  checker_.Step(0u);
  Press(CheckerPad::kUp);  // a fresh up wraps to the last group
  EXPECT_EQ(checker_.groupCursor(), 2);
  Press(CheckerPad::kB);
  ASSERT_EQ(checker_.phase(), VoiceChecker::kVoices);
  Press(CheckerPad::kDown);
  EXPECT_EQ(checker_.listCursor(), 1);
  EXPECT_EQ(checker_.voicePanel()->list.cursor, 1);

  Press(CheckerPad::kX);
  EXPECT_TRUE(sound_->IsVoicePrepared("V_RUNO_002"));
  Press(CheckerPad::kB);
  EXPECT_TRUE(sound_->IsVoicePlaying("V_RUNO_002"));
  Press(CheckerPad::kStart);
  Press(CheckerPad::kTouchPad);
  // The stick's speeds are the reverse of the help lines.
  const std::pair<uint32_t, float> speeds[] = {{CheckerPad::kRightStickRight, 0.5f},
                                               {CheckerPad::kRightStickLeft, 2.0f},
                                               {CheckerPad::kLeftStickUp, 1.0f},
                                               {CheckerPad::kRightStickLeft, 2.0f},
                                               {CheckerPad::kLeftStickDown, 1.0f}};
  for (const auto& [button, speed] : speeds) {
    Press(button);
    EXPECT_FLOAT_EQ(sound_->GetVoiceSpeed(), speed) << button;
  }
  Press(CheckerPad::kY);
  EXPECT_FALSE(sound_->IsVoicePlaying("V_RUNO_002"));

  // A back to the groups with the cursor kept; A again leaves to mode 16.
  Press(CheckerPad::kA);
  EXPECT_EQ(checker_.phase(), VoiceChecker::kGroups);
  EXPECT_EQ(checker_.namePanel()->list.cursor, 2);
  EXPECT_EQ(checker_.namePanel()->visible, 1);
  EXPECT_EQ(checker_.voicePanel()->visible, 0);
  SetGameMode(18);
  checker_.Step(CheckerPad::kA);
  EXPECT_TRUE(checker_.Step(0u));
  EXPECT_EQ(GetGameMode(), 16);
  EXPECT_EQ(checker_.namePanel(), nullptr);
  EXPECT_TRUE(checker_.voiceNames().empty());
}

}  // namespace
