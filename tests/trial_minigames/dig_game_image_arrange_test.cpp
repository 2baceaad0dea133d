// The picture layer's placement and pictures: the list from a picture table
// (grimbaul rows left out when forbidden, "grimsel" one of three names, ten at
// most), the package names, the rotation masks (core, border, dark cells of
// weight 0, a picture over 14 cells kept inside its mask, an empty one),
// placements that never share a cell side over many seeds, odd rotations
// twice as likely as even ones, an unplaceable table that ends within its
// budget, the hit test on transparent texels and the display states' fades.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "trial_minigames/dig_game_image_arrange.h"
#include "trial_minigames/imagination_table.h"
#include "writers/dat_writer.h"

namespace {

struct Picture {
  uint32_t w, h;
  std::vector<uint8_t> rgba;
};

// w x h texels: `texel` gives (r, g, b, a) of each.
Picture Draw(uint32_t w, uint32_t h, const std::function<void(uint32_t, uint32_t, uint8_t*)>& texel) {
  Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) texel(x, y, &p.rgba[(size_t(y) * w + x) * 4]);
  }
  return p;
}

Picture Solid(uint32_t w, uint32_t h) {
  return Draw(w, h, [](uint32_t, uint32_t, uint8_t* t) { t[0] = t[1] = t[2] = t[3] = 255; });
}

// A round picture: opaque inside the circle, transparent in the corners.
Picture Disc(uint32_t side) {
  return Draw(side, side, [side](uint32_t x, uint32_t y, uint8_t* t) {
    const float dx = float(x) + 0.5f - side / 2.0f, dy = float(y) + 0.5f - side / 2.0f;
    t[0] = t[1] = t[2] = 200;
    t[3] = dx * dx + dy * dy <= side * side / 4.0f ? 255 : 0;
  });
}

TEST(DigGameImageList, GrimbaulRowsGrimselNamesAndTheTenPictureLimit) {
  std::string text = "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
                     "lamp_%s\t3\t0\t\nanchor\t4\t100\t\ngrimsel\t2\t0\tgrimbaul\n";
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  DigGameImageTable table;
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  KtRandom random;
  std::set<std::string> grims;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SeedRandomState(&random, seed);
    DigImageEntry list[kDigImageMax];
    int32_t dropped = -1;
    ASSERT_EQ(BuildDigImageList(table.FirstRow(), true, &random, list, &dropped), 3);
    EXPECT_EQ(dropped, 0);
    EXPECT_STREQ(list[0].name, "lamp_%s");
    EXPECT_EQ(list[1].score, 100);
    EXPECT_EQ(list[1].size, 4);
    grims.insert(list[2].name);
  }
  EXPECT_EQ(grims, (std::set<std::string>{"grimwald", "grimvale", "grimpetta"}));
  DigImageEntry list[kDigImageMax];
  EXPECT_EQ(BuildDigImageList(table.FirstRow(), false, &random, list, nullptr), 2) << "grimbaul forbidden";
  table.Unload();

  std::string many = "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n";
  for (int32_t i = 0; i < 12; ++i) many += "pic" + std::to_string(i) + "\t2\t0\t\n";
  ASSERT_TRUE(DatBuildFromText(many, &image, &error)) << error;
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  int32_t dropped = 0;
  EXPECT_EQ(BuildDigImageList(table.FirstRow(), true, &random, list, &dropped), kDigImageMax);
  EXPECT_EQ(dropped, 2) << "rows past the tenth are left over, not written past the list";
  EXPECT_STREQ(list[9].name, "pic9");
}

TEST(DigGameImageList, PackageAndResourceNamesTakeTheLanguageWord) {
  char package[64], resource[64];
  ASSERT_TRUE(MakeDigImagePackageName("imagination", "lamp_%s", "US", package, sizeof(package)));
  ASSERT_TRUE(MakeDigImageResourceName("lamp_%s", "US", resource, sizeof(resource)));
  EXPECT_STREQ(package, "minigame/imagination/lamp_US.KTC");
  EXPECT_STREQ(resource, "lamp_US.srd");
  ASSERT_TRUE(MakeDigImagePackageName("imagination", "anchor", "JP", package, sizeof(package)));
  EXPECT_STREQ(package, "minigame/imagination/anchor.KTC");
  EXPECT_FALSE(MakeDigImagePackageName("imagination", std::string(80, 'x').c_str(), "US", package, sizeof(package)));
}

TEST(DigGameImageRotations, CoreBorderDarkCellsAndPicturesTooLargeOrEmpty) {
  // 2 cells long, 40 x 40 texels: its left half dark.
  const Picture half = Draw(40, 40, [](uint32_t x, uint32_t, uint8_t* t) {
    t[0] = t[1] = t[2] = x < 20 ? 10 : 250;
    t[3] = 255;
  });
  DigImageRotation r[kDigImageRotations];
  BuildDigImageRotations(half.rgba.data(), half.w, half.h, 2, r);
  const DigImageRotation& upright = r[4];  // (4 - 4) x 45 degrees: not turned
  for (int32_t y = 9; y <= 10; ++y) {
    for (int32_t x = 9; x <= 10; ++x) EXPECT_EQ(upright.mask[y][x], 1) << x << "," << y;
  }
  EXPECT_EQ(upright.weight[9][9], 0) << "dark texels weigh nothing";
  EXPECT_EQ(upright.weight[10][9], 0);
  EXPECT_EQ(upright.weight[9][10], 16384) << "a whole cell of bright texels";
  EXPECT_EQ(upright.mask[9][8], 2);
  EXPECT_EQ(upright.mask[11][10], 2);
  EXPECT_EQ(upright.mask[8][8], 0) << "diagonal cells are not border";
  EXPECT_EQ(upright.bounds[0], 9);
  EXPECT_EQ(upright.bounds[1], 9);
  EXPECT_EQ(upright.bounds[2], 9);
  EXPECT_EQ(upright.bounds[3], 9);
  int32_t diagonal_core = 0;
  for (auto& row : r[5].mask) {
    for (uint8_t cell : row) diagonal_core += cell == 1;
  }
  EXPECT_GT(diagonal_core, 4) << "turned 45 degrees a square spans more cells";

  // 24 cells long: pixels beyond the mask are dropped, never written past it.
  const Picture big = Solid(36, 36);
  BuildDigImageRotations(big.rgba.data(), big.w, big.h, 24, r);
  EXPECT_EQ(r[4].bounds[0], 0);
  EXPECT_EQ(r[4].bounds[1], 0);
  // No texels at all: empty in every rotation, nothing divided by 0.
  BuildDigImageRotations(nullptr, 0, 0, 3, r);
  for (const DigImageRotation& e : r) {
    EXPECT_EQ(e.bounds[0], 10);
    EXPECT_EQ(e.mask[10][10], 0);
  }
}

// Arranges `sides` (cells each, round pictures) on cols x rows with `seed`.
struct Arranged {
  DigImageArrangeResult result;
  bool ok;
};
Arranged Arrange(const std::vector<int32_t>& sides, int32_t cols, int32_t rows, uint32_t seed,
                 int64_t budget = kDigImageNodeBudget) {
  static std::map<int32_t, std::vector<DigImageRotation>> cache;
  std::vector<DigImageRotation> rotations(sides.size() * kDigImageRotations);
  for (size_t i = 0; i < sides.size(); ++i) {
    auto& cached = cache[sides[i]];
    if (cached.empty()) {
      const Picture disc = Disc(uint32_t(sides[i]) * 16);
      DigImageRotation r[kDigImageRotations];
      BuildDigImageRotations(disc.rgba.data(), disc.w, disc.h, sides[i], r);
      cached.assign(r, r + kDigImageRotations);
    }
    std::copy(cached.begin(), cached.end(), rotations.begin() + i * kDigImageRotations);
  }
  KtRandom random;
  SeedRandomState(&random, seed);
  Arranged a;
  a.ok = ArrangeDigImages(cols, rows, int32_t(sides.size()),
                          reinterpret_cast<const DigImageRotation(*)[kDigImageRotations]>(rotations.data()), &random,
                          &a.result, budget);
  return a;
}

TEST(DigGameImageArrange, PicturesNeverShareACellSideOverManySeeds) {
  const std::vector<int32_t> sides = {3, 3, 2, 2, 4, 2};
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    const Arranged a = Arrange(sides, 16, 10, seed);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.result.forced, 0) << "seed " << seed;
    std::vector<int32_t> cells(sides.size(), 0);
    for (int32_t r = 0; r < 10; ++r) {
      for (int32_t c = 0; c < 16; ++c) {
        const int32_t p = a.result.cell_picture[c + r * 16];
        if (p < 0) continue;
        ++cells[p];
        if (c + 1 < 16) {
          const int32_t q = a.result.cell_picture[c + 1 + r * 16];
          ASSERT_TRUE(q < 0 || q == p) << "seed " << seed << ": " << p << " beside " << q << " at " << c << "," << r;
        }
        if (r + 1 < 10) {
          const int32_t q = a.result.cell_picture[c + (r + 1) * 16];
          ASSERT_TRUE(q < 0 || q == p) << "seed " << seed << ": " << p << " above " << q << " at " << c << "," << r;
        }
      }
    }
    for (size_t p = 0; p < sides.size(); ++p) EXPECT_GT(cells[p], 0) << "seed " << seed << ": picture " << p;
  }
}

TEST(DigGameImageArrange, OddRotationsAreTwiceAsLikelyAsEvenOnes) {
  // One picture alone on an empty grid: every anchor in range fits, so each
  // rotation's share is its weight times its anchor count.
  const Picture disc = Disc(32);
  DigImageRotation r[kDigImageRotations];
  BuildDigImageRotations(disc.rgba.data(), disc.w, disc.h, 2, r);
  const int32_t cols = 12, rows = 8;
  double expected_odd = 0, total = 0, unweighted_odd = 0, unweighted = 0;
  for (int32_t t = 0; t < kDigImageRotations; ++t) {
    const double anchors = double(cols - 11 + r[t].bounds[1] - (10 - r[t].bounds[0]) + 1) *
                           double(rows - 11 + r[t].bounds[3] - (10 - r[t].bounds[2]) + 1);
    const double weight = (t & 1) ? 2.0 : 1.0;
    total += weight * anchors;
    unweighted += anchors;
    if (t & 1) {
      expected_odd += weight * anchors;
      unweighted_odd += anchors;
    }
  }
  int32_t odd = 0;
  const int32_t runs = 3000;
  for (uint32_t seed = 1; seed <= uint32_t(runs); ++seed) {
    KtRandom random;
    SeedRandomState(&random, seed);
    DigImageArrangeResult result;
    const DigImageRotation(*rotations)[kDigImageRotations] = &r;
    ASSERT_TRUE(ArrangeDigImages(cols, rows, 1, rotations, &random, &result));
    odd += result.placements[0].rotation & 1;
  }
  const double share = double(odd) / runs;
  EXPECT_NEAR(share, expected_odd / total, 0.03);
  EXPECT_GT(std::fabs(share - unweighted_odd / unweighted), 0.1) << "the weights count";
}

TEST(DigGameImageArrange, AnUnplaceableTableEndsWithinItsBudgetAndForcedPicturesStayInTheGrid) {
  const auto start = std::chrono::steady_clock::now();
  // Ten pictures of 4 cells cannot all fit 8 x 6 apart.
  const Arranged a = Arrange(std::vector<int32_t>(10, 4), 8, 6, 7, 2000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(a.ok);
  EXPECT_GT(a.result.forced, 0);
  EXPECT_LT(seconds, 10.0) << "the look-ahead is bounded";
  for (int32_t i = 0; i < 8 * 6; ++i) EXPECT_LT(a.result.cell_picture[i], 10);
  DigImageArrangeResult result;
  EXPECT_FALSE(ArrangeDigImages(40, 30, 1, nullptr, nullptr, &result)) << "over 1024 cells";
  EXPECT_FALSE(ArrangeDigImages(0, 8, 1, nullptr, nullptr, &result));
}

TEST(DigGameImageHitTest, TransparentTexelsOfAPicturesCellDoNotHit) {
  const Picture disc = Disc(64);  // 4 cells, round: its corners transparent
  DigImageRotation r[kDigImageRotations];
  BuildDigImageRotations(disc.rgba.data(), disc.w, disc.h, 4, r);
  float cx, cy;
  DigImageCentre(12, 8, 6, 4, &cx, &cy);
  EXPECT_FLOAT_EQ(cx, -480.0f + 480.0f);
  EXPECT_FLOAT_EQ(cy, -20.0f - 320.0f + 320.0f);
  EXPECT_TRUE(DigImageHitTest(disc.rgba.data(), disc.w, disc.h, 4, 4, cx, cy, cx + 5, cy + 5));
  // The corner of the picture's rectangle: its cell is the picture's, its texel transparent.
  EXPECT_EQ(r[4].mask[8][8], 1);
  EXPECT_FALSE(DigImageHitTest(disc.rgba.data(), disc.w, disc.h, 4, 4, cx, cy, cx - 155, cy - 155));
  EXPECT_FALSE(DigImageHitTest(disc.rgba.data(), disc.w, disc.h, 4, 4, cx, cy, cx + 400, cy)) << "outside";
  // Turned 90 degrees (rotation 6) a half-opaque picture's opaque half moves.
  const Picture left = Draw(32, 32, [](uint32_t x, uint32_t, uint8_t* t) {
    t[0] = t[1] = t[2] = 255;
    t[3] = x < 16 ? 255 : 0;
  });
  EXPECT_TRUE(DigImageHitTest(left.rgba.data(), 32, 32, 2, 4, 0, 0, -40, 0));
  EXPECT_FALSE(DigImageHitTest(left.rgba.data(), 32, 32, 2, 4, 0, 0, 40, 0));
  EXPECT_TRUE(DigImageHitTest(left.rgba.data(), 32, 32, 2, 6, 0, 0, 0, -40));
  EXPECT_FALSE(DigImageHitTest(left.rgba.data(), 32, 32, 2, 6, 0, 0, 0, 40));
  EXPECT_FALSE(DigImageHitTest(left.rgba.data(), 0, 32, 2, 4, 0, 0, 0, 0));
}

TEST(DigGameImageFade, EachDisplayStateAnimatesItsFade) {
  struct Case {
    int32_t state;
    std::vector<std::pair<int32_t, float>> frames;  // (frame from 0, fade after it)
  };
  const Case cases[] = {
      {kDigImagePulse, {{0, 1 / 60.0f}, {29, 0.5f}, {44, 0.25f}, {59, 0.0f}, {60, 0.0f}, {61, 1 / 60.0f}, {90, 0.5f}}},
      {kDigImageDark, {{0, 0.5f / 60}, {59, 0.5f}, {200, 0.5f}}},
      {kDigImageFlash, {{0, 0.05f}, {19, 1.0f}, {39, 1.0f}, {49, 0.5f}, {59, 0.0f}, {100, 0.0f}}},
      {kDigImageNormal, {{0, 0.0f}, {100, 0.0f}}},
  };
  for (const Case& c : cases) {
    int32_t counter = 0;
    float fade = 0.0f;
    int32_t frame = 0;
    for (const auto& [at, value] : c.frames) {
      for (; frame <= at; ++frame) StepDigImageFade(c.state, &counter, &fade);
      EXPECT_NEAR(fade, value, 1e-5f) << "state " << c.state << " frame " << at;
    }
  }
}

}  // namespace
