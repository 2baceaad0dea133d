// The sound manager's choice of players and handles, over the sound library
// with no mix (what starts keeps playing): effect names pick their slot by the
// seventh character, the oldest non-looping effect is stolen, handles skip 0,
// prepared voices keep their handle, each kind's volume factor and master,
// pitch ratios, and players released before the server ends.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "media/game_sound_manager.h"
#include "support/game_sound_fixture.h"
#include "support/temp_folder.h"

namespace {

class GameSoundPlayersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(q7test::StartGameSound(folder_.text()));
    ASSERT_TRUE(q7test::LoadTestCueSheet(3, {{1, "Q7_SE_003"}, {2, "Q7_SE_001", true}}));
    ASSERT_TRUE(q7test::LoadTestCueSheet(4, {{1, "Q7_SE_100"}}));
    ASSERT_TRUE(q7test::LoadTestCueSheet(5, {{1, "Q7_SE_650"}}));
    ASSERT_TRUE(q7test::LoadTestCueSheet(GameSoundManager::kSheetVoice, {{1, "V_A"}, {2, "V_B"}}));
    ASSERT_TRUE(q7test::LoadTestCueSheet(GameSoundManager::kSheetJingle, {{1, "J_A"}}));
    ASSERT_TRUE(q7test::LoadTestCueSheet(GameSoundManager::kSheetMovie, {{1, "M_A"}}));
    sound_ = GameSoundManager::GetInstance();
  }
  void TearDown() override { q7test::StopGameSound(); }

  q7test::TempFolder folder_{"q7_sound_players"};
  GameSoundManager* sound_ = nullptr;
};

TEST_F(GameSoundPlayersTest, EffectNamesPickTheirSlotByTheSeventhCharacter) {
  struct Case {
    const char* name;
    int32_t sheet;   // GetSeSheet
    bool handle;     // PlaySe answers a handle
    bool sounds;     // and the player plays the cue
  };
  const Case cases[] = {
      {"Q7_SE_003", 3, true, true},   {"Q7_SE_100", 4, true, true},   {"Q7_SE_650", 5, true, true},
      {"Q7_SE_599", 4, true, false},  // a known bank without the cue: a handle, nothing plays
      {"Q7_SE_A00", -1, false, false}, {"Q7_XE_003", -1, false, false}, {"Q7_SE_", -1, false, false},
      {"V_A", -1, false, false},      {nullptr, -1, false, false},
  };
  for (const Case& c : cases) {
    const char* name = c.name != nullptr ? c.name : "(null)";
    EXPECT_EQ(sound_->GetSeSheet(c.name), c.sheet) << name;
    const int32_t handle = sound_->PlaySe(c.name, 1.0f);
    EXPECT_EQ(handle != 0, c.handle) << name;
    EXPECT_EQ(sound_->IsSeHandlePlaying(handle), c.sounds) << name;
    EXPECT_EQ(sound_->IsSePlaying(c.name), c.sounds) << name;
    EXPECT_EQ(sound_->IsSeCueKnown(c.name), c.sounds) << name;
    sound_->StopAllSe();
  }
}

TEST_F(GameSoundPlayersTest, AFullSetStealsTheOldestEffectThatDoesNotLoop) {
  // Slot 0 loops; the next 23 play once.
  std::vector<int32_t> handles{sound_->PlaySe("Q7_SE_001", 1.0f)};
  for (int32_t i = 1; i < GameSoundManager::kSePlainPlayerCount; ++i) handles.push_back(sound_->PlaySe("Q7_SE_003", 1.0f));
  for (int32_t i = 0; i < GameSoundManager::kSePlainPlayerCount; ++i) EXPECT_EQ(sound_->GetSeHandle(i), handles[i]);
  EXPECT_TRUE(sound_->IsSeHandleLooping(handles[0]));

  const int32_t stealer = sound_->PlaySe("Q7_SE_100", 1.0f);
  EXPECT_EQ(sound_->GetSeHandle(1), stealer);  // slot 1: the oldest that ends
  EXPECT_FALSE(sound_->IsSeHandlePlaying(handles[1]));
  EXPECT_TRUE(sound_->IsSeHandlePlaying(handles[0]));
  EXPECT_EQ(sound_->GetSePlayer(1)->GetSheet(), 4);
  // A renewed handle makes its slot the youngest: the next steal passes it.
  sound_->RenewSeHandle(2);
  EXPECT_NE(sound_->PlaySe("Q7_SE_003", 1.0f), 0);
  EXPECT_EQ(sound_->GetSeHandle(3), handles.back() + 3);
  // Positional effects have their own eight players.
  const KtSoundVector at{1.0f, 0.0f, 0.0f, 1.0f};
  const int32_t positional = sound_->PlaySe3D("Q7_SE_003", 1.0f, &at, nullptr, nullptr);
  EXPECT_EQ(sound_->GetSeHandle(GameSoundManager::kSePlainPlayerCount), positional);
  EXPECT_TRUE(sound_->GetSePlayer(GameSoundManager::kSePlainPlayerCount)->IsPositional());
  EXPECT_EQ(sound_->PlaySe3DAt("Q7_SE_003", 1.0f, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(sound_->PlaySe3D("Q7_SE_003", 1.0f, nullptr, nullptr, nullptr), 0);  // takes a handle, plays nothing
  EXPECT_EQ(sound_->GetSeHandle(GameSoundManager::kSePlainPlayerCount + 1), positional + 1);
}

TEST_F(GameSoundPlayersTest, HandlesWrapAndSkipZero) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 2}, {INT_MAX, INT_MIN}, {-2, -1}, {-1, 1}};
  for (auto [serial, next] : cases) {
    int32_t s = serial;
    EXPECT_EQ(GameSoundManager::NextPlayHandle(&s), next) << serial;
    EXPECT_EQ(s, next);
  }
}

TEST_F(GameSoundPlayersTest, VoicesPreparedPlayedAndTakenOldestFirst) {
  sound_->PrepareVoice("V_A");
  const int32_t prepared = sound_->GetVoiceHandle(0);
  sound_->PrepareVoice("V_A");  // already prepared: nothing
  EXPECT_EQ(sound_->GetVoiceHandle(1), 0);
  EXPECT_FALSE(sound_->IsVoiceReady("V_A"));  // not buffered yet
  EXPECT_TRUE(sound_->IsVoiceReady("unknown"));
  EXPECT_FALSE(sound_->IsNoVoicePreparing());
  EXPECT_FALSE(sound_->IsVoicePlaying());
  EXPECT_EQ(sound_->PlayVoice("V_A", 1.0f), prepared);
  EXPECT_TRUE(sound_->IsVoicePlaying());
  EXPECT_TRUE(sound_->IsVoiceHandlePlaying(prepared));
  EXPECT_TRUE(sound_->IsNoVoicePreparing());
  EXPECT_EQ(sound_->PlayVoice("unknown", 1.0f), 0);

  std::vector<int32_t> handles{prepared};
  for (int32_t i = 1; i < GameSoundManager::kVoicePlayerCount; ++i) handles.push_back(sound_->PlayVoice("V_B", 1.0f));
  const int32_t ninth = sound_->PlayVoice("V_B", 1.0f);
  EXPECT_EQ(sound_->GetVoiceHandle(0), ninth);  // the oldest
  EXPECT_FALSE(sound_->IsVoiceHandlePlaying(prepared));
  sound_->StopVoiceByHandle(handles[3]);
  EXPECT_EQ(sound_->GetVoicePlayer(3)->GetState(), KtSoundPlayer::kStopping);
  EXPECT_TRUE(sound_->IsVoiceHandlePlaying(handles[3]));  // stopping still counts until the frame
  q7test::SoundFrame();
  EXPECT_FALSE(sound_->IsVoiceHandlePlaying(handles[3]));
  EXPECT_EQ(sound_->PlayVoice("V_A", 1.0f), ninth + 1);
  EXPECT_EQ(sound_->GetVoiceHandle(3), ninth + 1);  // the free slot
}

TEST_F(GameSoundPlayersTest, EachKindScalesItsVolumeByItsFactorAndMaster) {
  sound_->SetSeMasterVolume(0.5f);
  sound_->SetVoiceMasterVolume(0.8f);
  sound_->SetJingleMasterVolume(0.4f);
  sound_->SetMovieMasterVolume(0.2f);
  const int32_t se = sound_->PlaySe("Q7_SE_003", 0.9f);
  const int32_t voice = sound_->PlayVoice("V_A", 0.7f);
  sound_->PlayJingle("J_A", 0.6f);
  sound_->PlayMovieSound("M_A", 0.5f);
  struct Case {
    const char* kind;
    KtSoundPlayer* player;
    float volume;
  };
  const Case cases[] = {
      {"effect", sound_->GetSePlayer(0), 0.41665f * 0.5f * 0.9f},
      {"voice", sound_->GetVoicePlayer(0), 0.6f * 0.8f * 0.7f},
      {"jingle", sound_->GetJinglePlayer(), 0.25f * 0.4f * 0.6f},
      {"movie", sound_->GetMoviePlayer(), 0.25f * 0.2f * 0.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.player->GetVolume(), c.volume) << c.kind;
  EXPECT_TRUE(sound_->IsJinglePlaying());
  EXPECT_TRUE(sound_->IsMovieSoundPlaying());

  // A new master reaches what plays; a new volume by handle or name is stored.
  sound_->SetSeMasterVolume(1.0f);
  EXPECT_FLOAT_EQ(sound_->GetSePlayer(0)->GetVolume(), 0.41665f * 0.9f);
  sound_->SetSeVolumeByHandle(se, 0.2f);
  EXPECT_FLOAT_EQ(sound_->GetSeVolume("Q7_SE_003"), 0.2f);
  sound_->SetVoiceVolume("V_A", 1.0f);
  sound_->SetVoiceMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(sound_->GetVoicePlayer(0)->GetVolume(), 0.3f);
  sound_->SetJingleMasterVolume(1.0f);
  EXPECT_FLOAT_EQ(sound_->GetJinglePlayer()->GetVolume(), 0.25f * 0.6f);

  // Pitch ratios: effects never above 1, voices free; 0 or less is ignored.
  const std::tuple<float, float, float> pitches[] = {
      {1.5f, 0.0f, 702.0f}, {0.5f, -1200.0f, -1200.0f}, {2.0f, 0.0f, 1200.0f}, {0.0f, 0.0f, 1200.0f},
      {-1.0f, 0.0f, 1200.0f}};
  for (auto [ratio, se_cents, voice_cents] : pitches) {
    sound_->SetSePitchByHandle(se, ratio);
    sound_->SetVoicePitchByHandle(voice, ratio);
    EXPECT_NEAR(sound_->GetSePlayer(0)->GetPitch(), se_cents, 0.5f) << ratio;
    EXPECT_NEAR(sound_->GetVoicePlayer(0)->GetPitch(), voice_cents, 0.5f) << ratio;
  }
  // Pan by handle; a positional player keeps it but never sends it.
  sound_->SetSePanByHandle(se, -0.5f);
  EXPECT_FLOAT_EQ(sound_->GetSePlayer(0)->GetPan(), -0.5f);
}

// The window thread's frame updates run while the logic thread plays, sets
// and stops: both go through the locks, and what is left is consistent.
TEST_F(GameSoundPlayersTest, FrameUpdatesAndPlaysFromTwoThreadsShareTheLocks) {
  constexpr int32_t kRounds = 3000;
  std::thread window([] {
    for (int32_t i = 0; i < kRounds; ++i) q7test::SoundFrame();
  });
  for (int32_t i = 0; i < kRounds; ++i) {
    const int32_t handle = sound_->PlaySe(i % 3 == 0 ? "Q7_SE_100" : "Q7_SE_003", 0.5f);
    sound_->SetSeVolumeByHandle(handle, float(i % 10) / 10.0f);
    sound_->PlayVoice(i % 2 == 0 ? "V_A" : "V_B", 1.0f);
    if (i % 7 == 0) sound_->StopAllSe();
    if (i % 11 == 0) sound_->SetVoiceMasterVolume(float(i % 5) / 5.0f);
  }
  window.join();
  sound_->StopAllSe();
  sound_->StopAllVoices();
  q7test::SoundFrame();
  EXPECT_FALSE(sound_->IsAnySePlaying());
  EXPECT_FALSE(sound_->IsVoicePlaying());
  for (int32_t i = 0; i < GameSoundManager::kSePlayerCount; ++i)
    EXPECT_EQ(sound_->GetSePlayer(i)->GetState(), KtSoundPlayer::kStop) << i;
}

TEST_F(GameSoundPlayersTest, PlayersReleasedFirstOrCutLooseByTheServerStaySafe) {
  EXPECT_NE(sound_->PlaySe("Q7_SE_003", 1.0f), 0);
  // The server ends first: its list cuts the players loose.
  delete q7test::TestSoundServer();
  q7test::TestSoundServer() = nullptr;
  sound_->StopAllSe();
  EXPECT_NE(sound_->PlaySe("Q7_SE_003", 1.0f), 0);
  // The program's exit releases them: later calls play nothing.
  sound_->ReleasePlayers();
  EXPECT_EQ(sound_->PlaySe("Q7_SE_003", 1.0f), 0);
  EXPECT_EQ(sound_->PlayVoice("V_A", 1.0f), 0);
  sound_->PlayJingle("J_A", 1.0f);
  EXPECT_FALSE(sound_->IsJinglePlaying());
  sound_->StopAllSe();
  sound_->StopAllVoices();
  sound_->PlayBgm("J_A", 1.0f, 0, 0);
  EXPECT_EQ(sound_->GetSePlayer(0), nullptr);
}

}  // namespace
