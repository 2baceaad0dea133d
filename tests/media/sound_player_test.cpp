// The engine's sound players over the sound library (mixed offline by the
// test): each changed value reaches the library once per frame, the six
// states of a play cycle, mute, volume and pan in the mix, positional players,
// the mended faults (a missing cue keeps the old sound, no progress for a cue
// of no length), and a list that ends before its players.
#include "media/sound_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "media/sound_server.h"
#include "media/sound_server_functions.h"
#include "sound/cri_atom_ex.h"
#include "sound/sound_system_glue.h"
#include "support/game_sound_fixture.h"
#include "support/temp_folder.h"

namespace {

constexpr int32_t kSheet = 3;
constexpr int32_t kOnce = 1, kLoop = 2, kNoLength = 3;
constexpr int32_t kLongSheet = 4;  // one cue of two seconds, for the levels of the mix
constexpr int32_t kLong = 1;

class KtSoundPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(q7test::StartGameSound(folder_.text()));
    ASSERT_TRUE(q7test::LoadTestCueSheet(
        kSheet, {{kOnce, "once"}, {kLoop, "loop", true}, {kNoLength, "no_length", true, 0}}));
    ASSERT_TRUE(q7test::LoadTestCueSheet(kLongSheet, {{kLong, "long"}}, 96000));
    server_ = q7test::TestSoundServer();
  }
  void TearDown() override { q7test::StopGameSound(); }

  // Left and right levels (root mean square) of the next mixed block; the
  // block before lets the gains ramp to their new values.
  std::pair<float, float> Levels() {
    std::vector<float> out(2 * 2048);
    CriAtomExRender(out.data(), 1024);
    CriAtomExRender(out.data(), 2048);
    double left = 0.0, right = 0.0;
    for (size_t i = 0; i < out.size(); i += 2) {
      left += double(out[i]) * out[i];
      right += double(out[i + 1]) * out[i + 1];
    }
    return {float(std::sqrt(left / 2048)), float(std::sqrt(right / 2048))};
  }

  q7test::TempFolder folder_{"q7_sound_player"};
  KtSoundServer* server_ = nullptr;
};

TEST_F(KtSoundPlayerTest, EachChangedValueReachesTheLibraryOncePerFrame) {
  KtSoundPlayer player(&server_->players(), "Test");
  // A change before any play is kept for the play, which pushes everything once.
  player.SetVolume(0.5f);
  q7test::SoundFrame();
  EXPECT_EQ(player.GetPushCounts().apply, 0);
  ASSERT_GE(player.Start(kSheet, kLoop), 0);
  KtSoundPlayer::PushCounts counts = player.GetPushCounts();
  for (int32_t n : {counts.pause, counts.play_index, counts.volume, counts.pitch, counts.pan, counts.aisac, counts.apply})
    EXPECT_EQ(n, 1);
  EXPECT_EQ(counts.fader, 0);   // no fader
  EXPECT_EQ(counts.source, 0);  // not positional
  q7test::SoundFrame();
  EXPECT_EQ(player.GetPushCounts().apply, 1);  // nothing changed

  using Counter = int32_t KtSoundPlayer::PushCounts::*;
  struct Case {
    const char* name;
    std::function<void(float)> set;
    Counter counter;
  };
  const Case cases[] = {
      {"volume", [&](float v) { player.SetVolume(v); }, &KtSoundPlayer::PushCounts::volume},
      {"pitch", [&](float v) { player.SetPitch(v); }, &KtSoundPlayer::PushCounts::pitch},
      {"pan", [&](float v) { player.SetPan(v); }, &KtSoundPlayer::PushCounts::pan},
      {"aisac", [&](float v) { player.SetAllAisacControls(v); }, &KtSoundPlayer::PushCounts::aisac},
      {"play index", [&](float v) { player.SetPlayIndex(int32_t(v)); }, &KtSoundPlayer::PushCounts::play_index},
      {"pause", [&](float v) { player.Pause(v > 0.0f); }, &KtSoundPlayer::PushCounts::pause},
      {"mute", [&](float v) { player.Mute(v > 0.0f); }, &KtSoundPlayer::PushCounts::volume},
      {"master", [&](float v) { server_->SetMasterVolume(v); }, &KtSoundPlayer::PushCounts::volume},
  };
  for (const Case& c : cases) {
    const int32_t before = player.GetPushCounts().*c.counter;
    c.set(3.0f);
    c.set(2.0f);
    c.set(2.0f);
    q7test::SoundFrame();
    EXPECT_EQ(player.GetPushCounts().*c.counter, before + 1) << c.name;
    if (c.counter != &KtSoundPlayer::PushCounts::volume || std::string(c.name) == "volume") {
      c.set(2.0f);  // the same value again marks nothing
      q7test::SoundFrame();
      EXPECT_EQ(player.GetPushCounts().*c.counter, before + 1) << c.name;
    }
  }
}

TEST_F(KtSoundPlayerTest, PlayCycleGoesThroughTheSixStates) {
  KtSoundPlayer player(&server_->players(), "Test");
  std::vector<float> mix(2 * 4800);
  struct Step {
    const char* what;
    std::function<void()> act;
    int32_t state;
  };
  const Step steps[] = {
      {"built", [] { q7test::SoundFrame(); }, KtSoundPlayer::kStop},
      {"stop unplayed", [&] { player.Stop(); }, KtSoundPlayer::kStopping},
      {"stopped frame", [] { q7test::SoundFrame(); }, KtSoundPlayer::kStop},
      {"start", [&] { player.Start(kSheet, kOnce); }, KtSoundPlayer::kPlaying},
      {"played out", [&] { CriAtomExRender(mix.data(), 4800); q7test::SoundFrame(); }, KtSoundPlayer::kPlayEnd},
      {"prepare", [&] { player.Prepare(kSheet, kLoop); }, KtSoundPlayer::kPrepare},
      {"not yet mixed", [] { q7test::SoundFrame(); }, KtSoundPlayer::kPrepare},
      {"buffered", [&] { CriAtomExRender(mix.data(), 256); q7test::SoundFrame(); }, KtSoundPlayer::kPlayWait},
      {"start prepared", [&] { player.StartPrepared(); }, KtSoundPlayer::kPlaying},
      {"sounding", [&] { CriAtomExRender(mix.data(), 256); q7test::SoundFrame(); }, KtSoundPlayer::kPlaying},
      {"stop", [&] { player.Stop(); }, KtSoundPlayer::kStopping},
      {"stopped", [] { q7test::SoundFrame(); }, KtSoundPlayer::kStop},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(player.GetState(), step.state) << step.what;
    if (std::string(step.what) == "sounding") {
      EXPECT_TRUE(player.HasSamplesStarted());
    }
  }
  EXPECT_EQ(player.GetPlaybackId(), -1);
  EXPECT_EQ(player.GetCue(), -1);
}

// A player at Stop, PlayEnd or Error is not asked again each frame: what must
// still reach its state is a new play on it, a playback the library deletes
// (its cue sheet released) and the library letting its players go.
TEST_F(KtSoundPlayerTest, ASettledPlayerSeesItsNextPlayAndWhatTheLibraryDoes) {
  KtSoundPlayer player(&server_->players(), "Test");
  std::vector<float> mix(2 * 4800);
  const auto frames = [](int32_t n) {
    for (int32_t i = 0; i < n; ++i) q7test::SoundFrame();
  };
  const auto play_out = [&] {
    ASSERT_GE(player.Start(kSheet, kOnce), 0);
    frames(1);
    CriAtomExRender(mix.data(), 4800);
    frames(2);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int32_t state;
  };
  const Step steps[] = {
      {"idle frames", [&] { frames(3); }, KtSoundPlayer::kStop},
      {"start after idle frames", [&] { player.Start(kSheet, kLoop); frames(1); }, KtSoundPlayer::kPlaying},
      {"stopped, idle frames", [&] { player.Stop(); frames(3); }, KtSoundPlayer::kStop},
      {"another player destroyed", [&] { delete new KtSoundPlayer(&server_->players(), "Other"); frames(2); },
       KtSoundPlayer::kStop},
      {"played out", play_out, KtSoundPlayer::kPlayEnd},
      {"frames after the end", [&] { frames(3); }, KtSoundPlayer::kPlayEnd},
      {"its cue sheet released", [&] { ReleaseAcb(kSheet); frames(1); }, KtSoundPlayer::kStop},
      {"sheet back, played out",
       [&] {
         ASSERT_TRUE(q7test::LoadTestCueSheet(kSheet, {{kOnce, "once"}, {kLoop, "loop", true}}));
         play_out();
       },
       KtSoundPlayer::kPlayEnd},
      {"prepare after the end", [&] { player.Prepare(kSheet, kLoop); frames(1); }, KtSoundPlayer::kPrepare},
      {"stopped again", [&] { player.Stop(); frames(2); }, KtSoundPlayer::kStop},
      // Its library player is gone with the others: the next frame reports the error, and it stays.
      {"library ended", [&] { CriAtomExFinalize(); frames(1); }, KtSoundPlayer::kError},
      {"frames after the error", [&] { frames(2); }, KtSoundPlayer::kError},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(player.GetState(), step.state) << step.what;
  }
}

TEST_F(KtSoundPlayerTest, MuteVolumeAndPanReachTheMix) {
  KtSoundPlayer player(&server_->players(), "Test");
  ASSERT_GE(player.Start(kLongSheet, kLong), 0);
  const auto [left, right] = Levels();
  ASSERT_GT(left, 0.01f);
  EXPECT_NEAR(left, right, 1e-4f);  // centred

  struct Case {
    const char* what;
    std::function<void()> set;
    float left, right;  // times the centred level
  };
  const Case cases[] = {
      {"muted", [&] { player.Mute(true); }, 0.0f, 0.0f},
      {"unmuted", [&] { player.Mute(false); }, 1.0f, 1.0f},
      {"half volume", [&] { player.SetVolume(0.5f); }, 0.5f, 0.5f},
      {"half master", [&] { player.SetVolume(1.0f); server_->SetMasterVolume(0.5f); }, 0.5f, 0.5f},
      {"clamped to 1", [&] { player.SetVolume(4.0f); }, 1.0f, 1.0f},
      {"pan 2 is full right", [&] { player.SetPan(2.0f); }, 0.0f, 1.41421f},
      {"pan -1 is full left", [&] { player.SetPan(-1.0f); }, 1.41421f, 0.0f},
  };
  for (const Case& c : cases) {
    c.set();
    q7test::SoundFrame();
    const auto [l, r] = Levels();
    EXPECT_NEAR(l, c.left * left, 2e-3f) << c.what;
    EXPECT_NEAR(r, c.right * right, 2e-3f) << c.what;
  }
}

TEST_F(KtSoundPlayerTest, APositionalPlayerIsPlacedByTheListenerNotByItsPan) {
  KtSoundPlayer player(&server_->players(), "Positional", KtSoundPlayer::kPositional);
  KtSoundServer::Listener listener;
  listener.distance_factor = 1.0f;
  server_->SetListenerAll(listener);
  const KtSoundVector right{4.0f, 0.0f, 0.0f, 1.0f};
  player.SetPosition(right);
  player.SetPan(-1.0f);
  ASSERT_GE(player.Start(kLongSheet, kLong), 0);
  EXPECT_EQ(player.GetPushCounts().pan, 0);
  EXPECT_EQ(player.GetPushCounts().source, 1);
  q7test::SoundFrame();
  const auto [l, r] = Levels();
  EXPECT_LT(l, 1e-4f);
  EXPECT_GT(r, 0.01f);
  // Moving the listener onto the source centres it at full volume.
  server_->SetListenerPosition(right);
  q7test::SoundFrame();
  const auto [l2, r2] = Levels();
  EXPECT_NEAR(l2, r2, 1e-4f);
  EXPECT_NEAR(r2, 4.0f * r / 1.41421f, 2e-3f);
}

TEST_F(KtSoundPlayerTest, AMissingCueKeepsTheOldSoundAndProgressNeedsALength) {
  KtSoundPlayer player(&server_->players(), "Test");
  EXPECT_EQ(player.GetProgress(), -1.0f);  // nothing played
  const int32_t id = player.Start(kSheet, kOnce);
  ASSERT_GE(id, 0);
  for (auto [sheet, cue] : {std::pair{kSheet, 99}, std::pair{kSheet, -1}, std::pair{6, kOnce}, std::pair{-1, kOnce}}) {
    EXPECT_EQ(player.Start(sheet, cue), -1) << sheet << "/" << cue;
    EXPECT_EQ(player.GetPlaybackId(), id);
    EXPECT_EQ(player.GetState(), KtSoundPlayer::kPlaying);
  }
  std::vector<float> mix(2 * 240);
  CriAtomExRender(mix.data(), 240);  // 5 of the cue's 10 ms
  EXPECT_NEAR(player.GetProgress(), 0.5f, 0.11f);
  EXPECT_FALSE(player.IsLoopingCue());

  ASSERT_GE(player.Start(kSheet, kNoLength), 0);
  CriAtomExRender(mix.data(), 240);
  EXPECT_EQ(player.GetProgress(), -1.0f);
  // A start before the cue's beginning plays from it.
  ASSERT_GE(player.Play(kSheet, kLoop, -1, -1, 0, -1, -500, false), 0);
  EXPECT_TRUE(player.IsLoopingCue());
  CriAtomExRender(mix.data(), 240);
  int64_t samples = 0;
  int32_t rate = 0;
  ASSERT_TRUE(player.GetPlayedSamples(&samples, &rate));
  EXPECT_EQ(rate, 48000);
  EXPECT_NEAR(double(samples), 240.0, 2.0);
}

// The engine's sound functions: cue queries answer -1, 0 or null for an empty
// slot or a negative argument; the all-player operations can keep to one slot.
TEST_F(KtSoundPlayerTest, SoundFunctionsOnSlotsAndOnEveryPlayer) {
  EXPECT_EQ(KtSoundGetCueIdByName(kSheet, "loop"), kLoop);
  EXPECT_STREQ(KtSoundGetCueName(kSheet, kOnce), "once");
  EXPECT_EQ(KtSoundGetCueCount(kSheet), 3);
  EXPECT_TRUE(KtSoundIsCueLooping(kSheet, kLoop));
  EXPECT_FALSE(KtSoundIsCueLooping(kSheet, kOnce));
  EXPECT_EQ(KtSoundGetCueLength(kSheet, kNoLength), 0);
  for (int32_t slot : {-1, 6, 99}) {
    EXPECT_TRUE(KtSoundIsCueSheetSlotEmpty(slot)) << slot;
    EXPECT_EQ(KtSoundGetCueIdByName(slot, "loop"), -1) << slot;
    EXPECT_EQ(KtSoundGetCueName(slot, kLoop), nullptr) << slot;
    EXPECT_EQ(KtSoundGetCueCount(slot), 0) << slot;
    EXPECT_EQ(KtSoundGetCueIdByIndex(slot, 0), -1) << slot;
    EXPECT_FALSE(KtSoundIsCueLooping(slot, kLoop)) << slot;
    EXPECT_EQ(KtSoundGetAisacControlId(slot, kLoop, 0), -1) << slot;
  }
  EXPECT_EQ(KtSoundGetCueName(kSheet, -1), nullptr);
  EXPECT_EQ(KtSoundGetCueIdByIndex(kSheet, -1), -1);
  EXPECT_EQ(KtSoundGetCategoryName(-1), nullptr);
  EXPECT_EQ(KtSoundGetCategoryVolume(-1), -1.0f);

  KtSoundPlayer on_sheet(&server_->players(), "A");
  KtSoundPlayer on_long(&server_->players(), "B");
  ASSERT_GE(on_sheet.Start(kSheet, kLoop), 0);
  ASSERT_GE(on_long.Start(kLongSheet, kLong), 0);
  server_->PauseAll(true, kLongSheet);
  EXPECT_FALSE(on_sheet.IsPaused());
  EXPECT_TRUE(on_long.IsPaused());
  KtSoundPauseAll(false);
  KtSoundMuteAll(true);
  EXPECT_FALSE(on_long.IsPaused());
  EXPECT_TRUE(on_sheet.IsMuted() && on_long.IsMuted());
  KtSoundSetMasterVolume(0.5f);
  EXPECT_EQ(KtSoundGetMasterVolume(), 0.5f);
  EXPECT_EQ(server_->GetChangeFlags(), 1);
  server_->StopAll(kSheet);
  EXPECT_EQ(on_sheet.GetState(), KtSoundPlayer::kStopping);
  EXPECT_EQ(on_long.GetState(), KtSoundPlayer::kPlaying);
  KtSoundResetAll();
  EXPECT_FALSE(on_long.IsMuted());
  EXPECT_EQ(on_long.GetState(), KtSoundPlayer::kStopping);
}

TEST_F(KtSoundPlayerTest, AListThatEndsFirstCutsItsPlayersLoose) {
  auto* list = new KtSoundPlayerManager();
  KtSoundPlayer player(list, "Test");
  KtSoundPlayer other(list, "Other");
  EXPECT_EQ(list->GetCount(), 2);
  ASSERT_GE(player.Start(kSheet, kLoop), 0);
  delete list;  // the players outlive it: their sounds stop, their calls stay safe
  q7test::SoundFrame();
  player.SetVolume(0.25f);
  player.Stop();
  EXPECT_EQ(player.GetState(), KtSoundPlayer::kStopping);
  EXPECT_GE(other.Start(kSheet, kOnce), 0);  // unlinked, it plays through new handles
  other.Update();
  EXPECT_EQ(other.GetState(), KtSoundPlayer::kPlaying);
}

}  // namespace
