#include "sound/sound_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/awb_bank.h"
#include "writers/awb_writer.h"
#include "writers/hca_encoder.h"
#include "platform/audio_output.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/hca_sound_source.h"
#include "sound/sound_library.h"
#include "sound/sound_read_binder.h"
#include "support/temp_folder.h"

namespace {

constexpr int64_t kFrames = 144000;  // 3 s of stereo at 48 kHz: more than a ring of bytes

// A read interface over loose files whose reads can be held at a gate (a slow
// or cold disk), slowed down, or made to fail.
struct ReadGate {
  std::mutex lock;
  std::condition_variable changed;
  int32_t passes = 1 << 30;  // reads let through before the gate holds them
  int32_t held = 0;          // reads waiting at the gate now
  bool fail = false;
  int32_t delay_ms = 0;

  void Shut(int32_t let_through) {
    std::lock_guard<std::mutex> guard(lock);
    passes = let_through;
  }
  void Open() {
    std::lock_guard<std::mutex> guard(lock);
    passes = 1 << 30;
    changed.notify_all();
  }
  // Waits for a read to be held. The status query lets a voice take in its
  // header, after which its first bytes are asked for.
  bool WaitHeld(CriAtomExPlaybackId id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock<std::mutex> guard(lock);
    while (held == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      guard.unlock();
      CriAtomExPlaybackGetStatus(id);
      guard.lock();
      changed.wait_for(guard, std::chrono::milliseconds(1), [&] { return held > 0; });
    }
    return true;
  }
};

ReadGate* g_gate = nullptr;

// A loose file whose reads pass through the gate.
class GateFile final : public CriAtomExFile {
 public:
  explicit GateFile(std::FILE* file) : file_(file) {}
  ~GateFile() override { std::fclose(file_); }
  int64_t Read(int64_t offset, uint8_t* buffer, int64_t size) override {
    ReadGate& gate = *g_gate;
    int32_t delay = 0;
    {
      std::unique_lock<std::mutex> guard(gate.lock);
      if (gate.passes > 0) {
        --gate.passes;
      } else {
        ++gate.held;
        gate.changed.notify_all();
        gate.changed.wait(guard, [&] { return gate.passes > 0; });
        --gate.held;
      }
      if (gate.fail) return -1;
      delay = gate.delay_ms;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return -1;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(size), file_));
  }

 private:
  std::FILE* file_;
};

class GateReads final : public CriAtomExReadInterface {
 public:
  std::unique_ptr<CriAtomExFile> Open(CriFsBinder*, const char* path, int64_t* size) const override {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    std::fseek(file, 0, SEEK_END);
    *size = std::ftell(file);
    return std::make_unique<GateFile>(file);
  }
};
const GateReads g_gate_reads;

std::vector<uint8_t> EncodeSine(int64_t frames) {
  std::vector<float> samples(static_cast<size_t>(frames * 2));
  for (int64_t i = 0; i < frames; ++i) {
    samples[size_t(i * 2)] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 48000.0f);
    samples[size_t(i * 2 + 1)] = 0.5f * std::sin(2.0f * 3.14159265f * 660.0f * float(i) / 48000.0f);
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(HcaEncode(samples.data(), frames, 2, 48000, HcaEncoderOptions{}, &out, &error)) << error;
  return out;
}

// The library with a streamer and a streaming pool; one streamed bank file whose
// reads pass through the gate.
class SoundStreamTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { hca_ = new std::vector<uint8_t>(EncodeSine(kFrames)); }
  static void TearDownTestSuite() {
    delete hca_;
    hca_ = nullptr;
  }

  void SetUp() override {
    ASSERT_GT(hca_->size(), size_t{SoundStream::kRingSize});  // more than one ring
    g_gate = &gate_;
    CriAtomExSetReadInterface(&g_gate_reads);
    ASSERT_TRUE(CriAtomExInitialize(nullptr));
    ASSERT_TRUE(CriAtomExCreateStreamer(nullptr));
    CriAtomExStandardVoicePoolConfig pool;
    pool.streaming_flag = 1;
    ASSERT_NE(CriAtomExVoicePoolAllocateStandardVoicePool(&pool), nullptr);
    player_ = CriAtomExPlayerCreate(nullptr);
    ASSERT_NE(player_, nullptr);

    std::vector<AwbWriterEntry> entries(1);
    entries[0].id = 0;
    entries[0].data = *hca_;
    std::string error;
    ASSERT_TRUE(AwbWrite(entries, AwbWriterOptions{}, &bank_bytes_, &error)) << error;
    q7test::WriteFile(folder_.path() / "bank.awb", bank_bytes_);
    path_ = (folder_.path() / "bank.awb").string();
    header_ = AwbHeaderOf(bank_bytes_);
    bank_ = AwbHandle::CreateFromAfs2Header(header_.data(), uint32_t(header_.size()), &binder_, path_.c_str(), nullptr,
                                            0);
    ASSERT_NE(bank_, nullptr);
    ASSERT_EQ(bank_->GetWaveformInfo(0, &info_), 1);
  }

  void TearDown() override {
    gate_.Open();
    CriAtomExStopOutput();
    CriAtomExFinalize();
    AwbHandle::Destroy(bank_);
    CriAtomExSetReadInterface(nullptr);
    g_gate = nullptr;
  }

  // A streamed voice of the bank's waveform. Given its format, the streamer
  // reads its header (two reads) and then its bytes; without, the header is
  // read at once.
  CriAtomExPlaybackId PlayStreamed(bool prepare = false, int32_t channels = 2) {
    SoundTestVoice voice;
    voice.source = HcaSoundSource::CreateStreamed(bank_, info_.position, info_.size, HcaSourceOptions{}, channels,
                                                  channels > 0 ? 48000 : 0);
    EXPECT_NE(voice.source, nullptr);
    return SoundStartTestVoices(player_, &voice, 1, prepare);
  }

  std::vector<float> Pull(int32_t frames) {
    std::vector<float> out(size_t(frames) * 2, 1.0f);
    sink_.Pull(out.data(), frames);
    return out;
  }

  static CriAtomExStatistics Stats() {
    CriAtomExStatistics stats;
    CriAtomExGetStatistics(&stats);
    return stats;
  }

  static bool Silent(const std::vector<float>& samples) {
    for (float v : samples) {
      if (v != 0.0f) return false;
    }
    return true;
  }

  // Waits (without mixing) for the playback to reach `status`.
  static bool WaitStatus(CriAtomExPlaybackId id, CriAtomExPlayerStatus status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CriAtomExPlaybackGetStatus(id) != status) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static std::vector<uint8_t>* hca_;
  ReadGate gate_;
  q7test::TempFolder folder_{"q7_sound_stream"};
  std::vector<uint8_t> bank_bytes_, header_;
  std::string path_;
  SoundReadBinder binder_{nullptr};
  AwbHandle* bank_ = nullptr;
  AwbWaveformInfo info_{};
  CriAtomExPlayer* player_ = nullptr;
  platform::MemoryAudioOutput sink_;
};

std::vector<uint8_t>* SoundStreamTest::hca_ = nullptr;

// With the disk stuck (on the header, or on the first bytes after it), the
// device's mix goes on at once: the voice is starved (silent, counted, still
// there) and preparing; once the reads come it plays to its end without losing
// a frame.
class SoundStreamStuckTest : public SoundStreamTest, public testing::WithParamInterface<int32_t> {};

INSTANTIATE_TEST_SUITE_P(HeaderOrData, SoundStreamStuckTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int32_t>& info) { return info.param == 0 ? "Header" : "Data"; });

TEST_P(SoundStreamStuckTest, AStuckReadStarvesOnlyItsVoice) {
  gate_.Shut(GetParam());
  const CriAtomExPlaybackId id = PlayStreamed();
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  ASSERT_TRUE(gate_.WaitHeld(id));  // the streamer is in its first read
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPrep);
  ASSERT_TRUE(CriAtomExStartOutput(platform::AudioOutputOptions{}, &sink_));
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(Silent(Pull(4800)));
  EXPECT_EQ(Stats().stream_starved_frames, 3 * 4800);
  EXPECT_EQ(Stats().active_voices, 1);
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPrep);
  EXPECT_EQ(sink_.GetUnderrunCount(), 0);

  gate_.Open();
  ASSERT_TRUE(WaitStatus(id, kCriAtomExPlayerStatusPlaying));
  bool heard = false;
  for (int32_t i = 0; i < 5000 && CriAtomExPlaybackGetStatus(id) == kCriAtomExPlayerStatusPlaying; ++i) {
    const int64_t starved = Stats().stream_starved_frames;
    if (!Silent(Pull(4800))) heard = true;
    // Real time is not kept here; give a starved voice's streamer a moment.
    if (Stats().stream_starved_frames != starved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(heard);
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPlayEnd);
  int64_t samples = 0;
  int32_t rate = 0;
  ASSERT_TRUE(CriAtomExPlaybackGetNumPlayedSamples(id, &samples, &rate));
  EXPECT_EQ(samples, kFrames);
  EXPECT_EQ(Stats().stream_read_errors, 0);
  EXPECT_EQ(Stats().active_voices, 0);
}

// A prepared playback stays preparing while its data is stuck, reports playing
// (held) once it is in, and sounds after the resume.
TEST_P(SoundStreamStuckTest, APreparedPlaybackWaitsForItsData) {
  gate_.Shut(GetParam());
  const CriAtomExPlaybackId id = PlayStreamed(true);
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  ASSERT_TRUE(gate_.WaitHeld(id));
  std::vector<float> out(9600);
  CriAtomExRender(out.data(), 4800);  // held: nothing is read, nothing waits
  EXPECT_TRUE(Silent(out));
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPrep);
  gate_.Open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CriAtomExPlayerGetStatus(player_) == kCriAtomExPlayerStatusPrep && std::chrono::steady_clock::now() < deadline) {
    CriAtomExRender(out.data(), 480);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(CriAtomExPlayerGetStatus(player_), kCriAtomExPlayerStatusPlaying);
  CriAtomExRender(out.data(), 4800);
  EXPECT_TRUE(Silent(out));  // still held
  CriAtomExPlayerResume(player_, kCriAtomExResumePreparedPlayback);
  CriAtomExRender(out.data(), 4800);
  EXPECT_FALSE(Silent(out));
}

// Voices that go while the streamer reads for them (stop, player destroyed,
// library end) are freed at once; the streamer drops their feeds afterwards.
TEST_P(SoundStreamStuckTest, AVoiceMayGoMidRead) {
  enum class Ending { kStop, kDestroyPlayer, kStopOne };
  for (const Ending ending : {Ending::kStop, Ending::kDestroyPlayer, Ending::kStopOne}) {
    SCOPED_TRACE(static_cast<int>(ending));
    if (player_ == nullptr) player_ = CriAtomExPlayerCreate(nullptr);
    gate_.Shut(GetParam());
    const CriAtomExPlaybackId id = PlayStreamed();
    ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
    ASSERT_TRUE(gate_.WaitHeld(id));
    switch (ending) {
      case Ending::kStop:
        CriAtomExPlayerStopWithoutReleaseTime(player_);
        break;
      case Ending::kDestroyPlayer:
        CriAtomExPlayerDestroy(player_);
        player_ = nullptr;
        break;
      case Ending::kStopOne:
        CriAtomExPlaybackStop(id);
        break;
    }
    EXPECT_EQ(Stats().active_voices, 0);  // returned while the read is still stuck
    gate_.Open();
    SoundStreamerFence();
  }
  // The library ends while a read is stuck; the read is let go a little later.
  gate_.Shut(GetParam());
  const CriAtomExPlaybackId last = PlayStreamed();
  ASSERT_NE(last, kCriAtomExInvalidPlaybackId);
  ASSERT_TRUE(gate_.WaitHeld(last));
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate_.Open();
  });
  CriAtomExFinalize();
  opener.join();
  EXPECT_FALSE(CriAtomExIsInitialized());
}

// A failed read ends the voice as before (counted), it does not starve it.
TEST_F(SoundStreamTest, AFailedReadEndsTheVoice) {
  gate_.Shut(2);
  const CriAtomExPlaybackId id = PlayStreamed();
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  ASSERT_TRUE(gate_.WaitHeld(id));
  {
    std::lock_guard<std::mutex> guard(gate_.lock);
    gate_.fail = true;
  }
  gate_.Open();
  ASSERT_TRUE(CriAtomExStartOutput(platform::AudioOutputOptions{}, &sink_));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CriAtomExPlaybackGetStatus(id) != kCriAtomExPlayerStatusPlayEnd && std::chrono::steady_clock::now() < deadline) {
    Pull(480);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPlayEnd);
  EXPECT_EQ(Stats().stream_read_errors, 1);
}

// A header that is not the format the cue sheet gave fails the voice.
TEST_F(SoundStreamTest, AHeaderOfAnotherFormatEndsTheVoice) {
  const CriAtomExPlaybackId id = PlayStreamed(false, 1);
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  std::vector<float> out(2 * 480);
  CriAtomExRender(out.data(), 480);
  EXPECT_TRUE(Silent(out));
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPlayEnd);
  EXPECT_EQ(Stats().stream_read_errors, 1);
}

// The offline render waits for slow reads: a streamed voice renders exactly as
// the same waveform held in memory.
TEST_F(SoundStreamTest, TheOfflineRenderDoesNotDependOnTheDisk) {
  auto render_all = [this](SoundSource* source) {
    SoundTestVoice voice;
    voice.source = source;
    EXPECT_NE(SoundStartTestVoices(player_, &voice, 1, false), kCriAtomExInvalidPlaybackId);
    std::vector<float> all, out(2 * 4800);
    for (int64_t done = 0; done < kFrames + 4800; done += 4800) {
      CriAtomExRender(out.data(), 4800);
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  };
  const std::vector<float> memory =
      render_all(HcaSoundSource::CreateFromMemory(hca_->data(), uint32_t(hca_->size()), HcaSourceOptions{}));
  gate_.delay_ms = 3;
  for (const int32_t channels : {0, 2}) {  // header read at once, or by the streamer
    const std::vector<float> streamed = render_all(
        HcaSoundSource::CreateStreamed(bank_, info_.position, info_.size, HcaSourceOptions{}, channels, 48000));
    ASSERT_EQ(memory.size(), streamed.size());
    EXPECT_FALSE(Silent(memory));
    EXPECT_TRUE(memory == streamed);
  }
  EXPECT_EQ(Stats().stream_starved_frames, 0);
}

// The streamer sleeps while its voices' rings are full: it looks at its feeds
// again only once a voice has drained its ring and asks for bytes, not on a
// timer.
TEST_F(SoundStreamTest, TheStreamerSleepsWhileNoVoiceAsks) {
  const CriAtomExPlaybackId id = PlayStreamed();
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  ASSERT_TRUE(CriAtomExStartOutput(platform::AudioOutputOptions{}, &sink_));
  ASSERT_TRUE(WaitStatus(id, kCriAtomExPlayerStatusPlaying));
  // Some mixing takes the header in and lets the first bytes come.
  for (int32_t i = 0; i < 4; ++i) Pull(480);
  uint64_t before = SoundStreamerLooks();
  for (int32_t settle = 0; settle < 100; ++settle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t now = SoundStreamerLooks();
    if (now == before) break;
    before = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A poll every few milliseconds would have looked dozens of times by now.
  EXPECT_LE(SoundStreamerLooks() - before, 1u);
  // Draining the ring asks for more: the streamer wakes (on its own thread,
  // so given a moment) and the sound plays to its end.
  const uint64_t idle = SoundStreamerLooks();
  bool sounding = false;
  for (int32_t i = 0; i < 5000 && CriAtomExPlaybackGetStatus(id) == kCriAtomExPlayerStatusPlaying; ++i) {
    const int64_t starved = Stats().stream_starved_frames;
    if (!Silent(Pull(4800))) sounding = true;
    if (Stats().stream_starved_frames != starved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(sounding);
  EXPECT_GT(SoundStreamerLooks(), idle);
  EXPECT_EQ(CriAtomExPlaybackGetStatus(id), kCriAtomExPlayerStatusPlayEnd);
  int64_t samples = 0;
  int32_t rate = 0;
  ASSERT_TRUE(CriAtomExPlaybackGetNumPlayedSamples(id, &samples, &rate));
  EXPECT_EQ(samples, kFrames);
  EXPECT_EQ(Stats().stream_read_errors, 0);
}

// Several streams of one bank file are read by the one streamer, in turns.
TEST_F(SoundStreamTest, SeveralStreamsOfOneBankShareTheStreamer) {
  constexpr int32_t kVoices = 3;
  gate_.delay_ms = 1;
  SoundTestVoice voices[kVoices];
  for (SoundTestVoice& voice : voices) {
    voice.source = HcaSoundSource::CreateStreamed(bank_, info_.position, info_.size, HcaSourceOptions{}, 2, 48000);
    ASSERT_NE(voice.source, nullptr);
  }
  ASSERT_NE(SoundStartTestVoices(player_, voices, kVoices, false), kCriAtomExInvalidPlaybackId);
  std::vector<float> streams, out(2 * 4800);
  for (int64_t done = 0; done < kFrames + 4800; done += 4800) {
    CriAtomExRender(out.data(), 4800);
    streams.insert(streams.end(), out.begin(), out.end());
  }
  SoundTestVoice single;
  single.source = HcaSoundSource::CreateFromMemory(hca_->data(), uint32_t(hca_->size()), HcaSourceOptions{});
  ASSERT_NE(SoundStartTestVoices(player_, &single, 1, false), kCriAtomExInvalidPlaybackId);
  for (size_t at = 0; at < streams.size(); at += out.size()) {
    CriAtomExRender(out.data(), 4800);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(streams[at + i], kVoices * out[i], 1e-5f) << at + i;
  }
  EXPECT_EQ(Stats().stream_read_errors, 0);
}

}  // namespace
