// The dig grid with its pictures under it, drawn on lavapipe through the
// window-thread tasks as the game draws them: the 12 x 6 grid of our own
// piece pictures (writers/dig_piece_textures.h) at 960 x 540, a few pieces
// dug away over two pictures and one picture left buried. The pictures are
// our own: a wide amber plate with a dark band (three cells long, level), a
// teal disc with a white ring as its dug-out second image (two cells, turned
// 45 degrees) and a red square no piece uncovers. Compared with the golden
// dig_grid_pictures.png; a few pixels are checked by hand: the plate and the
// disc's ring show through the holes (the golden shows the buried one covered).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "resource/game_shader_set.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/offscreen_frame.h"
#include "support/recording_flash_slots.h"
#include "support/render_engine.h"
#include "trial_minigames/dig_game_image_task.h"
#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/dig_piece_task.h"
#include "writers/dat_writer.h"
#include "writers/dig_piece_textures.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace dig_grid_pictures_render_test {

namespace {

constexpr int32_t kWidth = 960, kHeight = 540;
constexpr int32_t kCols = 12, kRows = 6;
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

// The pieces dug away: over the plate (columns 1-4 of rows 1 and 2, less one)
// and over the disc (columns 8-9 of rows 3 and 4).
const std::pair<int32_t, int32_t> kDug[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {4, 2},
                                            {8, 3}, {9, 3}, {8, 4}, {9, 4}};

// An RGBA picture of w x h from a function of the texel's centre (u, v in 0-1).
template <typename F>
Bytes GridPicture(uint32_t w, uint32_t h, F texel) {
  Bytes rgba(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto c = texel((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
      for (int k = 0; k < 4; ++k) rgba[(size_t{y} * w + x) * 4 + size_t(k)] = c[size_t(k)];
    }
  return rgba;
}

using Texel = std::array<uint8_t, 4>;

Texel Plate(float, float v) { return v > 0.4f && v < 0.6f ? Texel{60, 30, 10, 255} : Texel{230, 160, 40, 255}; }
Texel GridDisc(float u, float v) {
  const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  return r < 0.45f ? Texel{30, 170, 160, 255} : Texel{0, 0, 0, 0};
}
Texel DiscDugOut(float u, float v) {
  const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  if (r >= 0.45f) return {0, 0, 0, 0};
  return r > 0.3f ? Texel{250, 250, 250, 255} : Texel{30, 170, 160, 255};
}
Texel Buried(float, float) { return {220, 30, 30, 255}; }

// A container of one picture and its second image.
bool AddPicture(SrdWriter* writer, const char* name, uint32_t w, uint32_t h, Texel (*first)(float, float),
                Texel (*second)(float, float), std::string* error) {
  for (int i = 0; i < 2; ++i) {
    const Bytes rgba = GridPicture(w, h, i == 0 ? first : second);
    SrdTexture texture;
    if (!BuildSrdTexture(std::string(name) + (i == 0 ? "" : "_2"), rgba.data(), w, h, SrdTextureEncoding::kRgba8,
                         false, &texture, error) ||
        !AddSrdTexture(writer, texture, error))
      return false;
  }
  return true;
}

// The file keeps pointing into `images`, which must outlive it.
std::unique_ptr<Kt2ResourceFile> LoadFile(SrdImages& images) {
  auto file = std::make_unique<Kt2ResourceFile>();
  if (!Kt2ResourceFile::Load(file.get(), images.srd.data(), images.srd.size(),
                             images.srdi.empty() ? nullptr : images.srdi.data(), images.srdi.size(),
                             images.srdv.empty() ? nullptr : images.srdv.data(), images.srdv.size(),
                             Kt2ResourceFactory::GetInstance()))
    return nullptr;
  return file;
}

struct PictureCase {
  Texel (*first)(float, float);
  Texel (*second)(float, float);
  uint32_t w, h;
  int32_t size, column, row, rotation, display;
};
const PictureCase kPictures[] = {
    {Plate, Plate, 64, 32, 3, 3, 2, 4, kDigImageNormal},        // level, three cells long
    {GridDisc, DiscDugOut, 32, 32, 2, 9, 4, 5, kDigImageDugOut},    // 45 degrees, its second image
    {Buried, Buried, 16, 16, 1, 6, 1, 4, kDigImageNormal},      // under whole pieces
};

class DigGridPicturesRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("DigGridPicturesRender", platform::GpuBackendKind::kVulkan))
      GTEST_SKIP() << "no Vulkan device";
    ReleaseGameShaderSet();
    CreateGameShaderSet();
    std::string error;
    SrdWriter writer;
    ASSERT_TRUE(AddDigPieceTextures(&writer, &error)) << error;
    images_.push_back(std::make_unique<SrdImages>());
    ASSERT_TRUE(writer.Finish(images_.back().get(), &error)) << error;
    pieces_ = LoadFile(*images_.back());
    ASSERT_NE(pieces_, nullptr);
    ASSERT_TRUE(DatBuildFromText(DigPieceColoursTableText(), &colours_, &error)) << error;
    for (const PictureCase& p : kPictures) {
      SrdWriter one;
      ASSERT_TRUE(AddPicture(&one, "dig_picture", p.w, p.h, p.first, p.second, &error)) << error;
      images_.push_back(std::make_unique<SrdImages>());
      ASSERT_TRUE(one.Finish(images_.back().get(), &error)) << error;
      pictures_.push_back(LoadFile(*images_.back()));
      ASSERT_NE(pictures_.back(), nullptr);
      ASSERT_EQ(pictures_.back()->GetTextureCount(), 2);
    }
  }

  void TearDown() override {
    pictures_.clear();
    pieces_.reset();
    if (engine_.running()) ReleaseGameShaderSet();
    engine_.Stop();
  }

  // Lays the grid, digs the holes, and draws one window frame the way the
  // task server walks the tasks: the pictures' task beside the grid's.
  Bytes Draw() {
    q7test::OffscreenFrame frame("dig grid with pictures", kWidth, kHeight);

    DigRenderHost host;
    RecordingFlashSlots flash;
    DigGamePannel pannel(host, flash);
    EXPECT_TRUE(pannel.Setup(kCols, kRows, 6, {}));
    for (int32_t frame = 0; frame < 20 && !pannel.IsIdle(); ++frame) pannel.Step();
    EXPECT_TRUE(pannel.IsIdle());
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) pannel.PieceAt(c, r)->colour = kLayout[size_t(r)][size_t(c)] - '0';
    pannel.Start(pieces_.get(), colours_.data(), colours_.size(), 0);
    pannel.Step();
    for (const auto& [c, r] : kDug) pannel.Break(c, r, 0);
    for (int32_t frame = 0; frame < 40; ++frame) {  // the pieces vanish over 30 frames
      pannel.Step();
      pannel.Update(1.0f / 60.0f);
    }
    pannel.Step();

    DigGameImageTask pictures(nullptr, &host);
    DigImageFrameRecord shown;
    for (size_t i = 0; i < std::size(kPictures); ++i) {
      const PictureCase& p = kPictures[i];
      DigImagePlacement placement;
      placement.column = p.column;
      placement.row = p.row;
      placement.rotation = p.rotation;
      float corners[8];
      DigImageCorners(kCols, kRows, placement, p.w, p.h, p.size, corners);
      pictures.SetPicture(int32_t(i), pictures_[i].get(), corners);
      shown.display[i] = p.display;
    }
    pictures.SetRecord(shown);

    KtPassNode* node = frame.Begin(KtPackColor(0.08f, 0.07f, 0.10f, 1.0f));
    host.place = {&frame.env(), node, frame.target(), nullptr};

    pictures.PrePhase3();
    EXPECT_EQ(pictures.GetLastDraws(), int32_t(std::size(kPictures)));
    DigGameDraw* draw = pannel.GetDrawTask();
    EXPECT_NE(draw, nullptr);
    if (draw != nullptr) {
      for (KtTask* t = draw->GetFirstChild(); t != nullptr; t = t->GetNext()) t->PrePhase1();
      draw->PrePhase3();
      for (KtTask* t = draw->GetFirstChild(); t != nullptr; t = t->GetNext()) t->PrePhase3();
      draw->PostPhase3();
    }
    return frame.Finish(engine_.server());
  }

  q7test::RenderEngine engine_;
  std::vector<std::unique_ptr<SrdImages>> images_;  // what the files below read
  std::unique_ptr<Kt2ResourceFile> pieces_;
  std::vector<std::unique_ptr<Kt2ResourceFile>> pictures_;
  std::vector<uint8_t> colours_;
};

// The pixel of the 960 x 540 picture at point (x, y) of the 1920 x 1080 screen.
const uint8_t* At(const Bytes& pixels, float x, float y) {
  return &pixels[(size_t(y * 0.5f) * kWidth + size_t(x * 0.5f)) * 4];
}

TEST_F(DigGridPicturesRenderTest, PicturesShowThroughTheDugHolesAndStayUnderWholePieces) {
  const Bytes pixels = Draw();
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 64;  // the turned disc's edges may round either way
  EXPECT_TRUE(q7test::MatchesGolden("dig_grid_pictures", kWidth, kHeight, pixels.data(), options));
  // Screen points: the grid's corner (0, 0) lies at (480, 280), 80 pixels a cell.
  // The plate (centre (720, 440), 240 x 120) through the hole of cell (2, 1):
  // its amber above the band.
  const uint8_t* amber = At(pixels, 680, 410);
  EXPECT_NEAR(amber[0], 230, 4);
  EXPECT_NEAR(amber[1], 160, 4);
  EXPECT_NEAR(amber[2], 40, 4);
  // Its dark band across the middle (y 440), where cells (2, 1) and (2, 2) were.
  const uint8_t* band = At(pixels, 680, 440);
  EXPECT_NEAR(band[0], 60, 4);
  EXPECT_NEAR(band[1], 30, 4);
  // The dug-out disc (centre (1200, 600)): its second image's white ring, 0.37
  // of its 160 pixels from the centre along the row.
  const uint8_t* ring = At(pixels, 1200 + 59, 600);
  EXPECT_GT(ring[0], 240);
  EXPECT_GT(ring[2], 240);
}

}  // namespace

}  // namespace dig_grid_pictures_render_test
