#include "sound/sound_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "sound/sound_source.h"

namespace {

std::vector<float> Constant(int64_t frames, int32_t channels, float value) {
  return std::vector<float>(static_cast<size_t>(frames * channels), value);
}

TEST(SoundPanGainsTest, EqualPowerForMonoAndBalanceForStereo) {
  struct Case {
    int32_t channels;
    float degrees;
    float ll, lr, rl, rr;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {1, -90.0f, 1.0f, 0.0f, 0.0f, 0.0f}, {1, 0.0f, h, h, 0.0f, 0.0f},      {1, 90.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {1, 400.0f, 0.0f, 1.0f, 0.0f, 0.0f}, {1, NAN, 1.0f, 0.0f, 0.0f, 0.0f}, {2, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
      {2, 90.0f, 0.0f, 1.0f, 0.0f, 1.0f},  {2, -90.0f, 1.0f, 0.0f, 1.0f, 0.0f}, {2, 45.0f, h, h, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.degrees);
    const SoundVoiceGains g = SoundPanGains(c.channels, c.degrees, 1.0f);
    EXPECT_NEAR(g.ll, c.ll, 1e-5f);
    EXPECT_NEAR(g.lr, c.lr, 1e-5f);
    EXPECT_NEAR(g.rl, c.rl, 1e-5f);
    EXPECT_NEAR(g.rr, c.rr, 1e-5f);
  }
  const SoundVoiceGains half = SoundPanGains(1, -90.0f, 0.25f);
  EXPECT_FLOAT_EQ(half.ll, 0.25f);
}

TEST(SoundPitchRatioTest, CentsToRatioWithinTheLimits) {
  EXPECT_DOUBLE_EQ(SoundPitchRatio(0.0f), 1.0);
  EXPECT_NEAR(SoundPitchRatio(1200.0f), 2.0, 1e-12);
  EXPECT_NEAR(SoundPitchRatio(-1200.0f), 0.5, 1e-12);
  EXPECT_NEAR(SoundPitchRatio(100000.0f), 16.0, 1e-9);
  EXPECT_NEAR(SoundPitchRatio(NAN), 1.0 / 16.0, 1e-9);
}

// Output frames a source of `frames` at `rate` lasts at 48 kHz, with `cents` of pitch.
TEST(SoundVoiceTest, ResamplesToTheMixRate) {
  struct Case {
    int32_t rate;
    float cents;
    int64_t frames;
    int64_t expected_output;
  };
  const Case cases[] = {
      {48000, 0.0f, 480, 480}, {24000, 0.0f, 480, 960}, {96000, 0.0f, 480, 240},
      {48000, 1200.0f, 480, 240}, {48000, -1200.0f, 480, 960}, {44100, 0.0f, 441, 480},
      {96000, 2400.0f, 6000, 750},  // 8 source frames per output frame, across buffer refills
      {48000, 2300.0f, 1000, 265},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.cents << " cents");
    SoundVoice voice;
    ASSERT_TRUE(voice.Start(new PcmSoundSource(Constant(c.frames, 1, 0.5f), 1, c.rate)));
    voice.SetPitchRatio(SoundPitchRatio(c.cents));
    std::vector<float> mix(2 * 4096, 0.0f);
    int64_t total = 0;
    for (int32_t round = 0; round < 7 && !voice.IsEnded(); ++round) {
      total += voice.Mix(mix.data() + total * 2, 512, {1, 0, 0, 0});
    }
    EXPECT_TRUE(voice.IsEnded());
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(c.expected_output), 1.0);
    EXPECT_EQ(voice.GetPlayedSamples(), c.frames);
    // A constant stays constant through the interpolation (the last frame meets the end).
    EXPECT_FLOAT_EQ(mix[2 * 10], 0.5f);
  }
}

TEST(SoundVoiceTest, LinearInterpolationBetweenFrames) {
  // 0, 1, 2, ... at 24 kHz: every other output frame lies halfway.
  std::vector<float> ramp(64);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  SoundVoice voice;
  ASSERT_TRUE(voice.Start(new PcmSoundSource(ramp, 1, 24000)));
  std::vector<float> mix(2 * 16, 0.0f);
  EXPECT_EQ(voice.Mix(mix.data(), 16, {1, 0, 0, 0}), 16);
  for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(mix[i * 2], i * 0.5f) << i;
}

TEST(SoundVoiceTest, AVoiceAtTheMixRateMixesTheBitsOfTheInterpolatingForm) {
  // Unpitched at 48 kHz, the mix counts whole frames; the result must be the
  // interpolation's at a fraction of 0, bit for bit (signed zeros included:
  // the mix starts at -0 and some samples are -0), over refills of the
  // voice's buffer and gain ramps, for one, two and three channels.
  for (int32_t channels = 1; channels <= 3; ++channels) {
    std::mt19937 random(7 + channels);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const int32_t frames = 5000;
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (float& s : samples) s = random() % 7 == 0 ? -0.0f : value(random);
    SoundVoice voice;
    ASSERT_TRUE(voice.Start(new PcmSoundSource(samples, channels, SoundVoice::kMixRate)));
    const SoundVoiceGains steps[] = {{0.5f, 0.25f, 0.125f, 0.75f}, {0.9f, 0.1f, 0.3f, 0.6f}, {0.2f, 0.7f, 0.8f, 0.1f}};
    SoundVoiceGains last = steps[0];
    int32_t at = 0;
    for (const SoundVoiceGains& gains : steps) {
      const int32_t block = 800;
      std::vector<float> mix(2 * block, -0.0f), expected(2 * block, -0.0f);
      ASSERT_EQ(voice.Mix(mix.data(), block, gains), block);
      const float inv = 1.0f / static_cast<float>(block);
      const float dll = (gains.ll - last.ll) * inv, dlr = (gains.lr - last.lr) * inv;
      const float drl = (gains.rl - last.rl) * inv, drr = (gains.rr - last.rr) * inv;
      float ll = last.ll, lr = last.lr, rl = last.rl, rr = last.rr;
      for (int32_t d = 0; d < block; ++d, ++at) {
        const float t = 0.0f;
        const float* f0 = samples.data() + at * channels;
        const float* f1 = f0 + channels;
        if (channels == 1) {
          const float v = f0[0] + (f1[0] - f0[0]) * t;
          expected[d * 2] += v * ll;
          expected[d * 2 + 1] += v * lr;
        } else {
          float left = f0[0] + (f1[0] - f0[0]) * t;
          float right = f0[1] + (f1[1] - f0[1]) * t;
          for (int32_t c = 2; c < channels; ++c) {
            const float v = (f0[c] + (f1[c] - f0[c]) * t) * 0.70710678f;
            left += v;
            right += v;
          }
          expected[d * 2] += left * ll + right * rl;
          expected[d * 2 + 1] += left * lr + right * rr;
          rl += drl;
          rr += drr;
        }
        ll += dll;
        lr += dlr;
      }
      last = gains;
      EXPECT_EQ(std::memcmp(mix.data(), expected.data(), mix.size() * sizeof(float)), 0) << channels << " channels";
    }
  }
}

TEST(SoundVoiceTest, SteadyGainsMixTheBitsOfTheRampingForm) {
  // Gains that stay the same take a mix loop of their own; its sum must be the
  // ramping loop's, bit for bit, resampled or not, over the buffer's refills
  // and the source's end. A gain of -0 keeps a voice on the ramping loop: it
  // multiplies only samples that are never zero here (mono: a gain the mono
  // mix does not use), so both voices must add exactly the same.
  struct Case {
    int32_t channels, rate;
    double pitch;
  };
  const Case cases[] = {{1, 48000, 1.0}, {2, 48000, 1.0}, {1, 44100, 1.0}, {2, 44100, 1.0}, {1, 48000, 0.5},
                        {2, 48000, 1.0 + 1.0 / 3.0}, {1, 22050, 1.7}, {2, 32000, 0.97}, {2, 48000, 63.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << ", pitch " << c.pitch);
    std::mt19937 random(c.rate + c.channels);
    std::uniform_real_distribution<float> value(0.01f, 1.0f);
    std::vector<float> samples(static_cast<size_t>(3001 * c.channels));
    for (float& s : samples) s = random() % 2 == 0 ? value(random) : -value(random);
    SoundVoice steady, ramping;
    ASSERT_TRUE(steady.Start(new PcmSoundSource(samples, c.channels, c.rate)));
    ASSERT_TRUE(ramping.Start(new PcmSoundSource(samples, c.channels, c.rate)));
    steady.SetPitchRatio(c.pitch);
    ramping.SetPitchRatio(c.pitch);
    const SoundVoiceGains plus = {0.6f, 0.3f, 0.0f, 0.7f}, minus = {0.6f, 0.3f, -0.0f, 0.7f};
    for (int32_t block : {800, 333, 1, 800, 800, 800, 800, 800, 800, 800}) {
      std::vector<float> a(2 * static_cast<size_t>(block), 0.125f), b = a;
      const int32_t mixed = steady.Mix(a.data(), block, plus);
      ASSERT_EQ(ramping.Mix(b.data(), block, minus), mixed);
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "block of " << block;
      EXPECT_EQ(steady.GetPlayedSamples(), ramping.GetPlayedSamples());
      EXPECT_EQ(steady.IsEnded(), ramping.IsEnded());
    }
    EXPECT_TRUE(steady.IsEnded());
  }
}

TEST(SoundVoiceTest, SeveralVoicesMixTheBitsOfTheRampingForm) {
  // Voices of several rates, pitches, volumes and pans added into one mix, as
  // the library mixes them: the steady loop (positions stepped a binade at a
  // time) against the ramping loop (each position the last plus the step),
  // bit for bit, a -0 gain keeping the second set on the ramping loop as
  // above (it multiplies only samples that are never zero). Five steps are
  // ties on the grid of a binade the positions cross, where the rounding goes
  // by the last bit: 1 + 2^-48 from 32 on, 1 + 2^-47 from 64 on, 1 + 2^-46
  // from 128 on, and odd multiples of 2^-47 near 0.97 and of 2^-48 near 0.955
  // whose first positions from 64 and from 32 on are odd steps of that grid
  // (the first sum from there rounds up, the later ones down).
  struct Voice {
    int32_t channels, rate;
    double pitch;
    float volume, pan;
  };
  const Voice voices[] = {{1, 44100, SoundPitchRatio(-100.0f), 0.05f, -90.0f},
                          {2, 48000, SoundPitchRatio(50.0f), 0.3f, 20.0f},
                          {1, 22050, 1.7, 0.8f, 45.0f},
                          {2, 32000, 0.97, 0.1f, -30.0f},
                          {1, 48000, 1.0 + std::ldexp(1.0, -47), 0.5f, 0.0f},
                          {1, 48000, std::ldexp(2.0 * std::floor(std::ldexp(0.9697, 46)) + 1.0, -47), 0.4f, 10.0f},
                          {2, 48000, 1.0 + std::ldexp(1.0, -48), 0.2f, -10.0f},
                          {1, 48000, std::ldexp(2.0 * std::floor(std::ldexp(0.955, 47)) + 1.0, -48), 0.3f, 60.0f},
                          {2, 48000, 1.0 + std::ldexp(1.0, -46), 0.25f, 90.0f},
                          {2, 96000, SoundPitchRatio(-1250.0f), 0.6f, -60.0f}};
  std::vector<SoundVoice> steady(std::size(voices)), ramping(std::size(voices));
  std::vector<SoundVoiceGains> plus, minus;
  for (size_t v = 0; v < std::size(voices); ++v) {
    const Voice& c = voices[v];
    std::mt19937 random(static_cast<uint32_t>(v) + 3);
    std::uniform_real_distribution<float> value(0.01f, 1.0f);
    std::vector<float> samples(static_cast<size_t>(20000 * c.channels));
    for (float& s : samples) s = random() % 2 == 0 ? value(random) : -value(random);
    ASSERT_TRUE(steady[v].Start(new PcmSoundSource(samples, c.channels, c.rate)));
    ASSERT_TRUE(ramping[v].Start(new PcmSoundSource(samples, c.channels, c.rate)));
    steady[v].SetPitchRatio(c.pitch);
    ramping[v].SetPitchRatio(c.pitch);
    // One gain that is 0 (every pan leaves one; mono never uses rl) made -0.
    const SoundVoiceGains g = SoundPanGains(c.channels, c.pan, c.volume);
    SoundVoiceGains m = g;
    if (c.channels == 1 || g.rl == 0.0f) {
      m.rl = -0.0f;
    } else {
      ASSERT_EQ(g.lr, 0.0f);
      m.lr = -0.0f;
    }
    plus.push_back(g);
    minus.push_back(m);
  }
  for (int32_t round = 0; round < 12; ++round) {
    const int32_t block = round == 3 ? 333 : 800;
    std::vector<float> a(2 * static_cast<size_t>(block), 0.0f), b = a;
    for (size_t v = 0; v < std::size(voices); ++v) {
      SCOPED_TRACE(testing::Message() << "voice " << v << ", mix " << round);
      const int32_t mixed = steady[v].Mix(a.data(), block, plus[v]);
      ASSERT_EQ(ramping[v].Mix(b.data(), block, minus[v]), mixed);
      EXPECT_EQ(steady[v].GetPlayedSamples(), ramping[v].GetPlayedSamples());
    }
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "mix " << round;
  }
}

TEST(SoundVoiceTest, AddsIntoTheMixAndRampsGainChanges) {
  SoundVoice voice;
  ASSERT_TRUE(voice.Start(new PcmSoundSource(Constant(1000, 2, 1.0f), 2, 48000)));
  std::vector<float> mix(2 * 100, 0.25f);
  voice.Mix(mix.data(), 100, {0.5f, 0.0f, 0.0f, 0.5f});
  EXPECT_FLOAT_EQ(mix[0], 0.75f);
  EXPECT_FLOAT_EQ(mix[199], 0.75f);
  // From 0.5 to 1.0 over the next block: a ramp, not a step.
  std::vector<float> next(2 * 100, 0.0f);
  voice.Mix(next.data(), 100, {1.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(next[0], 0.5f, 0.01f);
  EXPECT_NEAR(next[2 * 50], 0.75f, 0.01f);
  EXPECT_NEAR(next[2 * 99], 1.0f, 0.01f);
}

TEST(SoundVoiceTest, RefusesBadSources) {
  SoundVoice voice;
  EXPECT_FALSE(voice.Start(nullptr));
  EXPECT_FALSE(voice.Start(new PcmSoundSource(Constant(10, 1, 0.0f), 1, 0)));
  EXPECT_TRUE(voice.IsEnded());
  // An empty source ends at once.
  EXPECT_TRUE(voice.Start(new PcmSoundSource({}, 1, 48000)));
  EXPECT_TRUE(voice.IsEnded());
}

TEST(PcmSoundSourceTest, LoopsOverItsRegion) {
  std::vector<float> samples = {0, 1, 2, 3, 4};
  PcmSoundSource source(samples, 1, 48000, 2, 4);
  EXPECT_FALSE(source.HasEnd());
  std::vector<float> out(9);
  EXPECT_EQ(source.Read(out.data(), 9), 9);
  EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 3, 2, 3, 2, 3, 2}));
}

}  // namespace
