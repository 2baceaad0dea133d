// The sound manager's calls for the sound checkers, over the sound library
// with no audio output (what starts keeps playing until stopped): loaded
// effect cues, looping effects by handle, stops and pitch by cue name, voice
// cue names by number (with gaps), prepared voices that a play then starts,
// the voices' pause and speed, and the players' status text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/game_sound_manager.h"
#include "support/game_sound_fixture.h"
#include "support/temp_folder.h"

namespace {

class GameSoundChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(q7test::StartGameSound(folder_.text()));
    Load(GameSoundManager::kSheetSe0, {{0, "Q7_SE_000", false}, {1, "Q7_SE_001", true}});
    Load(SoundBankTable::kFirstBankSheet + 1, {{0, "Q7_SE_100", false}});
    Load(GameSoundManager::kSheetVoice, {{2, "V_B_1", false}, {5, "v_a_2", false}, {9, "V_A_1", false}});
    Load(GameSoundManager::kSheetBgm, {{0, "bgm_a", true}});
    sound_ = GameSoundManager::GetInstance();
  }
  void TearDown() override { q7test::StopGameSound(); }
  void Load(int32_t sheet, const std::vector<q7test::TestCue>& cues) { ASSERT_TRUE(q7test::LoadTestCueSheet(sheet, cues)); }

  q7test::TempFolder folder_{"q7_sound_checks"};
  GameSoundManager* sound_ = nullptr;
};

TEST_F(GameSoundChecksTest, EffectCuesLoadedLoopingStoppedAndPitchedByName) {
  for (const char* cue : {"Q7_SE_000", "Q7_SE_001", "Q7_SE_100"}) EXPECT_TRUE(sound_->IsSeCueLoaded(cue)) << cue;
  for (const char* cue : {"Q7_SE_200", "V_A_1", "bgm_a", "", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(sound_->IsSeCueLoaded(cue)) << (cue != nullptr ? cue : "(null)");
  }

  const int32_t once = sound_->PlaySe("Q7_SE_000", 1.0f);
  const int32_t loop = sound_->PlaySe("Q7_SE_001", 1.0f);
  const int32_t bank = sound_->PlaySe("Q7_SE_100", 1.0f);
  EXPECT_FALSE(sound_->IsSeLooping(once));
  EXPECT_TRUE(sound_->IsSeLooping(loop));
  EXPECT_FALSE(sound_->IsSeLooping(0));
  EXPECT_FALSE(sound_->IsSeLooping(loop + 100));
  sound_->SetSePitch("Q7_SE_001", 0.5f);  // must not disturb the playback
  sound_->SetSePitch("Q7_SE_001", 2.0f);
  EXPECT_TRUE(sound_->IsHandlePlaying(loop));

  // A stop by name reaches every player of that cue and no other.
  const int32_t again = sound_->PlaySe("Q7_SE_000", 1.0f);
  sound_->StopSe("Q7_SE_000");
  EXPECT_FALSE(sound_->IsHandlePlaying(once));
  EXPECT_FALSE(sound_->IsHandlePlaying(again));
  EXPECT_FALSE(sound_->IsSePlaying("Q7_SE_000"));
  EXPECT_TRUE(sound_->IsSePlaying("Q7_SE_001"));
  EXPECT_TRUE(sound_->IsHandlePlaying(bank));
  EXPECT_FALSE(sound_->IsSeLooping(loop + 1000));
  sound_->StopAllSe();
  EXPECT_FALSE(sound_->IsSeLooping(loop));  // no player holds it any more
}

TEST_F(GameSoundChecksTest, VoiceNamesPreparedVoicesPauseAndSpeed) {
  std::vector<std::string> named;
  for (int32_t n = -1; n < 16; ++n) {
    if (const char* name = sound_->GetVoiceCueName(n)) named.push_back(std::to_string(n) + name);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"2V_B_1", "5v_a_2", "9V_A_1"}));

  sound_->PrepareVoice("V_A_1");
  sound_->PrepareVoice("V_A_1");  // already prepared: no second player
  sound_->PrepareVoice("Q7_SE_000");  // no voice cue
  EXPECT_TRUE(sound_->IsVoicePrepared("V_A_1"));
  EXPECT_FALSE(sound_->IsVoicePlaying("V_A_1"));
  char status[512];
  sound_->DrawPlayerStatus(status, sizeof status);
  EXPECT_NE(std::string(status).find("VoicePlayer0: "), std::string::npos) << status;
  EXPECT_EQ(std::string(status).find("VoicePlayer1: STOP    "), std::string(status).find("VoicePlayer1: "));
  EXPECT_EQ(std::string(status).find("VoicePlayer0: STOP    "), std::string::npos) << status;

  // The play starts the prepared player rather than a second one.
  const int32_t handle = sound_->PlayVoice("V_A_1", 1.0f);
  EXPECT_NE(handle, 0);
  EXPECT_TRUE(sound_->IsVoicePlaying("V_A_1"));
  EXPECT_FALSE(sound_->IsVoicePrepared("V_A_1"));
  const int32_t other = sound_->PlayVoice("V_B_1", 1.0f);
  sound_->PauseAllVoices(1);
  sound_->PauseAllVoices(0);
  sound_->SetVoiceSpeed(0.5f);
  EXPECT_FLOAT_EQ(sound_->GetVoiceSpeed(), 0.5f);
  sound_->SetVoiceSpeed(0.0f);  // refused
  EXPECT_FLOAT_EQ(sound_->GetVoiceSpeed(), 0.5f);
  sound_->StopVoice("V_A_1");
  EXPECT_FALSE(sound_->IsHandlePlaying(handle));
  EXPECT_TRUE(sound_->IsHandlePlaying(other));

  sound_->PlayBgm("bgm_a", 1.0f, 0, 0);
  sound_->FadeBgmVolume(0.0f, 30);
  EXPECT_FLOAT_EQ(sound_->GetBgmFadeVolume(), 0.0f);
}

}  // namespace
