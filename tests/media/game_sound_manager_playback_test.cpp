// The sound manager's playback calls over the sound library with no audio
// output (nothing is mixed, so what starts keeps playing until stopped):
// play handles, unknown cues, busy players, stops by handle and by kind, and
// the music channels' crossfade.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "media/game_sound_manager.h"
#include "support/game_sound_fixture.h"
#include "support/temp_folder.h"

namespace {

class GameSoundPlaybackTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(q7test::StartGameSound(folder_.text()));
    // Looping effects: a busy player holding one is never taken by the next play.
    Load(GameSoundManager::kSheetSe0, {"Q7_SE_000"}, true);
    Load(GameSoundManager::kSheetSe0 + 2, {"Q7_SE_600"}, true);
    Load(GameSoundManager::kSheetVoice, {"voice_a"});
    Load(GameSoundManager::kSheetJingle, {"jingle_a"});
    Load(GameSoundManager::kSheetBgm, {"bgm_a", "bgm_b"});
    sound_ = GameSoundManager::GetInstance();
  }
  void TearDown() override { q7test::StopGameSound(); }
  void Load(int32_t sheet, const std::vector<std::string>& names, bool loop = false) {
    std::vector<q7test::TestCue> cues;
    for (size_t i = 0; i < names.size(); ++i) cues.push_back({static_cast<uint32_t>(i + 1), names[i], loop});
    ASSERT_TRUE(q7test::LoadTestCueSheet(sheet, cues));
  }

  q7test::TempFolder folder_{"q7_sound_playback"};
  GameSoundManager* sound_ = nullptr;
};

TEST_F(GameSoundPlaybackTest, EffectsGetDistinctHandlesUntilNoPlayerIsFree) {
  EXPECT_EQ(sound_->PlaySe("no_such_cue", 1.0f), 0);
  EXPECT_EQ(sound_->PlaySe(nullptr, 1.0f), 0);
  EXPECT_EQ(sound_->PlaySe("voice_a", 1.0f), 0);  // a cue of another kind's sheet
  std::set<int32_t> handles;
  for (int32_t i = 0; i < GameSoundManager::kSePlainPlayerCount; ++i) {
    const int32_t handle = sound_->PlaySe(i % 2 == 0 ? "Q7_SE_000" : "Q7_SE_600", 1.0f);
    ASSERT_NE(handle, 0) << i;
    ASSERT_NE(handle, -1) << i;
    EXPECT_TRUE(handles.insert(handle).second) << i;
    EXPECT_TRUE(sound_->IsHandlePlaying(handle));
  }
  EXPECT_EQ(sound_->PlaySe("Q7_SE_000", 1.0f), 0);  // every plain player busy

  // A stop by handle frees exactly that player.
  const int32_t stopped = *handles.begin();
  sound_->StopSeByHandle(stopped);
  EXPECT_FALSE(sound_->IsHandlePlaying(stopped));
  for (int32_t handle : handles) EXPECT_EQ(sound_->IsHandlePlaying(handle), handle != stopped);
  const int32_t again = sound_->PlaySe("Q7_SE_600", 1.0f);
  EXPECT_NE(again, 0);
  EXPECT_EQ(handles.count(again), 0u);
  sound_->StopSeByHandle(stopped);  // an old handle does not stop the new sound
  EXPECT_TRUE(sound_->IsHandlePlaying(again));

  sound_->StopAllSe();
  for (int32_t handle : handles) EXPECT_FALSE(sound_->IsHandlePlaying(handle));
  EXPECT_FALSE(sound_->IsHandlePlaying(again));
  EXPECT_NE(sound_->PlaySe("Q7_SE_000", 1.0f), 0);
}

TEST_F(GameSoundPlaybackTest, VoicesJingleAndMusic) {
  EXPECT_EQ(sound_->PlayVoice("Q7_SE_000", 1.0f), 0);
  const int32_t voice = sound_->PlayVoice("voice_a", 1.0f);
  EXPECT_NE(voice, 0);
  EXPECT_NE(voice, -1);
  EXPECT_TRUE(sound_->IsHandlePlaying(voice));
  sound_->StopAllVoices();
  EXPECT_FALSE(sound_->IsHandlePlaying(voice));

  sound_->PlayJingle("bgm_a", 1.0f);
  EXPECT_FALSE(sound_->IsJinglePlaying());
  sound_->PlayJingle("jingle_a", 1.0f);
  EXPECT_TRUE(sound_->IsJinglePlaying());

  EXPECT_EQ(sound_->GetPlayingBgmChannel(), -1);
  sound_->PlayBgm("bgm_a", 1.0f, 0, 0);
  const int32_t first = sound_->GetPlayingBgmChannel();
  EXPECT_NE(first, -1);
  // The next tune takes the other channel; the first one is stopped.
  sound_->PlayBgm("bgm_b", 1.0f, 30, 0);
  EXPECT_EQ(sound_->GetPlayingBgmChannel(), first ^ 1);
  sound_->StopBgm(0);
  EXPECT_EQ(sound_->GetPlayingBgmChannel(), -1);
  sound_->PlayBgm("unknown", 1.0f, 0, 0);
  EXPECT_EQ(sound_->GetPlayingBgmChannel(), -1);
}

TEST(GameSoundPlaybackWithoutLibraryTest, PlaysNothingAndStopsNothing) {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  EXPECT_EQ(sound->PlaySe("se", 1.0f), 0);
  EXPECT_EQ(sound->PlayVoice("voice", 1.0f), 0);
  sound->PlayJingle("jingle", 1.0f);
  sound->PlayBgm("bgm", 1.0f, 60, 0);
  sound->StopSeByHandle(1);
  sound->StopAllSe();
  sound->StopAllVoices();
  sound->StopBgm(60);
  EXPECT_EQ(sound->GetPlayingBgmChannel(), -1);
  GameSoundManager::Destroy();
}

}  // namespace
