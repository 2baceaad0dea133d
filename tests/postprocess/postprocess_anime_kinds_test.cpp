// The animated effect kinds: every track of every kind, read back by the
// engine parameter's label at key frames, from records that set that one
// track (every other value, curve word and duration 0). The screen is 1280
// wide, so pixel offsets are written at 2/3 of the record's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_anime_curve.h"
#include "postprocess/postprocess_anime_kinds.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace postprocess_anime_kinds_test {

namespace {

struct Word {
  uint16_t offset;
  uint32_t bits;
};
using Words = std::vector<Word>;

Words Floats(uint16_t offset, std::vector<float> values) {
  Words words;
  for (float value : values) {
    words.push_back({offset, std::bit_cast<uint32_t>(value)});
    offset += 4;
  }
  return words;
}
Words Uints(uint16_t offset, std::vector<uint32_t> values) {
  Words words;
  for (uint32_t value : values) {
    words.push_back({offset, value});
    offset += 4;
  }
  return words;
}
// A track's curve word and duration.
Words Track(uint16_t offset, uint32_t curve, uint32_t duration) { return Uints(offset, {curve, duration}); }

struct Sample {
  int32_t frame;
  std::vector<double> values;
};

struct Case {
  int32_t kind;
  const char* label;
  std::vector<Words> record;
  std::vector<Sample> samples;
  float speed = 1.0f;
};

// The usual track: 1 -> 3 in 4 frames, linear (offsets: 3 -> 9, written x 2/3).
Case Simple(int32_t kind, const char* label, uint16_t values, uint16_t curve) {
  return {kind, label, {Floats(values, {1, 3}), Track(curve, 0, 4)}, {{0, {1}}, {2, {2}}, {4, {3}}, {9, {3}}}};
}
Case Offset(int32_t kind, const char* label, uint16_t values, uint16_t curve) {
  return {kind, label, {Floats(values, {3, 9}), Track(curve, 0, 4)}, {{0, {2}}, {2, {4}}, {4, {6}}}};
}
Case Uint(int32_t kind, const char* label, uint16_t values, uint16_t curve) {
  return {kind, label, {Uints(values, {1, 5}), Track(curve, 0, 4)}, {{0, {1}}, {1, {2}}, {2, {3}}, {4, {5}}}};
}
// Bytes r, g, b, a: 0x80 -> 0x00, 0x40 -> 0x80, 0x20 -> 0x21, 0x10 -> 0xFF.
Case Color(int32_t kind, const char* label, uint16_t values, uint16_t curve) {
  return {kind,
          label,
          {Uints(values, {0x10204080u, 0xFF218000u}), Track(curve, 0, 4)},
          {{0, {0x10204080u}}, {1, {0x4B205060u}}, {4, {0xFF218000u}}}};
}
// Member `index` of a group of three offsets 3, 6, 9 -> 9, 12, 15 in 4 frames.
Case Offset3(int32_t kind, const char* label, int index, uint16_t values, uint16_t curve) {
  const double start = 3.0 * (index + 1) * 2.0 / 3.0;
  return {kind,
          label,
          {Floats(values, {3, 6, 9, 9, 12, 15}), Track(curve, 0, 4)},
          {{0, {start}}, {2, {start + 2}}, {4, {start + 4}}}};
}
// Member `index` of a group of three values 1, 2, 3 -> 3, 4, 5 in 4 frames.
Case Group3(int32_t kind, const char* label, int index, uint16_t values, uint16_t curve) {
  const double start = index + 1;
  return {kind,
          label,
          {Floats(values, {1, 2, 3, 3, 4, 5}), Track(curve, 0, 4)},
          {{0, {start}}, {2, {start + 1}}, {4, {start + 2}}}};
}

constexpr uint32_t kLoop = kAnimeRepeatLoop;
constexpr uint32_t kPingPong = kAnimeRepeatPingPong;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // 32 colour filter: the factors' fourth values are written as 0.
      Uint(32, "Type", 0, 88),
      {32, "Factor    0", {Floats(8, {0, 1, 2, 7, 4, 5, 6, 9}), Track(96, 0, 10)},
       {{0, {0, 1, 2, 0}}, {5, {2, 3, 4, 0}}, {10, {4, 5, 6, 0}}, {20, {4, 5, 6, 0}}}},
      {32, "Factor    1", {Floats(40, {1, 1, 1, 1, 0, 0, 0, 1}), Track(104, kAnimeCurveSmooth, 20)},
       {{0, {1, 1, 1, 0}}, {5, {0.84375, 0.84375, 0.84375, 0}}, {20, {0, 0, 0, 0}}}},
      {32, "Intensity 0", {Floats(72, {0, 1}), Track(112, kLoop, 10)},
       {{0, {0}}, {5, {0.5}}, {10, {0}}, {15, {0.5}}}},
      {32, "Intensity 1", {Floats(80, {2, 4}), Track(120, kPingPong, 10)},
       {{0, {2}}, {5, {3}}, {10, {4}}, {15, {3}}, {20, {2}}}},
      // 33 box filter: one track of nine factors.
      {33, "Factor 0 1 2", {Floats(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Track(72, 0, 10)},
       {{0, {0, 0, 0}}, {5, {0.5, 1, 1.5}}, {10, {1, 2, 3}}}},
      {33, "Factor 3 4 5", {Floats(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Track(72, 0, 10)},
       {{10, {4, 5, 6}}}},
      {33, "Factor 6 7 8", {Floats(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Track(72, 0, 10)},
       {{5, {3.5, 4, 4.5}}}},
      // 34 square blur: the step switches at 9 / 2 = 4.
      {34, "Type", {Uints(0, {0, 3}), Track(16, kAnimeCurveStep, 9)}, {{0, {0}}, {3, {0}}, {4, {3}}}},
      {34, "Offset", {Floats(8, {3, 30}), Track(24, 0, 10)}, {{0, {2}}, {5, {11}}, {10, {20}}}},
      // 35 Gauss blur.
      {35, "Type", {Uints(0, {2, 7}), Track(40, kAnimeCurveSmooth, 0)}, {{0, {2}}, {10, {2}}, {100, {2}}}},
      {35, "Offset", {Floats(8, {6, 12}), Track(48, kAnimeCurveSine, 20)},
       {{0, {4}}, {5, {4 + 4 * 0.14644661}}, {20, {8}}}},
      {35, "Dispersion", {Floats(16, {1, 3}), Track(56, kAnimeCurveSmoother, 20)},
       {{5, {1 + 2 * 0.103515625}}, {20, {3}}}},
      {35, "Intensity", {Floats(24, {0, 1}), Track(64, 0, 60)}, {{30, {0.5}}, {60, {1}}, {90, {1}}}},
      {35, "DownsizeLevel", {Uints(32, {1, 3}), Track(72, kPingPong, 2)},
       {{0, {1}}, {1, {2}}, {2, {3}}, {3, {2}}, {4, {1}}}},
      // 36 radial blur: "Normalize Length" is a constant of the record.
      Uint(36, "Type", 0, 100),
      {36, "Normalize Length", {Uints(8, {5})}, {{0, {5}}, {3, {5}}}},
      {36, "Screen Position", {Floats(12, {0.5f, 0.5f, 0, 1}), Track(108, 0, 10)},
       {{0, {0.5, 0.5}}, {5, {0.25, 0.75}}}},
      Offset3(36, "Pass1 Offset", 0, 28, 116), Offset3(36, "Pass2 Offset", 1, 28, 116),
      Offset3(36, "Pass3 Offset", 2, 28, 116),
      Simple(36, "Dispersion", 52, 124), Simple(36, "Intensity", 60, 132), Simple(36, "Alpha", 68, 140),
      Simple(36, "Alpha Width", 76, 148), Simple(36, "Alpha Lerp Width", 84, 156), Uint(36, "DownsizeLevel", 92, 164),
      // 37 bloom.
      Offset3(37, "Pass1 Offset", 0, 0, 72), Offset3(37, "Pass3 Offset", 2, 0, 72),
      Offset(37, "Mix   Offset", 24, 80),
      Group3(37, "Pass1 Intensity", 0, 32, 88), Group3(37, "Pass2 Intensity", 1, 32, 88),
      Group3(37, "Pass3 Intensity", 2, 32, 88),
      Simple(37, "Mix   Intensity", 56, 96), Uint(37, "DownsizeLevel", 64, 104),
      // 38 glare.
      Uint(38, "Type", 0, 64), Simple(38, "Angle", 8, 72), Simple(38, "Angle Interspoke", 16, 80),
      Offset3(38, "Pass1 Offset", 0, 24, 88), Offset3(38, "Pass2 Offset", 1, 24, 88),
      Offset3(38, "Pass3 Offset", 2, 24, 88),
      Simple(38, "Intensity", 48, 96), Uint(38, "DownsizeLevel", 56, 104),
      // 39 lens god-ray: w of the position written as 1; the fade ends keep their order.
      {39, "Position Centre", {Floats(0, {1, 2, 3, 3, 4, 5}), Track(132, 0, 4)},
       {{0, {1, 2, 3, 1}}, {2, {2, 3, 4, 1}}, {4, {3, 4, 5, 1}}}},
      Color(39, "Color", 24, 140), Simple(39, "Blend", 32, 148), Simple(39, "Power", 40, 156),
      Simple(39, "Intensity", 48, 164),
      {39, "Fade Start", {Floats(56, {1, 3}), Track(172, 0, 4), Floats(64, {10})}, {{0, {1}}, {2, {2}}, {4, {3}}}},
      Simple(39, "Fade End", 64, 180),
      {39, "Fade End", {Floats(56, {2, 8}), Track(172, 0, 4), Floats(64, {5})}, {{0, {5}}, {4, {5}}}},
      {39, "Fade Start", {Floats(56, {2, 8}), Track(172, 0, 4), Floats(64, {5})}, {{0, {2}}, {2, {5}}, {4, {5}}}},
      {39, "Fade Start", {Floats(56, {2, 2}), Floats(64, {6, 0}), Track(180, 0, 4)},
       {{0, {2}}, {2, {2}}, {3, {1.5}}, {4, {0}}}},
      Simple(39, "Fade Power", 72, 188), Uint(39, "Type", 80, 196),
      {39, "Normalize Length", {Uints(88, {7})}, {{0, {7}}, {2, {7}}}},
      Offset3(39, "Pass1 Offset", 0, 92, 204), Offset3(39, "Pass2 Offset", 1, 92, 204),
      Offset3(39, "Pass3 Offset", 2, 92, 204),
      Simple(39, "Dispersion", 116, 212), Uint(39, "DownsizeLevel", 124, 220),
      // 40 heat shimmer: the speed multiplies the UV speeds' start values only.
      Simple(40, "Streangth", 0, 104),
      {40, "Uv Sacle Tex1", {Floats(8, {1, 2, 3, 4}), Track(112, 0, 4)}, {{0, {1, 2}}, {2, {2, 3}}, {4, {3, 4}}}},
      {40, "Uv Sacle Tex2", {Floats(24, {1, 2, 3, 4}), Track(120, 0, 4)}, {{0, {1, 2}}, {2, {2, 3}}}},
      {40, "Uv Speed Tex1", {Floats(40, {1, 2, 3, 4}), Track(128, 0, 4)}, {{0, {1, 2}}, {2, {2, 3}}}},
      {40, "Uv Speed Tex2", {Floats(56, {1, 2, 3, 4}), Track(136, 0, 4)}, {{0, {1, 2}}, {4, {3, 4}}}},
      {40, "Uv Speed Tex1", {Floats(40, {1, 2, 10, 20}), Track(128, 0, 4)},
       {{0, {2, 4}}, {1, {6, 12}}, {2, {10, 20}}, {5, {10, 20}}}, 2.0f},
      {40, "Turbulence Scale", {Floats(72, {1, 2, 3, 4}), Track(144, 0, 4)}, {{0, {1, 2}}, {2, {2, 3}}}},
      Simple(40, "Turbulence Detail", 88, 152), Uint(40, "Turbulence Cycle", 96, 160),
      // 41 Z fog and 42 height fog: each point reads (distance, density).
      {41, "Type", {Uints(0, {3})}, {{0, {3}}, {2, {3}}}},
      {41, "Start", {Floats(4, {1, 3}), Track(68, 0, 4), Floats(20, {5}), Floats(36, {10})},
       {{0, {1, 0}}, {2, {2, 0}}, {4, {3, 0}}}},
      {41, "Start", {Floats(12, {1, 3}), Track(76, 0, 4)}, {{0, {0, 1}}, {2, {0, 2}}}},
      {41, "Center", {Floats(20, {1, 3}), Track(84, 0, 4), Floats(36, {10})}, {{0, {1, 0}}, {2, {2, 0}}}},
      {41, "Center", {Floats(28, {1, 3}), Track(92, 0, 4)}, {{0, {0, 1}}, {4, {0, 3}}}},
      {41, "End", {Floats(36, {1, 3}), Track(100, 0, 4)}, {{0, {1, 0}}, {2, {2, 0}}}},
      {41, "End", {Floats(44, {1, 3}), Track(108, 0, 4)}, {{0, {0, 1}}, {2, {0, 2}}}},
      // A start moving past the centre is held back by the centre written after it.
      {41, "Start", {Floats(4, {10, 50}), Track(68, 0, 4), Floats(20, {30}), Floats(36, {100})},
       {{0, {10, 0}}, {2, {30, 0}}, {4, {30, 0}}}},
      Color(41, "Color Density Low", 52, 116), Color(41, "Color Density High", 60, 124),
      {42, "Type", {Uints(0, {4})}, {{0, {4}}}},
      {42, "End", {Floats(36, {1, 3}), Track(100, 0, 4)}, {{0, {1, 0}}, {2, {2, 0}}}},
      Color(42, "Color Density High", 60, 124),
      // 43 fog: both elements, the fog type, the colours of both.
      {43, "ZFog Type", {Uints(0, {3}), Uints(52, {4})}, {{0, {3}}}},
      {43, "HFog Type", {Uints(0, {3}), Uints(52, {4})}, {{0, {4}}}},
      {43, "ZFog Start", {Floats(4, {1, 3}), Track(128, 0, 4), Floats(20, {5}), Floats(36, {10})},
       {{0, {1, 0}}, {2, {2, 0}}}},
      {43, "ZFog Start", {Floats(12, {1, 3}), Track(136, 0, 4)}, {{2, {0, 2}}}},
      {43, "ZFog Center", {Floats(20, {1, 3}), Track(144, 0, 4), Floats(36, {10})}, {{2, {2, 0}}}},
      {43, "ZFog Center", {Floats(28, {1, 3}), Track(152, 0, 4)}, {{2, {0, 2}}}},
      {43, "ZFog End", {Floats(36, {1, 3}), Track(160, 0, 4)}, {{2, {2, 0}}}},
      {43, "ZFog End", {Floats(44, {1, 3}), Track(168, 0, 4)}, {{2, {0, 2}}}},
      {43, "HFog Start", {Floats(56, {1, 3}), Track(176, 0, 4), Floats(72, {5}), Floats(88, {10})},
       {{0, {1, 0}}, {2, {2, 0}}}},
      {43, "HFog Start", {Floats(64, {1, 3}), Track(184, 0, 4)}, {{2, {0, 2}}}},
      {43, "HFog Center", {Floats(72, {1, 3}), Track(192, 0, 4), Floats(88, {10})}, {{2, {2, 0}}}},
      {43, "HFog Center", {Floats(80, {1, 3}), Track(200, 0, 4)}, {{2, {0, 2}}}},
      {43, "HFog End", {Floats(88, {1, 3}), Track(208, 0, 4)}, {{2, {2, 0}}}},
      {43, "HFog End", {Floats(96, {1, 3}), Track(216, 0, 4)}, {{2, {0, 2}}}},
      Uint(43, "Fog Type", 104, 224),
      Color(43, "ZFog Color Density Low", 112, 232), Color(43, "HFog Color Density Low", 112, 232),
      Color(43, "ZFog Color Density High", 120, 240), Color(43, "HFog Color Density High", 120, 240),
      // 44 depth edge, 45 depth anti-aliasing, 46 tone map.
      Uint(44, "Type", 0, 40), Offset(44, "Offset", 8, 48), Simple(44, "Length", 16, 56),
      Simple(44, "Alpha", 24, 64), Color(44, "Color", 32, 72),
      Uint(45, "Type", 0, 24), Simple(45, "Intensity", 8, 32), Simple(45, "Length", 16, 40),
      Simple(46, "Exposure", 0, 16), Simple(46, "Gamma", 8, 24),
      // 47 physical and 48 separate depth of field: the DOF type is forced.
      {47, "DOF Type", {}, {{0, {2}}, {3, {2}}}},
      Offset(47, "Blur Offset", 0, 64), Simple(47, "Blur Dispersion", 8, 72),
      Group3(47, "Small Blur Ratio", 0, 16, 80), Group3(47, "Medium Blur Ratio", 1, 16, 80),
      Group3(47, "Large Blur Ratio", 2, 16, 80),
      Simple(47, "Aperture", 40, 88), Simple(47, "Plane In Focus", 48, 96), Simple(47, "Focal Length", 56, 104),
      {48, "DOF Type", {}, {{0, {0}}, {3, {0}}}},
      Simple(48, "Near Blur Degree", 0, 88), Simple(48, "Near Start Distance", 8, 96),
      Simple(48, "Near End Distance", 16, 104), Simple(48, "Far Blur Degree", 24, 112),
      Simple(48, "Far Start Distance", 32, 120), Simple(48, "Far End Distance", 40, 128),
      Offset(48, "Blur Offset", 48, 136), Simple(48, "Blur Dispersion", 56, 144),
      Group3(48, "Small Blur Ratio", 0, 64, 152), Group3(48, "Medium Blur Ratio", 1, 64, 152),
      Group3(48, "Large Blur Ratio", 2, 64, 152),
      // 96 vertical colour gradation: the colours' fourth values are written as 0.
      Uint(96, "mode", 0, 168),
      {96, "colour 1", {Floats(8, {1, 2, 3, 4, 3, 4, 5, 6}), Track(176, 0, 4)}, {{0, {1, 2, 3, 0}}, {2, {2, 3, 4, 0}}}},
      {96, "colour 2", {Floats(40, {1, 2, 3, 4, 3, 4, 5, 6}), Track(184, 0, 4)}, {{2, {2, 3, 4, 0}}}},
      {96, "colour 3", {Floats(72, {1, 2, 3, 4, 3, 4, 5, 6}), Track(192, 0, 4)}, {{2, {2, 3, 4, 0}}}},
      {96, "colour 4", {Floats(104, {1, 2, 3, 4, 3, 4, 5, 6}), Track(200, 0, 4)}, {{4, {3, 4, 5, 0}}}},
      Simple(96, "value 1", 136, 208), Simple(96, "value 2", 144, 216), Simple(96, "value 3", 152, 224),
      Simple(96, "value 4", 160, 232),
  };
  return cases;
}

// The calling thread draws into a 1280 x 720 screen.
class AnimatedEffectKinds : public testing::Test {
 protected:
  AnimatedEffectKinds() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    env_.BeginFrame();
    ASSERT_NE(env_.InitRenderState(), nullptr);
    KtGraphicBindThread(&env_, &packet_, 0);
    env_.current_state()->SetScreenSize(1280, 720);
  }
  void TearDown() override { KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot); }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
};

TEST_F(AnimatedEffectKinds, EveryTrackAlongItsCurveAtKeyFrames) {
  ASSERT_FLOAT_EQ(GetScreenScale(), 2.0f / 3.0f);
  for (const Case& c : Cases()) {
    const PostprocessAnimeLayout* layout = FindPostprocessAnimeLayout(c.kind);
    ASSERT_NE(layout, nullptr) << c.kind;
    std::vector<uint8_t> record(layout->record_size, 0);
    for (const Words& words : c.record) {
      for (const Word& word : words) std::memcpy(record.data() + word.offset, &word.bits, 4);
    }
    auto anime = CreatePostprocessAnime(c.kind, record.data(), record.size(), c.speed);
    ASSERT_NE(anime, nullptr) << c.kind;
    int32_t frame = 0;
    for (const Sample& sample : c.samples) {
      if (sample.frame > frame) anime->Update(sample.frame - frame);
      frame = sample.frame;
      double got[9] = {};
      const std::string what = "kind " + std::to_string(c.kind) + " \"" + c.label + "\" frame " +
                               std::to_string(sample.frame);
      ASSERT_EQ(anime->effect().ReadParameter(c.label, got, 9), int32_t(sample.values.size())) << what;
      for (size_t i = 0; i < sample.values.size(); ++i) {
        EXPECT_NEAR(got[i], sample.values[i], 1e-5 * std::max(1.0, std::abs(sample.values[i])))
            << what << " value " << i;
      }
    }
  }
}

// The thread's screen first, then the display, then 1.
TEST_F(AnimatedEffectKinds, ScreenScaleFollowsTheScreenThenTheDisplay) {
  EXPECT_FLOAT_EQ(GetScreenScale(), 2.0f / 3.0f);
  env_.current_state()->SetScreenSize(960, 540);
  EXPECT_FLOAT_EQ(GetScreenScale(), 0.5f);
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  EXPECT_FLOAT_EQ(GetScreenScale(), 1.0f);
  FakeGraphicServer graphic;
  graphic.display_width = 2560;
  KtGetEngineServers().graphic = &graphic;
  EXPECT_FLOAT_EQ(GetScreenScale(), 4.0f / 3.0f);
  KtGetEngineServers().graphic = nullptr;
}

}  // namespace

}  // namespace postprocess_anime_kinds_test
