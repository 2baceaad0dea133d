// The cloth job on hand-built pieces: the step's forces and limits, reset,
// the sweeps against capsules and a partner piece, and the guards on data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/capsule_tests.h"
#include "kernel/matrix_functions.h"
#include "model/job_cloth.h"
#include "model/kt2_model_cloth.h"

namespace {

KtMatrix Identity() {
  KtMatrix m;
  MatrixIdentity(&m);
  return m;
}

KtMatrix Moved(float x, float y, float z) {
  KtMatrix m = Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A cloth item laid out by a function of (column, row), at rest there.
std::unique_ptr<Kt2ModelCloth> MakeCloth(uint32_t columns, uint32_t rows, uint32_t slots, float thickness,
                                         KtVector (*place)(uint32_t, uint32_t)) {
  auto cloth = std::make_unique<Kt2ModelCloth>();
  EXPECT_TRUE(cloth->BuildGrid(columns, rows, slots, thickness, false));
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) cloth->SetParticlePosition(c, r, place(c, r));
  }
  cloth->InitRestState();
  ClothParams& p = cloth->GetParams();
  p.model_move_inertia = p.bone_move_inertia = p.model_turn_inertia = p.bone_turn_inertia = 0.0f;
  return cloth;
}

KtVector Hanging(uint32_t c, uint32_t r) { return KtVector{float(c) * 0.25f, -float(r) * 0.25f, 0.0f, 1.0f}; }
KtVector Flat(uint32_t c, uint32_t r) { return KtVector{float(c) * 0.25f - 0.5f, 0.0f, float(r) * 0.25f - 0.5f, 1.0f}; }

// A job over the cloths (the partner given per piece), attach and model at identity.
std::unique_ptr<KtJobCloth> MakeJob(std::vector<Kt2ModelCloth*> cloths, std::vector<int32_t> partners = {}) {
  auto job = std::make_unique<KtJobCloth>(uint32_t(cloths.size()));
  for (uint32_t k = 0; k < cloths.size(); ++k) {
    Kt2ModelCloth* c = cloths[k];
    job->SetUp(k, "piece", c->GetColumns(), c->GetRows(), c->GetParticles(), c->GetSpringCount(), c->GetSprings(),
               c->GetVerticalEnd(), c->GetStructuralEnd(), c->GetShearEnd(), c->GetTriangles(), c->GetTriangleCount(),
               c->GetSlots(), c->GetSlotCount(), k < partners.size() ? partners[k] : -1);
    job->SetParams(k, &c->GetParams());
    job->SetAttachMatrix(k, Identity());
  }
  EXPECT_TRUE(job->AllocateWork());
  job->SetModelMatrix(Identity());
  return job;
}

void Step(KtJobCloth* job) {
  job->Execute();
  job->SetReset(0);
}

TEST(JobClothTest, APieceAtRestStaysExactlyWhereItIs) {
  auto cloth = MakeCloth(3, 3, 0, 0.02f, Hanging);
  cloth->GetParams().gravity_scale = 0.0f;
  auto job = MakeJob({cloth.get()});
  for (int i = 0; i < 10; ++i) Step(job.get());
  for (uint32_t j = 0; j < 9; ++j) {
    EXPECT_EQ(cloth->GetParticles()[j].position.x, Hanging(j % 3, j / 3).x);
    EXPECT_EQ(cloth->GetParticles()[j].position.y, Hanging(j % 3, j / 3).y);
  }
}

TEST(JobClothTest, MobilityZeroKeepsTheRestPositionAndFreeParticlesFall) {
  auto cloth = MakeCloth(1, 4, 0, 0.02f, Hanging);
  cloth->SetParticleMobility(0, 0, 0.0f);
  auto job = MakeJob({cloth.get()});
  for (int i = 0; i < 30; ++i) Step(job.get());
  EXPECT_FLOAT_EQ(cloth->GetParticle(0, 0)->position.y, 0.0f);
  EXPECT_FLOAT_EQ(cloth->GetParticle(0, 0)->position.x, 0.0f);
  // The strand hangs from it: the springs hold it near its length.
  EXPECT_LT(cloth->GetParticle(0, 3)->position.y, -0.7f);
  EXPECT_GT(cloth->GetParticle(0, 3)->position.y, -0.9f);
}

TEST(JobClothTest, WindBelowTheFloorOfAStepHasNoEffect) {
  auto calm = MakeCloth(3, 3, 0, 0.02f, Hanging);
  auto breeze = MakeCloth(3, 3, 0, 0.02f, Hanging);
  auto storm = MakeCloth(3, 3, 0, 0.02f, Hanging);
  auto calm_job = MakeJob({calm.get()});
  auto breeze_job = MakeJob({breeze.get()});
  auto storm_job = MakeJob({storm.get()});
  breeze_job->SetWind(KtVector{0, 0, 0.005f, 0});  // 0.005 x 1/60 per step: below 1e-4
  storm_job->SetWind(KtVector{0, 0, 5.0f, 0});
  for (int i = 0; i < 5; ++i) {
    Step(calm_job.get());
    Step(breeze_job.get());
    Step(storm_job.get());
  }
  for (uint32_t j = 0; j < 9; ++j) {
    EXPECT_EQ(breeze->GetParticles()[j].position.z, calm->GetParticles()[j].position.z) << j;
  }
  EXPECT_GT(storm->GetParticle(1, 2)->position.z, 0.01f);
}

TEST(JobClothTest, AModelJumpIsCutToTheFollowLimit) {
  auto cloth = MakeCloth(2, 3, 0, 0.02f, Hanging);
  ClothParams& p = cloth->GetParams();
  p.gravity_scale = 0.0f;
  p.model_move_inertia = 1.0f;
  p.wind_scale = 0.0f;  // no head wind
  auto job = MakeJob({cloth.get()});
  Step(job.get());
  ASSERT_FLOAT_EQ(p.follow_limit, 0.125f);
  job->SetModelMatrix(Moved(10.0f, 0.0f, 0.0f));
  Step(job.get());
  for (uint32_t j = 0; j < 6; ++j) {
    EXPECT_NEAR(cloth->GetParticles()[j].position.x, Hanging(j % 2, j / 2).x - 0.125f, 1e-5f) << j;
  }
}

TEST(JobClothTest, TheLimitBoxHoldsParticlesAndTheDefaultBoxNever) {
  auto boxed = MakeCloth(1, 3, 0, 0.02f, Hanging);
  boxed->SetBox(KtVector{-1, -0.3f, -1, 1}, KtVector{1, 0.1f, 1, 1}, Identity());
  auto free = MakeCloth(1, 3, 0, 0.02f, Hanging);
  auto job = MakeJob({boxed.get(), free.get()});
  for (int i = 0; i < 60; ++i) Step(job.get());
  EXPECT_GE(boxed->GetParticle(0, 2)->position.y, -0.3f - 1e-5f);
  EXPECT_LT(free->GetParticle(0, 2)->position.y, -0.45f);
}

TEST(JobClothTest, ResetStartsFromRest) {
  auto cloth = MakeCloth(1, 3, 0, 0.02f, Hanging);
  auto job = MakeJob({cloth.get()});
  for (int i = 0; i < 20; ++i) Step(job.get());
  ASSERT_LT(cloth->GetParticle(0, 2)->position.y, -0.5f);
  job->SetReset(1);
  cloth->GetParams().gravity_scale = 0.0f;
  job->SetAttachMatrix(0, Moved(0, 1, 0));  // at reset, current and previous alike
  EXPECT_EQ(job->GetPiece(0)->previous_attach.m[3][1], 1.0f);
  job->Execute();
  const ClothParticle& p = *cloth->GetParticle(0, 2);
  EXPECT_FLOAT_EQ(p.position.y, -0.5f - 1.0f) << "rest x inverse attach";
  EXPECT_FLOAT_EQ(p.previous.y, -0.5f - 1.0f);
}

TEST(JobClothTest, OutputRotationsFollowTheFlagsAndRootShare) {
  auto cloth = MakeCloth(3, 3, 0, 0.02f, Hanging);
  cloth->GetParams().root_share = 0.0f;
  cloth->GetParams().length_preserving = 0;
  for (uint32_t c = 0; c < 3; ++c) cloth->SetParticleMobility(c, 0, 0.0f);
  auto job = MakeJob({cloth.get()});
  job->SetWind(KtVector{0, 0, 3, 0});
  for (int i = 0; i < 10; ++i) Step(job.get());
  const KtMatrix& top = cloth->GetParticle(1, 0)->output;
  EXPECT_EQ(top.m[0][0], 1.0f);
  EXPECT_EQ(top.m[1][1], 1.0f);
  const KtMatrix& low = cloth->GetParticle(1, 2)->output;
  EXPECT_LT(low.m[1][1], 0.9999f) << "lower rows turn with the simulation";
  EXPECT_FLOAT_EQ(low.m[3][2], cloth->GetParticle(1, 2)->position.z) << "row 3 is the solved position";
  cloth->GetParams().flags |= ClothParams::kFlagIdentityRotation;
  Step(job.get());
  EXPECT_EQ(cloth->GetParticle(1, 2)->output.m[1][1], 1.0f);
}

TEST(JobClothTest, LengthPreservingOutputKeepsRestSpacingOnLongColumns) {
  // 30 rows: more than the 17 a fixed column buffer would hold.
  auto cloth = MakeCloth(1, 30, 0, 0.02f, Hanging);
  cloth->GetParams().structural_stiffness = 0.05f;  // a stretchy strand
  cloth->SetParticleMobility(0, 0, 0.0f);
  auto job = MakeJob({cloth.get()});
  for (int i = 0; i < 40; ++i) Step(job.get());
  const ClothParticle* p = cloth->GetParticles();
  ASSERT_LT(p[29].position.y, -29 * 0.25f - 0.01f) << "the simulated strand has stretched";
  for (uint32_t i = 1; i < 30; ++i) {
    const float dx = p[i].output.m[3][0] - p[i - 1].output.m[3][0];
    const float dy = p[i].output.m[3][1] - p[i - 1].output.m[3][1];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.25f, 1e-3f) << i;
  }
}

// The point of the segment a-b nearest to p, as the cloth's narrow phase
// finds it (a segment shorter than 2^-8 gives a).
KtVector NearestOnSegment(const KtVector& a, const KtVector& b, const KtVector& p) {
  const KtVector ab{b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w};
  const float length2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
  if (length2 < 1.0f / 65536.0f) return a;
  const float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y + (p.z - a.z) * ab.z) / length2;
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  return KtVector{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t, a.w + ab.w * t};
}

float CapsuleDistance(const KtVector& p, const ClothCapsule& c) {
  const KtVector q = NearestOnSegment(c.a, c.b, p);
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void SwingCapsule(Kt2ModelCloth* cloth, int frame, float y) {
  const float z = 0.6f * std::sin(float(frame) * 0.15f);
  const KtVector a{-1.0f, y, z, 1.0f}, b{1.5f, y, z, 1.0f};
  cloth->SetCapsule(0, a, b, 0.0f, 0.0f);
}

TEST(JobClothTest, NoParticleStaysInsideASwingingCapsule) {
  for (uint32_t columns : {1u, 4u}) {
    auto cloth = MakeCloth(columns, 6, 1, 0.02f, Hanging);
    for (uint32_t c = 0; c < columns; ++c) cloth->SetParticleMobility(c, 0, 0.0f);
    cloth->SetSlotRadius(0, 0.15f);
    SwingCapsule(cloth.get(), 0, -0.8f);
    SwingCapsule(cloth.get(), 0, -0.8f);
    auto job = MakeJob({cloth.get()});
    float worst = 1.0f;
    for (int frame = 1; frame <= 300; ++frame) {
      SwingCapsule(cloth.get(), frame, -0.8f);
      Step(job.get());
      for (uint32_t j = 0; j < cloth->GetParticleCount(); ++j) {
        worst = std::min(worst, CapsuleDistance(cloth->GetParticles()[j].position, cloth->GetSlots()[0]));
      }
    }
    EXPECT_GE(worst, 0.15f - 2e-3f) << columns << " columns";
  }
}

TEST(JobClothTest, AStrandRestsOnItsPartnerCape) {
  auto cape = MakeCloth(5, 5, 0, 0.02f, Flat);
  for (uint32_t j = 0; j < 25; ++j) cape->GetParticles()[j].mobility = 0.0f;
  // Held out flat above the cape by its first particle: it falls onto it.
  auto strand = MakeCloth(1, 10, 0, 0.03f, [](uint32_t, uint32_t r) {
    return KtVector{-0.45f + float(r) * 0.1f, 0.3f, 0.05f, 1.0f};
  });
  strand->SetParticleMobility(0, 0, 0.0f);
  auto job = MakeJob({cape.get(), strand.get()}, {-1, 0});
  for (int i = 0; i < 240; ++i) Step(job.get());
  float lowest = 1.0f;
  for (uint32_t j = 0; j < 10; ++j) {
    const float y = strand->GetParticles()[j].position.y;
    lowest = std::min(lowest, y);
    EXPECT_GT(y, 0.0f) << "particle " << j << " went through the cape";
  }
  EXPECT_LT(lowest, 0.06f) << "the strand lies on the cape";
}

TEST(JobClothTest, ATeleportAndDegenerateDataStayBoundedAndFinite) {
  auto cloth = MakeCloth(3, 3, 2, 0.0f, Hanging);  // thickness 0
  cloth->GetParticles()[4].position = cloth->GetParticles()[3].position;  // coinciding ends
  cloth->InitRestState();
  cloth->SetSlotRadius(0, 0.0f);  // radius 0
  cloth->SetSlotRadius(1, 0.1f);
  cloth->SetCapsule(1, KtVector{0, 0, 0, 1}, KtVector{0, -1, 0, 1}, 0, 0);
  cloth->SetCapsule(1, KtVector{0, 0, 0, 1}, KtVector{0, -1, 0, 1}, 0, 0);
  auto partner = MakeCloth(3, 3, 0, 0.0f, Flat);
  auto job = MakeJob({partner.get(), cloth.get()}, {-1, 0});
  Step(job.get());
  // A teleport of the capsule: the sweep is capped rather than taking a million steps.
  cloth->SetCapsule(1, KtVector{1e6f, 0, 0, 1}, KtVector{1e6f, -1, 0, 1}, 0, 0);
  job->SetModelMatrix(Moved(1e5f, 0, 0));
  Step(job.get());
  for (uint32_t j = 0; j < 9; ++j) {
    EXPECT_TRUE(std::isfinite(cloth->GetParticles()[j].position.x)) << j;
    EXPECT_TRUE(std::isfinite(cloth->GetParticles()[j].output.m[0][0])) << j;
  }
}

TEST(JobClothTest, SetUpRefusesMoreThan16CapsulesAndPartnersOutsideTheTable) {
  auto cloth = MakeCloth(1, 3, 20, 0.02f, Hanging);
  KtJobCloth job(2);
  job.SetUp(0, "a", 1, 3, cloth->GetParticles(), cloth->GetSpringCount(), cloth->GetSprings(), 2, 2, 2, nullptr, 0,
            cloth->GetSlots(), 20, 7);
  EXPECT_EQ(job.GetPiece(0)->capsule_count, kKtClothMaxCapsules);
  EXPECT_EQ(job.GetPiece(0)->partner, -1);
  job.SetUp(1, "b", 1, 3, cloth->GetParticles(), 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, 1);
  EXPECT_EQ(job.GetPiece(1)->partner, -1) << "a piece is not its own partner";
  // A job whose work block was never allocated steps nothing rather than writing through null.
  KtJobCloth empty(1);
  empty.SetUp(0, "c", 1, 3, cloth->GetParticles(), 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, -1);
  empty.SetParams(0, &cloth->GetParams());
  empty.Execute();
  SUCCEED();
}

}  // namespace

namespace {

// The narrow phase one triangle after another, as plainly as it reads: the
// triangle's box against the capsule's, the tangent plane at the nearest
// axis point, then the push. The job's narrow phase rejects most triangles
// by cheaper means and must move the same particles to the same bits.
uint32_t PlainTrianglesVsCapsule(ClothParticle* p, const ClothTriangle* triangles, uint32_t count,
                                 const KtCapsule& capsule, const KtAabb& capsule_box) {
  auto add = [](const KtVector& a, const KtVector& b) { return KtVector{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; };
  auto sub = [](const KtVector& a, const KtVector& b) { return KtVector{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; };
  auto dot = [](const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto unit = [&](const KtVector& a) {
    const float l2 = dot(a, a);
    const float l = l2 > 0.0f ? std::sqrt(l2) : 0.0f;
    return l > 0.0f ? KtVector{a.x / l, a.y / l, a.z / l, a.w} : KtVector{0, 0, 0, a.w};
  };
  uint32_t moved = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ClothTriangle& t = triangles[i];
    const KtVector u0 = p[t.i0].position, u1 = p[t.i1].position, u2 = p[t.i2].position;
    KtAabb box;
    box.minimum = KtVector{std::min(std::min(u0.x, u1.x), u2.x), std::min(std::min(u0.y, u1.y), u2.y),
                           std::min(std::min(u0.z, u1.z), u2.z), 1.0f};
    box.maximum = KtVector{std::max(std::max(u0.x, u1.x), u2.x), std::max(std::max(u0.y, u1.y), u2.y),
                           std::max(std::max(u0.z, u1.z), u2.z), 1.0f};
    if (AabbOverlap(capsule_box, box) == 0) continue;
    const KtVector s3 = add(add(u0, u1), u2);
    const KtVector c{s3.x * 0.33333334f, s3.y * 0.33333334f, s3.z * 0.33333334f, 1.0f};
    const KtVector q = NearestOnSegment(capsule.point0, capsule.point1, c);
    const KtVector h = unit(sub(c, q));
    const float level = dot(q, h) + capsule.radius;
    if (dot(u0, h) > level && dot(u1, h) > level && dot(u2, h) > level) continue;
    const KtVector e1 = sub(u1, u0), e2 = sub(u2, u0);
    KtTriangle record{u0, u1, u2, unit(KtVector{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                                                e1.x * e2.y - e1.y * e2.x, 0.0f})};
    record.normal.w = 0.0f;
    if (ClothPushTriangle(&record, capsule) != 1) continue;
    p[t.i0].position = record.corner0;
    p[t.i1].position = record.corner1;
    p[t.i2].position = record.corner2;
    ++moved;
  }
  return moved;
}

KtVector Skirt(uint32_t c, uint32_t r) {
  const float a = float(c) * 6.2831855f / 8.0f;
  const float radius = 0.15f + 0.03f * float(r);
  return KtVector{radius * std::cos(a), -0.06f * float(r), radius * std::sin(a), 1.0f};
}

// The sheet: a capsule across its middle bands, one along its top band (its
// pushes move the next band's first row), one missing it, one through all;
// the ring skirt: legs inside it, one through its side. Then a ring stepped
// against a swinging leg, compared after every call.
TEST(JobClothTest, TrianglesVsCapsuleMovesWhatThePlainOneByOneMoves) {
  struct Case {
    const char* what;
    bool ring;
    KtCapsule capsule;
    bool touches;
  };
  const Case cases[] = {
      {"across the middle", false, KtCapsule{{-0.2f, -0.6f, 0.05f, 1.0f}, {1.0f, -0.7f, -0.05f, 1.0f}, 0.12f}, true},
      {"along the top band", false, KtCapsule{{-0.2f, -0.1f, 0.02f, 1.0f}, {1.0f, -0.15f, 0.02f, 1.0f}, 0.1f}, true},
      {"beside the sheet", false, KtCapsule{{3.0f, -0.6f, 0.0f, 1.0f}, {3.0f, -0.9f, 0.0f, 1.0f}, 0.1f}, false},
      {"down through all", false, KtCapsule{{0.3f, 0.2f, 0.01f, 1.0f}, {0.4f, -1.6f, -0.01f, 1.0f}, 0.2f}, true},
      {"a leg in the skirt", true, KtCapsule{{0.08f, 0.0f, 0.0f, 1.0f}, {0.08f, -0.5f, 0.2f, 1.0f}, 0.07f}, true},
      {"a leg through its side", true, KtCapsule{{0.0f, -0.2f, 0.0f, 1.0f}, {0.5f, -0.3f, 0.1f, 1.0f}, 0.05f}, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Kt2ModelCloth> plain, fast, mapped;
    for (auto* cloth : {&plain, &fast, &mapped}) {
      *cloth = std::make_unique<Kt2ModelCloth>();
      const uint32_t columns = c.ring ? 8 : 4, rows = c.ring ? 8 : 6;
      ASSERT_TRUE((*cloth)->BuildGrid(columns, rows, 1, 0.02f, c.ring));
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t col = 0; col < columns; ++col)
          (*cloth)->SetParticlePosition(col, r, c.ring ? Skirt(col, r) : Hanging(col, r));
      }
    }
    KtAabb box;
    ComputeCapsuleAabb(&box, c.capsule);
    std::vector<uint8_t> codes(fast->GetParticleCount());
    const uint32_t moved_plain =
        PlainTrianglesVsCapsule(plain->GetParticles(), plain->GetTriangles(), plain->GetTriangleCount(), c.capsule, box);
    const uint32_t moved_fast = ClothTrianglesVsCapsule(fast->GetParticles(), fast->GetParticleCount(),
                                                        fast->GetTriangles(), fast->GetTriangleCount(), c.capsule,
                                                        box, codes.data());
    // With the corner map, which looks again only at the triangles on a
    // pushed corner.
    std::vector<uint32_t> corners(
        ClothTriangleCornerWords(mapped->GetColumns(), mapped->GetRows(), mapped->GetTriangleCount()));
    ASSERT_FALSE(corners.empty()) << c.what;
    ASSERT_TRUE(ClothMapTriangleCorners(mapped->GetTriangles(), mapped->GetTriangleCount(), mapped->GetColumns(),
                                        mapped->GetRows(), corners.data()));
    const uint32_t moved_mapped = ClothTrianglesVsCapsule(mapped->GetParticles(), mapped->GetParticleCount(),
                                                          mapped->GetTriangles(), mapped->GetTriangleCount(),
                                                          c.capsule, box, codes.data(), corners.data());
    EXPECT_EQ(moved_fast, moved_plain) << c.what;
    EXPECT_EQ(moved_mapped, moved_plain) << c.what;
    EXPECT_EQ(moved_plain > 0, c.touches) << c.what;
    for (uint32_t j = 0; j < plain->GetParticleCount(); ++j) {
      const KtVector a = plain->GetParticles()[j].position, b = fast->GetParticles()[j].position;
      const KtVector m = mapped->GetParticles()[j].position;
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << c.what << ", particle " << j;
      EXPECT_TRUE(a.x == m.x && a.y == m.y && a.z == m.z) << c.what << ", particle " << j << " (with the map)";
    }
  }
  // A skirt stepped by its job against a swinging leg: before every frame's
  // sweep the same call is made on a copy by the plain path.
  auto skirt = std::make_unique<Kt2ModelCloth>();
  ASSERT_TRUE(skirt->BuildGrid(8, 8, 1, 0.01f, true));
  for (uint32_t r = 0; r < 8; ++r) {
    for (uint32_t col = 0; col < 8; ++col) {
      skirt->SetParticlePosition(col, r, Skirt(col, r));
      if (r == 0) skirt->SetParticleMobility(col, r, 0.0f);
    }
  }
  skirt->InitRestState();
  skirt->SetSlotRadius(0, 0.07f);
  auto job = MakeJob({skirt.get()});
  ASSERT_NE(job->GetPiece(0)->triangle_corners, nullptr);
  std::vector<ClothParticle> copy(skirt->GetParticleCount());
  std::vector<uint8_t> codes(skirt->GetParticleCount());
  uint32_t total = 0;
  for (int frame = 0; frame < 120; ++frame) {
    const float swing = 0.25f * std::sin(float(frame) * 0.1f);
    const KtCapsule leg{{0.08f, 0.0f, 0.0f, 1.0f}, {0.08f, -0.5f, swing, 1.0f}, 0.07f};
    skirt->SetCapsule(0, leg.point0, leg.point1, 0.0f, 0.0f);
    Step(job.get());
    KtAabb box;
    ComputeCapsuleAabb(&box, leg);
    std::copy(skirt->GetParticles(), skirt->GetParticles() + copy.size(), copy.begin());
    const uint32_t plain = PlainTrianglesVsCapsule(copy.data(), skirt->GetTriangles(), skirt->GetTriangleCount(), leg, box);
    // Every other frame with the job's own corner map.
    const uint32_t fast = ClothTrianglesVsCapsule(skirt->GetParticles(), skirt->GetParticleCount(),
                                                  skirt->GetTriangles(), skirt->GetTriangleCount(), leg, box,
                                                  codes.data(), frame % 2 == 0 ? job->GetPiece(0)->triangle_corners
                                                                               : nullptr);
    ASSERT_EQ(fast, plain) << "frame " << frame;
    total += fast;
    for (uint32_t j = 0; j < copy.size(); ++j) {
      const KtVector a = copy[j].position, b = skirt->GetParticles()[j].position;
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "frame " << frame << ", particle " << j;
    }
  }
  EXPECT_GT(total, 0u) << "the leg pushes the skirt";
}

}  // namespace

namespace {

// The spring groups: every spring inside the particles once, no two lanes
// of a group on one particle, and each particle meeting its springs in index
// order; for a ring skirt, a sheet and a strand, and with a spring past the
// particles left out.
TEST(JobClothTest, SpringGroupsKeepEachParticlesSpringOrder) {
  struct Case {
    uint32_t columns, rows;
    bool ring;
  };
  for (const Case& c : {Case{8, 8, true}, Case{4, 6, false}, Case{1, 9, false}}) {
    Kt2ModelCloth cloth;
    ASSERT_TRUE(cloth.BuildGrid(c.columns, c.rows, 0, 0.01f, c.ring));
    std::vector<ClothSpring> springs(cloth.GetSprings(), cloth.GetSprings() + cloth.GetSpringCount());
    const uint32_t n = c.columns * c.rows;
    springs.push_back(ClothSpring{0.1f, 0, n});  // past the particles
    std::vector<uint32_t> groups(4 * springs.size()), scratch(n + springs.size());
    const uint32_t count =
        ClothGroupSprings(springs.data(), uint32_t(springs.size()), n, groups.data(), scratch.data());
    std::vector<int> seen(springs.size(), 0);
    std::vector<int64_t> last(n, -1);  // the last spring index met by each particle
    for (uint32_t g = 0; g < count; ++g) {
      std::vector<uint32_t> touched;
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t i = groups[4 * g + k];
        if (i == kClothNoSpring) continue;
        ASSERT_LT(i, springs.size());
        ++seen[i];
        for (uint32_t p : {springs[i].a, springs[i].b}) {
          EXPECT_EQ(std::count(touched.begin(), touched.end(), p), 0) << "group " << g << " shares " << p;
          touched.push_back(p);
          EXPECT_GT(int64_t(i), last[p]) << "particle " << p << " meets spring " << i << " late";
          last[p] = i;
        }
      }
    }
    for (size_t i = 0; i + 1 < springs.size(); ++i) EXPECT_EQ(seen[i], 1) << i;
    EXPECT_EQ(seen.back(), 0) << "a spring past the particles is left out";
    EXPECT_LE(count, springs.size());
  }
}

// The grouped springs move the particles to the same bits as the springs one
// by one (a piece set up again after AllocateWork steps them so): a skirt in
// wind against a swinging leg, 120 frames.
TEST(JobClothTest, GroupedSpringsStepToTheBitsOfTheOneByOne) {
  std::unique_ptr<Kt2ModelCloth> skirts[2];
  std::unique_ptr<KtJobCloth> jobs[2];
  for (int k = 0; k < 2; ++k) {
    skirts[k] = std::make_unique<Kt2ModelCloth>();
    ASSERT_TRUE(skirts[k]->BuildGrid(8, 8, 1, 0.01f, true));
    for (uint32_t r = 0; r < 8; ++r) {
      for (uint32_t col = 0; col < 8; ++col) {
        skirts[k]->SetParticlePosition(col, r, Skirt(col, r));
        if (r == 0) skirts[k]->SetParticleMobility(col, r, col % 2 == 0 ? 0.0f : 0.004f);
      }
    }
    skirts[k]->InitRestState();
    skirts[k]->SetSlotRadius(0, 0.07f);
    jobs[k] = MakeJob({skirts[k].get()});
    jobs[k]->SetWind(KtVector{1.0f, 0, 0.5f, 0});
  }
  ASSERT_NE(jobs[0]->GetPiece(0)->spring_groups, nullptr);
  Kt2ModelCloth& c = *skirts[1];
  jobs[1]->SetUp(0, "piece", 8, 8, c.GetParticles(), c.GetSpringCount(), c.GetSprings(), c.GetVerticalEnd(),
                 c.GetStructuralEnd(), c.GetShearEnd(), c.GetTriangles(), c.GetTriangleCount(), c.GetSlots(), 1, -1);
  ASSERT_EQ(jobs[1]->GetPiece(0)->spring_groups, nullptr);
  for (int frame = 0; frame < 120; ++frame) {
    const float swing = 0.25f * std::sin(float(frame) * 0.1f);
    for (int k = 0; k < 2; ++k) {
      skirts[k]->SetCapsule(0, KtVector{0.08f, 0.0f, 0.0f, 1.0f}, KtVector{0.08f, -0.5f, swing, 1.0f}, 0.0f, 0.0f);
      jobs[k]->SetModelMatrix(Moved(0.02f * std::sin(float(frame) * 0.2f), 0, 0));
      Step(jobs[k].get());
    }
    for (uint32_t j = 0; j < 64; ++j) {
      const KtVector a = skirts[0]->GetParticles()[j].position, b = skirts[1]->GetParticles()[j].position;
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << "frame " << frame << ", particle " << j;
    }
  }
}

// A capsule the last step's sweep left settled is not tested again before
// the particles move: the particles come out to the bit as when every
// capsule is tested in every pass, through still and swinging legs, a
// particle moved from outside, a capsule slot changed between steps and a
// reset.
TEST(JobClothTest, SettledCapsulesStepToTheBitsOfTestingEveryCapsule) {
  std::unique_ptr<Kt2ModelCloth> skirts[2];
  std::unique_ptr<KtJobCloth> jobs[2];
  for (int k = 0; k < 2; ++k) {
    skirts[k] = std::make_unique<Kt2ModelCloth>();
    ASSERT_TRUE(skirts[k]->BuildGrid(8, 8, 2, 0.01f, true));
    for (uint32_t r = 0; r < 8; ++r) {
      for (uint32_t col = 0; col < 8; ++col) {
        skirts[k]->SetParticlePosition(col, r, Skirt(col, r));
        if (r == 0) skirts[k]->SetParticleMobility(col, r, 0.0f);
      }
    }
    skirts[k]->InitRestState();
    skirts[k]->SetSlotRadius(0, 0.07f);
    skirts[k]->SetSlotRadius(1, 0.07f);
    jobs[k] = MakeJob({skirts[k].get()});
  }
  ASSERT_NE(jobs[0]->GetPiece(0)->settled, nullptr);
  jobs[1]->GetPiece(0)->settled = nullptr;
  int settled_steps = 0;
  for (int frame = 0; frame < 160; ++frame) {
    // Frames 0-39 and 100-159: the left leg pressed still into the skirt;
    // 40-99 swinging. The right leg swings from frame 60 on.
    const bool still = frame < 40 || frame >= 100;
    const float swing = still ? 0.12f : 0.25f * std::sin(float(frame) * 0.1f);
    const float right = frame < 60 ? 0.1f : 0.25f * std::cos(float(frame) * 0.13f);
    for (int k = 0; k < 2; ++k) {
      skirts[k]->SetCapsule(0, KtVector{-0.08f, 0.0f, 0.0f, 1.0f}, KtVector{-0.08f, -0.5f, swing, 1.0f}, 0.0f, 0.0f);
      skirts[k]->SetCapsule(1, KtVector{0.08f, 0.0f, 0.0f, 1.0f}, KtVector{0.08f, -0.5f, right, 1.0f}, 0.0f, 0.0f);
      if (frame == 90) skirts[k]->SetParticlePosition(3, 5, KtVector{-0.05f, -0.3f, 0.1f, 1.0f});
      if (frame == 130) skirts[k]->SetSlotRadius(0, 0.08f);
      if (frame == 120) jobs[k]->SetReset(1);
      jobs[k]->SetModelMatrix(Moved(0.0f, 0.0f, 0.0f));
      Step(jobs[k].get());
    }
    settled_steps += jobs[0]->GetPiece(0)->settled->capsules != 0 ? 1 : 0;
    for (uint32_t j = 0; j < 64; ++j) {
      const KtVector a = skirts[0]->GetParticles()[j].position, b = skirts[1]->GetParticles()[j].position;
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << "frame " << frame << ", particle " << j;
    }
  }
  // The still leg settles (else this would test nothing).
  EXPECT_GT(settled_steps, 20);
}

}  // namespace

namespace {

// A triangle with a corner past the particles is left alone and the others
// move as they would without it.
TEST(JobClothTest, TrianglesPastTheParticlesAreLeftAlone) {
  std::unique_ptr<Kt2ModelCloth> plain, fast;
  for (auto* cloth : {&plain, &fast}) {
    *cloth = std::make_unique<Kt2ModelCloth>();
    ASSERT_TRUE((*cloth)->BuildGrid(4, 6, 1, 0.02f, false));
    for (uint32_t r = 0; r < 6; ++r) {
      for (uint32_t col = 0; col < 4; ++col) (*cloth)->SetParticlePosition(col, r, Hanging(col, r));
    }
  }
  const KtCapsule capsule{{-0.2f, -0.6f, 0.05f, 1.0f}, {1.0f, -0.7f, -0.05f, 1.0f}, 0.12f};
  KtAabb box;
  ComputeCapsuleAabb(&box, capsule);
  const uint32_t n = fast->GetParticleCount();
  std::vector<ClothTriangle> with_bad(fast->GetTriangles(), fast->GetTriangles() + fast->GetTriangleCount());
  with_bad.insert(with_bad.begin() + 10, ClothTriangle{9, 10, n + 5});
  with_bad.push_back(ClothTriangle{n, 1, 2});
  std::vector<uint8_t> codes(n);
  // Such triangles have no corner map.
  std::vector<uint32_t> corners(ClothTriangleCornerWords(4, 6, uint32_t(with_bad.size())));
  EXPECT_FALSE(ClothMapTriangleCorners(with_bad.data(), uint32_t(with_bad.size()), 4, 6, corners.data()));
  const uint32_t moved_plain =
      PlainTrianglesVsCapsule(plain->GetParticles(), plain->GetTriangles(), plain->GetTriangleCount(), capsule, box);
  const uint32_t moved_fast = ClothTrianglesVsCapsule(fast->GetParticles(), n, with_bad.data(),
                                                      uint32_t(with_bad.size()), capsule, box, codes.data());
  EXPECT_GT(moved_plain, 0u);
  EXPECT_EQ(moved_fast, moved_plain);
  for (uint32_t j = 0; j < n; ++j) {
    const KtVector a = plain->GetParticles()[j].position, b = fast->GetParticles()[j].position;
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "particle " << j;
  }
}

}  // namespace

namespace {

// The work block is sized by AllocateWork for the pieces of that time: a
// piece set up again larger (more particles, triangles and rows) would be
// stepped past the block's end, so nothing is stepped until the next
// AllocateWork; then it falls as usual.
TEST(JobClothTest, APieceSetUpLargerThanTheWorkBlockWaitsForAllocateWork) {
  auto small = MakeCloth(2, 2, 0, 0.01f, Hanging);
  auto large = MakeCloth(6, 8, 0, 0.01f, Hanging);
  auto job = MakeJob({small.get()});
  Kt2ModelCloth& c = *large;
  job->SetUp(0, "grown", c.GetColumns(), c.GetRows(), c.GetParticles(), c.GetSpringCount(), c.GetSprings(),
             c.GetVerticalEnd(), c.GetStructuralEnd(), c.GetShearEnd(), c.GetTriangles(), c.GetTriangleCount(),
             c.GetSlots(), c.GetSlotCount(), -1);
  job->SetParams(0, &c.GetParams());
  const float y = c.GetParticles()[47].position.y;
  Step(job.get());
  EXPECT_EQ(c.GetParticles()[47].position.y, y) << "stepped without room for it";
  ASSERT_TRUE(job->AllocateWork());
  Step(job.get());
  Step(job.get());
  EXPECT_LT(c.GetParticles()[47].position.y, y) << "the free corner falls once the block is sized again";
}

}  // namespace
