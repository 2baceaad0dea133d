// Feet on a stepped floor: the floor query (five rays down onto a collision
// mesh's strip triangles, or into a collision tree) and a sample character walking across a step with
// its foot IK, each toe held on the floor under it through the whole walk
// loop; without the IK the toe over the step sinks into it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "collision/world/collision_tree.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_foot_floor.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/model_description.h"

#ifndef Q7_CHARA_MODEL_DIR
#error "Q7_CHARA_MODEL_DIR names content/models/chara (tests/model/CMakeLists.txt)"
#endif

namespace {

// The quay's paving with a slab 0.15 high whose near edge runs along x at
// z = -0.5 (a character facing -z walks onto it).
constexpr char kSteppedFloor[] =
    "collision ground plane 20 20\n"
    "collision ground box 4 0.15 2 at 0 0.075 -1.5\n";
constexpr float kStepTop = 0.15f;

struct LoadedModel {
  SrdImages images;
  Kt2ResourceFile file;
  std::unique_ptr<Kt2Model> model;
};

void Load(const std::string& text, LoadedModel* out) {
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(text, "", nullptr, &out->images, &error)) << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(&out->file, out->images.srd.data(), out->images.srd.size(),
                                    out->images.srdi.empty() ? nullptr : out->images.srdi.data(),
                                    out->images.srdi.size(),
                                    out->images.srdv.empty() ? nullptr : out->images.srdv.data(),
                                    out->images.srdv.size(), Kt2ResourceFactory::GetInstance()));
  out->model = std::make_unique<Kt2Model>(Kt2ModelItemFactory::GetDefault(), 0);
  ASSERT_EQ(out->model->AddResourceFile(&out->file, nullptr, 0), 1);
  out->model->Rebuild();
}

std::string ReadCharacter(const char* name) {
  std::ifstream in(std::string(Q7_CHARA_MODEL_DIR) + "/" + name + ".desc");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Kt2ModelFootFloorTest, FloorUnderAPoint) {
  LoadedModel floor;
  ASSERT_NO_FATAL_FAILURE(Load(kSteppedFloor, &floor));
  ASSERT_EQ(floor.model->GetCollisionMeshCount(), 1u);
  EXPECT_EQ(floor.model->GetCollisionMesh(0)->GetShapeCount(), 2u);
  struct Case {
    const char* what;
    float x, y, z;
    int32_t hit;
    float height;
  } cases[] = {
      {"on the paving", 0.0f, 0.0f, 1.0f, 1, 0.0f},
      {"high above the slab", 1.0f, 3.0f, -1.5f, 1, kStepTop},
      {"a foot standing into the slab finds its top", 1.0f, 0.02f, -1.0f, 1, kStepTop},
      {"more than 1/64 before the slab's edge", 0.0f, 0.0f, -0.48f, 1, 0.0f},
      {"within 1/64 before the slab's edge a side ray finds it", 0.0f, 0.0f, -0.49f, 1, kStepTop},
      {"within 1/64 beside the slab's side", 2.01f, 0.0f, -1.5f, 1, kStepTop},
      {"more than 1/64 beside it", 2.02f, 0.0f, -1.5f, 1, 0.0f},
      {"past the paving's side", 11.0f, 0.0f, 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    float height = -99.0f;
    EXPECT_EQ(Kt2ModelFindFloor(*floor.model, KtVector{c.x, c.y, c.z, 1}, 0.5f, &height), c.hit) << c.what;
    if (c.hit != 0) {
      EXPECT_NEAR(height, c.height, 1e-5f) << c.what;
    }
  }
  // The floor's own placement counts: moved up by 1, so is what it answers.
  KtMatrix raised;
  MatrixIdentity(&raised);
  raised.m[3][1] = 1.0f;
  floor.model->GetModelScene()->SetWorldMatrix(raised);
  float height = 0.0f;
  ASSERT_EQ(Kt2ModelFindFloor(*floor.model, KtVector{1.0f, 2.0f, -1.5f, 1}, 0.5f, &height), 1);
  EXPECT_NEAR(height, 1.0f + kStepTop, 1e-5f);
}

// The same five rays into a collision tree of the tree's own entries: the
// paving as two triangles, a step as a box, a post as a capsule, in a space
// the world matrix moves.
TEST(Kt2ModelFootFloorTest, FloorInACollisionTree) {
  KtCollisionTree tree;
  const KtAabb bounds{{-8, -8, -8, 1}, {8, 8, 8, 1}};
  ASSERT_EQ(tree.Init(&bounds, 4, 4, 4, 0, nullptr), 1);
  KtTriangle paving[2];
  MakeTriangle(&paving[0], KtVector{-4, 0, -4, 1}, KtVector{4, 0, -4, 1}, KtVector{-4, 0, 4, 1});
  MakeTriangle(&paving[1], KtVector{4, 0, -4, 1}, KtVector{-4, 0, 4, 1}, KtVector{4, 0, 4, 1});
  const KtAabb step{{-2, 0, -2.5f, 1}, {2, kStepTop, -0.5f, 1}};
  const KtCapsule post{{3, 0, 3, 1}, {3, 1, 3, 1}, 0.25f};
  ASSERT_EQ(tree.AddTriangle(&paving[0], 0), 1);
  ASSERT_EQ(tree.AddTriangle(&paving[1], 0), 1);
  ASSERT_EQ(tree.AddBox(&step, 0), 1);
  ASSERT_EQ(tree.AddCapsule(&post, 0), 1);
  KtMatrix world;
  MatrixIdentity(&world);
  struct Case {
    const char* what;
    float x, y, z;
    int32_t hit;
    float height;
  } cases[] = {
      {"on the paving", 0.0f, 0.0f, 1.0f, 1, 0.0f},
      {"standing into the step", 1.0f, 0.02f, -1.0f, 1, kStepTop},
      {"within 1/64 of the step's edge", 0.0f, 0.0f, -0.49f, 1, kStepTop},
      {"on the post's top, found a reach above", 3.0f, 1.0f, 3.0f, 1, 1.25f},
      {"beside the paving", 5.0f, 0.0f, 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    float height = -99.0f;
    EXPECT_EQ(Kt2ModelFindFloor(tree.GetRoot(), world, KtVector{c.x, c.y, c.z, 1}, 0.5f, &height), c.hit) << c.what;
    EXPECT_NEAR(height, c.hit != 0 ? c.height : -99.0f, 1e-5f) << c.what;
  }
  // The tree's space raised by 1 and moved 10 along x: so is the floor.
  world.m[3][0] = 10.0f;
  world.m[3][1] = 1.0f;
  float height = 0.0f;
  ASSERT_EQ(Kt2ModelFindFloor(tree.GetRoot(), world, KtVector{11.0f, 1.0f, -1.0f, 1}, 0.5f, &height), 1);
  EXPECT_NEAR(height, 1.0f + kStepTop, 1e-5f);
  EXPECT_EQ(Kt2ModelFindFloor(tree.GetRoot(), world, KtVector{1.0f, 1.0f, -1.0f, 1}, 0.5f, &height), 0);
}

// Walks Talvi's walk loop (frames 60-119) from z = 0.3 to z = -1.5 across
// the slab's edge; returns the largest gap between a toe and the floor under
// it (plus the toe's rest height) over the walk, and whether the knees kept
// their limits.
float WalkAcrossTheStep(bool with_ik, bool* knees_in_limits) {
  LoadedModel floor, talvi;
  Load(kSteppedFloor, &floor);
  Load(ReadCharacter("talvi"), &talvi);
  if (talvi.model == nullptr || floor.model == nullptr) return 1e9f;
  Kt2Model& m = *talvi.model;
  Kt2ModelAnimation* animation = m.CreateAnimation(1, 256, 16);
  Kt2ModelFootFloor feet;
  EXPECT_EQ(feet.SetUp(&m), 1);
  Kt2ModelSkeletonManager* skeletons = m.GetModelScene()->GetSkeletonManager();
  const int32_t toes[2] = {skeletons->FindJoint("TOE1_R"), skeletons->FindJoint("TOE1_L")};
  const int32_t knees[2] = {skeletons->FindJoint("CLANK_R"), skeletons->FindJoint("CLANK_L")};
  float worst = 0.0f;
  *knees_in_limits = true;
  for (int32_t f = 0; f < 60; ++f) {
    animation->GetTrack(0)->time = float(60 + f);
    m.StartAnimation();
    m.ApplyAnimation(0);
    m.UpdateSkeleton(0);
    m.FinishSkeleton();
    const float z = 0.3f - 0.03f * float(f);
    if (with_ik) {
      EXPECT_TRUE(feet.Place(m, *floor.model, 0.0f, 0.0f, z, 0.0f, 1.0f)) << "frame " << f;
      m.UpdateSkeleton(0);
      m.FinishSkeleton();
    } else {
      m.GetModelScene()->SetWorldMatrix(Kt2ModelStandingMatrix(0.0f, 0.0f, z, 0.0f, 1.0f));
    }
    const KtMatrix& world = m.GetModelScene()->GetWorldMatrix();
    for (int32_t foot = 0; foot < 2; ++foot) {
      const KtMatrix* toe = skeletons->GetMatrix(uint32_t(toes[foot]), Kt2ModelSkeletonManager::kModel);
      KtVector local{toe->m[3][0], toe->m[3][1], toe->m[3][2], 1.0f}, at;
      Vec4Transform(&at, &local, &world);
      float under = 0.0f;
      EXPECT_EQ(Kt2ModelFindFloor(*floor.model, at, 0.5f, &under), 1) << "frame " << f;
      // The toe joint rests 0.018 above the soles.
      const float gap = std::fabs(at.y - (under + 0.018f));
      worst = std::max(worst, gap);
      // A knee bends forward only: its local x rotation stays at 0 or more
      // (the y row's z component is sin of the bend in row-vector order).
      const KtMatrix* knee = skeletons->GetMatrix(uint32_t(knees[foot]), Kt2ModelSkeletonManager::kLocal);
      if (knee->m[1][2] < -0.02f) *knees_in_limits = false;
    }
  }
  return worst;
}

TEST(Kt2ModelFootFloorTest, FootIkKeepsBothToesOnASteppedFloorThroughAWalk) {
  bool knees = false;
  const float with_ik = WalkAcrossTheStep(true, &knees);
  EXPECT_LT(with_ik, 0.01f) << "a toe left the floor under it";
  EXPECT_TRUE(knees) << "a knee bent backwards";
  const float without = WalkAcrossTheStep(false, &knees);
  EXPECT_GT(without, kStepTop * 0.5f) << "the walk must step onto the slab for the test to show anything";
}

TEST(Kt2ModelFootFloorTest, OneFootOnTheStepOneOnThePaving) {
  LoadedModel floor, veska;
  ASSERT_NO_FATAL_FAILURE(Load(kSteppedFloor, &floor));
  ASSERT_NO_FATAL_FAILURE(Load(ReadCharacter("veska"), &veska));
  Kt2Model& m = *veska.model;
  Kt2ModelFootFloor feet;
  ASSERT_EQ(feet.SetUp(&m), 1);
  // Turned a quarter, standing on the slab's edge: the left foot over the slab.
  for (int32_t f = 0; f < 3; ++f) {
    m.UpdateSkeleton(0);
    m.FinishSkeleton();
    ASSERT_TRUE(feet.Place(m, *floor.model, 0.0f, 0.0f, -0.5f, 90.0f, 1.0f));
    m.UpdateSkeleton(0);
    m.FinishSkeleton();
  }
  EXPECT_NEAR(feet.GetBaseHeight(), 0.0f, 1e-6f) << "the base stands on the lower floor";
  EXPECT_NEAR(feet.GetTarget(1).y - feet.GetTarget(0).y, kStepTop, 1e-5f) << "left toe up on the slab";
  Kt2ModelSkeletonManager* skeletons = m.GetModelScene()->GetSkeletonManager();
  const KtMatrix& world = m.GetModelScene()->GetWorldMatrix();
  for (int32_t foot = 0; foot < 2; ++foot) {
    const KtMatrix* toe =
        skeletons->GetMatrix(uint32_t(skeletons->FindJoint(foot == 0 ? "TOE1_R" : "TOE1_L")), Kt2ModelSkeletonManager::kModel);
    KtVector local{toe->m[3][0], toe->m[3][1], toe->m[3][2], 1.0f}, at;
    Vec4Transform(&at, &local, &world);
    EXPECT_NEAR(at.y, feet.GetTarget(foot).y, 0.01f) << "foot " << foot;
  }
}

TEST(Kt2ModelFootFloorTest, NoFloorOrNoFootJointsLeaveTheCharacterAlone) {
  LoadedModel bare, veska;
  ASSERT_NO_FATAL_FAILURE(Load("joint ROOT\n", &bare));
  ASSERT_NO_FATAL_FAILURE(Load(ReadCharacter("veska"), &veska));
  Kt2ModelFootFloor none;
  EXPECT_EQ(none.SetUp(bare.model.get()), 0);
  Kt2ModelFootFloor feet;
  ASSERT_EQ(feet.SetUp(veska.model.get()), 1);
  veska.model->UpdateSkeleton(0);
  veska.model->FinishSkeleton();
  // The floor model has no collision mesh: the base keeps its height, no IK.
  EXPECT_FALSE(feet.Place(*veska.model, *bare.model, 1.0f, 0.25f, 2.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(veska.model->GetModelScene()->GetWorldMatrix().m[3][1], 0.25f);
  EXPECT_FLOAT_EQ(veska.model->GetModelScene()->GetWorldMatrix().m[3][0], 1.0f);
}

}  // namespace
