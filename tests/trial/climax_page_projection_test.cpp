// Where a comic page's points land on the screen: the page's 3D placement
// seen through a camera reset to the origin (looking along +z, a horizontal
// field of view of 60 degrees over the 16:9 screen).
#include "trial/climax_page_projection.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/engine_math.h"
#include "kernel/matrix_functions.h"

namespace {

KtMatrix ResetCameraViewProjection() {
  const KtVector eye{0.0f, 0.0f, 0.0f, 1.0f}, target{0.0f, 0.0f, 1.0f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
  KtMatrix view, projection, both;
  MatrixLookAt(&view, &eye, &target, &up);
  MatrixPerspectiveFov(&projection, 60.0f, 1.0f, 1080.0f / 1920.0f, 0.1f, 5000.0f);
  MatrixMultiply(&both, &view, &projection);
  return both;
}

struct ProjectionCase {
  const char* what;
  FlashPlacement placement;
  float page[2];
  float screen[2];
};

TEST(ClimaxPageProjection, PagePointsLandWhereThePlacementPutsThem) {
  // The sample's pages: the flash's own screen coordinates in front of the camera.
  const FlashPlacement flat{{-9.6f, 5.4f, 16.6277f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}};
  const FlashPlacement twice_as_far{{-9.6f, 5.4f, 33.2554f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}};
  const FlashPlacement half_size{{-4.8f, 2.7f, 16.6277f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f}};
  // A half turn about z: the page upside down about its origin at the screen's centre.
  const FlashPlacement upside_down{{0.0f, 0.0f, 16.6277f}, {0.0f, 0.0f, 180.0f}, {1.0f, 1.0f}};
  const ProjectionCase cases[] = {
      {"origin at the top left", flat, {0.0f, 0.0f}, {0.0f, 0.0f}},
      {"a slot's corner", flat, {850.0f, 250.0f}, {850.0f, 250.0f}},
      {"the bottom right", flat, {1920.0f, 1080.0f}, {1920.0f, 1080.0f}},
      {"twice as far: half as large about the centre", twice_as_far, {0.0f, 0.0f}, {480.0f, 270.0f}},
      {"half the scale", half_size, {1920.0f, 1080.0f}, {1440.0f, 810.0f}},
      {"turned half about z", upside_down, {100.0f, 100.0f}, {860.0f, 440.0f}},
  };
  const KtMatrix camera = ResetCameraViewProjection();
  const KtMatrix comic_camera = ClimaxCameraViewProjection();
  EXPECT_EQ(std::memcmp(&camera, &comic_camera, sizeof(camera)), 0);  // the comic's own camera is that one
  for (const ProjectionCase& c : cases) {
    float out[2] = {-1.0f, -1.0f};
    ProjectClimaxPagePoint(c.placement, c.page[0], c.page[1], camera, out);
    EXPECT_NEAR(out[0], c.screen[0], 0.5f) << c.what;
    EXPECT_NEAR(out[1], c.screen[1], 0.5f) << c.what;
  }
}

}  // namespace
