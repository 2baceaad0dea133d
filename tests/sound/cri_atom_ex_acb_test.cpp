// Cue sheets played through the sound library: lookups, cue expansion into
// voices from the memory bank and the streamed bank, selection rules with the
// injected random source, start offsets, release.
#include "sound/cri_atom_ex_acb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/hca_header.h"
#include "writers/acb_writer.h"
#include "writers/hca_encoder.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_player.h"
#include "support/temp_folder.h"

namespace {

constexpr int32_t kRate = 48000;

// A 1 kHz sine of amplitude `level` (RMS level / sqrt 2).
std::vector<uint8_t> Hca(int64_t frames, int32_t channels, float level, bool loop = false) {
  std::vector<float> pcm(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      pcm[static_cast<size_t>(i * channels + c)] = level * std::sin(6.2831853f * 1000.0f * i / kRate);
    }
  }
  HcaEncoderOptions options;
  if (loop) options.loop_end = frames;
  std::vector<uint8_t> out;
  EXPECT_TRUE(HcaEncode(pcm.data(), frames, channels, kRate, options, &out));
  return out;
}

AcbWriterWaveform Wave(uint32_t id, std::vector<uint8_t> data, bool stream = false, bool loop = false) {
  AcbWriterWaveform w;
  w.id = id;
  w.data = std::move(data);
  w.stream = stream;
  w.loop = loop;
  HcaHeader header;
  EXPECT_EQ(HcaHeader::Parse(w.data.data(), w.data.size(), &header), kHcaHeaderOk);
  w.channels = static_cast<uint8_t>(header.channels);
  w.sampling_rate = static_cast<uint16_t>(header.sample_rate);
  w.sample_count = static_cast<uint32_t>(header.SampleCount());
  w.sample_count_given = true;
  return w;
}

AcbWriterCue Cue(uint32_t id, const char* name, std::vector<uint32_t> waves,
                 AcbSelectRule rule = AcbSelectRule::kPolyphonic) {
  AcbWriterCue cue;
  cue.id = id;
  cue.name = name;
  cue.rule = rule;
  for (uint32_t w : waves) {
    AcbWriterTrack track;
    track.wave_id = w;
    cue.tracks.push_back(track);
  }
  return cue;
}

// The sheet most tests use: a stereo sine of 1 s at 0.4 (memory), a mono one of
// 0.5 s at 0.2 (streamed), a looping one, and mono sines of levels 0.1, 0.2, 0.3.
AcbWriterSheet TestSheet() {
  AcbWriterSheet sheet;
  sheet.name = "tracks";
  sheet.waveforms.push_back(Wave(0, Hca(48000, 2, 0.4f)));
  sheet.waveforms.push_back(Wave(1, Hca(24000, 1, 0.2f), true));
  sheet.waveforms.push_back(Wave(2, Hca(9600, 1, 0.2f, true), false, true));
  sheet.waveforms.push_back(Wave(10, Hca(4800, 1, 0.1f)));
  sheet.waveforms.push_back(Wave(11, Hca(4800, 1, 0.2f)));
  sheet.waveforms.push_back(Wave(12, Hca(4800, 1, 0.3f)));
  sheet.cues.push_back(Cue(5, "both", {0, 1}));
  AcbWriterCue mono;
  mono.id = 6;
  mono.name = "mono_only";
  mono.kind = AcbWriterCueKind::kWaveform;
  mono.wave_id = 1;
  sheet.cues.push_back(mono);
  AcbWriterCue forever;
  forever.id = 7;
  forever.name = "forever";
  forever.kind = AcbWriterCueKind::kWaveform;
  forever.wave_id = 2;
  forever.length_ms = 0xFFFFFFFF;  // a cue without end
  sheet.cues.push_back(forever);
  sheet.cues.push_back(Cue(8, "steps", {10, 11, 12}, AcbSelectRule::kSequential));
  sheet.cues.push_back(Cue(9, "dice", {10, 11, 12}, AcbSelectRule::kRandom));
  AcbWriterCue quiet = Cue(20, "quiet", {0});
  quiet.volume = 0.5f;
  sheet.cues.push_back(quiet);
  return sheet;
}

float LeftRms(const std::vector<float>& pcm, int64_t from, int64_t to) {
  double sum = 0.0;
  int64_t n = 0;
  for (int64_t i = from; i < to && 2 * i < static_cast<int64_t>(pcm.size()); ++i, ++n) sum += double(pcm[2 * i]) * pcm[2 * i];
  return n > 0 ? static_cast<float>(std::sqrt(sum / double(n))) : 0.0f;
}

class SoundAcbTest : public testing::Test {
 protected:
  void SetUp() override {
    CriAtomExConfig config;
    config.max_virtual_voices = 32;
    ASSERT_TRUE(CriAtomExInitialize(&config));
    CriAtomExStandardVoicePoolConfig pool;
    pool.num_voices = 16;
    pool.streaming_flag = 1;
    ASSERT_NE(CriAtomExVoicePoolAllocateStandardVoicePool(&pool), nullptr);
    ASSERT_TRUE(CriAtomExCreateStreamer(nullptr));
    std::string error;
    ASSERT_TRUE(AcbWrite(TestSheet(), &acb_, &awb_, &error)) << error;
    ASSERT_FALSE(awb_.empty());
    awb_path_ = (folder_.path() / "tracks.awb").string();
    q7test::WriteFile(folder_.path() / "tracks.awb", awb_);
    player_ = CriAtomExPlayerCreate(nullptr);
  }
  void TearDown() override { CriAtomExFinalize(); }

  CriAtomExAcb* Load(const char* awb = "") {
    return CriAtomExAcbLoadAcbData(acb_.data(), static_cast<int32_t>(acb_.size()), nullptr,
                                   awb == nullptr ? nullptr : (*awb ? awb : awb_path_.c_str()));
  }
  // Plays the player's cue until it stops by itself (or `cap` frames).
  std::vector<float> PlayOut(int64_t cap = 5 * kRate) {
    std::vector<float> pcm;
    std::vector<float> chunk(2 * 480);
    for (int64_t frames = 0; frames < cap; frames += 480) {
      CriAtomExRender(chunk.data(), 480);
      pcm.insert(pcm.end(), chunk.begin(), chunk.end());
      if (CriAtomExPlayerGetStatus(player_) != kCriAtomExPlayerStatusPlaying) break;
    }
    return pcm;
  }
  int64_t Frames(const std::vector<float>& pcm) { return static_cast<int64_t>(pcm.size() / 2); }

  q7test::TempFolder folder_{"q7_sound_acb"};
  std::vector<uint8_t> acb_, awb_;
  std::string awb_path_;
  CriAtomExPlayer* player_ = nullptr;
};

TEST_F(SoundAcbTest, CueLookups) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  EXPECT_EQ(CriAtomExAcbGetNumLoaded(), 1);
  EXPECT_EQ(CriAtomExAcbGetNumCues(acb), 6);
  EXPECT_EQ(CriAtomExAcbGetCueIdByName(acb, "steps"), 8);
  EXPECT_EQ(CriAtomExAcbGetCueIdByName(acb, "none"), -1);
  EXPECT_STREQ(CriAtomExAcbGetCueNameById(acb, 6), "mono_only");
  EXPECT_EQ(CriAtomExAcbGetCueNameById(acb, 99), nullptr);
  EXPECT_EQ(CriAtomExAcbGetCueIdByIndex(acb, 0), 5);
  EXPECT_EQ(CriAtomExAcbGetCueIdByIndex(acb, 6), -1);
  EXPECT_TRUE(CriAtomExAcbExistsId(acb, 9));
  EXPECT_FALSE(CriAtomExAcbExistsId(acb, 10));
  EXPECT_EQ(CriAtomExAcbGetLengthById(acb, 5), 1000);
  EXPECT_EQ(CriAtomExAcbGetLengthById(acb, 99), -2);
  CriAtomExCueInfo info;
  ASSERT_TRUE(CriAtomExAcbGetCueInfoById(acb, 6, &info));
  EXPECT_EQ(info.length, 500);
  EXPECT_STREQ(info.name, "mono_only");
  CriAtomExAcbRelease(acb);
  EXPECT_EQ(CriAtomExAcbGetNumLoaded(), 0);
}

TEST_F(SoundAcbTest, TwoTrackCuePlaysItsLongestTrackAtBothLevels) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetCueName(player_, acb, "both");
  const CriAtomExPlaybackId id = CriAtomExPlayerStart(player_);
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_EQ(stats.active_voices, 2);
  const std::vector<float> pcm = PlayOut();
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlayEnd);
  EXPECT_NEAR(static_cast<double>(Frames(pcm)), 48000.0, 480.0);
  // Both sines are in phase: 0.4 + 0.2 x 0.707 for the first half, 0.4 after.
  EXPECT_NEAR(LeftRms(pcm, 2000, 22000), (0.4f + 0.2f * 0.7071f) / 1.4142f, 0.03f);
  EXPECT_NEAR(LeftRms(pcm, 26000, 46000), 0.4f / 1.4142f, 0.03f);
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPlayEnd);
}

TEST_F(SoundAcbTest, WithoutItsBankTheStreamedTrackIsSilent) {
  CriAtomExAcb* acb = Load(nullptr);
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetCueId(player_, acb, 5);
  ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  const std::vector<float> pcm = PlayOut();
  EXPECT_NEAR(LeftRms(pcm, 2000, 22000), 0.4f / 1.4142f, 0.03f);
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_EQ(stats.voices_started, 1);
}

TEST_F(SoundAcbTest, CueSheetFromAFile) {
  q7test::WriteFile(folder_.path() / "tracks.acb", acb_);
  const std::string path = (folder_.path() / "tracks.acb").string();
  CriAtomExAcb* acb = CriAtomExAcbLoadAcbFile(nullptr, path.c_str(), nullptr, awb_path_.c_str());
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetCueId(player_, acb, 6);
  ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  const std::vector<float> pcm = PlayOut();
  EXPECT_NEAR(static_cast<double>(Frames(pcm)), 24000.0, 480.0);
  EXPECT_NEAR(LeftRms(pcm, 2000, 22000), 0.2f * 0.7071f / 1.4142f, 0.02f);
  EXPECT_EQ(CriAtomExAcbLoadAcbFile(nullptr, (path + ".missing").c_str(), nullptr, nullptr), nullptr);
}

// A wave bank file cut short (or gone) while its cue sheet is loaded: the
// streamed voice ends where the data ends, nothing else happens.
TEST_F(SoundAcbTest, CutWaveBankEndsTheStreamEarly) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  const size_t cuts[] = {awb_.size() / 2, 200, 0};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    q7test::WriteFile(folder_.path() / "tracks.awb", std::vector<uint8_t>(awb_.begin(), awb_.begin() + cut));
    CriAtomExPlayerSetCueId(player_, acb, 6);
    CriAtomExPlayerStart(player_);
    const std::vector<float> pcm = PlayOut();
    EXPECT_LT(Frames(pcm), 24000 - 480);
  }
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_EQ(stats.active_voices, 0);
}

TEST_F(SoundAcbTest, SequentialCueStepsThroughItsTracks) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetPan3dAngle(player_, -90.0f);
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f};
  for (float level : expected) {
    CriAtomExPlayerSetCueId(player_, acb, 8);
    ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
    EXPECT_NEAR(LeftRms(PlayOut(), 500, 4000), level / 1.4142f, 0.02f);
  }
  CriAtomExAcbResetCuePlayedState(acb, 8);
  ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  EXPECT_NEAR(LeftRms(PlayOut(), 500, 4000), 0.1f / 1.4142f, 0.02f);
}

TEST_F(SoundAcbTest, RandomCueDrawsFromTheInjectedSource) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetPan3dAngle(player_, -90.0f);
  static int32_t draw = 0;
  CriAtomExSetRandomFunction([](void*, int32_t low, int32_t) { return low + draw; }, nullptr);
  const float levels[] = {0.1f, 0.2f, 0.3f};
  for (draw = 2; draw >= 0; --draw) {
    CriAtomExPlayerSetCueName(player_, acb, "dice");
    ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
    EXPECT_NEAR(LeftRms(PlayOut(), 500, 4000), levels[draw] / 1.4142f, 0.02f) << draw;
  }
}

TEST_F(SoundAcbTest, StartTimeAndSequenceVolume) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetCueId(player_, acb, 20);
  CriAtomExPlayerSetStartTime(player_, 500);
  ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  const std::vector<float> pcm = PlayOut();
  EXPECT_NEAR(static_cast<double>(Frames(pcm)), 24000.0, 480.0);
  EXPECT_NEAR(LeftRms(pcm, 2000, 20000), 0.5f * 0.4f / 1.4142f, 0.02f);
}

TEST_F(SoundAcbTest, LoopingCuePlaysUntilStoppedAndReleaseStopsIt) {
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  EXPECT_EQ(CriAtomExAcbGetLengthById(acb, 7), -1);
  CriAtomExPlayerSetCueId(player_, acb, 7);
  ASSERT_NE(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  const std::vector<float> pcm = PlayOut(3 * kRate);
  EXPECT_EQ(Frames(pcm), 3 * kRate);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlaying);
  EXPECT_NEAR(LeftRms(pcm, 100000, 140000), 0.2f * 0.7071f / 1.4142f, 0.02f);
  CriAtomExAcbRelease(acb);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusStop);
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_EQ(stats.active_voices, 0);
  EXPECT_EQ(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);  // its cue is gone
}

TEST_F(SoundAcbTest, RefusedSheetsAndUnknownCues) {
  std::vector<uint8_t> junk(256, 0x40);
  EXPECT_EQ(CriAtomExAcbLoadAcbData(junk.data(), static_cast<int32_t>(junk.size()), nullptr, nullptr), nullptr);
  EXPECT_EQ(CriAtomExAcbLoadAcbData(acb_.data(), 40, nullptr, nullptr), nullptr);
  CriAtomExAcb* acb = Load();
  ASSERT_NE(acb, nullptr);
  CriAtomExPlayerSetCueId(player_, acb, 1234);
  EXPECT_EQ(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusError);
  CriAtomExPlayerSetCueName(player_, acb, "nope");
  EXPECT_EQ(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
}

}  // namespace
