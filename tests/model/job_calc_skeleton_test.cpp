// The skeleton job on plain arrays: composition from the pose, the rotation
// clamp, the hierarchy codes and what a joint without its update bit keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/matrix_functions.h"
#include "model/job_calc_skeleton.h"

namespace {

KtMatrix Translation(float x, float y, float z) {
  KtMatrix m;
  MatrixIdentity(&m);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

KtMatrix RotationZ(float angle) {
  KtMatrix m;
  MatrixIdentity(&m);
  MatrixRotateZ(&m, &m, std::sin(angle), std::cos(angle));
  return m;
}

struct Chain {
  explicit Chain(std::vector<int8_t> c) : codes(std::move(c)) {
    const size_t n = codes.size();
    local.resize(n);
    pose.resize(n);
    model.resize(n);
    bind.resize(n);
    inverse.resize(n);
    skin.resize(n);
    flags.assign(n, 1);
    limits.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
      MatrixIdentity(&local[i]);
      MatrixIdentity(&pose[i]);
      MatrixIdentity(&model[i]);
      MatrixIdentity(&skin[i]);
      bind[i] = Translation(0, 1, 0);  // each joint one unit above its parent
      inverse[i] = Translation(0, -float(i + 1), 0);
    }
  }
  SkeletonCalcArrays Arrays(int32_t mode = 0) {
    return SkeletonCalcArrays{mode, local.data(), pose.data(), model.data(), bind.data(), inverse.data(),
                              skin.data(), uint32_t(codes.size()), limits.data(), codes.data(), flags.data()};
  }
  std::vector<int8_t> codes;
  std::vector<KtMatrix> local, pose, model, bind, inverse, skin;
  std::vector<uint8_t> flags;
  std::vector<const JointLimit*> limits;
};

TEST(JobCalcSkeletonTest, NoJointsWritesNothing) {
  Chain c({});
  SkeletonCalcArrays a = c.Arrays();
  CalcSkeletonMatrices(a);  // nothing to touch: must simply return
  SUCCEED();
}

TEST(JobCalcSkeletonTest, StraightChainPushesOneLevelPerJointAndSkinsToIdentityAtBind) {
  Chain c({-1, -1, -1, 3});
  CalcSkeletonMatrices(c.Arrays());
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(c.model[i].m[3][1], float(i + 1)) << i;
    EXPECT_NEAR(c.skin[i].m[3][1], 0.0f, 1e-6f) << i;
    EXPECT_EQ(c.flags[i], 0xFF);
  }
  // A turn of the root carries every joint below it.
  Chain d({-1, -1, -1, 3});
  d.pose[0] = RotationZ(1.5707964f);
  CalcSkeletonMatrices(d.Arrays());
  EXPECT_NEAR(d.model[3].m[3][0], -3.0f, 1e-5f);
  EXPECT_NEAR(d.model[3].m[3][1], 1.0f, 1e-5f);
}

TEST(JobCalcSkeletonTest, SiblingsAndPopsFindTheirParents) {
  // root(-1) a(0) b(-1) c(2) d(1): a and b are children of root, c of b, d a second root.
  Chain c({-1, 0, -1, 2, 0});
  CalcSkeletonMatrices(c.Arrays());
  EXPECT_FLOAT_EQ(c.model[1].m[3][1], 2.0f);  // under root
  EXPECT_FLOAT_EQ(c.model[2].m[3][1], 2.0f);  // under root
  EXPECT_FLOAT_EQ(c.model[3].m[3][1], 3.0f);  // under b
  EXPECT_FLOAT_EQ(c.model[4].m[3][1], 1.0f);  // a root again
}

TEST(JobCalcSkeletonTest, AJointWithoutItsBitKeepsItsLocalButFollowsItsParent) {
  Chain c({-1, 1});
  c.local[1] = Translation(5, 0, 0);
  c.flags[1] = 0;
  c.pose[0] = Translation(0, 2, 0);  // the root's offset is added to its bind position
  CalcSkeletonMatrices(c.Arrays());
  EXPECT_FLOAT_EQ(c.model[0].m[3][1], 3.0f);
  EXPECT_FLOAT_EQ(c.model[1].m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(c.model[1].m[3][1], 3.0f);
  // Any mode but 0 keeps every local matrix.
  Chain d({-1, 1});
  d.local[0] = Translation(0, 7, 0);
  CalcSkeletonMatrices(d.Arrays(1));
  EXPECT_FLOAT_EQ(d.model[0].m[3][1], 7.0f);
}

TEST(JobCalcSkeletonTest, LimitsClampThePoseRotation) {
  struct Case {
    const char* what;
    float angle;
    JointLimit limit;
    float expect_angle;
  };
  const Case cases[] = {
      {"limits at 0 give the identity", 1.0f, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 0.0f},
      {"a turn inside the limits stays", 0.5f, {{-1, -1, -1, 0}, {1, 1, 1, 0}}, 0.5f},
      {"a turn past the maximum is cut to it", 1.0f, {{-0.5f, -0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}}, 0.5f},
      {"a tiny turn passes as the identity", 1e-7f, {{-1, -1, -1, 0}, {1, 1, 1, 0}}, 0.0f},
  };
  for (const Case& k : cases) {
    Chain c({0});
    c.pose[0] = RotationZ(k.angle);
    c.pose[0].m[3][0] = 0.25f;  // the offset survives the clamp
    c.limits[0] = &k.limit;
    CalcSkeletonMatrices(c.Arrays());
    EXPECT_NEAR(std::atan2(c.pose[0].m[0][1], c.pose[0].m[0][0]), k.expect_angle, 1e-5f) << k.what;
    EXPECT_FLOAT_EQ(c.pose[0].m[3][0], 0.25f) << k.what;
    EXPECT_FLOAT_EQ(c.model[0].m[3][0], 0.25f) << k.what;
  }
}

TEST(JobCalcSkeletonTest, MalformedCodesAreRefusedAndHeldAtTheStackEnds) {
  const std::vector<int8_t> pop_below = {-1, 3};
  EXPECT_FALSE(SkeletonCodesValid(pop_below.data(), 2));
  std::vector<int8_t> deep(200, -1);
  EXPECT_FALSE(SkeletonCodesValid(deep.data(), uint32_t(deep.size())));
  const std::vector<int8_t> good = {-1, -1, 0, 2};
  EXPECT_TRUE(SkeletonCodesValid(good.data(), 4));
  // The pass itself never leaves its stack on such codes.
  Chain c(std::vector<int8_t>(200, -1));
  CalcSkeletonMatrices(c.Arrays());
  EXPECT_FLOAT_EQ(c.model[127].m[3][1], 128.0f);
  Chain d({5, 0});
  CalcSkeletonMatrices(d.Arrays());
  EXPECT_FLOAT_EQ(d.model[1].m[3][1], 1.0f);
}

}  // namespace
