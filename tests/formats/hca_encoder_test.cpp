#include "writers/hca_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "formats/wav_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
  HcaHeader header;
  std::vector<float> samples;  // interleaved
  int32_t result = -1;
};

// Decodes a whole stream with the engine's decoder, as a player without a loop does.
Decoded DecodeAll(const Bytes& stream) {
  Decoded d;
  d.result = HcaHeader::Parse(stream.data(), stream.size(), &d.header);
  if (d.result != kHcaHeaderOk) return d;
  const HcaHeader& h = d.header;
  HcaDecoder::InitializeLibrary();
  std::vector<uint8_t> work(size_t(HcaDecoder::WorkSize(h.channels, false, h.block_size)));
  HcaDecoder* decoder = nullptr;
  d.result = HcaDecoder::Create(h.channels, false, work.data(), int32_t(work.size()), &decoder);
  int32_t consumed = 0;
  if (d.result == kHcaOk) d.result = decoder->DecodeHeader(stream.data(), h.header_size, nullptr, 0, &consumed);
  if (d.result == kHcaOk) d.result = decoder->SetRange(h.start_drop, h.SampleCount());
  std::vector<float> planes(size_t(h.channels) * 128);
  std::vector<float*> outputs;
  for (int32_t c = 0; c < h.channels; ++c) outputs.push_back(planes.data() + c * 128);
  int64_t block = 0;
  while (d.result == kHcaOk && !decoder->IsFinished()) {
    if (decoder->NeedsBlock()) {
      if (block >= h.block_count) {
        d.result = -2;  // the range asks for more than the blocks hold
        break;
      }
      const uint8_t* bytes = stream.data() + h.header_size + block * h.block_size;
      d.result = decoder->SetBlock(bytes, h.block_size, nullptr, 0, &consumed);
      ++block;
      if (d.result != kHcaOk) break;
    }
    int32_t written = 0;
    d.result = decoder->DecodeFloat(outputs.data(), h.channels, 128, &written);
    for (int32_t i = 0; i < written; ++i)
      for (int32_t c = 0; c < h.channels; ++c) d.samples.push_back(outputs[size_t(c)][i]);
  }
  if (decoder != nullptr) decoder->Destroy();
  HcaDecoder::FinalizeLibrary();
  return d;
}

// Plays a looping stream through the player's codec, feeding one block per call
// and going back to the loop start block after the loop end block, until `frames`
// frames came out.
std::vector<float> PlayLooped(const Bytes& stream, int64_t frames) {
  HcaHeader h;
  if (HcaHeader::Parse(stream.data(), stream.size(), &h) != kHcaHeaderOk) return {};
  std::vector<uint8_t> work(size_t(HcaCodecPlugin::WorkSize(h.channels, h.block_size)));
  HcaCodecPlugin* plugin = HcaCodecPlugin::Create(h.channels, work.data(), int32_t(work.size()), h.block_size);
  if (plugin == nullptr) return {};
  plugin->Start(0, true);
  std::vector<float> planes(size_t(h.channels) * 2048);
  std::vector<float*> outputs;
  for (int32_t c = 0; c < h.channels; ++c) outputs.push_back(planes.data() + c * 2048);
  std::vector<float> out;
  int64_t offset = 0;  // the header first
  int32_t length = h.header_size;
  int64_t block = -1;
  for (int guard = 0; int64_t(out.size()) < frames * h.channels && guard < 100000; ++guard) {
    int32_t consumed = 0, produced = 0;
    const int32_t result = plugin->Decode(stream.data() + offset, length, nullptr, 0, outputs.data(), h.channels,
                                          2048, &consumed, &produced);
    if (result != 0) break;
    for (int32_t i = 0; i < produced; ++i)
      for (int32_t c = 0; c < h.channels; ++c) out.push_back(outputs[size_t(c)][i]);
    if (consumed == length) {
      block = block == h.loop_end_block ? h.loop_start_block : block + 1;
      if (block >= h.block_count) break;
      offset = h.header_size + block * int64_t(h.block_size);
      length = h.block_size;
    }
  }
  plugin->Destroy();
  out.resize(std::min(out.size(), size_t(frames * h.channels)));
  return out;
}

double SnrDb(const std::vector<float>& reference, const std::vector<float>& test) {
  double signal = 0.0, noise = 0.0;
  for (size_t i = 0; i < reference.size() && i < test.size(); ++i) {
    signal += double(reference[i]) * reference[i];
    const double d = double(reference[i]) - test[i];
    noise += d * d;
  }
  if (noise == 0.0) return 200.0;
  return 10.0 * std::log10(signal / noise);
}

std::vector<float> Sine(int64_t frames, int32_t channels, double hz, int32_t rate, double amplitude) {
  std::vector<float> out(size_t(frames * channels));
  for (int64_t i = 0; i < frames; ++i)
    for (int32_t c = 0; c < channels; ++c)
      out[size_t(i * channels + c)] =
          float(amplitude * std::sin(2.0 * M_PI * hz * (1.0 + 0.25 * c) * double(i) / rate + c));
  return out;
}

// Deterministic on every platform (unlike the standard distributions).
std::vector<float> Noise(int64_t count, uint32_t seed, float amplitude) {
  std::vector<float> out(static_cast<size_t>(count));
  uint32_t state = seed;
  for (float& v : out) {
    state = state * 1664525u + 1013904223u;
    v = amplitude * (float(state >> 8) / float(1 << 23) - 1.0f);
  }
  return out;
}

WavFile SpeechSample() {
  WavFile wav;
  const std::string path = std::string(Q7_TEST_DATA_DIR) + "/speech_22050.wav";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return wav;
  Bytes bytes;
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  wav.Read(bytes.data(), bytes.size());
  return wav;
}

// Every block starts with the sync word and its CRC sums to zero.
testing::AssertionResult BlocksAreFramed(const Bytes& stream) {
  HcaHeader h;
  const int32_t result = HcaHeader::Parse(stream.data(), stream.size(), &h);
  if (result != kHcaHeaderOk) return testing::AssertionFailure() << "header result " << result;
  if (stream.size() != size_t(h.header_size) + size_t(h.block_count) * size_t(h.block_size))
    return testing::AssertionFailure() << "stream size " << stream.size();
  for (int32_t b = 0; b < h.block_count; ++b) {
    const uint8_t* block = stream.data() + h.header_size + size_t(b) * size_t(h.block_size);
    if (block[0] != 0xFF || block[1] != 0xFF || HcaCrc16(block, size_t(h.block_size)) != 0)
      return testing::AssertionFailure() << "block " << b << " is not framed";
  }
  return testing::AssertionSuccess();
}

TEST(HcaEncoderTest, DefaultQualityReachesThirtyDecibels) {
  const WavFile speech = SpeechSample();
  ASSERT_EQ(speech.channels, 1) << "tests/data/speech_22050.wav is missing";
  struct Case {
    const char* name;
    std::vector<float> samples;
    int32_t channels;
    int32_t rate;
  };
  std::vector<Case> cases;
  cases.push_back({"440 Hz sine", Sine(22050, 1, 440.0, 22050, 0.5), 1, 22050});
  cases.push_back({"speech", speech.samples, 1, 22050});
  cases.push_back({"stereo sines at 44.1 kHz", Sine(30000, 2, 440.0, 44100, 0.7), 2, 44100});
  std::vector<float> mixed(speech.samples.size() * 2);
  const std::vector<float> tone = Sine(speech.FrameCount(), 1, 1000.0, 22050, 0.3);
  for (size_t i = 0; i < speech.samples.size(); ++i) {
    mixed[2 * i] = speech.samples[i];
    mixed[2 * i + 1] = tone[i];
  }
  cases.push_back({"speech and tone in stereo", mixed, 2, 22050});
  cases.push_back({"six channels at 48 kHz", Sine(9000, 6, 300.0, 48000, 0.4), 6, 48000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t frames = int64_t(c.samples.size()) / c.channels;
    Bytes stream;
    std::string error;
    ASSERT_TRUE(HcaEncode(c.samples.data(), frames, c.channels, c.rate, HcaEncoderOptions(), &stream, &error)) << error;
    ASSERT_TRUE(BlocksAreFramed(stream));
    const Decoded d = DecodeAll(stream);
    ASSERT_EQ(d.result, kHcaOk);
    EXPECT_EQ(d.header.channels, c.channels);
    EXPECT_EQ(d.header.sample_rate, c.rate);
    EXPECT_EQ(d.header.block_size, HcaBlockSizeForQuality(kHcaQualityDefault, c.channels));
    EXPECT_FALSE(d.header.has_loop);
    ASSERT_EQ(d.samples.size(), c.samples.size());
    EXPECT_GE(SnrDb(c.samples, d.samples), 30.0);
  }
}

TEST(HcaEncoderTest, QualityTradesSizeForNoise) {
  const WavFile speech = SpeechSample();
  ASSERT_EQ(speech.channels, 1);
  size_t last_size = 0;
  double last_snr = 0.0;
  for (int32_t quality = kHcaQualityLowest; quality <= kHcaQualityHighest; ++quality) {
    SCOPED_TRACE(quality);
    HcaEncoderOptions options;
    options.quality = quality;
    Bytes stream;
    ASSERT_TRUE(HcaEncode(speech.samples.data(), speech.FrameCount(), 1, 22050, options, &stream));
    const Decoded d = DecodeAll(stream);
    ASSERT_EQ(d.result, kHcaOk);
    ASSERT_EQ(d.samples.size(), speech.samples.size());
    const double snr = SnrDb(speech.samples, d.samples);
    EXPECT_GT(stream.size(), last_size);
    EXPECT_GT(snr, last_snr + 2.0);
    last_size = stream.size();
    last_snr = snr;
  }
}

TEST(HcaEncoderTest, DecodedLengthEqualsSourceLength) {
  // Lengths around the start drop (128) and block (1024) edges.
  for (int64_t frames : {0, 1, 127, 128, 129, 895, 896, 897, 1023, 1024, 1025, 2047, 5000}) {
    SCOPED_TRACE(frames);
    const std::vector<float> source = Sine(frames, 2, 523.0, 32000, 0.5);
    Bytes stream;
    ASSERT_TRUE(HcaEncode(source.data(), frames, 2, 32000, HcaEncoderOptions(), &stream));
    const Decoded d = DecodeAll(stream);
    ASSERT_EQ(d.result, kHcaOk);
    EXPECT_EQ(d.header.start_drop, 128);
    EXPECT_EQ(d.header.block_count, std::max<int64_t>(1, (frames + 128 + 1023) / 1024));
    EXPECT_EQ(d.header.SampleCount(), frames);
    ASSERT_EQ(d.samples.size(), source.size());
    if (frames >= 128) {
      EXPECT_GE(SnrDb(source, d.samples), 30.0);
    }
  }
}

TEST(HcaEncoderTest, SilenceDecodesToExactZeros) {
  const std::vector<float> silence(3000 * 3, 0.0f);
  Bytes stream;
  ASSERT_TRUE(HcaEncode(silence.data(), 3000, 3, 16000, HcaEncoderOptions(), &stream));
  const Decoded d = DecodeAll(stream);
  ASSERT_EQ(d.result, kHcaOk);
  ASSERT_EQ(d.samples.size(), silence.size());
  EXPECT_TRUE(std::all_of(d.samples.begin(), d.samples.end(), [](float v) { return v == 0.0f; }));
  // Silence then a burst: the quiet blocks stay quiet.
  std::vector<int16_t> burst(4096, 0);
  for (size_t i = 3000; i < burst.size(); ++i) burst[i] = int16_t(((i / 20) % 2) ? 12000 : -12000);
  ASSERT_TRUE(HcaEncodeInt16(burst.data(), int64_t(burst.size()), 1, 16000, HcaEncoderOptions(), &stream));
  const Decoded b = DecodeAll(stream);
  ASSERT_EQ(b.samples.size(), burst.size());
  for (size_t i = 0; i < 2800; ++i) ASSERT_EQ(b.samples[i], 0.0f) << i;
}

TEST(HcaEncoderTest, ClippingInputStaysBounded) {
  // A float sine three times louder than full scale is clamped before coding; a
  // full-scale 16-bit square wave (the loudest spectrum there is) codes too.
  const std::vector<float> loud = Sine(8000, 1, 220.0, 22050, 3.0);
  std::vector<float> clamped(loud.size());
  for (size_t i = 0; i < loud.size(); ++i) clamped[i] = std::clamp(loud[i], -1.0f, 1.0f);
  std::vector<int16_t> square(8000);
  std::vector<float> square_float(square.size());
  for (size_t i = 0; i < square.size(); ++i) {
    square[i] = ((i / 50) % 2) ? 32767 : -32768;
    square_float[i] = float(square[i]) / 32768.0f;
  }
  Bytes stream;
  ASSERT_TRUE(HcaEncode(loud.data(), 8000, 1, 22050, HcaEncoderOptions(), &stream));
  Decoded d = DecodeAll(stream);
  ASSERT_EQ(d.samples.size(), clamped.size());
  EXPECT_GE(SnrDb(clamped, d.samples), 20.0);
  ASSERT_TRUE(HcaEncodeInt16(square.data(), 8000, 1, 22050, HcaEncoderOptions(), &stream));
  d = DecodeAll(stream);
  ASSERT_EQ(d.samples.size(), square.size());
  EXPECT_GE(SnrDb(square_float, d.samples), 20.0);
  for (float v : d.samples) ASSERT_LT(std::fabs(v), 1.5f);
}

TEST(HcaEncoderTest, Int16AndFloatInputCodeAlike) {
  const std::vector<float> noise = Noise(2 * 3000, 7, 0.6f);
  std::vector<int16_t> ints(noise.size());
  std::vector<float> floats(noise.size());
  for (size_t i = 0; i < noise.size(); ++i) {
    ints[i] = WavFloatToInt16(noise[i]);
    floats[i] = float(ints[i]) / 32768.0f;
  }
  Bytes from_ints, from_floats;
  ASSERT_TRUE(HcaEncodeInt16(ints.data(), 3000, 2, 44100, HcaEncoderOptions(), &from_ints));
  ASSERT_TRUE(HcaEncode(floats.data(), 3000, 2, 44100, HcaEncoderOptions(), &from_floats));
  EXPECT_EQ(from_ints, from_floats);
}

// Fed piece by piece, the stream encoder gives the bytes of the whole-signal
// encoder: pieces smaller than the look-ahead, across block edges, and large;
// with a loop (a larger start drop), with intensity stereo, and from int16.
TEST(HcaEncoderTest, StreamEncoderMatchesTheWholeSignal) {
  const int64_t frames = 9000;
  const std::vector<float> noise = Noise(3 * frames, 5, 0.5f);
  std::vector<int16_t> ints(noise.size());
  for (size_t i = 0; i < noise.size(); ++i) ints[i] = WavFloatToInt16(noise[i]);
  HcaEncoderOptions looped;
  looped.loop_start = 1000;
  looped.loop_end = 8000;
  HcaEncoderOptions joint;
  joint.stereo_bands = 40;
  joint.quality = 2;
  const struct {
    const char* name;
    HcaEncoderOptions options;
    bool int16;
    std::vector<int64_t> pieces;  // repeated until the signal is in
  } cases[] = {
      {"one frame at a time", HcaEncoderOptions(), false, {1}},
      {"odd pieces", looped, false, {127, 1, 1153, 2048, 5}},
      {"intensity stereo", joint, false, {1024}},
      {"int16, all at once", HcaEncoderOptions(), true, {frames}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes whole;
    if (c.int16) {
      ASSERT_TRUE(HcaEncodeInt16(ints.data(), frames, 3, 32000, c.options, &whole));
    } else {
      ASSERT_TRUE(HcaEncode(noise.data(), frames, 3, 32000, c.options, &whole));
    }
    HcaStreamEncoder encoder;
    Bytes streamed;
    ASSERT_TRUE(encoder.Start(frames, 3, 32000, c.options, &streamed));
    EXPECT_EQ(int64_t(whole.size()) - int64_t(streamed.size()), encoder.StreamSize());
    HcaHeader header;
    ASSERT_EQ(HcaHeader::Parse(whole.data(), whole.size(), &header), kHcaHeaderOk);
    const size_t header_size = streamed.size();
    size_t piece = 0;
    for (int64_t done = 0; done < frames; ++piece) {
      const int64_t n = std::min(c.pieces[piece % c.pieces.size()], frames - done);
      if (c.int16) {
        ASSERT_TRUE(encoder.WriteInt16(ints.data() + done * 3, n, &streamed));
      } else {
        ASSERT_TRUE(encoder.Write(noise.data() + done * 3, n, &streamed));
      }
      done += n;
      // Whole blocks go out as soon as their frames (and a subframe more) are
      // in: the encoder holds back less than two blocks' worth.
      ASSERT_EQ((streamed.size() - header_size) % size_t(header.block_size), 0u);
      const int64_t blocks_out = int64_t(streamed.size() - header_size) / header.block_size;
      EXPECT_GT(blocks_out * 1024, done - 2048) << done;
    }
    ASSERT_TRUE(encoder.Finish(&streamed));
    EXPECT_EQ(streamed, whole);
  }
}

TEST(HcaEncoderTest, StreamEncoderHoldsItsLength) {
  const std::vector<float> samples(2 * 3000, 0.25f);
  HcaStreamEncoder encoder;
  Bytes out;
  std::string error;
  EXPECT_FALSE(encoder.Write(samples.data(), 10, &out, &error));  // not started
  ASSERT_TRUE(encoder.Start(2000, 2, 48000, HcaEncoderOptions(), &out));
  EXPECT_FALSE(encoder.Write(samples.data(), 2001, &out, &error));  // more than promised
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(encoder.Write(samples.data(), 1500, &out));
  EXPECT_FALSE(encoder.Finish(&out, &error));  // 500 frames missing
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(encoder.Write(samples.data(), 500, &out));
  ASSERT_TRUE(encoder.Finish(&out));
  const Decoded decoded = DecodeAll(out);
  ASSERT_EQ(decoded.result, kHcaOk);
  EXPECT_EQ(decoded.samples.size(), 2u * 2000u);
  // The loop is checked against the promised length when the stream starts.
  HcaEncoderOptions options;
  options.loop_end = 2001;
  EXPECT_FALSE(encoder.Start(2000, 2, 48000, options, &out, &error));
  EXPECT_TRUE(out.empty());
}

TEST(HcaEncoderTest, LoopPointsPlaySeamlessly) {
  const int64_t frames = 20000;
  const std::vector<float> source = Sine(frames, 2, 350.0, 22050, 0.6);
  // Loop starts inside the first subframe of a block (the start drop grows) and
  // elsewhere; ends on and off block edges and at the very end.
  const struct {
    int64_t start, end;
  } loops[] = {{0, 20000}, {900, 15000}, {1000, 5000}, {3000, 19999}, {4096 - 128, 8192 - 128}, {12345, 12346 + 1024}};
  for (const auto& loop : loops) {
    SCOPED_TRACE(testing::Message() << "loop " << loop.start << "-" << loop.end);
    HcaEncoderOptions options;
    options.loop_start = loop.start;
    options.loop_end = loop.end;
    Bytes stream;
    std::string error;
    ASSERT_TRUE(HcaEncode(source.data(), frames, 2, 22050, options, &stream, &error)) << error;
    ASSERT_TRUE(BlocksAreFramed(stream));
    const Decoded d = DecodeAll(stream);
    ASSERT_EQ(d.result, kHcaOk);
    ASSERT_TRUE(d.header.has_loop);
    EXPECT_EQ(d.header.LoopStartSample() - d.header.start_drop, loop.start);
    EXPECT_EQ(d.header.LoopEndSample() - d.header.start_drop, loop.end);
    EXPECT_GE(d.header.loop_start_skip, 128);
    EXPECT_LT(d.header.loop_end_block, d.header.block_count);
    // Without the loop the whole source plays.
    ASSERT_EQ(d.samples.size(), source.size());
    EXPECT_GE(SnrDb(source, d.samples), 30.0);

    // With it: the source up to the loop end, then the loop again and again.
    std::vector<float> expected(source.begin(), source.begin() + loop.end * 2);
    while (expected.size() < size_t(3 * frames * 2))
      expected.insert(expected.end(), source.begin() + loop.start * 2, source.begin() + loop.end * 2);
    expected.resize(size_t(3 * frames * 2));
    const std::vector<float> played = PlayLooped(stream, 3 * frames);
    ASSERT_EQ(played.size(), expected.size());
    // Around each loop start too (the first samples a restart delivers).
    for (int64_t at = loop.end; at + 256 < 3 * frames; at += loop.end - loop.start) {
      const std::vector<float> want(expected.begin() + at * 2, expected.begin() + (at + 256) * 2);
      const std::vector<float> got(played.begin() + at * 2, played.begin() + (at + 256) * 2);
      ASSERT_GE(SnrDb(want, got), 30.0) << "restart at output sample " << at;
    }
    EXPECT_GE(SnrDb(expected, played), 30.0);
  }
}

// Pairs that carry one source at fixed gains (0.8 and 0.6: a balance the format
// holds exactly), other channels their own tone.
std::vector<float> PannedPairs(int64_t frames, int32_t channels) {
  std::vector<float> out(size_t(frames * channels));
  const std::vector<float> noise = Noise(frames, 11, 0.5f);
  float smooth = 0.0f;
  for (int64_t i = 0; i < frames; ++i) {
    smooth = 0.7f * smooth + 0.3f * noise[size_t(i)];
    const float m = smooth + 0.3f * std::sin(float(i) * 0.05f);
    for (int32_t c = 0; c < channels; ++c)
      out[size_t(i * channels + c)] = c % 2 == 0 ? 0.8f * m : 0.6f * m;
  }
  return out;
}

TEST(HcaEncoderTest, IntensityStereoSavesBitsOnPannedPairs) {
  const int64_t frames = 12000;
  const std::vector<float> source = PannedPairs(frames, 2);
  double plain_snr = 0.0;
  for (int32_t stereo_bands : {0, 96}) {
    SCOPED_TRACE(stereo_bands);
    HcaEncoderOptions options;
    options.quality = 2;
    options.stereo_bands = stereo_bands;
    Bytes stream;
    ASSERT_TRUE(HcaEncode(source.data(), frames, 2, 22050, options, &stream));
    ASSERT_TRUE(BlocksAreFramed(stream));
    const Decoded d = DecodeAll(stream);
    ASSERT_EQ(d.result, kHcaOk);
    EXPECT_EQ(d.header.base_bands, 128 - stereo_bands);
    EXPECT_EQ(d.header.stereo_bands, stereo_bands);
    ASSERT_EQ(d.samples.size(), source.size());
    const double snr = SnrDb(source, d.samples);
    if (stereo_bands == 0) {
      plain_snr = snr;
    } else {
      EXPECT_GT(snr, plain_snr + 2.0);
    }
  }
  // Every channel count with pairs (roles 1 2 0, 1 2 0 1 2, ...) decodes in full.
  for (int32_t channels : {2, 3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    const std::vector<float> multi = PannedPairs(3000, channels);
    HcaEncoderOptions options;
    options.stereo_bands = 120;
    Bytes stream;
    ASSERT_TRUE(HcaEncode(multi.data(), 3000, channels, 32000, options, &stream));
    const Decoded d = DecodeAll(stream);
    ASSERT_EQ(d.result, kHcaOk);
    ASSERT_EQ(d.samples.size(), multi.size());
    EXPECT_GE(SnrDb(multi, d.samples), 25.0);
  }
}

TEST(HcaEncoderTest, HeaderCarriesOptions) {
  const std::vector<float> source = Sine(5000, 1, 440.0, 8000, 0.5);
  HcaEncoderOptions options;
  options.block_size = 300;
  options.comment = "made by our encoder";
  Bytes stream;
  ASSERT_TRUE(HcaEncode(source.data(), 5000, 1, 8000, options, &stream));
  ASSERT_TRUE(BlocksAreFramed(stream));
  HcaHeader h;
  ASSERT_EQ(HcaHeader::Parse(stream.data(), stream.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(h.block_size, 300);
  ASSERT_NE(h.comment, nullptr);
  EXPECT_EQ(std::string(h.comment, size_t(h.comment_length)), options.comment);
  EXPECT_EQ(h.cipher_type, 0);
  EXPECT_EQ(h.total_bands, 128);
  EXPECT_EQ(h.max_resolution, 15);
  EXPECT_EQ(h.min_resolution, 1);
}

TEST(HcaEncoderTest, SmallestBlocksStillDecode) {
  // Blocks that hold little more than the frame header: bands are left out, the
  // length stays right and nothing runs past a block.
  for (int32_t channels : {1, 2, 8}) {
    SCOPED_TRACE(channels);
    const std::vector<float> source = Noise(2500 * channels, 3, 0.8f);
    for (int32_t extra : {0, 1, 7, 40}) {
      HcaEncoderOptions options;
      options.stereo_bands = channels > 1 && extra % 2 == 1 ? 32 : 0;
      options.block_size = HcaMinimumBlockSize(channels, options.stereo_bands > 0) + extra;
      Bytes stream;
      ASSERT_TRUE(HcaEncode(source.data(), 2500, channels, 11025, options, &stream));
      ASSERT_TRUE(BlocksAreFramed(stream));
      const Decoded d = DecodeAll(stream);
      ASSERT_EQ(d.result, kHcaOk);
      ASSERT_EQ(d.samples.size(), source.size());
      for (float v : d.samples) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

TEST(HcaEncoderTest, RefusesBadArguments) {
  const std::vector<float> samples(1000 * 9, 0.1f);
  const struct {
    const char* name;
    int64_t frames;
    int32_t channels;
    int32_t rate;
    int32_t quality;
    int32_t block_size;
    int64_t loop_start, loop_end;
  } cases[] = {
      {"no channels", 1000, 0, 8000, 4, 0, 0, 0},
      {"nine channels", 1000, 9, 8000, 4, 0, 0, 0},
      {"rate 0", 1000, 1, 0, 4, 0, 0, 0},
      {"rate above 24 bits", 1000, 1, 0x800000, 4, 0, 0, 0},
      {"negative length", -1, 1, 8000, 4, 0, 0, 0},
      {"beyond 2^31 blocks", INT64_MAX, 1, 8000, 4, 0, 0, 0},
      {"quality 0", 1000, 1, 8000, 0, 0, 0, 0},
      {"quality 6", 1000, 1, 8000, 6, 0, 0, 0},
      {"block too small", 1000, 2, 8000, 4, 6, 0, 0},
      {"block too large", 1000, 1, 8000, 4, 0x10000, 0, 0},
      {"loop backwards", 1000, 1, 8000, 4, 0, 500, 400},
      {"empty loop", 1000, 1, 8000, 4, 0, 500, 500},
      {"loop past the end", 1000, 1, 8000, 4, 0, 0, 1001},
      {"negative loop start", 1000, 1, 8000, 4, 0, -1, 100},
  };
  const struct {
    int32_t channels, stereo_bands, block_size;
  } stereo_cases[] = {{1, 64, 0}, {2, 128, 0}, {2, -1, 0}, {2, 64, HcaMinimumBlockSize(2, true) - 1}};
  for (const auto& c : stereo_cases) {
    SCOPED_TRACE(testing::Message() << "stereo bands " << c.stereo_bands << ", block " << c.block_size);
    HcaEncoderOptions options;
    options.stereo_bands = c.stereo_bands;
    options.block_size = c.block_size;
    Bytes stream;
    EXPECT_FALSE(HcaEncode(samples.data(), 1000, c.channels, 8000, options, &stream));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HcaEncoderOptions options;
    options.quality = c.quality;
    options.block_size = c.block_size;
    options.loop_start = c.loop_start;
    options.loop_end = c.loop_end;
    Bytes stream = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(HcaEncode(samples.data(), c.frames, c.channels, c.rate, options, &stream, &error));
    EXPECT_TRUE(stream.empty());
    EXPECT_FALSE(error.empty());
  }
  Bytes stream;
  EXPECT_FALSE(HcaEncode(nullptr, 10, 1, 8000, HcaEncoderOptions(), &stream));
  EXPECT_TRUE(HcaEncode(nullptr, 0, 1, 8000, HcaEncoderOptions(), &stream));
}

}  // namespace
