// The cloth manager through a model: particles pinned on joints, capsules on
// two joints (descriptions refuse unknown joints), a frame of update and apply, the wind, a rate of 0, and a
// manager deleted while it waits on the pending list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/matrix_functions.h"
#include "model/job_cloth.h"
#include "model/kt2_model.h"
#include "model/kt2_model_cloth.h"
#include "model/kt2_model_cloth_manager.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model_test_support.h"

namespace {

// A strand of four joints hanging from the head, pinned at its top only, and
// a capsule along the body.
const char kCharacter[] =
    "joint root at 0 0 0\n"
    "joint head parent root at 0 1.6 0\n"
    "joint h0 parent head at 0 1.6 -0.1\n"
    "joint h1 parent h0 at 0 1.4 -0.1\n"
    "joint h2 parent h1 at 0 1.2 -0.1\n"
    "joint h3 parent h2 at 0 1.0 -0.1\n"
    "cloth hair 1 4 root head thickness 0.02\n"
    "pin hair 0 0 h0 mobility 0\n"
    "pin hair 0 1 h1\n"
    "pin hair 0 2 h2\n"
    "pin hair 0 3 h3\n"
    "capsule hair root head 0.08 extend 0.1 0\n";

struct Character {
  std::unique_ptr<q7test::LoadedModelFile> file = q7test::LoadModelDescription(kCharacter);
  std::unique_ptr<Kt2Model> model;
  Character() {
    model = std::make_unique<Kt2Model>(nullptr, 0);
    model->AddResourceFile(&file->file, nullptr, 0);
    model->Rebuild();
  }
  Kt2ModelSkeletonManager& Skeletons() { return *model->GetModelScene()->GetSkeletonManager(); }
  Kt2ModelClothManager& Cloth() { return *model->GetModelScene()->GetClothManager(); }
  void Frame(float rate) {
    model->UpdateSkeleton();
    model->FinishSkeleton();
    model->UpdateCloth(rate);
    model->FinishCloth();
  }
};

TEST(Kt2ModelClothManagerTest, PinsAndCapsulesBindToJoints) {
  Character c;
  Kt2ModelClothManager& m = c.Cloth();
  EXPECT_EQ(m.GetClothCount(), 1u);
  EXPECT_EQ(m.GetPinCount(), 4u);
  EXPECT_EQ(m.GetCapsuleCount(), 1u);
  Kt2ModelCloth* hair = m.GetCloth(0);
  EXPECT_EQ(m.GetCloth(1), nullptr);
  EXPECT_FLOAT_EQ(hair->GetParticle(0, 3)->position.y, 1.0f);
  EXPECT_FLOAT_EQ(hair->GetSprings()[0].rest_length, 0.2f);
  const ClothCapsule& capsule = hair->GetSlots()[0];
  EXPECT_NEAR(capsule.a.y, -0.16f, 1e-5f) << "end A extended by 0.1 of the axis";
  EXPECT_FLOAT_EQ(capsule.b.y, 1.6f);
  EXPECT_FLOAT_EQ(capsule.radius, 0.08f);
  EXPECT_FLOAT_EQ(hair->GetRootMatrix().m[3][1], 1.6f) << "the root joint's bind world matrix";
}

TEST(Kt2ModelClothManagerTest, AFrameMovesTheDrivenJointsAndKeepsThePinnedOne) {
  Character c;
  Kt2ModelSkeletonManager& s = c.Skeletons();
  c.Cloth().SetWind(KtVector{0, 0, -1, 0}, 4.0f, 0.0f, 1.0f);
  for (int i = 0; i < 30; ++i) c.Frame(60.0f);
  EXPECT_FLOAT_EQ(c.Cloth().GetWindVector().z, -4.0f) << "no variation: the base strength";
  const int32_t h0 = s.FindJoint("h0"), h3 = s.FindJoint("h3");
  const KtMatrix& top = *s.GetMatrix(uint32_t(h0), Kt2ModelSkeletonManager::kModel);
  const KtMatrix& tip = *s.GetMatrix(uint32_t(h3), Kt2ModelSkeletonManager::kModel);
  EXPECT_NEAR(top.m[3][1], 1.6f, 1e-5f);
  EXPECT_NEAR(top.m[3][2], -0.1f, 1e-5f);
  EXPECT_LT(tip.m[3][2], -0.1f - 0.02f) << "the wind blew the tip back, away from the body";
  // The skinning matrix follows the written model matrix.
  KtMatrix expect;
  MatrixMultiply(&expect, s.GetInverseBind(uint32_t(h3)), &tip);
  const KtMatrix& skin = *s.GetMatrix(uint32_t(h3), Kt2ModelSkeletonManager::kSkinning);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(skin.m[3][k], expect.m[3][k], 1e-5f);
  // Blown into the body, the strand stays outside its capsule.
  c.Cloth().SetWind(KtVector{0, 0, 1, 0}, 8.0f, 0.0f, 1.0f);
  for (int i = 0; i < 60; ++i) {
    c.Frame(60.0f);
    for (const char* name : {"h1", "h2", "h3"}) {
      const KtMatrix& m = *s.GetMatrix(uint32_t(s.FindJoint(name)), Kt2ModelSkeletonManager::kModel);
      // Distance to the capsule's axis, from y -0.16 to 1.6 on x = z = 0.
      const float y = std::min(std::max(m.m[3][1], -0.16f), 1.6f) - m.m[3][1];
      const float d = std::sqrt(m.m[3][0] * m.m[3][0] + y * y + m.m[3][2] * m.m[3][2]);
      EXPECT_GE(d, 0.08f - 1e-3f) << name << " frame " << i;
    }
  }
  // A negative wind strength gives no wind at all.
  c.Cloth().SetWind(KtVector{0, 0, 1, 0}, -1.0f, 0.0f, 1.0f);
  c.Frame(60.0f);
  EXPECT_EQ(c.Cloth().GetWindVector().z, 0.0f);
}

TEST(Kt2ModelClothManagerTest, ARateOfZeroStepsAtSixtyAndADeletedManagerLeavesThePendingList) {
  Character c;
  c.model->UpdateSkeleton();
  c.model->FinishSkeleton();
  c.model->UpdateCloth(0.0f);
  Kt2ModelClothManager::ApplyPending();
  EXPECT_FLOAT_EQ(c.Cloth().GetJob()->GetTimeStep(), 1.0f / 60.0f);
  EXPECT_TRUE(std::isfinite(c.Cloth().GetCloth(0)->GetParticle(0, 3)->position.y));
  {
    Character gone;
    gone.model->UpdateSkeleton();
    gone.model->FinishSkeleton();
    gone.model->UpdateCloth(60.0f);
  }  // deleted before the frame's end
  Kt2ModelClothManager::ApplyPending();  // must not reach the deleted manager
  SUCCEED();
}

}  // namespace
