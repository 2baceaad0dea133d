// The dig grid drawn on lavapipe through its window-thread tasks: a 12 x 6
// grid of our own piece pictures (writers/dig_piece_textures.h) at 960 x 540,
// one picture with the concentration glow and its frames, a crack, a
// highlight and a vanishing piece, and one each with the flip and the mask
// colour transitions running beside a selection frame. Each is compared with
// its golden (dig_grid_<case>.png); a tile's centre is checked by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "resource/game_shader_set.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/offscreen_frame.h"
#include "support/pixel_grid.h"
#include "support/recording_flash_slots.h"
#include "support/render_engine.h"
#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/dig_piece_task.h"
#include "writers/dat_writer.h"
#include "writers/dig_piece_textures.h"
#include "writers/srd_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace dig_grid_render_test {

namespace {

constexpr int32_t kWidth = 960, kHeight = 540;
using Bytes = std::vector<uint8_t>;

class DigRenderHost final : public DigKitHost {
 public:
  DigDrawPlace Get2DLayer() override { return place; }
  DigDrawPlace place;
};

const std::vector<std::string> kLayout = {
    "011234550123",
    "012234051123",
    "345501234450",
    "340012345501",
    "501234012233",
    "512345012345",
};

// The first removable cell from row `from` on, row-major.
std::pair<int32_t, int32_t> FirstRemovable(const DigGamePannel& pannel, int32_t from) {
  for (int32_t r = from; r < pannel.GetRows(); ++r)
    for (int32_t c = 0; c < pannel.GetCols(); ++c)
      if (pannel.CanRemove(c, r)) return {c, r};
  return {-1, -1};
}

struct DigRenderCase {
  const char* name;
  int32_t style;
  void (*play)(DigGamePannel& pannel);
};

void Frames(DigGamePannel& pannel, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    pannel.Step();
    pannel.Update(1.0f / 60.0f);
  }
}

const DigRenderCase kCases[] = {
    {"marks", 0,
     [](DigGamePannel& p) {
       p.MarkRemovable();
       p.Break(11, 5, 0);
       p.SetCrack(6, 4, 3);
       p.Highlight(9, 0);
       Frames(p, 20);
     }},
    {"flip", 0,
     [](DigGamePannel& p) {
       const auto [sc, sr] = FirstRemovable(p, 0);
       p.Select(sc, sr);
       const auto [rc, rr] = FirstRemovable(p, 3);
       p.Remove(rc, rr);
       p.Update(0.1f);  // the colour changes 0.4 of their way
     }},
    {"mask", 1,
     [](DigGamePannel& p) {
       const auto [sc, sr] = FirstRemovable(p, 0);
       p.Select(sc, sr);
       const auto [rc, rr] = FirstRemovable(p, 3);
       p.Remove(rc, rr);
       p.Update(0.1f);
     }},
};

class DigGridRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("DigGridRender", platform::GpuBackendKind::kVulkan))
      GTEST_SKIP() << "no Vulkan device";
    ReleaseGameShaderSet();
    CreateGameShaderSet();
    SrdWriter writer;
    std::string error;
    ASSERT_TRUE(AddDigPieceTextures(&writer, &error)) << error;
    ASSERT_TRUE(writer.Finish(&images_, &error)) << error;
    textures_ = std::make_unique<Kt2ResourceFile>();
    ASSERT_TRUE(Kt2ResourceFile::Load(textures_.get(), images_.srd.data(), images_.srd.size(),
                                      images_.srdi.empty() ? nullptr : images_.srdi.data(), images_.srdi.size(),
                                      images_.srdv.empty() ? nullptr : images_.srdv.data(), images_.srdv.size(),
                                      Kt2ResourceFactory::GetInstance()));
    ASSERT_EQ(textures_->GetTextureCount(), 42);
    ASSERT_TRUE(DatBuildFromText(DigPieceColoursTableText(), &colours_, &error)) << error;
  }

  void TearDown() override {
    textures_.reset();
    if (engine_.running()) ReleaseGameShaderSet();
    engine_.Stop();
  }

  // Lays the grid, plays the case's logic frames and draws one window frame
  // the way the task server walks the tasks.
  Bytes Draw(const DigRenderCase& c, DigGameDraw** draw_out = nullptr) {
    q7test::OffscreenFrame frame("dig grid picture", kWidth, kHeight);

    DigRenderHost host;
    RecordingFlashSlots flash;
    DigGamePannel pannel(host, flash);
    EXPECT_TRUE(pannel.Setup(12, 6, 6, {}));
    for (int32_t frame = 0; frame < 20 && !pannel.IsIdle(); ++frame) pannel.Step();
    EXPECT_TRUE(pannel.IsIdle());
    for (int32_t r = 0; r < 6; ++r)
      for (int32_t col = 0; col < 12; ++col) pannel.PieceAt(col, r)->colour = kLayout[size_t(r)][size_t(col)] - '0';
    pannel.Start(textures_.get(), colours_.data(), colours_.size(), c.style);
    pannel.Step();
    c.play(pannel);
    pannel.Step();  // the frame's display records

    KtPassNode* node = frame.Begin(KtPackColor(0.08f, 0.07f, 0.10f, 1.0f));
    host.place = {&frame.env(), node, frame.target(), nullptr};

    DigGameDraw* draw = pannel.GetDrawTask();
    EXPECT_NE(draw, nullptr);
    if (draw != nullptr) {
      for (KtTask* t = draw->GetFirstChild(); t != nullptr; t = t->GetNext()) t->PrePhase1();
      draw->PrePhase3();
      for (KtTask* t = draw->GetFirstChild(); t != nullptr; t = t->GetNext()) t->PrePhase3();
      draw->PostPhase3();
      EXPECT_LE(draw->GetBatchedDraws(), DigGameDraw::kBufferCount);
      if (draw_out != nullptr) *draw_out = draw;
    }
    return frame.Finish(engine_.server());
  }

  q7test::RenderEngine engine_;
  SrdImages images_;
  std::unique_ptr<Kt2ResourceFile> textures_;
  std::vector<uint8_t> colours_;
};

TEST_F(DigGridRenderTest, GridWithFramesCracksGlowsAndTransitionsMatchesItsGoldens) {
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 64;  // triangle edges of turned and narrowed quads may round either way
  for (const DigRenderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes pixels = Draw(c);
    EXPECT_TRUE(q7test::MatchesGolden(std::string("dig_grid_") + c.name, kWidth, kHeight, pixels.data(), options));
    // Piece (5, 5) (colour 5, in no group and untouched in every case): the
    // well of the violet tile at its centre. The grid spans 480 x 240 pixels from (240, 140).
    const size_t at = (size_t(140 + 5 * 40 + 20) * kWidth + size_t(240 + 5 * 40 + 20)) * 4;
    EXPECT_NEAR(pixels[at + 0], 130, 3);
    EXPECT_NEAR(pixels[at + 1], 60, 3);
    EXPECT_NEAR(pixels[at + 2], 180, 3);
  }
}

}  // namespace

}  // namespace dig_grid_render_test
