// The timing curves: frame index by repeat mode, the curves' weights, and the
// float, integer and colour interpolations.
#include "postprocess/postprocess_anime_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kLoop = kAnimeRepeatLoop;
constexpr uint32_t kPingPong = kAnimeRepeatPingPong;

TEST(AnimeCurve, FrameIndexByRepeatMode) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  const struct {
    uint32_t duration;
    int32_t elapsed;
    float speed;
    uint32_t curve;
    uint32_t expected;
  } cases[] = {
      {60, 30, 1.0f, 0, 30},  {60, 60, 1.0f, 0, 60},  {60, 500, 1.0f, 0, 60},  // play once holds the end
      {60, 15, 2.0f, 0, 30},  {10, 3, 0.5f, 0, 2},                              // 1.5 rounds up
      {10, 3, 1.0f / 3.0f, 0, 1},                                               // 1.0 (float) stays 1
      {10, 4, -1.0f, 0, 6},   {10, 10, -1.0f, 0, 0},  {10, 50, -1.0f, 0, 0},   // backwards from the end
      {10, 0, -1.0f, 0, 0},                                                     // e = 0 is not negative
      {10, 25, 1.0f, kLoop, 5}, {10, 10, 1.0f, kLoop, 0}, {10, 4, -1.0f, kLoop, 6},
      {30, 45, 1.0f, kPingPong, 15}, {30, 60, 1.0f, kPingPong, 0}, {30, 30, 1.0f, kPingPong, 30},
      {30, 75, 1.0f, kPingPong, 15},
      {10, 3, 1.0f, 0x0304, 3},                                                 // mode 3: play once
      {0, 5, 1.0f, kLoop, 0},                                                   // no duration
      {10, 5, kNaN, kLoop, 0},    {10, 5, kNaN, 0, 0},    {10, 5, kInf, 0, 10},
      {10, 5, kInf, kLoop, 0},    {0xFFFFFFFFu, 0x7FFFFFFF, 3.0e9f, 0, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnimeCurveFrame(c.duration, c.elapsed, c.speed, c.curve), c.expected)
        << "duration " << c.duration << " elapsed " << c.elapsed << " speed " << c.speed << " curve " << c.curve;
  }
}

TEST(AnimeCurve, FloatCurvesAtKeyFrames) {
  const float from_to[2] = {2.0f, 10.0f};  // a span of 8
  const struct {
    uint32_t curve, duration;
    int32_t elapsed;
    float expected;
  } cases[] = {
      {0, 0, 50, 2.0f},      {1, 0, 50, 2.0f},     {4, 0, 50, 2.0f},  // duration 0 keeps the start
      {0, 20, 5, 4.0f},      {0, 20, 20, 10.0f},   {0, 20, 40, 10.0f},
      {1, 20, 5, 2.0f + 8.0f * 0.15625f},          {1, 20, 10, 6.0f},  // 3t^2 - 2t^3
      {2, 20, 5, 2.0f + 8.0f * 0.14644661f},       {2, 20, 10, 6.0f},  // sine ease
      {3, 20, 5, 2.0f + 8.0f * 0.103515625f},      {3, 20, 10, 6.0f},  // 6t^5 - 15t^4 + 10t^3
      {4, 9, 3, 2.0f},       {4, 9, 4, 10.0f},     {4, 1, 0, 10.0f},  // step at duration / 2, integer halving
      {7, 20, 5, 4.0f},                                                 // unknown curve: linear
      {kLoop | 1, 20, 25, 2.0f + 8.0f * 0.15625f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(AnimeLerpFloat(from_to, c.curve, c.duration, c.elapsed, 1.0f), c.expected, 1e-5f)
        << "curve " << c.curve << " duration " << c.duration << " elapsed " << c.elapsed;
  }
  // N values: the starts first, then the ends.
  const float values[6] = {0.0f, 10.0f, -4.0f, 1.0f, 20.0f, 4.0f};
  float out[3] = {};
  AnimeLerpFloats(values, 3, 0, 4, 1, 1.0f, out);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 12.5f);
  EXPECT_FLOAT_EQ(out[2], -2.0f);
}

TEST(AnimeCurve, IntegersRoundAndColoursTruncatePerByte) {
  const struct {
    uint32_t from, to, curve, duration;
    int32_t elapsed;
    uint32_t expected;
  } ints[] = {
      {1, 5, 0, 4, 1, 2},   {1, 4, 0, 4, 2, 3},          // 2.5 rounds up
      {5, 1, 0, 4, 1, 4},   {5, 0, 0, 4, 2, 3},          // downwards: -2.5 + 0.5 floors to -2
      {0, 10, 1, 20, 5, 2}, {0, 10, 2, 20, 5, 1},        // 1.5625 and 1.46 rounded
      {0, 10, 4, 9, 3, 0},  {0, 10, 4, 9, 4, 10},
      {0, 0xFFFFFFFFu, 0, 2, 1, 0x80000000u},            // whole 32-bit range
      {0xFFFFFFFFu, 0, 1, 2, 2, 0},
  };
  for (const auto& c : ints) {
    const uint32_t from_to[2] = {c.from, c.to};
    EXPECT_EQ(AnimeLerpInt(from_to, c.curve, c.duration, c.elapsed, 1.0f), c.expected)
        << c.from << " -> " << c.to << " curve " << c.curve << " at " << c.elapsed;
  }
  // Bytes r, g, b, a from the lowest: 0x80 -> 0x00, 0x40 -> 0x80, 0x20 -> 0x21, 0x10 -> 0xFF.
  const uint32_t colors[2] = {0x10204080u, 0xFF218000u};
  EXPECT_EQ(AnimeLerpColor(colors, 0, 4, 0, 1.0f), 0x10204080u);
  EXPECT_EQ(AnimeLerpColor(colors, 0, 4, 1, 1.0f), 0x4B205060u);  // 96, 80, 32.25, 75.75 truncated
  EXPECT_EQ(AnimeLerpColor(colors, 0, 4, 4, 1.0f), 0xFF218000u);
  EXPECT_EQ(AnimeLerpColor(colors, 4, 4, 1, 1.0f), 0x10204080u);
  EXPECT_EQ(AnimeLerpColor(colors, 0, 0, 4, 1.0f), 0x10204080u);
}

}  // namespace
