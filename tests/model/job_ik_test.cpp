// The IK job: a two-bone leg reaching its target within its limits, blending,
// the iteration floor, the guards on members, targets and a singular system;
// and the foot IK keeping both toes on a stepped floor through a walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/matrix_functions.h"
#include "model/job_ik.h"
#include "model/kt2_model.h"
#include "model/kt2_model_foot_ik.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/rotation_vector.h"
#include "model_test_support.h"

namespace {

KtMatrix At(float x, float y, float z) {
  KtMatrix m;
  MatrixIdentity(&m);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// hip (x, z) -> knee (x, 0 .. 3 rad) -> foot (effector of target 0).
struct Leg {
  KtJobIk job{3, 1};
  Leg() {
    job.AddMember(-1);
    job.SetRotationAxes(0, 1, 0, 1);
    job.AddMember(0);
    job.SetRotationAxes(1, 1, 0, 0);
    job.SetMinAngles(1, 0.0f, -0.5f, -0.5f);
    job.SetMaxAngles(1, 3.0f, 0.5f, 0.5f);
    job.AddMember(1);
    job.SetEffector(2, 0);
    job.Prepare();
    Pose();
  }
  void Pose() {
    job.SetMemberMatrix(0, At(0, 0, 0));
    job.SetMemberMatrix(1, At(0, -1, 0.02f));
    job.SetMemberMatrix(2, At(0, -1, -0.02f));
  }
  KtVector Foot() const {
    KtMatrix m = *job.GetOutputMatrix(2);
    MatrixMultiply(&m, &m, job.GetOutputMatrix(1));
    MatrixMultiply(&m, &m, job.GetOutputMatrix(0));
    return ktv::Row(m, 3);
  }
};

TEST(JobIkTest, ATwoBoneLegReachesItsTargetWithinToleranceAndLimits) {
  const KtVector targets[] = {{0.3f, -1.5f, 0.4f, 1}, {-0.2f, -1.2f, -0.3f, 1}, {0.0f, -1.9f, 0.1f, 1}};
  for (const KtVector& t : targets) {
    Leg leg;
    leg.job.SetIterations(60);
    leg.job.SetTargetPosition(0, t);
    leg.job.Solve();
    const KtVector foot = leg.Foot();
    const float d = ktv::Length3(ktv::Sub(foot, t));
    EXPECT_LT(d, 0.011f) << t.x << " " << t.y << " " << t.z << " after " << leg.job.GetLastIterationCount();
    // The knee bends only one way and no further than its limit.
    KtQuaternion q;
    QuaternionFromMatrix(&q, leg.job.GetOutputMatrix(1));
    const KtVector v = RotationVectorFromQuaternion(q.w < 0 ? KtQuaternion{-q.x, -q.y, -q.z, -q.w} : q);
    EXPECT_GE(2.0f * v.x, -1e-4f);
    EXPECT_LE(2.0f * v.x, 3.0f + 1e-4f);
  }
  // Out of reach: the leg stretches toward it and stops at the limit, no further.
  Leg far;
  far.job.SetIterations(30);
  far.job.SetTargetPosition(0, KtVector{0, -5, 0, 1});
  far.job.Solve();
  EXPECT_LT(far.Foot().y, -1.95f);
  EXPECT_TRUE(std::isfinite(far.Foot().x));
}

TEST(JobIkTest, BlendZeroReturnsTheInputAndIterationsAreAtLeastOne) {
  Leg leg;
  leg.job.SetBlend(0.0f);
  leg.job.SetTargetPosition(0, KtVector{0.5f, -1.0f, 0.5f, 1});
  leg.job.Solve();
  for (int m = 0; m < 3; ++m) {
    KtMatrix input = m == 0 ? At(0, 0, 0) : (m == 1 ? At(0, -1, 0.02f) : At(0, -1, -0.02f));
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(leg.job.GetOutputMatrix(m)->m[r][c], input.m[r][c], 1e-6f);
    }
  }
  leg.job.SetIterations(0);
  EXPECT_EQ(leg.job.GetIterations(), 1);
  leg.job.SetIterations(-4);
  EXPECT_EQ(leg.job.GetIterations(), 1);
  leg.job.SetBlend(1.0f);
  leg.job.Solve();
  EXPECT_EQ(leg.job.GetLastIterationCount(), 1);
}

TEST(JobIkTest, MembersPastCapacityTargetsWithoutEffectorAndZeroDampingAreHandled) {
  KtJobIk job(2, 2);
  EXPECT_EQ(job.AddMember(-1), 0);
  EXPECT_EQ(job.AddMember(5), -1) << "a parent that is no member";
  EXPECT_EQ(job.AddMember(0), 1);
  EXPECT_EQ(job.AddMember(1), -1) << "past the capacity";
  job.SetRotationAxes(7, 1, 1, 1);  // no such member: ignored
  job.SetRotationAxes(0, 1, 0, 0);
  job.SetEffector(1, 0);
  job.SetEffector(1, 9);  // no such target: ignored
  job.SetMemberMatrix(1, At(0, -1, 0));
  job.Prepare();  // target 1 has no effector
  EXPECT_EQ(job.GetChainHead(0), 0);
  EXPECT_EQ(job.GetChainHead(1), -1);
  job.SetDamping(0.0f);
  // The effector already on its target: the normal matrix is singular.
  job.SetTargetPosition(0, KtVector{0, -1, 0, 1});
  job.SetIterations(3);
  job.Solve();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(job.GetOutputMatrix(1)->m[r][c]));
  }
  EXPECT_EQ(job.GetOutputMatrix(5)->m[0][0], 1.0f) << "identity for an index that names no member";
}

// A cold run whose inputs are the bytes of an earlier one is given that run's
// answer; the answer is the one a run of its own gives, bit for bit, and any
// input changed (by one step of a float, or a setting) is solved afresh.
TEST(JobIkTest, ARunWithTheInputsOfAnEarlierOneGetsTheAnswerAFreshRunGives) {
  const KtVector a{0.3f, -1.5f, 0.4f, 1}, b{-0.2f, -1.2f, -0.3f, 1};
  auto expect_same = [](const KtJobIk& got, const KtJobIk& want, const char* what) {
    EXPECT_EQ(got.GetLastIterationCount(), want.GetLastIterationCount()) << what;
    for (int m = 0; m < 3; ++m) {
      EXPECT_EQ(std::memcmp(got.GetOutputMatrix(m), want.GetOutputMatrix(m), sizeof(KtMatrix)), 0) << what << " " << m;
      EXPECT_EQ(std::memcmp(&got.GetMember(m)->local, &want.GetMember(m)->local, sizeof(KtMatrix)), 0)
          << what << ": the working pose " << m;
    }
  };
  auto fresh = [](const KtVector& target, float tolerance) {
    auto leg = std::make_unique<Leg>();
    leg->job.SetIterations(60);
    leg->job.SetTolerance(tolerance);
    leg->job.SetTargetPosition(0, target);
    leg->job.Solve();
    return leg;
  };
  Leg leg;
  leg.job.SetIterations(60);
  for (const KtVector& t : {a, b}) {
    leg.Pose();
    leg.job.SetTargetPosition(0, t);
    leg.job.Solve();
  }
  EXPECT_EQ(leg.job.GetRememberedRunCount(), 0u);
  leg.Pose();
  leg.job.SetTargetPosition(0, a);
  leg.job.Solve();
  EXPECT_EQ(leg.job.GetRememberedRunCount(), 1u);
  expect_same(leg.job, fresh(a, 0.01f)->job, "a again");
  // The working pose left by the run is its input now: not the same run.
  leg.job.Solve();
  EXPECT_EQ(leg.job.GetRememberedRunCount(), 1u);
  leg.Pose();
  const KtVector nudged{std::nextafter(a.x, 1.0f), a.y, a.z, 1};
  leg.job.SetTargetPosition(0, nudged);
  leg.job.Solve();
  EXPECT_EQ(leg.job.GetRememberedRunCount(), 1u);
  expect_same(leg.job, fresh(nudged, 0.01f)->job, "a target one step away");
  leg.Pose();
  leg.job.SetTargetPosition(0, a);
  leg.job.SetTolerance(0.02f);
  leg.job.Solve();
  EXPECT_EQ(leg.job.GetRememberedRunCount(), 1u);
  expect_same(leg.job, fresh(a, 0.02f)->job, "another tolerance");
  // A new structure forgets the runs before it.
  leg.job.Prepare();
  leg.job.SetTolerance(0.01f);
  leg.Pose();
  leg.job.Solve();
  EXPECT_EQ(leg.job.GetRememberedRunCount(), 1u);
}

const char kLegs[] =
    "joint RESERVE at 0 0 0\n"
    "joint WAIST parent RESERVE at 0 1 0\n"
    "joint THIGH_R parent WAIST at -0.15 0.95 0\n"
    "joint CLANK_R parent THIGH_R at -0.15 0.5 0.1\n"
    "joint TOE1_R parent CLANK_R at -0.15 0.05 0.12\n"
    "joint THIGH_L parent WAIST at 0.15 0.95 0\n"
    "joint TWIST_L parent THIGH_L at 0.15 0.7 -0.01\n"
    "joint CLANK_L parent TWIST_L at 0.15 0.5 -0.03\n"
    "joint TOE1_L parent CLANK_L at 0.15 0.05 -0.12\n";

TEST(Kt2ModelFootIkTest, SetUpMapsTheJointsAndOffsetsSkippedOnes) {
  auto file = q7test::LoadModelDescription(kLegs);
  ASSERT_NE(file, nullptr);
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&file->file, nullptr, 0);
  model.Rebuild();
  Kt2ModelFootIk ik;
  ASSERT_EQ(ik.SetUp(&model), 1);
  EXPECT_EQ(ik.GetSkippedCount(2), 0) << "CLANK_R is THIGH_R's child";
  EXPECT_FALSE(ik.HasOffset(2));
  EXPECT_EQ(ik.GetSkippedCount(5), 1) << "TWIST_L lies between THIGH_L and CLANK_L";
  EXPECT_TRUE(ik.HasOffset(5));
  // A skeleton without the leg joints: set-up fails and Calc and Apply do nothing.
  auto other = q7test::LoadModelDescription("joint RESERVE at 0 0 0\njoint WAIST parent RESERVE at 0 1 0\n");
  Kt2Model bare(nullptr, 0);
  bare.AddResourceFile(&other->file, nullptr, 0);
  bare.Rebuild();
  Kt2ModelFootIk missing;
  EXPECT_EQ(missing.SetUp(&bare), 0);
  missing.SetTargetsAndCalc(KtVector{0, 0, 0, 1}, KtVector{0, 0, 0, 1}, 0.01f, 10);
  missing.Apply();
  EXPECT_NE(missing.GetFlags() & Kt2ModelFootIk::kFlagSkipped, 0u);
  // Blend 0 skips Calc and Apply alike.
  ik.SetBlend(0.0f);
  ik.Calc();
  EXPECT_NE(ik.GetFlags() & Kt2ModelFootIk::kFlagSkipped, 0u);
}

float Floor(float z) { return z >= 0.5f ? 0.12f : 0.0f; }

TEST(Kt2ModelFootIkTest, BothToesStayOnASteppedFloorThroughAWalk) {
  auto file = q7test::LoadModelDescription(kLegs);
  ASSERT_NE(file, nullptr);
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&file->file, nullptr, 0);
  model.Rebuild();
  Kt2ModelSkeletonManager& s = *model.GetModelScene()->GetSkeletonManager();
  Kt2ModelFootIk ik;
  ASSERT_EQ(ik.SetUp(&model), 1);
  const int32_t toe_r = s.FindJoint("TOE1_R"), toe_l = s.FindJoint("TOE1_L");
  const int32_t root = s.FindJoint("RESERVE");
  float worst = 0.0f;
  for (int frame = 0; frame < 90; ++frame) {
    // The walk: the body moves forward, the feet keep their stride.
    const float z = float(frame) * 0.01f;
    KtMatrix* pose = s.GetMatrix(uint32_t(root), Kt2ModelSkeletonManager::kPose);
    MatrixIdentity(pose);
    pose->m[3][2] = z;
    s.SetJointFlagByIndex(uint32_t(root), 1);
    model.UpdateSkeleton();
    model.FinishSkeleton();
    KtVector right = ktv::Row(*s.GetMatrix(uint32_t(toe_r), Kt2ModelSkeletonManager::kModel), 3);
    KtVector left = ktv::Row(*s.GetMatrix(uint32_t(toe_l), Kt2ModelSkeletonManager::kModel), 3);
    right.y = Floor(right.z);
    left.y = Floor(left.z);
    ik.SetTargetsAndCalc(right, left, 0.005f, 10);
    ik.Apply();
    model.UpdateSkeleton();
    model.FinishSkeleton();
    const KtVector r = ktv::Row(*s.GetMatrix(uint32_t(toe_r), Kt2ModelSkeletonManager::kModel), 3);
    const KtVector l = ktv::Row(*s.GetMatrix(uint32_t(toe_l), Kt2ModelSkeletonManager::kModel), 3);
    worst = std::max({worst, std::fabs(r.y - right.y), std::fabs(l.y - left.y)});
    EXPECT_LT(std::fabs(r.y - right.y), 0.02f) << "frame " << frame << " right toe";
    EXPECT_LT(std::fabs(l.y - left.y), 0.02f) << "frame " << frame << " left toe";
    model.FlipSkeletonBuffers();
  }
  RecordProperty("worst_toe_error", std::to_string(worst));
}

}  // namespace
