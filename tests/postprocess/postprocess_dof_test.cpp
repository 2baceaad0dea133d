// The depth of field's blur by distance and its stored block; what it draws
// is held to a picture in postprocess_dof_render_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "postprocess/postprocess_depth_effects.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace postprocess_dof_test {

namespace {

TEST(PostprocessDOF, BlurFollowsTheRangesOrTheLens) {
  KtPostprocessDOF ranges;
  ranges.SetDOFType(0);
  ranges.SetNearBlurDegree(1.0f);
  ranges.SetNearStartDistance(0.0f);
  ranges.SetNearEndDistance(2.0f);
  ranges.SetFarBlurDegree(0.5f);
  ranges.SetFarStartDistance(10.0f);
  ranges.SetFarEndDistance(20.0f);
  KtPostprocessDOF lens;
  lens.SetDOFType(2);
  lens.SetAperture(2.0f);
  lens.SetFocalLength(0.05f);
  lens.SetPlaneInFocus(5.05f);  // 0.025 x 0.05 / 5 / 0.00036: a factor of 0.694
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    const KtPostprocessDOF* dof;
    float z, blur;
  } cases[] = {
      {"at the camera: the near degree", &ranges, 0.0f, 1.0f},
      {"halfway through the near range", &ranges, 1.0f, 0.5f},
      {"between the ranges", &ranges, 5.0f, 0.0f},
      {"halfway through the far range: half the far degree", &ranges, 15.0f, 0.25f},
      {"beyond the far range: the far degree", &ranges, 100.0f, 0.5f},
      {"at the plane in focus", &lens, 5.05f, 0.0f},
      {"twice as far", &lens, 10.1f, 0.347f},
      {"close: clamped to 1", &lens, 1.0f, 1.0f},
      {"infinitely far: the factor", &lens, inf, 0.694f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.dof->BlurAt(c.z), c.blur, 2e-3f);
  }
}

TEST(PostprocessDOF, RangesAndLensesThatCannotBlurBlurNothing) {
  KtPostprocessDOF reversed;
  reversed.SetDOFType(1);
  reversed.SetNearStartDistance(3.0f);
  reversed.SetNearEndDistance(1.0f);  // ends before it starts
  reversed.SetFarStartDistance(8.0f);
  reversed.SetFarEndDistance(8.0f);  // no length
  for (float z : {0.0f, 2.0f, 8.0f, 50.0f}) EXPECT_EQ(reversed.BlurAt(z), 0.0f) << z;
  KtPostprocessDOF lens;
  lens.SetDOFType(2);
  lens.SetPlaneInFocus(0.01f);  // inside the focal length
  EXPECT_EQ(lens.BlurAt(3.0f), 0.0f);
  lens.SetPlaneInFocus(4.0f);
  lens.SetAperture(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(lens.BlurAt(3.0f), 0.0f);
}

TEST(PostprocessDOF, ReadsItsStoredBlockInParameterOrder) {
  // "DOF Type", then offset, dispersion, the three ratios, aperture, plane,
  // focal length, the near and the far degree, start and end.
  struct Block {
    uint32_t type;
    float values[14];
  } block{1, {2.0f, 1.5f, 0.2f, 0.4f, 0.9f, 4.0f, 3.8f, 0.035f, 1.0f, 0.0f, 1.5f, 0.75f, 6.0f, 20.0f}};
  uint8_t bytes[sizeof(Block)];
  std::memcpy(bytes, &block, sizeof(block));
  KtPostprocessDOF dof;
  EXPECT_FALSE(dof.ReadParameterData(bytes, sizeof(bytes) - 1));
  EXPECT_EQ(dof.GetDOFType(), 1u);  // the defaults stay
  EXPECT_EQ(dof.GetPlaneInFocus(), 10.0f);
  ASSERT_TRUE(dof.ReadParameterData(bytes, sizeof(bytes)));
  EXPECT_EQ(dof.GetBlurOffset(), 2.0f);
  EXPECT_EQ(dof.GetLargeBlurRatio(), 0.9f);
  EXPECT_EQ(dof.GetPlaneInFocus(), 3.8f);
  EXPECT_EQ(dof.GetFarBlurDegree(), 0.75f);
  EXPECT_EQ(dof.GetFarEndDistance(), 20.0f);
  float radii[3];
  dof.LevelRadii(radii);
  EXPECT_EQ(radii[0], 0.0f);
  EXPECT_EQ(radii[1], 6.0f);  // 2 x offset x dispersion
  EXPECT_EQ(radii[2], 12.0f);
}

}  // namespace

}  // namespace postprocess_dof_test
