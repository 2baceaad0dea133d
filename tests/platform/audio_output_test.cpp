#include "platform/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::AudioOutputOptions;
using platform::MemoryAudioOutput;

// Writes a ramp and produces only `limit` frames per call.
struct RampRender {
  int32_t limit = 1 << 30;
  int32_t calls = 0;
  static int32_t Render(void* user, float* out, int32_t frames) {
    auto* self = static_cast<RampRender*>(user);
    ++self->calls;
    const int32_t n = frames < self->limit ? frames : self->limit;
    for (int32_t i = 0; i < n; ++i) {
      out[i * 2] = 0.5f;
      out[i * 2 + 1] = -0.5f;
    }
    return n;
  }
};

TEST(MemoryAudioOutputTest, PullsWhatTheMixerMakesAndFillsTheRestWithSilence) {
  RampRender render;
  MemoryAudioOutput output;
  EXPECT_STREQ(output.GetDriverName(), "");
  ASSERT_TRUE(output.Open(&RampRender::Render, &render));
  EXPECT_FALSE(output.Open(&RampRender::Render, &render));  // already open
  EXPECT_STREQ(output.GetDriverName(), "memory");

  std::vector<float> buffer(2 * 64, 9.0f);
  output.Pull(buffer.data(), 64);
  EXPECT_EQ(output.GetUnderrunCount(), 0);
  EXPECT_FLOAT_EQ(buffer[0], 0.5f);
  EXPECT_FLOAT_EQ(buffer[127], -0.5f);

  // A late mixer: 10 frames of 64, the rest silence, one underrun counted.
  render.limit = 10;
  std::fill(buffer.begin(), buffer.end(), 9.0f);
  output.Pull(buffer.data(), 64);
  EXPECT_EQ(output.GetUnderrunCount(), 1);
  EXPECT_FLOAT_EQ(buffer[19], -0.5f);
  EXPECT_FLOAT_EQ(buffer[20], 0.0f);
  EXPECT_FLOAT_EQ(buffer[127], 0.0f);
  EXPECT_EQ(output.GetFrameCount(), 128);

  // Closed: silence, and the mixer is not called.
  output.Close();
  const int32_t calls = render.calls;
  std::fill(buffer.begin(), buffer.end(), 9.0f);
  output.Pull(buffer.data(), 64);
  EXPECT_EQ(render.calls, calls);
  EXPECT_FLOAT_EQ(buffer[5], 0.0f);
}

TEST(PullAudioFramesTest, ClampsWhatTheRenderFunctionReports) {
  struct Case {
    int32_t reported;
    bool complete;
    int32_t silent_from;
  };
  const Case cases[] = {{-5, false, 0}, {0, false, 0}, {7, false, 7}, {16, true, 16}, {99, true, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    std::vector<float> buffer(32, 1.0f);
    auto render = [](void* user, float*, int32_t) { return *static_cast<const int32_t*>(user); };
    int32_t reported = c.reported;
    EXPECT_EQ(platform::PullAudioFrames(render, &reported, buffer.data(), 16), c.complete);
    for (int32_t i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(buffer[i], i / 2 < c.silent_from ? 1.0f : 0.0f) << i;
  }
}

// SDL's dummy driver runs the callback in real time without a device.
TEST(SdlAudioOutputTest, DummyDriverOpensPullsAndCloses) {
  AudioOutputOptions options;
  options.dummy_driver = true;
  options.buffer_frames = 512;
  std::unique_ptr<platform::AudioOutput> output(platform::CreateSdlAudioOutput(options));
  ASSERT_NE(output, nullptr);
  std::atomic<int32_t> calls{0};
  auto render = [](void* user, float* out, int32_t frames) {
    static_cast<std::atomic<int32_t>*>(user)->fetch_add(1);
    for (int32_t i = 0; i < frames * 2; ++i) out[i] = 0.0f;
    return frames;
  };
  ASSERT_TRUE(output->Open(render, &calls));
  EXPECT_TRUE(output->IsOpen());
  EXPECT_STREQ(output->GetDriverName(), "dummy");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (calls.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GE(calls.load(), 2);
  output->Close();
  EXPECT_FALSE(output->IsOpen());
  EXPECT_STREQ(output->GetDriverName(), "");
  const int32_t after = calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls.load(), after);  // no callback after Close
  EXPECT_EQ(output->GetUnderrunCount(), 0);
  EXPECT_GT(output->GetFrameCount(), 0);
  // Opens again after a close.
  ASSERT_TRUE(output->Open(render, &calls));
  output->Close();
}

}  // namespace

namespace {

// What --audio-out keeps: a 16-bit stereo 48 kHz WAV whose header sizes are
// filled in at the close, samples clipped to -1..1.
TEST(WavAudioTapTest, WritesClippedSamplesAndFillsInTheSizesAtTheClose) {
  const std::string path = testing::TempDir() + "q7_wav_tap.wav";
  platform::WavAudioTap tap;
  std::string error;
  ASSERT_TRUE(tap.Open(path, &error)) << error;
  const float first[] = {0.5f, -0.5f, 2.0f, -3.0f};
  const float second[] = {NAN, 1.0f};
  tap.Write(first, 2);
  tap.Write(second, 1);
  EXPECT_EQ(tap.GetFrameCount(), 3);
  ASSERT_TRUE(tap.Close());

  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes(256);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  ASSERT_EQ(bytes.size(), 44u + 3 * 4);
  auto u32 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24; };
  auto i16 = [&](size_t at) { return int16_t(uint16_t(bytes[at]) | uint16_t(bytes[at + 1]) << 8); };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 12u);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(u32(40), 12u);
  const int16_t expected[] = {16383, -16383, 32767, -32767, 0, 32767};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(i16(44 + 2 * i), expected[i]) << i;

  EXPECT_FALSE(tap.Open(testing::TempDir() + "no_such_folder/x.wav", &error));
  EXPECT_FALSE(error.empty());
  std::remove(path.c_str());
}

// The frame-driven output pulls exactly one logic frame of sound (800 frames
// at 48 kHz / 60) a call, in one render call, and writes every frame it
// pulled to the WAV tap in order: the file holds frames x 800 stereo frames.
TEST(FrameDrivenAudioOutputTest, PullsOneLogicFrameACallIntoTheTap) {
  struct CountingRender {
    int32_t calls = 0;
    int32_t next = 0;  // the running sample value, so that the order shows in the file
    int32_t asked = 0;
    static int32_t Render(void* user, float* out, int32_t frames) {
      auto* self = static_cast<CountingRender*>(user);
      ++self->calls;
      self->asked = frames;
      for (int32_t i = 0; i < frames; ++i) {
        const float value = static_cast<float>(self->next++ % 1000) / 32767.0f;
        out[i * 2] = value;
        out[i * 2 + 1] = -value;
      }
      return frames;
    }
  } render;
  const std::string path = testing::TempDir() + "q7_frame_driven.wav";
  constexpr int kLogicFrames = 7;
  {
    platform::FrameDrivenAudioOutput output(path);
    output.Advance();  // closed: nothing pulled, nothing written
    EXPECT_EQ(output.GetFrameCount(), 0);
    ASSERT_TRUE(output.Open(&CountingRender::Render, &render));
    EXPECT_FALSE(output.PullsInRealTime());
    EXPECT_STREQ(output.GetDriverName(), "frame-driven");
    for (int frame = 0; frame < kLogicFrames; ++frame) output.Advance();
    EXPECT_EQ(render.calls, kLogicFrames);
    EXPECT_EQ(render.asked, 800);
    EXPECT_EQ(output.GetFrameCount(), int64_t{kLogicFrames} * 800);
    EXPECT_EQ(output.GetUnderrunCount(), 0);
    output.Close();
    output.Advance();
    EXPECT_EQ(render.calls, kLogicFrames);
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes(44 + kLogicFrames * 800 * 4 + 16);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  ASSERT_EQ(bytes.size(), 44u + kLogicFrames * 800u * 4u);
  auto u32 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24; };
  auto i16 = [&](size_t at) { return int16_t(uint16_t(bytes[at]) | uint16_t(bytes[at + 1]) << 8); };
  EXPECT_EQ(u32(40), kLogicFrames * 800u * 4u);
  for (int32_t frame = 0; frame < kLogicFrames * 800; frame += 397) {
    EXPECT_EQ(i16(44 + 4 * size_t(frame)), frame % 1000) << frame;
    EXPECT_EQ(i16(46 + 4 * size_t(frame)), -(frame % 1000)) << frame;
  }
  std::remove(path.c_str());
}

// A mixer that came up short: the rest is silence, counted as an underrun,
// and the frame count still moves a whole logic frame.
TEST(FrameDrivenAudioOutputTest, AShortMixIsFilledWithSilence) {
  RampRender render;
  render.limit = 300;
  platform::FrameDrivenAudioOutput output;
  ASSERT_TRUE(output.Open(&RampRender::Render, &render));
  EXPECT_FALSE(output.Open(&RampRender::Render, &render));  // already open
  output.Advance();
  EXPECT_EQ(output.GetUnderrunCount(), 1);
  EXPECT_EQ(output.GetFrameCount(), 800);
  EXPECT_EQ(output.last_frames()[299 * 2], 0.5f);
  EXPECT_EQ(output.last_frames()[300 * 2], 0.0f);
  EXPECT_EQ(output.last_frames()[799 * 2 + 1], 0.0f);
}

}  // namespace
