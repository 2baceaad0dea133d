// A view's chains and the FXAA pass in a window frame on lavapipe. The scene
// (64 x 64, hard-edged: a slanted band, a disc and a shallow wedge on a dark
// ground) lies in the render-size colour target, which is the frame target.
// A 3D chain of two effects and a post chain of one carry it whole into the
// view's own target; the FXAA pass, switched by "config.txt", then smooths
// the frame target's edges and nothing else. Skipped when no Vulkan device
// starts.
#include <gtest/gtest.h>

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

// Named so that the file can share a chunk with the folder's other test files.
namespace game_view_postprocess_render_test {

namespace {

// A box filter and a square blur; a box filter.
alignas(16) const uint8_t kBoxSquare[] = {1, 0, 2, 0, 3, 0, 0};
alignas(16) const uint8_t kBox[] = {1, 0, 2, 0, 0};

constexpr int32_t kSize = q7test::GameViewRig::kSize;

bool SamePixel(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t x, int32_t y) {
  const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
  return a[at] == b[at] && a[at + 1] == b[at + 1] && a[at + 2] == b[at + 2];
}

class GameViewPostprocessRenderTest : public ::testing::Test {
 protected:
  q7test::GameViewRig rig_;
};

TEST_F(GameViewPostprocessRenderTest, TheChainsCarryTheSceneAndFxaaSmoothsOnlyItsEdges) {
  const std::vector<uint8_t> scene = q7test::GameViewRig::HardEdgedScene();
  for (const bool fxaa : {false, true}) {
    SCOPED_TRACE(fxaa ? "fxaa = on" : "fxaa = off");
    rig_.Stop();
    if (!rig_.Start(fxaa, /*fxaa_on_software=*/true)) GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(rig_.server().SetViewPostprocess(0, 3, kBoxSquare, sizeof(kBoxSquare), 1.0f));
    ASSERT_TRUE(rig_.server().SetViewPostChain(0, 1, kBox, sizeof(kBox), 1.0f));
    const std::vector<uint8_t> frame = rig_.FrameAndRead(KtGraphicServer::GetInstance()->GetFrameTarget());
    ASSERT_EQ(frame.size(), scene.size());
    // The view's chains ran before the FXAA node: the view holds the scene itself.
    std::vector<uint8_t> view;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(KtGraphicServer::GetInstance()->ReadBackTarget(rig_.view_target(), &view, &width, &height));
    EXPECT_EQ(view, scene);

    // Off, the frame is the scene; on, pixels change only next to an edge
    // (a neighbour of another colour), and along the edges many do.
    int32_t changed = 0, changed_off_edge = 0;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        if (SamePixel(frame, scene, x, y)) continue;
        ++changed;
        bool edge = false;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            const size_t a = (size_t(y) * kSize + size_t(x)) * 4, b = (size_t(ny) * kSize + size_t(nx)) * 4;
            if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && std::memcmp(&scene[a], &scene[b], 3) != 0)
              edge = true;
          }
        changed_off_edge += edge ? 0 : 1;
      }
    }
    EXPECT_EQ(changed_off_edge, 0);
    if (fxaa) {
      EXPECT_GT(changed, 100);
    } else {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_TRUE(q7test::MatchesGolden(fxaa ? "view_chain_fxaa_on" : "view_chain_fxaa_off", kSize, kSize,
                                      frame.data()));
  }
}

}  // namespace

}  // namespace game_view_postprocess_render_test
