#include "kernel/degree_math.h"

#include <gtest/gtest.h>

#include <cmath>


namespace {

struct AngleCase {
  const char* what;
  float value;
  float expected;
};

TEST(DegreeMath, TrigonometryOfWrappedAngles) {
  const AngleCase cases[] = {
      {"SinDeg(-90)", SinDeg(-90.0f), -1.0f},       {"SinDeg(90)", SinDeg(90.0f), 1.0f},
      {"CosDeg(720)", CosDeg(720.0f), 1.0f},        {"CosDeg(180)", CosDeg(180.0f), -1.0f},
      {"TanDeg(45)", TanDeg(45.0f), 1.0f},          {"TanDeg(-315)", TanDeg(-315.0f), 1.0f},
      {"Wrap(-360)", WrapDegrees(-360.0f), 0.0f},   {"Wrap(360)", WrapDegrees(360.0f), 0.0f},
      {"Wrap(-1)", WrapDegrees(-1.0f), 359.0f},     {"Wrap(1081)", WrapDegrees(1081.0f), 1.0f},
      {"Wrap(359.5)", WrapDegrees(359.5f), 359.5f},
  };
  for (const AngleCase& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-5f) << c.what;
}

// 0 = up, clockwise on the y-down screen.
TEST(DegreeMath, PolarAndDirectionAgreeOnUpAndClockwise) {
  struct Case {
    float angle, x, y;
  };
  const Case cases[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {270, -1, 0}, {-90, -1, 0}, {450, 1, 0}};
  for (const Case& c : cases) {
    float v[2] = {9, 9};
    ASSERT_EQ(PolarToVector(v, 2.0f, c.angle), 1);
    EXPECT_NEAR(v[0], 2 * c.x, 1e-5f) << c.angle;
    EXPECT_NEAR(v[1], 2 * c.y, 1e-5f) << c.angle;
    EXPECT_NEAR(AngleDegFromVectorOf(v), WrapDegrees(c.angle), 1e-3f) << c.angle;
  }
  EXPECT_EQ(PolarToVector(nullptr, 1.0f, 0.0f), 0);
  // Round trip at odd angles.
  for (float angle = 0.5f; angle < 360.0f; angle += 37.25f) {
    EXPECT_NEAR(AngleDegFromVector(PolarOffsetX(5, angle), PolarOffsetY(5, angle)), angle, 1e-3f) << angle;
  }
}

TEST(DegreeMath, DirectionOfVectors) {
  const AngleCase cases[] = {
      {"(0.005,-0.005) is too short", AngleDegFromVector(0.005f, -0.005f), 0.0f},
      {"(0,-1)", AngleDegFromVector(0.0f, -1.0f), 0.0f},
      {"(1,0)", AngleDegFromVector(1.0f, 0.0f), 90.0f},
      {"(0,1)", AngleDegFromVector(0.0f, 1.0f), 180.0f},
      {"(-1,0)", AngleDegFromVector(-1.0f, 0.0f), 270.0f},
      {"(-1,-1)", AngleDegFromVector(-1.0f, -1.0f), 315.0f},
      {"(0.02,0) is long enough", AngleDegFromVector(0.02f, 0.0f), 90.0f},
  };
  for (const AngleCase& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-3f) << c.what;
}

TEST(DegreeMath, AngleDifferenceAndLengths) {
  const AngleCase cases[] = {
      {"diff(350,10)", AngleDifference(350, 10), 20},
      {"diff(10,190)", AngleDifference(10, 190), 180},
      {"diff(10,350)", AngleDifference(10, 350), 20},
      {"diff(-720,0)", AngleDifference(-720, 0), 0},
      {"diff(45,45)", AngleDifference(45, 45), 0},
      {"len(3,4)", Length2D(3, 4), 5},
      {"len(0,0)", Length2D(0, 0), 0},
      {"len(-0,0)", Length2D(-0.0f, 0), 0},
      {"len(1e-30,0) underflows", Length2D(1e-30f, 0), 0},
  };
  for (const AngleCase& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-4f) << c.what;
  const float pair[2] = {-6, 8};
  EXPECT_FLOAT_EQ(Length2DOf(pair), 10);
}

TEST(DegreeMath, AveragesSkipNullPointers) {
  const float a[3] = {0, 0, 3}, b[3] = {4, 8, 6}, c[3] = {2, 1, 0}, d[3] = {2, 3, 0};
  float out[3] = {-1, -1, -1};
  AverageOf4Points2D(out, a, b, c, d);
  EXPECT_FLOAT_EQ(out[0], 2);
  EXPECT_FLOAT_EQ(out[1], 3);
  EXPECT_FLOAT_EQ(out[2], -1);  // 2D only
  AverageOf3Points3D(out, a, b, c);
  EXPECT_FLOAT_EQ(out[0], 2);
  EXPECT_FLOAT_EQ(out[1], 3);
  EXPECT_FLOAT_EQ(out[2], 3);
  float untouched[3] = {7, 7, 7};
  AverageOf4Points2D(untouched, a, nullptr, c, d);
  AverageOf3Points3D(untouched, a, b, nullptr);
  EXPECT_FLOAT_EQ(untouched[0], 7);
  AverageOf3Points3D(nullptr, a, b, c);  // no crash
}

TEST(DegreeMath, PointNearSegmentHasInclusiveDiscEnds) {
  const float a[2] = {0, 0}, b[2] = {10, 0};
  struct Case {
    float x, y, r;
    bool near;
  };
  const Case cases[] = {
      {-2, 0, 2, true},                               // exactly R before the start
      {12, 0, 2, true},                               // exactly R past the end
      {12, 0.1f, 2, false}, {5, 2, 2, true},          // exactly R from the middle
      {5, 2.01f, 2, false}, {11.5f, 1.5f, 2, false},  // outside the end disc, inside the band's corner
      {-1, -1, 1.5f, true},
  };
  for (const Case& c : cases) {
    const float p[2] = {c.x, c.y};
    EXPECT_EQ(IsPointNearSegment(p, c.r, a, b), c.near) << c.x << "," << c.y;
  }
  // A segment of length 0 is a disc around A.
  const float p[2] = {3, 4};
  EXPECT_TRUE(IsPointNearSegment(p, 5, a, a));
  EXPECT_FALSE(IsPointNearSegment(p, 4.99f, a, a));
}

TEST(DegreeMath, PointInTriangleBothWays) {
  const float a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 10};
  struct Case {
    float x, y;
    bool by_cross, by_angles;
  };
  const Case cases[] = {
      {2, 2, true, true},  {8, 8, false, false}, {-1, 2, false, false},  // left of every corner: rejected by the box
      {5, 0, false, true},  // on an edge: outside by the signs, 180 degrees by the angles
      {2, 2, true, true},
  };
  for (const Case& k : cases) {
    const float p[2] = {k.x, k.y};
    EXPECT_EQ(IsPointInTriangle(a, b, c, p), k.by_cross) << k.x << "," << k.y;
    EXPECT_EQ(IsPointInTriangle(a, c, b, p), k.by_cross) << "either winding";
    EXPECT_EQ(IsPointInTriangleByAngles(a, b, c, p), k.by_angles) << k.x << "," << k.y;
  }
}

}  // namespace
