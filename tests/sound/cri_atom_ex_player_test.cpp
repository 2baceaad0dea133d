#include "sound/cri_atom_ex_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "sound/cri_atom_ex.h"
#include "sound/sound_library.h"
#include "sound/sound_source.h"

namespace {

SoundSource* Tone(int64_t frames, float value, int32_t channels = 1, int32_t rate = 48000, bool streamed = false) {
  return new PcmSoundSource(std::vector<float>(static_cast<size_t>(frames * channels), value), channels, rate, -1, -1,
                            streamed);
}

SoundSource* Looping(float value) {
  return new PcmSoundSource(std::vector<float>(480, value), 1, 48000, 0, 480);
}

// The library up with one plain pool per test; players made on demand.
class SoundPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    CriAtomExConfig config;
    config.max_virtual_voices = 64;
    ASSERT_TRUE(CriAtomExInitialize(&config));
    CriAtomExStandardVoicePoolConfig pool;
    pool.num_voices = 4;
    pool_ = CriAtomExVoicePoolAllocateStandardVoicePool(&pool);
    ASSERT_NE(pool_, nullptr);
    player_ = CriAtomExPlayerCreate(nullptr);
    ASSERT_NE(player_, nullptr);
  }
  void TearDown() override { CriAtomExFinalize(); }

  CriAtomExPlaybackId Play(SoundSource* source, float volume = 1.0f, bool prepare = false, int32_t delay_ms = 0) {
    SoundTestVoice voice;
    voice.source = source;
    voice.volume = volume;
    voice.delay_ms = delay_ms;
    return SoundStartTestVoices(player_, &voice, 1, prepare);
  }
  std::vector<float> Render(int32_t frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(CriAtomExRender(out.data(), frames), frames);
    return out;
  }

  CriAtomExVoicePool* pool_ = nullptr;
  CriAtomExPlayer* player_ = nullptr;
};

TEST_F(SoundPlayerTest, VolumePanAndVoiceFactorsMultiply) {
  struct Case {
    float player_volume;
    float voice_volume;
    float pan;
    float left, right;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {1.0f, 1.0f, 0.0f, h, h},          {0.5f, 1.0f, 0.0f, 0.5f * h, 0.5f * h}, {1.0f, 0.5f, -90.0f, 0.5f, 0.0f},
      {0.5f, 0.5f, 90.0f, 0.0f, 0.25f},  {2.0f, 1.0f, 0.0f, h, h},  // volume clamped to 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player_volume << " x " << c.voice_volume << " at " << c.pan);
    CriAtomExPlayerSetVolume(player_, c.player_volume);
    CriAtomExPlayerSetPan3dAngle(player_, c.pan);
    ASSERT_NE(Play(Tone(4800, 1.0f), c.voice_volume), kCriAtomExInvalidPlaybackId);
    std::vector<float> out = Render(256);
    EXPECT_NEAR(out[2 * 200], c.left, 1e-4f);
    EXPECT_NEAR(out[2 * 200 + 1], c.right, 1e-4f);
    CriAtomExPlayerStop(player_);
    CriAtomExPlayerResetParameters(player_);
  }
}

TEST_F(SoundPlayerTest, StatusFollowsThePlaybackToItsEnd) {
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusStop);
  const CriAtomExPlaybackId id = Play(Tone(1000, 0.5f));
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlaying);
  EXPECT_FALSE(CriAtomExPlaybackGetNumPlayedSamples(id, nullptr, nullptr));  // not mixed yet
  Render(480);
  int64_t samples = 0;
  int32_t rate = 0;
  ASSERT_TRUE(CriAtomExPlaybackGetNumPlayedSamples(id, &samples, &rate));
  EXPECT_EQ(samples, 480);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(CriAtomExPlaybackGetTime(id), 10);
  Render(1024);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlayEnd);
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPlayEnd);
  int32_t used = -1;
  CriAtomExVoicePoolGetNumUsedVoices(pool_, &used, nullptr);
  EXPECT_EQ(used, 0);
  CriAtomExPlayerStop(player_);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusStop);
  EXPECT_EQ(CriAtomExPlaybackGetTime(id), -1);  // forgotten
}

TEST_F(SoundPlayerTest, PreparedPlaybackWaitsSilentlyUntilResumed) {
  const CriAtomExPlaybackId id = Play(Tone(4800, 1.0f), 1.0f, true);
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPrep);
  std::vector<float> out = Render(256);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlaying);
  EXPECT_FLOAT_EQ(out[100], 0.0f);
  EXPECT_EQ(CriAtomExPlaybackGetTime(id), 0);
  CriAtomExPlayerResume(player_, kCriAtomExResumePreparedPlayback);
  out = Render(256);
  EXPECT_GT(out[200], 0.5f);
}

TEST_F(SoundPlayerTest, PauseHoldsTheSoundAndItsTime) {
  const CriAtomExPlaybackId id = Play(Looping(1.0f));
  Render(480);
  CriAtomExPlayerPause(player_, true);
  EXPECT_TRUE(CriAtomExPlayerIsPaused(player_));
  std::vector<float> out = Render(480);
  EXPECT_FLOAT_EQ(out[200], 0.0f);
  EXPECT_EQ(CriAtomExPlaybackGetTime(id), 10);
  CriAtomExPlayerResume(player_, kCriAtomExResumePausedPlayback);
  out = Render(480);
  EXPECT_GT(out[200], 0.5f);
  EXPECT_EQ(CriAtomExPlaybackGetTime(id), 20);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlaying);
}

TEST_F(SoundPlayerTest, ParametersReachRunningPlaybacksOnlyThroughUpdate) {
  Play(Looping(1.0f));
  Render(256);
  CriAtomExPlayerSetVolume(player_, 0.0f);
  std::vector<float> out = Render(256);
  EXPECT_GT(out[2 * 255], 0.5f);  // not yet
  CriAtomExPlayerUpdateAll(player_);
  Render(256);  // the gain ramps down over one mix
  out = Render(256);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
}

TEST_F(SoundPlayerTest, DelayedVoiceStartsLater) {
  Play(Tone(4800, 1.0f), 1.0f, false, 5);  // 240 frames
  std::vector<float> out = Render(480);
  EXPECT_FLOAT_EQ(out[2 * 239], 0.0f);
  EXPECT_GT(out[2 * 241], 0.5f);
}

TEST_F(SoundPlayerTest, PoolsLimitTheVoices) {
  for (int32_t i = 0; i < 4; ++i) EXPECT_NE(Play(Looping(0.1f)), kCriAtomExInvalidPlaybackId);
  EXPECT_EQ(Play(Looping(0.1f)), kCriAtomExInvalidPlaybackId);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusError);
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_EQ(stats.active_voices, 4);
  EXPECT_EQ(stats.voices_refused, 1);
  CriAtomExPlayerStop(player_);
  int32_t used = -1, limit = -1;
  CriAtomExVoicePoolGetNumUsedVoices(pool_, &used, &limit);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(limit, 4);
}

TEST_F(SoundPlayerTest, AVoiceTakesTheFirstPoolThatFits) {
  CriAtomExStandardVoicePoolConfig streaming;
  streaming.num_voices = 1;
  streaming.max_channels = 8;
  streaming.max_sampling_rate = 96000;
  streaming.streaming_flag = 1;
  CriAtomExVoicePool* second = CriAtomExVoicePoolAllocateStandardVoicePool(&streaming);
  ASSERT_NE(second, nullptr);
  struct Case {
    int32_t channels;
    int32_t rate;
    bool streamed;
    bool plays;
    CriAtomExVoicePool* pool;
  };
  const Case cases[] = {
      {2, 48000, false, true, pool_},   // the plain pool first
      {6, 48000, false, true, second},  // too many channels for the first
      {1, 96000, false, true, second},  // too high a rate for the first
      {1, 48000, true, false, nullptr}, // streamed without a streamer
      {9, 48000, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels " << c.rate << " Hz streamed " << c.streamed);
    const CriAtomExPlaybackId id = Play(Tone(4800, 0.1f, c.channels, c.rate, c.streamed));
    EXPECT_EQ(id != kCriAtomExInvalidPlaybackId, c.plays);
    if (c.pool != nullptr) {
      int32_t used = 0;
      CriAtomExVoicePoolGetNumUsedVoices(c.pool, &used, nullptr);
      EXPECT_EQ(used, 1);
    }
    CriAtomExPlayerStop(player_);
  }
  CriAtomExStreamerConfig streamer;
  streamer.max_streams = 1;
  ASSERT_TRUE(CriAtomExCreateStreamer(&streamer));
  EXPECT_NE(Play(Tone(4800, 0.1f, 1, 48000, true)), kCriAtomExInvalidPlaybackId);
  // One stream at a time.
  CriAtomExPlayer* other = CriAtomExPlayerCreate(nullptr);
  SoundTestVoice voice;
  voice.source = Tone(4800, 0.1f, 1, 48000, true);
  EXPECT_EQ(SoundStartTestVoices(other, &voice, 1, false), kCriAtomExInvalidPlaybackId);
  CriAtomExPlayerDestroy(other);
}

TEST_F(SoundPlayerTest, FaderFadesInAndOutOnStop) {
  ASSERT_TRUE(CriAtomExPlayerAttachFader(player_));
  CriAtomExPlayerSetFadeInTime(player_, 10);   // 480 frames
  CriAtomExPlayerSetFadeOutTime(player_, 20);  // 960 frames
  CriAtomExPlayerSetPan3dAngle(player_, -90.0f);
  Play(Looping(1.0f));
  std::vector<float> out = Render(240);
  EXPECT_NEAR(out[2 * 239], 0.5f, 0.01f);
  out = Render(480);
  EXPECT_NEAR(out[2 * 479], 1.0f, 0.01f);
  CriAtomExPlayerStop(player_);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusStop);
  out = Render(480);
  EXPECT_NEAR(out[2 * 479], 0.5f, 0.01f);  // still fading
  out = Render(480);
  out = Render(480);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_EQ(stats.active_voices, 0);
}

TEST_F(SoundPlayerTest, PitchChangesHowFastTheSourceIsUsed) {
  CriAtomExPlayerSetPitch(player_, 1200.0f);
  const CriAtomExPlaybackId id = Play(Tone(4800, 0.5f));
  Render(480);
  int64_t samples = 0;
  ASSERT_TRUE(CriAtomExPlaybackGetNumPlayedSamples(id, &samples, nullptr));
  EXPECT_EQ(samples, 960);
}

TEST_F(SoundPlayerTest, DestroyedPlayerAndFinalizeLeaveNothingBehind) {
  CriAtomExPlayer* other = CriAtomExPlayerCreate(nullptr);
  SoundTestVoice voice;
  voice.source = Looping(0.2f);
  const CriAtomExPlaybackId id = SoundStartTestVoices(other, &voice, 1, false);
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  CriAtomExPlayerDestroy(other);
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusStop);
  // Calls on a destroyed player are ignored.
  CriAtomExPlayerSetVolume(other, 0.5f);
  EXPECT_EQ(CriAtomExPlayerStart(other), kCriAtomExInvalidPlaybackId);
  Play(Looping(0.2f));
}

TEST_F(SoundPlayerTest, StartWithoutCueFails) {
  EXPECT_EQ(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusError);
  CriAtomExPlayerSetCueId(player_, nullptr, 3);
  EXPECT_EQ(CriAtomExPlayerStart(player_), kCriAtomExInvalidPlaybackId);
}

// The output thread mixes while this thread drives players: every call goes
// through the library lock (a thread-sanitiser build checks this test).
TEST_F(SoundPlayerTest, OutputThreadMixesWhileTheGameCallsTheApi) {
  platform::AudioOutputOptions options;
  options.dummy_driver = true;
  options.buffer_frames = 256;
  ASSERT_TRUE(CriAtomExStartOutput(options));
  EXPECT_TRUE(CriAtomExIsOutputRunning());
  EXPECT_STREQ(CriAtomExGetOutputDriverName(), "dummy");
  for (int32_t i = 0; i < 200; ++i) {
    Play(Tone(96, 0.1f));
    CriAtomExPlayerSetVolume(player_, (i % 10) / 10.0f);
    CriAtomExPlayerUpdateAll(player_);
    CriAtomExPlayerGetStatus(player_);
    if (i % 3 == 0) CriAtomExPlayerStop(player_);
    std::this_thread::yield();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CriAtomExStopOutput();
  EXPECT_FALSE(CriAtomExIsOutputRunning());
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  EXPECT_GT(stats.frames_rendered, 0);
}

TEST_F(SoundPlayerTest, MemorySinkPullsTheMix) {
  platform::MemoryAudioOutput sink;
  ASSERT_TRUE(CriAtomExStartOutput(platform::AudioOutputOptions{}, &sink));
  CriAtomExPlayerSetPan3dAngle(player_, 90.0f);
  Play(Looping(0.5f));
  std::vector<float> out(2 * 128);
  sink.Pull(out.data(), 128);
  EXPECT_NEAR(out[2 * 100 + 1], 0.5f, 1e-5f);
  EXPECT_EQ(sink.GetUnderrunCount(), 0);
  CriAtomExStopOutput();
  EXPECT_FALSE(sink.IsOpen());
}

// A game thread holding the library too long costs the device a buffer of
// silence, counted as an underrun, instead of a late buffer.
TEST_F(SoundPlayerTest, OutputThatCannotGetTheLockPlaysSilenceAndCountsIt) {
  platform::MemoryAudioOutput sink;
  ASSERT_TRUE(CriAtomExStartOutput(platform::AudioOutputOptions{}, &sink));
  Play(Looping(0.5f));
  std::atomic<int32_t> stage{0};
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> lock(SoundLib().lock);
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
  });
  while (stage.load() != 1) std::this_thread::yield();
  std::vector<float> out(2 * 128, 1.0f);
  sink.Pull(out.data(), 128);
  stage = 2;
  holder.join();
  EXPECT_EQ(sink.GetUnderrunCount(), 1);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
  sink.Pull(out.data(), 128);
  EXPECT_EQ(sink.GetUnderrunCount(), 1);
  EXPECT_GT(out[2 * 100], 0.1f);
  CriAtomExStopOutput();
}

TEST(SoundLibraryTest, InitializeOnceAndRandomSourceIsInjectable) {
  EXPECT_FALSE(CriAtomExIsInitialized());
  EXPECT_EQ(CriAtomExPlayerCreate(nullptr), nullptr);
  CriAtomExConfig bad;
  bad.output_sampling_rate = 44100;
  EXPECT_FALSE(CriAtomExInitialize(&bad));
  ASSERT_TRUE(CriAtomExInitialize(nullptr));
  EXPECT_FALSE(CriAtomExInitialize(nullptr));
  CriAtomExSetRandomFunction([](void*, int32_t, int32_t high) { return high + 5; }, nullptr);
  EXPECT_EQ(SoundRandom(2, 7), 7);  // kept within the bounds
  CriAtomExSetRandomFunction(nullptr, nullptr);
  for (int32_t i = 0; i < 100; ++i) {
    const int32_t r = SoundRandom(-3, 3);
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 3);
  }
  CriAtomExSetOutputValue(7);
  EXPECT_EQ(CriAtomExGetOutputValue(), 7);
  CriAtomExFinalize();
  EXPECT_FALSE(CriAtomExIsInitialized());
}

}  // namespace
