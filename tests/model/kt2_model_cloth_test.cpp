// The cloth item's grid: spring sections, ring columns, triangles, rest state
// and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "model/kt2_model_cloth.h"
#include "model/kt2_model.h"
#include "model_test_support.h"

namespace {

void PlaceGrid(Kt2ModelCloth* cloth, float spacing) {
  for (uint32_t r = 0; r < cloth->GetRows(); ++r) {
    for (uint32_t c = 0; c < cloth->GetColumns(); ++c) {
      cloth->SetParticlePosition(c, r, KtVector{float(c) * spacing, -float(r) * spacing, 0.0f, 1.0f});
    }
  }
}

TEST(Kt2ModelClothTest, SpringSectionsOfTheGrids) {
  struct Case {
    const char* what;
    uint32_t columns, rows;
    bool ring;
    uint32_t vertical, horizontal, shear, bend, triangles;
  };
  const Case cases[] = {
      {"1 x 4 strand", 1, 4, false, 3, 0, 0, 2, 0},
      {"4 x 3 ring", 4, 3, true, 8, 12, 16, 4 + 12, 16},
      {"4 x 3 open", 4, 3, false, 8, 9, 12, 4 + 6, 12},
      {"2 columns with the ring flag build open", 2, 3, true, 4, 3, 4, 2, 4},
      {"one row", 3, 1, false, 0, 2, 0, 1, 0},
  };
  for (const Case& k : cases) {
    Kt2ModelCloth cloth;
    ASSERT_TRUE(cloth.BuildGrid(k.columns, k.rows, 2, 0.1f, k.ring)) << k.what;
    EXPECT_EQ(cloth.GetVerticalEnd(), k.vertical) << k.what;
    EXPECT_EQ(cloth.GetStructuralEnd() - cloth.GetVerticalEnd(), k.horizontal) << k.what;
    EXPECT_EQ(cloth.GetShearEnd() - cloth.GetStructuralEnd(), k.shear) << k.what;
    EXPECT_EQ(cloth.GetSpringCount() - cloth.GetShearEnd(), k.bend) << k.what;
    EXPECT_EQ(cloth.GetTriangleCount(), k.triangles) << k.what;
    EXPECT_EQ(cloth.GetSlotCount(), 2u) << k.what;
    EXPECT_FLOAT_EQ(cloth.GetParams().thickness, 0.1f) << k.what;
    for (uint32_t i = 0; i < cloth.GetSpringCount(); ++i) {
      EXPECT_LT(cloth.GetSprings()[i].a, k.columns * k.rows) << k.what;
      EXPECT_LT(cloth.GetSprings()[i].b, k.columns * k.rows) << k.what;
      EXPECT_NE(cloth.GetSprings()[i].a, cloth.GetSprings()[i].b) << k.what;
    }
  }
}

TEST(Kt2ModelClothTest, RingRowsWrapAndOpenRowsRunOutwardFromTheMiddle) {
  EXPECT_EQ(ClothRingColumn(true, 0, 4), 2u);
  EXPECT_EQ(ClothRingColumn(true, 1, 4), 0u);
  EXPECT_EQ(ClothRingColumn(true, 2, 4), 3u);
  EXPECT_EQ(ClothRingColumn(true, 3, 4), 1u);
  EXPECT_EQ(ClothRingColumn(false, 0, 3), 1u);
  EXPECT_EQ(ClothRingColumn(false, 1, 3), 0u);
  EXPECT_EQ(ClothRingColumn(false, 2, 3), 2u);
  Kt2ModelCloth ring;
  ASSERT_TRUE(ring.BuildGrid(4, 3, 0, 0.0f, true));
  std::set<std::pair<uint32_t, uint32_t>> row0;
  for (uint32_t i = ring.GetVerticalEnd(); i < ring.GetVerticalEnd() + 4; ++i) {
    row0.insert({ring.GetSprings()[i].a, ring.GetSprings()[i].b});
  }
  EXPECT_EQ(row0.count({3, 0}), 1u) << "the last horizontal spring wraps from column 3 to 0";
  // Every cell of the ring is covered by two triangles, the wrapped one too.
  std::set<uint32_t> corners;
  for (uint32_t t = 0; t < ring.GetTriangleCount(); ++t) {
    const ClothTriangle& tri = ring.GetTriangles()[t];
    corners.insert({tri.i0, tri.i1, tri.i2});
  }
  EXPECT_EQ(corners.size(), 12u);
}

TEST(Kt2ModelClothTest, RestStateMeasuresSpringsFollowLimitAndFrames) {
  Kt2ModelCloth strand;
  ASSERT_TRUE(strand.BuildGrid(1, 4, 0, 0.0f, false));
  PlaceGrid(&strand, 0.5f);
  strand.InitRestState();
  EXPECT_FLOAT_EQ(strand.GetSprings()[0].rest_length, 0.5f);
  EXPECT_FLOAT_EQ(strand.GetParams().follow_limit, 0.25f);
  // A strand keeps rest directions, the last copying the one before it.
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(strand.GetParticles()[i].rest_frame.y, -1.0f) << i;
  }
  Kt2ModelCloth grid;
  ASSERT_TRUE(grid.BuildGrid(3, 3, 0, 0.0f, false));
  PlaceGrid(&grid, 1.0f);
  grid.InitRestState();
  // x along the row, the normal toward -z for rows running down: a unit quaternion.
  const KtVector& q = grid.GetParticle(1, 1)->rest_frame;
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
  // One row has no vertical springs: no inertia shift rather than a division by nothing.
  Kt2ModelCloth row;
  ASSERT_TRUE(row.BuildGrid(3, 1, 0, 0.0f, false));
  PlaceGrid(&row, 1.0f);
  row.InitRestState();
  EXPECT_EQ(row.GetParams().follow_limit, 0.0f);
}

TEST(Kt2ModelClothTest, DataWithoutColumnsOrRowsIsRefused) {
  Kt2ModelCloth cloth;
  EXPECT_FALSE(cloth.BuildGrid(0, 3, 0, 0.0f, false));
  EXPECT_FALSE(cloth.BuildGrid(3, 0, 0, 0.0f, false));
  EXPECT_EQ(cloth.GetParticleCount(), 0u);
  // From data: a grid written with its parameters and pins.
  auto loaded = q7test::LoadModelDescription(
      "joint root at 0 2 0\n"
      "cloth skirt 4 3 root root ring thickness 0.05 damping 0.9 gravity 0.5 stiffness 0.1 0.2 0.3 root-share 0.25 "
      "wind 2 0.1\n"
      "pin skirt 0 0 root mobility 0 distance 0.5\n");
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  ASSERT_EQ(model.GetClothCount(), 1u);
  Kt2ModelCloth* c = model.GetCloth(0);
  EXPECT_EQ(c->GetColumns(), 4u);
  EXPECT_EQ(c->GetRows(), 3u);
  EXPECT_EQ(c->GetStructuralEnd() - c->GetVerticalEnd(), 12u);
  const ClothParams& p = c->GetParams();
  EXPECT_FLOAT_EQ(p.thickness, 0.05f);
  EXPECT_FLOAT_EQ(p.damping, 0.9f);
  EXPECT_FLOAT_EQ(p.gravity_scale, 0.5f);
  EXPECT_FLOAT_EQ(p.bend_stiffness, 0.1f);
  EXPECT_FLOAT_EQ(p.shear_stiffness, 0.2f);
  EXPECT_FLOAT_EQ(p.structural_stiffness, 0.3f);
  EXPECT_FLOAT_EQ(p.root_share, 0.25f);
  EXPECT_FLOAT_EQ(p.wind_scale, 2.0f);
  EXPECT_FLOAT_EQ(p.wind_floor, 0.1f);
  EXPECT_FLOAT_EQ(c->GetParticle(0, 0)->mobility, 0.0f);
  EXPECT_FLOAT_EQ(c->GetParticle(0, 0)->max_distance, 0.5f);
  EXPECT_FLOAT_EQ(c->GetParticle(0, 0)->position.y, 2.0f) << "pinned at its joint's bind position";
  EXPECT_FLOAT_EQ(c->GetParticle(1, 0)->mobility, 1.0f);
}

}  // namespace
