#include "formats/hca_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "formats/hca_header.h"
#include "formats/hca_tables.h"
#include "support/hca_fixture.h"
#include "writers/hca_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace hca_fixture;

// Expected spectra of one subframe, from the formulas (double precision).
std::vector<std::vector<double>> ExpectedSpectra(const HcaHeader& h, const Frame& f, int32_t subframe) {
  const std::vector<HcaChannelType> roles = Roles(h);
  std::vector<std::vector<double>> spectra(size_t(h.channels), std::vector<double>(128, 0.0));
  auto gain = [](int32_t i) { return std::sqrt(128.0) * std::pow(2.0, (i - 63) * 53.0 / 128.0); };
  auto step = [](int32_t r) {
    if (r == 0) return 0.0;
    return r <= 7 ? 2.0 / (2 * r + 1) : 2.0 / (std::pow(2.0, r - 3) - 1);
  };
  for (int32_t c = 0; c < h.channels; ++c) {
    const ChannelFrame& cf = f.channels[size_t(c)];
    const int32_t count = h.CodedBands(roles[size_t(c)]);
    for (int32_t j = 0; j < count; ++j) {
      const int32_t scale = ScaleOf(cf, j);
      const int32_t r = HcaResolution(f.level, f.fraction, scale, j);
      const int32_t q = cf.q.empty() ? 0 : cf.q[size_t(subframe)][size_t(j)];
      spectra[size_t(c)][size_t(j)] = q * gain(scale) * step(r);
    }
    if (h.bands_per_hfr_group > 0 && roles[size_t(c)] != HcaChannelType::kStereoSecondary) {
      const int32_t start = h.base_bands + h.stereo_bands;
      int32_t dest = start, source = start - 1;
      for (int32_t g = 0; g < h.hfr_group_count; ++g) {
        for (int32_t b = 0; b < h.bands_per_hfr_group && dest < h.total_bands; ++b, ++dest, --source) {
          if (source < 0) continue;  // nothing left to copy: silent
          const int32_t d = cf.hfr[size_t(g)] - ScaleOf(cf, source);
          const double ratio = (d == -63 || d == 63) ? 0.0 : std::pow(2.0, d * 53.0 / 128.0);
          spectra[size_t(c)][size_t(dest)] = ratio * spectra[size_t(c)][size_t(source)];
        }
      }
      spectra[size_t(c)][127] = 0.0;
    }
  }
  if (h.stereo_bands > 0) {
    for (int32_t c = 0; c + 1 < h.channels; ++c) {
      if (roles[size_t(c)] != HcaChannelType::kStereoPrimary) continue;
      const int32_t n = f.channels[size_t(c) + 1].intensity[subframe];
      const double ratio = n == 15 ? 0.0 : (14.0 - n) / 7.0;
      for (int32_t b = h.base_bands; b < h.total_bands; ++b) {
        spectra[size_t(c) + 1][size_t(b)] = spectra[size_t(c)][size_t(b)] * (2.0 - ratio);
        spectra[size_t(c)][size_t(b)] *= ratio;
      }
    }
  }
  return spectra;
}

// Reference synthesis: the plain DCT-IV sum and the overlap-add, in double.
class ReferenceSynthesis {
 public:
  std::vector<double> Run(const std::vector<double>& x) {
    std::vector<double> y(128), out(128);
    for (int32_t k = 0; k < 128; ++k) {
      double sum = 0;
      for (int32_t n = 0; n < 128; ++n) sum += x[size_t(n)] * std::cos(M_PI / 128 * (n + 0.5) * (k + 0.5));
      y[size_t(k)] = sum / 8;
    }
    const float* w = kHcaWindow;
    for (int32_t m = 0; m < 64; ++m) {
      out[size_t(m)] = w[m] * y[size_t(64 + m)] + _overlap[size_t(m)];
      out[size_t(64 + m)] = -w[64 + m] * y[size_t(127 - m)] - _overlap[size_t(64 + m)];
    }
    for (int32_t m = 0; m < 64; ++m) {
      _overlap[size_t(m)] = -w[127 - m] * y[size_t(63 - m)];
      _overlap[size_t(64 + m)] = w[63 - m] * y[size_t(m)];
    }
    return out;
  }

 private:
  std::vector<double> _overlap = std::vector<double>(128, 0.0);
};

// Every decoded sample of the stream by the reference, planar.
std::vector<std::vector<double>> ReferenceDecode(const Stream& s) {
  std::vector<ReferenceSynthesis> synthesis(size_t(s.header.channels));
  std::vector<std::vector<double>> out(size_t(s.header.channels));
  for (const Frame& f : s.frames) {
    for (int32_t sub = 0; sub < 8; ++sub) {
      const auto spectra = ExpectedSpectra(s.header, f, sub);
      for (int32_t c = 0; c < s.header.channels; ++c) {
        const std::vector<double> pcm = synthesis[size_t(c)].Run(spectra[size_t(c)]);
        out[size_t(c)].insert(out[size_t(c)].end(), pcm.begin(), pcm.end());
      }
    }
  }
  return out;
}

class HcaDecoderTest : public testing::Test {
 protected:
  void SetUp() override { HcaDecoder::InitializeLibrary(); }
  void TearDown() override { HcaDecoder::FinalizeLibrary(); }

  HcaDecoder* Make(int32_t channels, bool without_synthesis = false, int32_t max_block = kHcaMaxBlockSize) {
    _work.emplace_back(size_t(HcaDecoder::WorkSize(channels, without_synthesis, max_block)) + 3);
    HcaDecoder* decoder = nullptr;
    // An odd address: the decoder aligns for itself.
    EXPECT_EQ(HcaDecoder::Create(channels, without_synthesis, _work.back().data() + 3,
                                 int32_t(_work.back().size() - 3), &decoder),
              kHcaOk);
    return decoder;
  }

  // Decodes a whole stream through SetBlock/DecodeFloat; planar samples.
  static std::vector<std::vector<float>> DecodeAll(HcaDecoder* d, const Stream& s) {
    int32_t used = 0;
    EXPECT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
    std::vector<std::vector<float>> out(size_t(s.header.channels));
    std::vector<std::vector<float>> buffers(size_t(s.header.channels), std::vector<float>(128));
    std::vector<float*> pointers;
    for (auto& b : buffers) pointers.push_back(b.data());
    size_t next = 0;
    while (!d->IsFinished()) {
      if (d->NeedsBlock()) {
        if (next == s.blocks.size()) break;
        EXPECT_EQ(d->SetBlock(s.blocks[next].data(), int32_t(s.blocks[next].size()), nullptr, 0, &used), kHcaOk);
        ++next;
      }
      int32_t written = 0;
      EXPECT_EQ(d->DecodeFloat(pointers.data(), s.header.channels, 128, &written), kHcaOk);
      for (int32_t c = 0; c < s.header.channels; ++c) {
        out[size_t(c)].insert(out[size_t(c)].end(), buffers[size_t(c)].begin(), buffers[size_t(c)].begin() + written);
      }
    }
    return out;
  }

  std::vector<std::vector<uint8_t>> _work;
};

void ExpectClose(const std::vector<float>& got, const std::vector<double>& want, size_t offset, const char* what) {
  ASSERT_LE(offset + got.size(), want.size()) << what;
  double worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const double error = std::fabs(got[i] - want[offset + i]);
    if (error > worst) worst = error, at = i;
  }
  EXPECT_LT(worst, 2e-5) << what << ": sample " << at;
}

TEST(HcaTables, MatchTheirFormulas) {
  for (int32_t i = 0; i < 64; ++i) {
    EXPECT_FLOAT_EQ(kHcaScaleGain[i], float(std::sqrt(128.0) * std::pow(2.0, (i - 63) * 53.0 / 128.0))) << i;
  }
  EXPECT_EQ(kHcaResolutionStep[0], 0.0f);
  for (int32_t r = 1; r < 16; ++r) {
    const double want = r <= 7 ? 2.0 / (2 * r + 1) : 2.0 / (std::pow(2.0, r - 3) - 1);
    EXPECT_FLOAT_EQ(kHcaResolutionStep[r], float(want)) << r;
  }
  EXPECT_EQ(kHcaHfrRatio[0], 0.0f);
  EXPECT_EQ(kHcaHfrRatio[126], 0.0f);
  for (int32_t d = -62; d <= 62; ++d) EXPECT_FLOAT_EQ(kHcaHfrRatio[d + 63], float(std::pow(2.0, d * 53.0 / 128.0)));
  for (int32_t n = 0; n < 64; ++n) {
    EXPECT_NEAR(double(kHcaWindow[n]) * kHcaWindow[n] + double(kHcaWindow[127 - n]) * kHcaWindow[127 - n], 1.0, 1e-6);
  }
  EXPECT_EQ(kHcaWindow[42], 0.33333334f);
}

TEST(HcaTables, ResolutionFollowsTheLevelAndScale) {
  // x = ((level * 256 - fraction + band) >> 8) - ((5 * scale) >> 1) + 1
  EXPECT_EQ(HcaResolution(0, 0, 1, 0), 15);    // x = -2 + 1 = -1
  EXPECT_EQ(HcaResolution(0, 0, 0, 5), 0);     // scale 0: nothing coded
  EXPECT_EQ(HcaResolution(0, 0, 63, 0), 15);
  EXPECT_EQ(HcaResolution(20, 0, 2, 0), 12);   // x = 20 - 5 + 1 = 16
  EXPECT_EQ(HcaResolution(100, 0, 1, 0), 1);   // x = 99
  EXPECT_EQ(HcaResolution(56, 0, 1, 0), 2);    // x = 55
  EXPECT_EQ(HcaResolution(44, 0, 1, 0), 7);    // x = 43
  EXPECT_EQ(HcaResolution(1, 1, 1, 0), 15);    // 255 >> 8 = 0: x = -1
  EXPECT_EQ(HcaResolution(1, 1, 1, 1), 14);    // 256 >> 8 = 1: x = 0
}

TEST(HcaTables, CodesConsumeTheirBits) {
  int32_t bits = -1;
  // Resolution 9 (width 6): p = 0 is 0 in 5 bits; p = 3 is -1 in 6 bits.
  EXPECT_EQ(HcaDecodeCode(9, uint64_t(0) << 58, &bits), 0);
  EXPECT_EQ(bits, 5);
  EXPECT_EQ(HcaDecodeCode(9, uint64_t(3) << 58, &bits), -1);
  EXPECT_EQ(bits, 6);
  EXPECT_EQ(HcaDecodeCode(15, uint64_t(0xFFF) << 52, &bits), -2047);
  EXPECT_EQ(bits, 12);
  EXPECT_EQ(HcaDecodeCode(0, ~uint64_t(0), &bits), 0);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(HcaDecodeCode(4, uint64_t(14) << 60, &bits), 4);
  EXPECT_EQ(bits, 4);
  EXPECT_EQ(HcaDecodeCode(2, uint64_t(7) << 61, &bits), -2);
  EXPECT_EQ(bits, 3);
  // Every value of every resolution encodes to a code that decodes back in as many bits.
  for (int32_t r = 1; r < 16; ++r) {
    for (int32_t q = -kHcaMaxQuant[r]; q <= kHcaMaxQuant[r]; ++q) {
      int32_t length = 0;
      const uint32_t code = HcaEncodeCode(r, q, &length);
      // Follow the code with ones, so a decoder that consumed too few bits would see them.
      const uint64_t window = (uint64_t(code) << (64 - length)) | (~uint64_t(0) >> length);
      int32_t used = 0;
      EXPECT_EQ(HcaDecodeCode(r, length == 0 ? 0 : window, &used), q) << "r " << r << " q " << q;
      EXPECT_EQ(used, length) << "r " << r << " q " << q;
    }
  }
}

TEST(HcaTables, Dct4OfAnImpulseIsACosine) {
  float x[128] = {1.0f};
  float y[128];
  HcaDct4(x, y);
  for (int32_t k = 0; k < 128; ++k) EXPECT_NEAR(y[k], std::cos(M_PI / 256 * (k + 0.5)) / 8, 1e-6) << k;
}

TEST(HcaTables, Dct4MatchesTheSumAndIsItsOwnInverse) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  float x[128], y[128], back[128];
  for (float& v : x) v = value(random);
  HcaDct4(x, y);
  for (int32_t k = 0; k < 128; ++k) {
    double sum = 0;
    for (int32_t n = 0; n < 128; ++n) sum += x[n] * std::cos(M_PI / 128 * (n + 0.5) * (k + 0.5));
    EXPECT_NEAR(y[k], sum / 8, 2e-6) << k;
  }
  HcaDct4(y, back);
  for (int32_t n = 0; n < 128; ++n) EXPECT_NEAR(back[n], x[n], 2e-6) << n;
  HcaDct4(x, x);  // in place
  for (int32_t k = 0; k < 128; ++k) EXPECT_EQ(x[k], y[k]);
}

// The transform's factorisation written plainly, one value at a time: the
// decoder's (vectorised, and on x86-64 also built for AVX2) must give its
// bits exactly, so that a build for another processor decodes the same samples.
void PlainDct4(const float* in, float* out) {
  const double pi = 3.14159265358979323846;
  float pre_re[64], pre_im[64], post_re[64], post_im[64], mid_re[64], mid_im[64];
  for (int n = 0; n < 64; ++n) {
    pre_re[n] = float(std::cos(-pi * (4 * n + 1) / 512.0) / 8);
    pre_im[n] = float(std::sin(-pi * (4 * n + 1) / 512.0) / 8);
    post_re[n] = float(std::cos(-pi * n / 128.0));
    post_im[n] = float(std::sin(-pi * n / 128.0));
  }
  for (int k1 = 0; k1 < 8; ++k1) {
    for (int n2 = 0; n2 < 8; ++n2) {
      mid_re[k1 * 8 + n2] = float(std::cos(-2 * pi * n2 * k1 / 64.0));
      mid_im[k1 * 8 + n2] = float(std::sin(-2 * pi * n2 * k1 / 64.0));
    }
  }
  // Eight 8-point DFTs down the columns, as radix 2 x 4 with the same additions.
  auto fft8 = [](float* re, float* im) {
    constexpr float h = 0.70710678118654752f;
    for (int l = 0; l < 8; ++l) {
      float ar[8], ai[8];
      for (int r = 0; r < 8; ++r) ar[r] = re[r * 8 + l], ai[r] = im[r * 8 + l];
      const float b0r = ar[0] + ar[4], b0i = ai[0] + ai[4], b4r = ar[0] - ar[4], b4i = ai[0] - ai[4];
      const float b1r = ar[1] + ar[5], b1i = ai[1] + ai[5], b5r = ar[1] - ar[5], b5i = ai[1] - ai[5];
      const float b2r = ar[2] + ar[6], b2i = ai[2] + ai[6], b6r = ar[2] - ar[6], b6i = ai[2] - ai[6];
      const float b3r = ar[3] + ar[7], b3i = ai[3] + ai[7], b7r = ar[3] - ar[7], b7i = ai[3] - ai[7];
      const float c5r = (b5r + b5i) * h, c5i = (b5i - b5r) * h;
      const float c6r = b6i, c6i = -b6r;
      const float c7r = (b7i - b7r) * h, c7i = -(b7r + b7i) * h;
      float t0r = b0r + b2r, t0i = b0i + b2i, t1r = b0r - b2r, t1i = b0i - b2i;
      float t2r = b1r + b3r, t2i = b1i + b3i, t3r = b1i - b3i, t3i = b3r - b1r;
      re[0 * 8 + l] = t0r + t2r, im[0 * 8 + l] = t0i + t2i;
      re[4 * 8 + l] = t0r - t2r, im[4 * 8 + l] = t0i - t2i;
      re[2 * 8 + l] = t1r + t3r, im[2 * 8 + l] = t1i + t3i;
      re[6 * 8 + l] = t1r - t3r, im[6 * 8 + l] = t1i - t3i;
      t0r = b4r + c6r, t0i = b4i + c6i, t1r = b4r - c6r, t1i = b4i - c6i;
      t2r = c5r + c7r, t2i = c5i + c7i, t3r = c5i - c7i, t3i = c7r - c5r;
      re[1 * 8 + l] = t0r + t2r, im[1 * 8 + l] = t0i + t2i;
      re[5 * 8 + l] = t0r - t2r, im[5 * 8 + l] = t0i - t2i;
      re[3 * 8 + l] = t1r + t3r, im[3 * 8 + l] = t1i + t3i;
      re[7 * 8 + l] = t1r - t3r, im[7 * 8 + l] = t1i - t3i;
    }
  };
  float re[64], im[64], tre[64], tim[64];
  for (int n = 0; n < 64; ++n) {
    const float a = in[2 * n], b = in[127 - 2 * n];
    re[n] = a * pre_re[n] - b * pre_im[n];
    im[n] = a * pre_im[n] + b * pre_re[n];
  }
  fft8(re, im);
  for (int i = 0; i < 64; ++i) {
    const float a = re[i], b = im[i];
    re[i] = a * mid_re[i] - b * mid_im[i];
    im[i] = a * mid_im[i] + b * mid_re[i];
  }
  for (int k1 = 0; k1 < 8; ++k1)
    for (int n2 = 0; n2 < 8; ++n2) tre[n2 * 8 + k1] = re[k1 * 8 + n2], tim[n2 * 8 + k1] = im[k1 * 8 + n2];
  fft8(tre, tim);
  for (int k = 0; k < 64; ++k) {
    const float a = tre[k], b = tim[k];
    out[2 * k] = a * post_re[k] - b * post_im[k];
    out[127 - 2 * k] = -(a * post_im[k] + b * post_re[k]);
  }
}

TEST(HcaTables, Dct4GivesThePlainFactorisationsBits) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int32_t round = 0; round < 50; ++round) {
    float x[128], y[128], want[128];
    for (float& v : x) v = random() % 9 == 0 ? -0.0f : value(random) * (round % 2 ? 1e-3f : 40.0f);
    HcaDct4(x, y);
    PlainDct4(x, want);
    EXPECT_EQ(std::memcmp(y, want, sizeof(y)), 0) << "round " << round;
  }
}

TEST_F(HcaDecoderTest, CreateChecksTheLibraryChannelsAndArea) {
  std::vector<uint8_t> work(size_t(HcaDecoder::WorkSize(2, false)));
  HcaDecoder* d = nullptr;
  EXPECT_EQ(HcaDecoder::Create(0, false, work.data(), int32_t(work.size()), &d), kHcaOutOfRange);
  EXPECT_EQ(HcaDecoder::Create(17, false, work.data(), int32_t(work.size()), &d), kHcaOutOfRange);
  EXPECT_EQ(HcaDecoder::Create(2, false, nullptr, int32_t(work.size()), &d), kHcaNoMemory);
  EXPECT_EQ(HcaDecoder::Create(2, false, work.data(), HcaDecoder::WorkSize(2, false, 8) - 1, &d), kHcaNoMemory);
  EXPECT_LT(HcaDecoder::WorkSize(2, true), HcaDecoder::WorkSize(2, false));
  HcaDecoder::FinalizeLibrary();
  EXPECT_EQ(HcaDecoder::Create(2, false, work.data(), int32_t(work.size()), &d), kHcaNotInitialized);
  HcaDecoder::InitializeLibrary();
  ASSERT_EQ(HcaDecoder::Create(2, false, work.data(), int32_t(work.size()), &d), kHcaOk);
  int32_t channels = 0;
  float volume = 0;
  EXPECT_EQ(d->GetChannels(&channels), kHcaNoHeader);
  EXPECT_EQ(d->GetVolume(&volume), kHcaNoHeader);
  EXPECT_EQ(volume, -1.0f);
  float* outputs[2] = {};
  int32_t written = 0;
  EXPECT_EQ(d->DecodeFloat(outputs, 2, 128, &written), kHcaNoHeader);
  int32_t used = 0;
  const uint8_t byte = 0xFF;
  EXPECT_EQ(d->SetBlock(&byte, 1, nullptr, 0, &used), kHcaNoHeader);
  EXPECT_STREQ(HcaDecoder::Version(), "\nHCA Decoder (Float) Ver.2.06.04 Build:Oct 18 2016 15:06:40\n");
}

TEST_F(HcaDecoderTest, SilentStreamDecodesToZeros) {
  HcaHeader h = StreamHeader(2, 3, 128, 100, 0, 0);
  Frame silent;
  silent.channels.resize(2);
  for (auto& c : silent.channels) c.scale_width = 0;
  const Stream s = MakeStream(h, {silent, silent, silent});
  HcaDecoder* d = Make(2);
  const auto out = DecodeAll(d, s);
  ASSERT_EQ(out[0].size(), 3u * 1024);
  for (const auto& channel : out) {
    for (float v : channel) ASSERT_EQ(v, 0.0f);
  }
  // Without a range the decoder delivers for as long as blocks come.
  EXPECT_FALSE(d->IsFinished());
  EXPECT_TRUE(d->NeedsBlock());
}

TEST_F(HcaDecoderTest, OneSpectralLineMatchesTheReference) {
  HcaHeader h = StreamHeader(1, 2, 32, 32, 0, 0);
  Frame f;
  f.level = 200;
  ChannelFrame c;
  c.scales.assign(32, 60);  // resolution 3
  c.q.assign(8, std::vector<int32_t>(32, 0));
  c.q[0][3] = 3;  // one line in the first subframe
  f.channels.push_back(c);
  Frame quiet = f;
  quiet.channels[0].q[0][3] = 0;
  const Stream s = MakeStream(h, {f, quiet});
  HcaDecoder* d = Make(1);
  const auto got = DecodeAll(d, s);
  const auto want = ReferenceDecode(s);
  ASSERT_EQ(got[0].size(), 2048u);
  ExpectClose(got[0], want[0], 0, "mono");
  // The line sounds in the first two subframes (window overlap) and nowhere else.
  double energy = 0;
  for (size_t i = 0; i < 256; ++i) energy += got[0][i] * got[0][i];
  EXPECT_GT(energy, 1e-6);
  for (size_t i = 256; i < got[0].size(); ++i) ASSERT_EQ(got[0][i], 0.0f) << i;
}

TEST_F(HcaDecoderTest, RandomStreamsMatchTheReference) {
  struct Case {
    const char* name;
    int32_t channels, total, base, stereo, per_group;
  };
  const Case cases[] = {
      {"mono, no HFR", 1, 128, 128, 0, 0},
      {"mono with HFR", 1, 128, 100, 0, 4},
      {"stereo pair with intensity and HFR", 2, 128, 80, 20, 3},
      {"stereo pair, HFR past the coded bands", 2, 100, 20, 10, 16},
      {"three channels", 3, 64, 40, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stream s = RandomStream(StreamHeader(c.channels, 3, c.total, c.base, c.stereo, c.per_group), 11);
    HcaDecoder* d = Make(c.channels);
    const auto got = DecodeAll(d, s);
    const auto want = ReferenceDecode(s);
    for (int32_t ch = 0; ch < c.channels; ++ch) {
      ASSERT_EQ(got[size_t(ch)].size(), 3u * 1024);
      ExpectClose(got[size_t(ch)], want[size_t(ch)], 0, c.name);
    }
  }
}

TEST_F(HcaDecoderTest, SpectrumAppliesHfrAndIntensity) {
  const HcaHeader h = StreamHeader(2, 1, 120, 60, 30, 7);
  const Stream s = RandomStream(h, 3);
  HcaDecoder* d = Make(2, true);
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  ASSERT_EQ(d->SetBlock(s.blocks[0].data(), int32_t(s.blocks[0].size()), nullptr, 0, &used), kHcaOk);
  float a[128], b[128];
  float* outputs[2] = {a, b};
  int32_t written = 0;
  // A decoder without synthesis state cannot give samples.
  EXPECT_EQ(d->DecodeFloat(outputs, 2, 128, &written), kHcaLayoutError);
  for (int32_t sub = 0; sub < 8; ++sub) {
    ASSERT_EQ(d->DecodeSpectrum(outputs, 2, 128, &written), kHcaOk);
    ASSERT_EQ(written, 128);
    const auto want = ExpectedSpectra(h, s.frames[0], sub);
    for (int32_t j = 0; j < 128; ++j) {
      ASSERT_NEAR(a[j], want[0][size_t(j)], 1e-5 * (1 + std::fabs(want[0][size_t(j)]))) << sub << " " << j;
      ASSERT_NEAR(b[j], want[1][size_t(j)], 1e-5 * (1 + std::fabs(want[1][size_t(j)]))) << sub << " " << j;
    }
    EXPECT_EQ(d->NeedsBlock(), sub == 7);
  }
}

TEST_F(HcaDecoderTest, IntensityEscapeConsumesNoBits) {
  HcaHeader h = StreamHeader(2, 2, 40, 30, 10, 0);
  std::mt19937 random(9);
  Frame first = RandomFrame(h, &random);
  Frame second = RandomFrame(h, &random);
  second.channels[1].intensity[0] = 15;  // escape: the other seven keep the first block's values
  for (int32_t i = 1; i < 8; ++i) second.channels[1].intensity[i] = first.channels[1].intensity[i];
  // The escape's 1111 are the start of the next field: here the first code of
  // subframe 0 in channel 0, resolution 15 with value -2047 (code 0xFFF).
  second.level = 100;
  second.channels[0].scales[0] = 63;
  second.channels[0].q[0][0] = -2047;
  ASSERT_EQ(HcaResolution(100, second.fraction, 63, 0), 15);
  const Stream s = MakeStream(h, {first, second});
  HcaDecoder* d = Make(2);
  const auto got = DecodeAll(d, s);
  const auto want = ReferenceDecode(s);
  ExpectClose(got[0], want[0], 0, "left");
  ExpectClose(got[1], want[1], 0, "right");
}

TEST_F(HcaDecoderTest, StartDropAndEndDropTrimTheStream) {
  HcaHeader h = StreamHeader(2, 1, 64, 64, 0, 0);
  h.start_drop = 128;
  h.end_drop = 50;
  const Stream s = RandomStream(h, 21);
  const auto want = ReferenceDecode(s);
  std::vector<uint8_t> work(size_t(HcaCodecPlugin::WorkSize(2)));
  HcaCodecPlugin* plugin = HcaCodecPlugin::Create(2, work.data(), int32_t(work.size()));
  ASSERT_NE(plugin, nullptr);
  plugin->Start(0, false);
  const Bytes all = s.All();
  std::vector<float> left(2048), right(2048);
  float* outputs[2] = {left.data(), right.data()};
  int32_t consumed = 0, produced = 0;
  ASSERT_EQ(plugin->Decode(all.data(), int32_t(all.size()), nullptr, 0, outputs, 2, 2048, &consumed, &produced), 0);
  EXPECT_EQ(consumed, int32_t(all.size()));
  ASSERT_EQ(produced, 896 - 50);
  left.resize(size_t(produced));
  ExpectClose(left, want[0], 128, "left");
  EXPECT_TRUE(plugin->IsFinished());
  plugin->Destroy();
}

TEST_F(HcaDecoderTest, SkipIntoTheStreamReadsNothingOfSkippedBlocks) {
  const HcaHeader h = StreamHeader(2, 4, 128, 90, 20, 6);
  Stream s = RandomStream(h, 8);
  const auto want = ReferenceDecode(s);
  // A first block whose bits are nonsense (but whose CRC holds): it must not be read.
  BitWriter junk;
  for (int32_t i = 0; i < (s.header.block_size - 6) * 8; ++i) junk.Put(1, 1);
  s.blocks[0] = junk.Block(s.header.block_size);
  HcaDecoder* d = Make(2);
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  ASSERT_EQ(d->SetRange(2000, 1500), kHcaOk);
  std::vector<std::vector<float>> got(2);
  float a[128], b[128];
  float* outputs[2] = {a, b};
  size_t next = 0;
  while (!d->IsFinished()) {
    if (d->NeedsBlock()) {
      ASSERT_LT(next, s.blocks.size());
      ASSERT_EQ(d->SetBlock(s.blocks[next].data(), int32_t(s.blocks[next].size()), nullptr, 0, &used), kHcaOk);
      ++next;
    }
    int32_t written = 0;
    ASSERT_EQ(d->DecodeFloat(outputs, 2, 128, &written), kHcaOk);
    got[0].insert(got[0].end(), a, a + written);
    got[1].insert(got[1].end(), b, b + written);
  }
  ASSERT_EQ(got[0].size(), 1500u);
  ExpectClose(got[0], want[0], 2000, "left");
  ExpectClose(got[1], want[1], 2000, "right");
  EXPECT_EQ(d->SetRange(-1, 0), kHcaBadArgument);
}

TEST_F(HcaDecoderTest, RangeSetInMidBlockSkipsTheRestOfThatBlock) {
  const Stream s = RandomStream(StreamHeader(1, 3, 64, 64, 0, 0), 14);
  const auto want = ReferenceDecode(s);
  HcaDecoder* d = Make(1);
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  float a[128];
  float* outputs[1] = {a};
  std::vector<float> got;
  size_t next = 0;
  for (int32_t call = 0; call < 64 && !d->IsFinished(); ++call) {
    if (d->NeedsBlock()) {
      ASSERT_LT(next, s.blocks.size());
      ASSERT_EQ(d->SetBlock(s.blocks[next].data(), int32_t(s.blocks[next].size()), nullptr, 0, &used), kHcaOk);
      ++next;
    }
    if (call == 3) {
      ASSERT_EQ(d->SetRange(1300, 500), kHcaOk);  // after three subframes of block 0
    }
    int32_t written = 0;
    ASSERT_EQ(d->DecodeFloat(outputs, 1, 128, &written), kHcaOk);
    if (call >= 3) got.insert(got.end(), a, a + written);
  }
  ASSERT_EQ(got.size(), 500u);
  ExpectClose(got, want[0], 3 * 128 + 1300, "mid-block range");
}

TEST_F(HcaDecoderTest, ChangedByteFailsTheBlockAndTheDecoderWaitsAgain) {
  const HcaHeader h = StreamHeader(1, 1, 32, 32, 0, 0, 0x80);
  const Stream s = RandomStream(h, 4);
  HcaDecoder* d = Make(1);
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  for (size_t i = 1; i < s.blocks[0].size(); ++i) {
    Bytes bad = s.blocks[0];
    bad[i] ^= 0x10;
    ASSERT_EQ(d->SetBlock(bad.data(), int32_t(bad.size()), nullptr, 0, &used), kHcaBlockCrcError) << i;
    size_t next = 1;
    while (next < bad.size() && bad[next] != 0xFF) ++next;
    EXPECT_EQ(used, int32_t(next)) << i;
    EXPECT_TRUE(d->NeedsBlock());
  }
  // Garbage before the sync word: skip up to the 0xFF.
  Bytes garbage = {1, 2, 3};
  garbage.insert(garbage.end(), s.blocks[0].begin(), s.blocks[0].end());
  ASSERT_EQ(d->SetBlock(garbage.data(), int32_t(garbage.size()), nullptr, 0, &used), kHcaSkipBytes);
  EXPECT_EQ(used, 3);
  ASSERT_EQ(d->SetBlock(garbage.data() + 3, int32_t(garbage.size() - 3), nullptr, 0, &used), kHcaOk);
  EXPECT_EQ(used, s.header.block_size);
  EXPECT_FALSE(d->NeedsBlock());
  // Too few bytes, or none.
  EXPECT_EQ(d->SetBlock(s.blocks[0].data(), 10, nullptr, 0, &used), kHcaNeedMoreData);
  EXPECT_EQ(d->SetBlock(nullptr, 0, nullptr, 0, &used), kHcaNeedMoreData);
}

TEST_F(HcaDecoderTest, HeaderAfterGarbageAndAcrossTwoBuffers) {
  const HcaHeader h = StreamHeader(2, 2, 64, 50, 10, 2);
  const Stream s = RandomStream(h, 6);
  HcaDecoder* d = Make(2);
  Bytes garbage = {0, 1, 2, 3, 4};
  garbage.insert(garbage.end(), s.header_bytes.begin(), s.header_bytes.end());
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(garbage.data(), int32_t(garbage.size()), nullptr, 0, &used), kHcaSkipBytes);
  EXPECT_EQ(used, 5);
  // Split at every point, including a first buffer shorter than 8 bytes.
  for (size_t split = 0; split <= s.header_bytes.size(); ++split) {
    d->Reset();
    const uint8_t* p = s.header_bytes.data();
    ASSERT_EQ(d->DecodeHeader(p, int32_t(split), p + split, int32_t(s.header_bytes.size() - split), &used), kHcaOk)
        << split;
    EXPECT_EQ(used, int32_t(s.header_bytes.size()));
  }
  d->Reset();
  EXPECT_EQ(d->DecodeHeader(s.header_bytes.data(), 20, nullptr, 0, &used), kHcaNeedMoreData);
  // An invalid header is skipped like garbage, up to the next 'H'.
  Bytes broken = s.header_bytes;
  broken[20] ^= 1;
  ASSERT_EQ(d->DecodeHeader(broken.data(), int32_t(broken.size()), nullptr, 0, &used), kHcaSkipBytes);
  EXPECT_GT(used, 0);
  // Blocks split across the two buffers decode like whole ones.
  ASSERT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  for (size_t split : {size_t(1), size_t(2), size_t(100), size_t(s.header.block_size - 1)}) {
    const Bytes& block = s.blocks[0];
    ASSERT_EQ(d->SetBlock(block.data(), int32_t(split), block.data() + split, int32_t(block.size() - split), &used),
              kHcaOk)
        << split;
  }
}

TEST_F(HcaDecoderTest, UnsupportedStreamsAreRefused) {
  struct Case {
    const char* name;
    void (*edit)(HcaHeader*);
  };
  const Case cases[] = {
      {"more channels than created for", [](HcaHeader* h) { h->channels = 3; }},
      {"block larger than the buffer", [](HcaHeader* h) { h->block_size = 0x1000; }},
      {"lowest resolution 0", [](HcaHeader* h) { h->min_resolution = 0; }},
      {"highest resolution 14", [](HcaHeader* h) { h->max_resolution = 14; }},
      {"more than 128 bands", [](HcaHeader* h) { h->total_bands = 200; }},
      {"split past the total", [](HcaHeader* h) { h->base_bands = 120; }},
  };
  HcaDecoder* d = Make(2, false, 0x800);
  for (const Case& c : cases) {
    HcaHeader h = StreamHeader(2, 1, 128, 100, 20, 4);
    c.edit(&h);
    const Bytes bytes = HeaderBytes(h);
    int32_t used = 0;
    EXPECT_EQ(d->DecodeHeader(bytes.data(), int32_t(bytes.size()), nullptr, 0, &used), kHcaUnsupported) << c.name;
  }
}

TEST_F(HcaDecoderTest, SplitHeaderLargerThanTheBufferIsRefused) {
  // A long comment makes a header larger than a small decoder's buffer: whole
  // it parses in place, split it can never be joined.
  HcaHeader h = StreamHeader(1, 1, 32, 32, 0, 0, 0x100);
  const std::string comment(3000, 'c');
  h.comment = comment.data();
  h.comment_length = int32_t(comment.size());
  const Bytes bytes = HeaderBytes(h);
  HcaDecoder* d = Make(1, false, 0x100);
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(bytes.data(), int32_t(bytes.size()), nullptr, 0, &used), kHcaOk);
  EXPECT_EQ(used, int32_t(bytes.size()));
  d->Reset();
  EXPECT_EQ(d->DecodeHeader(bytes.data(), 100, bytes.data() + 100, int32_t(bytes.size() - 100), &used),
            kHcaUnsupported);
  // Not all there yet: wait.
  EXPECT_EQ(d->DecodeHeader(bytes.data(), 100, bytes.data() + 100, 200, &used), kHcaNeedMoreData);
}

TEST_F(HcaDecoderTest, DamagedBlocksStayInBounds) {
  // Blocks of random bits with a valid CRC and sync, in a tiny block and with
  // every band coded: reads run past the block's end and scale deltas leave 0-63.
  for (int32_t block_size : {8, 16, 64, 300}) {
    const HcaHeader h = StreamHeader(2, 4, 128, 64, 32, 1, block_size);
    const Bytes header = HeaderBytes(h);
    HcaDecoder* d = Make(2);
    int32_t used = 0;
    ASSERT_EQ(d->DecodeHeader(header.data(), int32_t(header.size()), nullptr, 0, &used), kHcaOk);
    std::mt19937 random{uint32_t(block_size)};
    float a[128], b[128];
    float* outputs[2] = {a, b};
    int32_t ints_a[128], ints_b[128];
    int32_t* int_outputs[2] = {ints_a, ints_b};
    for (int32_t block = 0; block < 20; ++block) {
      BitWriter w;
      for (int32_t i = 0; i < (block_size - 4) * 8; ++i) w.Put(random() & 1, 1);
      const Bytes bytes = w.Block(block_size);
      ASSERT_EQ(d->SetBlock(bytes.data(), int32_t(bytes.size()), nullptr, 0, &used), kHcaOk);
      while (!d->NeedsBlock()) {
        int32_t written = 0;
        ASSERT_EQ(block % 2 ? d->DecodeInt(int_outputs, 2, 128, &written) : d->DecodeFloat(outputs, 2, 128, &written),
                  kHcaOk);
        for (int32_t i = 0; i < written && block % 2 == 0; ++i) ASSERT_TRUE(std::isfinite(a[i]) && std::isfinite(b[i]));
      }
    }
  }
}

TEST_F(HcaDecoderTest, DecodeIntScalesAndInterleavedMatchesPlanar) {
  const HcaHeader h = StreamHeader(2, 1, 64, 40, 10, 4);
  const Stream s = RandomStream(h, 12);
  HcaDecoder* planar = Make(2);
  const auto want = DecodeAll(planar, s);
  HcaDecoder* d = Make(2);
  HcaDecoder* e = Make(2);
  int32_t used = 0;
  ASSERT_EQ(d->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  ASSERT_EQ(e->DecodeHeader(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, &used), kHcaOk);
  ASSERT_EQ(d->SetBlock(s.blocks[0].data(), int32_t(s.blocks[0].size()), nullptr, 0, &used), kHcaOk);
  ASSERT_EQ(e->SetBlock(s.blocks[0].data(), int32_t(s.blocks[0].size()), nullptr, 0, &used), kHcaOk);
  int32_t a[128], b[128];
  int32_t* outputs[2] = {a, b};
  float interleaved[256];
  for (int32_t sub = 0; sub < 8; ++sub) {
    int32_t written = 0;
    ASSERT_EQ(d->DecodeInt(outputs, 2, 128, &written), kHcaOk);
    ASSERT_EQ(written, 128);
    ASSERT_EQ(e->DecodeFloatInterleaved(interleaved, 128, &written), kHcaOk);
    for (int32_t i = 0; i < 128; ++i) {
      const float l = want[0][size_t(sub * 128 + i)], r = want[1][size_t(sub * 128 + i)];
      ASSERT_EQ(a[i], int32_t(l * 32768.0f));
      ASSERT_EQ(b[i], int32_t(r * 32768.0f));
      ASSERT_EQ(interleaved[2 * i], l);
      ASSERT_EQ(interleaved[2 * i + 1], r);
    }
  }
}

TEST_F(HcaDecoderTest, CipherTableMustKeepZeroAndFF) {
  HcaDecoder* d = Make(1);
  uint8_t table[256];
  for (int32_t i = 0; i < 256; ++i) table[i] = uint8_t(i);
  EXPECT_EQ(d->SetCipherTable(table, 255), kHcaOutOfRange);
  EXPECT_EQ(d->SetCipherTable(table, 256), kHcaOk);
  table[0] = 1;
  EXPECT_EQ(d->SetCipherTable(table, 256), kHcaOutOfRange);
  EXPECT_EQ(d->SetCipherTable(nullptr, 0), kHcaOk);
}

// The plug-in: start sample, looping, ring-buffer input, a following header.
class HcaCodecPluginTest : public HcaDecoderTest {
 protected:
  HcaCodecPlugin* MakePlugin(int32_t channels) {
    _work.emplace_back(size_t(HcaCodecPlugin::WorkSize(channels)));
    HcaCodecPlugin* plugin = HcaCodecPlugin::Create(channels, _work.back().data(), int32_t(_work.back().size()));
    EXPECT_NE(plugin, nullptr);
    _plugins.push_back(plugin);
    return plugin;
  }
  void TearDown() override {
    for (HcaCodecPlugin* p : _plugins) p->Destroy();
    HcaDecoderTest::TearDown();
  }

  // Feeds `input` through a ring of `ring` bytes in steps of at most `chunk`
  // new bytes; collects up to `limit` samples of channel 0.
  static std::vector<float> Run(HcaCodecPlugin* plugin, const Bytes& input, size_t ring, size_t chunk, size_t limit,
                                int32_t channels) {
    std::vector<uint8_t> buffer(ring);
    size_t read = 0, written = 0;  // stream positions consumed / put in the ring
    std::vector<float> out;
    std::vector<std::vector<float>> planes(size_t(channels), std::vector<float>(512));
    std::vector<float*> pointers;
    for (auto& p : planes) pointers.push_back(p.data());
    while (out.size() < limit) {
      const size_t add = std::min({chunk, ring - (written - read), input.size() - written});
      for (size_t i = 0; i < add; ++i, ++written) buffer[written % ring] = input[written];
      const size_t start = read % ring, have = written - read;
      const size_t first = std::min(have, ring - start);
      int32_t consumed = 0, produced = 0;
      const int32_t result = plugin->Decode(buffer.data() + start, int32_t(first), buffer.data(), int32_t(have - first),
                                            pointers.data(), channels, 512, &consumed, &produced);
      EXPECT_GE(result, 0);
      if (result < 0) break;
      read += size_t(consumed);
      out.insert(out.end(), planes[0].begin(), planes[0].begin() + produced);
      if (produced == 0 && consumed == 0 && add == 0) break;
    }
    return out;
  }
  std::vector<HcaCodecPlugin*> _plugins;
};

TEST_F(HcaCodecPluginTest, PlaysThroughARingBufferInAnySteps) {
  HcaHeader h = StreamHeader(2, 5, 96, 60, 20, 4, 0x180);
  h.start_drop = 300;
  h.end_drop = 200;
  const Stream s = RandomStream(h, 31);
  const auto want = ReferenceDecode(s);
  for (size_t chunk : {size_t(7), size_t(0x180), size_t(1000)}) {
    HcaCodecPlugin* plugin = MakePlugin(2);
    plugin->Start(0, false);
    const std::vector<float> got = Run(plugin, s.All(), size_t(2 * s.header.block_size), chunk, 1u << 20, 2);
    ASSERT_EQ(got.size(), size_t(5 * 1024 - 300 - 200)) << chunk;
    ExpectClose(got, want[0], 300, "ring");
  }
}

TEST_F(HcaCodecPluginTest, StartSampleBeginsInItsBlock) {
  HcaHeader h = StreamHeader(1, 6, 64, 64, 0, 0, 0x100);
  h.start_drop = 100;
  const Stream s = RandomStream(h, 41);
  const auto want = ReferenceDecode(s);
  HcaCodecPlugin* plugin = MakePlugin(1);
  const int64_t v = 2500;
  plugin->Start(v, false);
  // Header first, then the blocks from the start block on.
  float buffer[512];
  float* outputs[1] = {buffer};
  int32_t consumed = 0, produced = 0;
  ASSERT_EQ(plugin->Decode(s.header_bytes.data(), int32_t(s.header_bytes.size()), nullptr, 0, outputs, 1, 512,
                           &consumed, &produced),
            0);
  ASSERT_EQ(consumed, int32_t(s.header_bytes.size()));
  EXPECT_EQ(plugin->StartBlock(), 2);
  Bytes rest;
  for (size_t b = size_t(plugin->StartBlock()); b < s.blocks.size(); ++b) {
    rest.insert(rest.end(), s.blocks[b].begin(), s.blocks[b].end());
  }
  const std::vector<float> got = Run(plugin, rest, 0x1000, 0x1000, 1u << 20, 1);
  ASSERT_EQ(got.size(), size_t(6 * 1024 - 100 - v));
  // Skipped subframes leave the overlap unprimed only before the delivered ones.
  ExpectClose(got, want[0], size_t(100 + v), "start");
}

TEST_F(HcaCodecPluginTest, LoopsBackToTheLoopStart) {
  HcaHeader h = StreamHeader(1, 6, 64, 64, 0, 0, 0x100);
  h.loop_start_block = 1;
  h.loop_start_skip = 200;
  h.loop_end_block = 3;
  h.loop_end_drop = 300;
  h.has_loop = true;
  const Stream s = RandomStream(h, 51);
  const auto want = ReferenceDecode(s);
  HcaCodecPlugin* plugin = MakePlugin(1);
  plugin->Start(0, true);
  // The input the player makes: header, blocks 0-3, then blocks 1-3 again and again.
  Bytes input = s.header_bytes;
  for (size_t b = 0; b <= 3; ++b) input.insert(input.end(), s.blocks[b].begin(), s.blocks[b].end());
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (size_t b = 1; b <= 3; ++b) input.insert(input.end(), s.blocks[b].begin(), s.blocks[b].end());
  }
  const int64_t loop_start = 1 * 1024 + 200, loop_end = 4 * 1024 - 300, length = loop_end - loop_start;
  EXPECT_EQ(plugin->loop_length(), 0);
  const std::vector<float> got = Run(plugin, input, 0x800, 0x100, 1u << 20, 1);
  EXPECT_EQ(plugin->loop_length(), length);
  ASSERT_EQ(got.size(), size_t(loop_end + 2 * length));
  ExpectClose(std::vector<float>(got.begin(), got.begin() + loop_end), want[0], 0, "first pass");
  for (int32_t pass = 0; pass < 2; ++pass) {
    const size_t seam = size_t(loop_end + pass * length);
    // A loop start skip of 128 or more primes the overlap: the seam is exact.
    const size_t settle = 0;
    const std::vector<float> part(got.begin() + ptrdiff_t(seam + settle), got.begin() + ptrdiff_t(seam + length));
    ExpectClose(part, want[0], size_t(loop_start) + settle, "loop pass");
  }
  EXPECT_FALSE(plugin->IsFinished());
}

TEST_F(HcaCodecPluginTest, AFollowingHeaderStartsTheNextStream) {
  const Stream one = RandomStream(StreamHeader(1, 1, 64, 64, 0, 0, 0x100), 61);
  const Stream two = RandomStream(StreamHeader(1, 2, 32, 32, 0, 0, 0x80), 62);
  const auto want_one = ReferenceDecode(one);
  const auto want_two = ReferenceDecode(two);
  Bytes input = one.All();
  const Bytes second = two.All();
  input.insert(input.end(), second.begin(), second.end());
  HcaCodecPlugin* plugin = MakePlugin(1);
  plugin->Start(0, false);
  const std::vector<float> got = Run(plugin, input, 0x1000, 0x1000, 1u << 20, 1);
  ASSERT_EQ(got.size(), 3u * 1024);
  ExpectClose(std::vector<float>(got.begin(), got.begin() + 1024), want_one[0], 0, "first");
  ExpectClose(std::vector<float>(got.begin() + 1024, got.end()), want_two[0], 0, "second");
  EXPECT_EQ(plugin->header().block_size, two.header.block_size);
}

TEST_F(HcaCodecPluginTest, BadHeaderIsReported) {
  CriMessageCapture capture;
  HcaCodecPlugin* plugin = MakePlugin(2);
  plugin->Start(0, false);
  const Bytes garbage(64, 'x');
  float a[128], b[128];
  float* outputs[2] = {a, b};
  int32_t consumed = 0, produced = 0;
  EXPECT_EQ(plugin->Decode(garbage.data(), int32_t(garbage.size()), nullptr, 0, outputs, 2, 128, &consumed, &produced),
            -2);
  EXPECT_TRUE(capture.Has("E2009100101:Failed to decode HCA header."));
  // Too little room: nothing happens.
  EXPECT_EQ(plugin->Decode(garbage.data(), int32_t(garbage.size()), nullptr, 0, outputs, 2, 127, &consumed, &produced),
            0);
  EXPECT_EQ(consumed, 0);
  EXPECT_STREQ(HcaCodecPlugin::Version(), "HCA Codec Plugin Ver.1.04.01");
}

TEST_F(HcaCodecPluginTest, EncodedStreamPlaysFromAnyStartSample) {
  const int64_t frames = 6000;
  std::vector<float> pcm(size_t(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    pcm[size_t(2 * i)] = float(0.5 * std::sin(i * 0.031));
    pcm[size_t(2 * i + 1)] = float(0.3 * std::sin(i * 0.17 + 1));
  }
  Bytes stream;
  ASSERT_TRUE(HcaEncode(pcm.data(), frames, 2, 44100, HcaEncoderOptions(), &stream));
  HcaHeader h;
  ASSERT_EQ(HcaHeader::Parse(stream.data(), stream.size(), &h), kHcaHeaderOk);
  const size_t ring = size_t(4 * h.block_size);
  HcaCodecPlugin* whole = MakePlugin(2);
  whole->Start(0, false);
  const std::vector<float> all = Run(whole, stream, ring, 333, 1u << 20, 2);
  ASSERT_EQ(all.size(), size_t(frames));
  double error = 0;
  for (int64_t i = 0; i < frames; ++i) error = std::max(error, std::fabs(double(all[size_t(i)]) - pcm[size_t(2 * i)]));
  EXPECT_LT(error, 0.05);
  for (int64_t v : {int64_t(1), int64_t(127), int64_t(1000), int64_t(1024), int64_t(2047), int64_t(5999)}) {
    HcaCodecPlugin* plugin = MakePlugin(2);
    plugin->Start(v, false);
    // The header, then the blocks from the start block on.
    Bytes input(stream.begin(), stream.begin() + h.header_size);
    const int64_t at = h.header_size + int64_t(v / 1024) * h.block_size;
    input.insert(input.end(), stream.begin() + at, stream.end());
    const std::vector<float> part = Run(plugin, input, ring, 1000, 1u << 20, 2);
    EXPECT_EQ(plugin->StartBlock(), v / 1024);
    ASSERT_EQ(part.size(), size_t(frames - v)) << v;
    for (size_t i = 0; i < part.size(); ++i) ASSERT_EQ(part[i], all[size_t(v) + i]) << v << " " << i;
  }
}

}  // namespace
