// The Gauss blur in a window frame on lavapipe: the scene of the chains'
// render test (64 x 64, hard-edged) lies in the render-size colour target;
// the view's post effect slot 0 holds a Gauss blur block, whose two passes
// (across into a half-size work buffer, down into the view's own target)
// carry it blurred into the view. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "postprocess/postprocess_server.h"
#include "shell/game_server.h"
#include "support/game_view_rig.h"
#include "support/golden_image.h"

namespace {

// A Gauss blur record (type 4) with its stored parameters at the 16-byte
// boundary: both directions, taps 1 pixel apart in the half-size buffer
// (2 of the scene's), dispersion 1 (so 3 taps each way), fully mixed,
// downsize level 1; then the end record.
struct alignas(16) GaussBlock {
  uint8_t head[16] = {1, 0, 4, 32};  // 12 bytes of padding, 20 of data
  uint32_t type = 0;
  float offset = 1.0f;
  float dispersion = 1.0f;
  float intensity = 1.0f;
  uint32_t downsize_level = 1;
  uint8_t end = 0;
};
const GaussBlock kGauss;

constexpr int32_t kSize = q7test::GameViewRig::kSize;

class GaussBlurRenderTest : public ::testing::Test {
 protected:
  q7test::GameViewRig rig_;
};

// The view's post effect slot 0 blurs the scene on its way into the view's
// own target: the flat insides stay as they were, every hard edge becomes a
// ramp; cleared, the scene comes through unchanged again.
TEST_F(GaussBlurRenderTest, PostEffectSlotZeroBlursTheViewAndClearingItBringsTheSceneBack) {
  if (!rig_.Start(false)) GTEST_SKIP() << "no Vulkan device";
  const std::vector<uint8_t> scene = q7test::GameViewRig::HardEdgedScene();
  KtGraphicServer* graphic = KtGraphicServer::GetInstance();
  ASSERT_TRUE(rig_.server().SetPostEffect(0, 1, &kGauss, sizeof(kGauss), 1.0f));
  EXPECT_FALSE(rig_.server().SetPostEffect(3, 1, &kGauss, sizeof(kGauss), 1.0f));  // slots 0-2
  rig_.FrameAndRead(graphic->GetFrameTarget());
  std::vector<uint8_t> view;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(graphic->ReadBackTarget(rig_.view_target(), &view, &width, &height));
  ASSERT_EQ(view.size(), scene.size());

  // A pixel whose 17 x 17 neighbourhood is one colour keeps it (the taps
  // reach 6 pixels, the half-size buffer's filtering 2 more); a pixel next to
  // an edge moves towards the other side.
  auto flat = [&](int32_t x, int32_t y) {
    for (int32_t dy = -8; dy <= 8; ++dy)
      for (int32_t dx = -8; dx <= 8; ++dx) {
        const int32_t nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
        if (std::memcmp(&scene[(size_t(y) * kSize + size_t(x)) * 4], &scene[(size_t(ny) * kSize + size_t(nx)) * 4],
                        3) != 0)
          return false;
      }
    return true;
  };
  int32_t flat_pixels = 0, flat_moved = 0, edge_pixels = 0, edge_moved = 0;
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
      int32_t largest = 0;
      for (int32_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int32_t(view[at + c]) - int32_t(scene[at + c])));
      if (flat(x, y)) {
        ++flat_pixels;
        flat_moved += largest > 3 ? 1 : 0;
      } else if (x > 0 && std::memcmp(&scene[at], &scene[at - 4], 3) != 0) {
        ++edge_pixels;
        edge_moved += largest > 16 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(flat_pixels, 100);
  EXPECT_EQ(flat_moved, 0);
  EXPECT_GT(edge_pixels, 50);
  EXPECT_GT(edge_moved, edge_pixels * 9 / 10);
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("view_gauss_blur", kSize, kSize, view.data(), golden));

  ASSERT_TRUE(rig_.server().SetPostEffect(0, 0, nullptr, 0, 1.0f));
  rig_.FrameAndRead(graphic->GetFrameTarget());
  ASSERT_TRUE(graphic->ReadBackTarget(rig_.view_target(), &view, &width, &height));
  EXPECT_EQ(view, scene);
}

}  // namespace
