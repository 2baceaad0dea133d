#include "sound/hca_sound_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "formats/awb_bank.h"
#include "formats/hca_decoder.h"
#include "writers/awb_writer.h"
#include "writers/hca_encoder.h"
#include "sound/sound_read_binder.h"
#include "support/temp_folder.h"

namespace {

// A sine of `frames` frames: channel c at 440 x (c + 1) Hz, amplitude 0.5.
std::vector<float> Sine(int64_t frames, int32_t channels, int32_t rate) {
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      samples[static_cast<size_t>(i * channels + c)] =
          0.5f * std::sin(2.0f * 3.14159265f * 440.0f * (c + 1) * static_cast<float>(i) / rate);
    }
  }
  return samples;
}

std::vector<uint8_t> Encode(int64_t frames, int32_t channels, int32_t rate, int64_t loop_start = 0,
                            int64_t loop_end = 0) {
  HcaEncoderOptions options;
  options.loop_start = loop_start;
  options.loop_end = loop_end;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(HcaEncode(Sine(frames, channels, rate).data(), frames, channels, rate, options, &out, &error)) << error;
  return out;
}

float Rms(const std::vector<float>& samples, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
}

int64_t ReadAll(SoundSource* source, std::vector<float>* out, int64_t cap) {
  const int32_t channels = source->GetChannels();
  std::vector<float> chunk(static_cast<size_t>(300 * channels));
  int64_t total = 0;
  while (total < cap) {
    const int32_t got = source->Read(chunk.data(), 300);
    out->insert(out->end(), chunk.begin(), chunk.begin() + got * channels);
    total += got;
    if (got < 300) break;
  }
  return total;
}

class HcaSoundSourceTest : public testing::Test {
 protected:
  void SetUp() override { HcaDecoder::InitializeLibrary(); }
  void TearDown() override { HcaDecoder::FinalizeLibrary(); }
};

TEST_F(HcaSoundSourceTest, MemoryStreamPlaysItsLengthAtItsLevel) {
  struct Case {
    int64_t frames;
    int32_t channels;
    int32_t rate;
  };
  const Case cases[] = {{4800, 1, 48000}, {10000, 2, 44100}, {1000, 2, 24000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames " << c.channels << " ch " << c.rate << " Hz");
    const std::vector<uint8_t> hca = Encode(c.frames, c.channels, c.rate);
    std::unique_ptr<HcaSoundSource> source(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), {}));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetChannels(), c.channels);
    EXPECT_EQ(source->GetSamplingRate(), c.rate);
    EXPECT_TRUE(source->HasEnd());
    std::vector<float> pcm;
    EXPECT_EQ(ReadAll(source.get(), &pcm, 1 << 20), c.frames);
    // A sine of amplitude 0.5 has an RMS of about 0.354.
    EXPECT_NEAR(Rms(pcm, pcm.size() / 4, pcm.size() * 3 / 4), 0.354f, 0.04f);
    EXPECT_FALSE(source->IsFailed());
  }
}

// The stream decoded straight through the decoder, interleaved.
std::vector<float> DecodeDirect(const std::vector<uint8_t>& hca, int32_t channels) {
  std::vector<uint8_t> work(size_t(HcaDecoder::WorkSize(channels, false)));
  HcaDecoder* d = nullptr;
  EXPECT_EQ(HcaDecoder::Create(channels, false, work.data(), int32_t(work.size()), &d), kHcaOk);
  std::vector<float> out;
  if (d == nullptr) return out;
  int32_t used = 0;
  EXPECT_EQ(d->DecodeHeader(hca.data(), int32_t(hca.size()), nullptr, 0, &used), kHcaOk);
  size_t at = size_t(used);
  HcaHeader h;
  d->GetHeader(&h);
  d->SetRange(h.start_drop, h.SampleCount());
  std::vector<float> frame(size_t(128 * channels));
  while (!d->IsFinished()) {
    if (d->NeedsBlock()) {
      if (d->SetBlock(hca.data() + at, int32_t(hca.size() - at), nullptr, 0, &used) != kHcaOk) break;
      at += size_t(used);
    }
    int32_t written = 0;
    if (d->DecodeFloatInterleaved(frame.data(), 128, &written) != kHcaOk) break;
    out.insert(out.end(), frame.begin(), frame.begin() + written * channels);
  }
  d->Destroy();
  return out;
}

// Mono and stereo are interleaved on a path of their own: every channel count
// gives the decoder's samples in the decoder's order.
TEST_F(HcaSoundSourceTest, ReadGivesTheDecodersSamplesInterleaved) {
  for (int32_t channels : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    const std::vector<uint8_t> hca = Encode(3000, channels, 48000);
    std::unique_ptr<HcaSoundSource> source(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), {}));
    ASSERT_NE(source, nullptr);
    std::vector<float> pcm;
    ReadAll(source.get(), &pcm, 1 << 20);
    const std::vector<float> want = DecodeDirect(hca, channels);
    ASSERT_EQ(pcm.size(), size_t(3000 * channels));
    ASSERT_EQ(want.size(), pcm.size());
    EXPECT_TRUE(pcm == want);
  }
}

TEST_F(HcaSoundSourceTest, StartSampleAndLimitCutTheStream) {
  const std::vector<uint8_t> hca = Encode(4800, 1, 48000);
  HcaSourceOptions options;
  options.start_sample = 1800;
  std::unique_ptr<HcaSoundSource> source(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), options));
  ASSERT_NE(source, nullptr);
  std::vector<float> pcm;
  EXPECT_EQ(ReadAll(source.get(), &pcm, 1 << 20), 3000);

  options = HcaSourceOptions{};
  options.limit_samples = 1000;
  source.reset(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), options));
  ASSERT_NE(source, nullptr);
  pcm.clear();
  EXPECT_EQ(ReadAll(source.get(), &pcm, 1 << 20), 1000);
}

TEST_F(HcaSoundSourceTest, LoopingStreamNeverEndsUnlessLoopingIsOff) {
  const std::vector<uint8_t> hca = Encode(48000, 1, 48000, 4096, 40960);
  std::unique_ptr<HcaSoundSource> source(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), {}));
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->HasEnd());
  std::vector<float> pcm;
  EXPECT_EQ(ReadAll(source.get(), &pcm, 200000), 200100);  // three times round the loop and more
  EXPECT_NEAR(Rms(pcm, 150000, 190000), 0.354f, 0.04f);

  HcaSourceOptions once;
  once.loop = false;
  source.reset(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), once));
  ASSERT_NE(source, nullptr);
  pcm.clear();
  EXPECT_EQ(ReadAll(source.get(), &pcm, 200000), 48000);
}

TEST_F(HcaSoundSourceTest, RefusesWhatIsNotAStream) {
  std::vector<uint8_t> junk(512, 0x33);
  EXPECT_EQ(HcaSoundSource::CreateFromMemory(junk.data(), uint32_t(junk.size()), {}), nullptr);
  std::vector<uint8_t> hca = Encode(2048, 1, 48000);
  EXPECT_EQ(HcaSoundSource::CreateFromMemory(hca.data(), 20, {}), nullptr);  // header cut
  // A damaged block is skipped and counted; the source goes on.
  hca[hca.size() - 40] ^= 0x5A;
  std::unique_ptr<HcaSoundSource> source(HcaSoundSource::CreateFromMemory(hca.data(), uint32_t(hca.size()), {}));
  ASSERT_NE(source, nullptr);
  std::vector<float> pcm;
  ReadAll(source.get(), &pcm, 1 << 20);
  EXPECT_GT(source->GetDecodeErrors(), 0);
}

// A streamed bank file read through the library's read interface (stdio).
TEST_F(HcaSoundSourceTest, StreamedFromABankFile) {
  q7test::TempFolder folder("q7_hca_source");
  std::vector<AwbWriterEntry> entries(2);
  entries[0].id = 3;
  entries[0].data = Encode(30000, 2, 48000);
  entries[1].id = 9;
  entries[1].data = Encode(5000, 1, 48000);
  std::vector<uint8_t> bank;
  std::string error;
  ASSERT_TRUE(AwbWrite(entries, AwbWriterOptions{}, &bank, &error)) << error;
  const std::string path = (folder.path() / "bank.awb").string();
  q7test::WriteFile(folder.path() / "bank.awb", bank);

  SoundReadBinder binder(nullptr);
  std::vector<uint8_t> header = AwbHeaderOf(bank);
  AwbHandle* handle = AwbHandle::CreateFromAfs2Header(header.data(), uint32_t(header.size()), &binder, path.c_str(),
                                                      nullptr, 0);
  ASSERT_NE(handle, nullptr);
  AwbWaveformInfo info{};
  ASSERT_EQ(handle->GetWaveformInfo(3, &info), 1);
  std::unique_ptr<HcaSoundSource> source(HcaSoundSource::CreateStreamed(handle, info.position, info.size, {}));
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsStreamed());
  std::vector<float> pcm;
  EXPECT_EQ(ReadAll(source.get(), &pcm, 1 << 20), 30000);
  EXPECT_NEAR(Rms(pcm, 10000, 40000), 0.354f, 0.04f);
  EXPECT_EQ(source->GetReadErrors(), 0);
  source.reset();
  AwbHandle::Destroy(handle);
}

}  // namespace
