// The sound manager's music channels over the sound library with no audio
// output: the fades as a table of frame-by-frame levels (cross-fade, fade-in
// past a prepared channel, fade-out from the level reached, volume fade,
// paused fades), the replay of an ended cue and the pause that holds it, the
// current name, and the visualiser read from "sound/<cue>.vis" at the
// playing sound's position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/file_server.h"
#include "media/game_sound_manager.h"
#include "sound/cri_atom_ex.h"
#include "support/file_server_fixture.h"
#include "support/game_sound_fixture.h"
#include "support/job_server_fixture.h"
#include "support/temp_folder.h"
#include "writers/vis_writer.h"

namespace {

struct LevelCheck {
  int32_t frame;        // fade steps run since the set-up
  float current, other;  // the levels of the current and the other channel
};

struct MusicFadeCase {
  const char* what;
  std::function<void(GameSoundManager*)> setup;
  std::vector<LevelCheck> checks;
  int32_t other_stops_at;    // the step after which the other channel's player is stopped; -1 never
  int32_t current_stops_at;  // the same for the current channel
};

class GameSoundMusicTest : public testing::TestWithParam<MusicFadeCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(q7test::StartGameSound(folder_.text()));
    std::vector<q7test::TestCue> cues = {{1, "bgm_a", true}, {2, "bgm_b", true}, {3, "bgm_once", false}};
    // Five seconds a cue: long enough to play through a visualiser's frames.
    ASSERT_TRUE(q7test::LoadTestCueSheet(GameSoundManager::kSheetBgm, cues, 5 * 48000));
    sound_ = GameSoundManager::GetInstance();
    sound_->SetBgmMasterVolume(0.8f);
  }
  void TearDown() override { q7test::StopGameSound(); }
  // Nothing steps the sound server here: a stopped player stays "stopping".
  static bool Stopped(KtSoundPlayer* player) { return player->GetState() == KtSoundPlayer::kStopping; }

  q7test::TempFolder folder_{"q7_sound_music"};
  GameSoundManager* sound_ = nullptr;
};

TEST_P(GameSoundMusicTest, FadesFrameByFrame) {
  const MusicFadeCase& c = GetParam();
  c.setup(sound_);
  const int32_t current = sound_->GetCurrentBgmChannel();
  KtSoundPlayer* players[2] = {sound_->GetBgmPlayer(current), sound_->GetBgmPlayer(current ^ 1)};
  int32_t frame = 0;
  for (const LevelCheck& check : c.checks) {
    for (; frame < check.frame; ++frame) {
      sound_->UpdateBgmFade();
      EXPECT_EQ(Stopped(players[1]), c.other_stops_at >= 0 && frame + 1 >= c.other_stops_at) << "after step " << frame + 1;
      EXPECT_EQ(Stopped(players[0]), c.current_stops_at >= 0 && frame + 1 >= c.current_stops_at) << "after step " << frame + 1;
    }
    EXPECT_NEAR(sound_->GetBgmLevel(current), check.current, 1e-6) << "step " << frame;
    EXPECT_NEAR(sound_->GetBgmLevel(current ^ 1), check.other, 1e-6) << "step " << frame;
    // Each player plays at its level x a quarter of the music master.
    EXPECT_NEAR(players[0]->GetVolume(), check.current * 0.25f * 0.8f, 1e-6) << "step " << frame;
  }
  EXPECT_EQ(sound_->GetCurrentBgmChannel(), current);
  // A fade ends on its target exactly.
  EXPECT_EQ(sound_->GetBgmLevel(current), c.checks.back().current);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, GameSoundMusicTest,
    testing::Values(
        // A fades out from its level while B fades in; A stops on the 60th step.
        MusicFadeCase{"cross_fade",
                      [](GameSoundManager* s) {
                        s->StartBgm("bgm_a", 1.0f, 0, 0);
                        s->StartBgm("bgm_b", 1.0f, 60, 1);
                      },
                      {{0, 0.0f, 1.0f}, {30, 0.5f, 0.5f}, {59, 59.0f / 60.0f, 1.0f / 60.0f}, {60, 1.0f, 0.0f},
                       {61, 1.0f, 0.0f}},
                      60, -1},
        // The first cue: the idle channel was never started, so it is left alone.
        MusicFadeCase{"fade_in",
                      [](GameSoundManager* s) { s->StartBgm("bgm_a", 0.8f, 40, 0); },
                      {{0, 0.0f, 0.0f}, {20, 0.4f, 0.0f}, {40, 0.8f, 0.0f}},
                      -1, -1},
        // A stop during a fade-in fades out from the level reached (0.5), not from 1.
        MusicFadeCase{"fade_out_from_the_level_reached",
                      [](GameSoundManager* s) {
                        s->StartBgm("bgm_a", 1.0f, 20, 0);
                        for (int32_t i = 0; i < 10; ++i) s->UpdateBgmFade();
                        s->StopBgm(30);
                      },
                      {{0, 0.5f, 0.0f}, {15, 0.25f, 0.0f}, {29, 0.5f / 30.0f, 0.0f}, {30, 0.0f, 0.0f}},
                      -1, 30},
        MusicFadeCase{"volume_fade",
                      [](GameSoundManager* s) {
                        s->StartBgm("bgm_a", 1.0f, 0, 0);
                        s->FadeBgmVolume(0.5f, 20);
                      },
                      {{10, 0.75f, 0.0f}, {20, 0.5f, 0.0f}},
                      -1, -1},
        MusicFadeCase{"paused_fades_hold",
                      [](GameSoundManager* s) {
                        s->StartBgm("bgm_a", 1.0f, 0, 0);
                        s->StartBgm("bgm_b", 1.0f, 60, 0);
                        s->PauseBgm(1);
                      },
                      {{30, 0.0f, 1.0f}},
                      -1, -1},
        // At once: the started old channel stops, the new one plays at its volume.
        MusicFadeCase{"at_once",
                      [](GameSoundManager* s) {
                        s->StartBgm("bgm_a", 1.0f, 0, 0);
                        s->StartBgm("bgm_b", 0.6f, 0, 0);
                      },
                      {{0, 0.6f, 1.0f}, {5, 0.6f, 1.0f}},
                      0, -1}),
    [](const testing::TestParamInfo<MusicFadeCase>& info) { return std::string(info.param.what); });

// An ended cue with the replay flag starts again on the next step, except
// while the music is paused.
TEST_F(GameSoundMusicTest, ReplaysAnEndedCueOnceThePauseEnds) {
  sound_->StartBgm("bgm_once", 1.0f, 0, 1);
  KtSoundPlayer* player = sound_->GetBgmPlayer(sound_->GetCurrentBgmChannel());
  std::vector<float> mix(2 * 48000);
  for (int32_t i = 0; i < 10 && player->GetState() != KtSoundPlayer::kPlayEnd; ++i) {
    CriAtomExRender(mix.data(), 48000);
    q7test::SoundFrame();
  }
  ASSERT_EQ(player->GetState(), KtSoundPlayer::kPlayEnd);
  sound_->PauseBgm(1);
  EXPECT_TRUE(sound_->IsBgmPaused());
  sound_->UpdateBgmFade();
  EXPECT_EQ(player->GetState(), KtSoundPlayer::kPlayEnd);
  sound_->PauseBgm(0);
  sound_->UpdateBgmFade();
  EXPECT_EQ(player->GetState(), KtSoundPlayer::kPlaying);
  EXPECT_TRUE(sound_->IsBgmPlaying());

  // Without the flag an ended cue stays ended.
  sound_->StartBgm("bgm_once", 1.0f, 0, 0);
  player = sound_->GetBgmPlayer(sound_->GetCurrentBgmChannel());
  for (int32_t i = 0; i < 10 && player->GetState() != KtSoundPlayer::kPlayEnd; ++i) {
    CriAtomExRender(mix.data(), 48000);
    q7test::SoundFrame();
  }
  ASSERT_EQ(player->GetState(), KtSoundPlayer::kPlayEnd);
  sound_->UpdateBgmFade();
  EXPECT_EQ(player->GetState(), KtSoundPlayer::kPlayEnd);
}

// Every start flips the channel and names the cue, even one the sheet lacks;
// the name is cut to 63 characters.
TEST_F(GameSoundMusicTest, EveryStartFlipsTheChannelAndNamesTheCue) {
  EXPECT_STREQ(sound_->GetBgmName(), "");
  const int32_t first = sound_->GetCurrentBgmChannel();
  sound_->StartBgm("bgm_a", 1.0f, 0, 0);
  EXPECT_EQ(sound_->GetCurrentBgmChannel(), first ^ 1);
  EXPECT_STREQ(sound_->GetBgmName(), "bgm_a");
  const std::string long_name(70, 'x');
  sound_->StartBgm(long_name.c_str(), 1.0f, 0, 0);
  EXPECT_EQ(sound_->GetCurrentBgmChannel(), first);
  EXPECT_EQ(std::string(sound_->GetBgmName()), long_name.substr(0, 63));
  EXPECT_FALSE(sound_->IsBgmPlaying());

  // A prepared next cue is ready on the idle channel and starts from there.
  sound_->PrepareNextBgm("bgm_b");
  KtSoundPlayer* idle = sound_->GetBgmPlayer(first ^ 1);
  for (int32_t i = 0; i < 10 && !sound_->IsNextBgmReady(); ++i) {
    std::vector<float> mix(2 * 480);
    CriAtomExRender(mix.data(), 480);
    q7test::SoundFrame();
  }
  EXPECT_TRUE(sound_->IsNextBgmReady());
  sound_->StartBgm("bgm_b", 1.0f, 0, 0);
  EXPECT_EQ(sound_->GetBgmPlayer(sound_->GetCurrentBgmChannel()), idle);
  EXPECT_TRUE(sound_->IsBgmPlaying());
}

// PlayBgm marks the cue heard in the music gallery before it starts it;
// StartBgm marks nothing.
TEST_F(GameSoundMusicTest, PlayMarksTheCueHeardAndStartDoesNot) {
  struct Marks : BgmGalleryMarks {
    std::vector<std::string> heard;
    void MarkHeard(const char* cue) override { heard.push_back(cue); }
  } marks;
  sound_->PlayBgm("bgm_a", 1.0f, 0, 0);  // no marks installed: nothing to tell
  sound_->SetBgmGalleryMarks(&marks);
  sound_->PlayBgm("bgm_b", 1.0f, 30, 0);
  sound_->StartBgm("bgm_a", 1.0f, 0, 0);
  sound_->PlayBgm("unknown", 1.0f, 0, 0);
  sound_->SetBgmGalleryMarks(nullptr);
  sound_->PlayBgm("bgm_b", 1.0f, 0, 0);
  EXPECT_EQ(marks.heard, (std::vector<std::string>{"bgm_b", "unknown"}));
}

// The levels come from the current cue's file at the position its player has
// played to; no file, or a rate the library does not give, reads as zeros.
TEST_F(GameSoundMusicTest, ReadsTheVisualiserAtThePlayingPosition) {
  EnsureTestJobServer();
  KtFileServer* files = q7test::NewFileServer(folder_);
  VisDocument document;
  for (int32_t f = 0; f < 600; ++f) {  // ten seconds: bar 0 climbs by 1/600 a frame, bar 7 stays full
    document.values.push_back(256.0f * float(f) / 600.0f);
    for (int32_t i = 1; i < 7; ++i) document.values.push_back(0.0f);
    document.values.push_back(256.0f);
  }
  q7test::WriteFile(folder_.path() / "sound" / "bgm_a.vis", VisWrite(document));

  BgmVisualizerSource& source = *sound_;
  float levels[8];
  sound_->StartBgm("bgm_b", 1.0f, 0, 0);  // no file of its own
  sound_->StartBgm("bgm_a", 1.0f, 0, 0);
  std::vector<float> mix(2 * 480);
  ASSERT_TRUE(q7test::FramesUntil(
      [&] {
        source.GetBgmVisualizer(levels);
        return levels[7] == 1.0f;
      },
      [&] {
        UpdateFileServer();
        CriAtomExRender(mix.data(), 480);
        q7test::SoundFrame();
      }));
  int64_t samples = 0;
  int32_t rate = 0;
  ASSERT_TRUE(sound_->GetBgmPlayer(sound_->GetCurrentBgmChannel())->GetPlayedSamples(&samples, &rate));
  EXPECT_GT(samples, 0);
  EXPECT_FLOAT_EQ(levels[0], float(samples * 60 / rate) / 600.0f);

  sound_->StartBgm("bgm_b", 1.0f, 0, 0);
  source.GetBgmVisualizer(levels);
  for (float level : levels) EXPECT_EQ(level, 0.0f);
  EXPECT_STREQ(NoBgmVisualizer().GetBgmName(), "");
  NoBgmVisualizer().GetBgmVisualizer(levels);
  for (float level : levels) EXPECT_EQ(level, 0.0f);
  sound_->StopBgm(0);
  GameSoundManager::Destroy();  // its files go before the server they are queued with
  delete files;
}

}  // namespace
