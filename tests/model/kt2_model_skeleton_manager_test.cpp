// Skeletons merged by the manager: attachment by joint name (order, depths,
// hierarchy codes), the guards on attachments, key maps, limits by joint
// order, and a posed frame through the job.
#include <gtest/gtest.h>

#include <string>

#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model_test_support.h"

namespace {

struct Loaded {
  std::unique_ptr<q7test::LoadedModelFile> file;
  std::unique_ptr<Kt2Model> model;
  Kt2ModelSkeletonManager* skeletons = nullptr;
};

Loaded Load(const std::string& text) {
  Loaded l;
  l.file = q7test::LoadModelDescription(text);
  if (l.file == nullptr) return l;
  l.model = std::make_unique<Kt2Model>(nullptr, 0);
  l.model->AddResourceFile(&l.file->file, nullptr, 0);
  l.model->Rebuild();
  l.skeletons = l.model->GetModelScene()->GetSkeletonManager();
  return l;
}

std::string Names(Kt2ModelSkeletonManager* s) {
  std::string out;
  for (uint32_t j = 0; j < s->GetJointCount(); ++j) out += std::string(j ? " " : "") + s->GetJointName(j);
  return out;
}

const char kBodyAndHair[] =
    "skeleton body\n"
    "joint root at 0 0 0\n"
    "joint spine parent root at 0 1 0\n"
    "joint head parent spine at 0 2 0 limits -10 10 -180 180 -180 180\n"
    "joint arm parent spine at 1 1.5 0\n"
    "skeleton hair attach head\n"
    "joint hair0 at 0 2.2 0 limits -180 180 -20 20 -180 180\n"
    "joint hair1 parent hair0 at 0 2 0.1\n";

TEST(Kt2ModelSkeletonManagerTest, AnAttachedSkeletonFollowsItsJointOneLevelDeeper) {
  Loaded l = Load(kBodyAndHair);
  ASSERT_NE(l.skeletons, nullptr);
  Kt2ModelSkeletonManager& s = *l.skeletons;
  EXPECT_EQ(s.GetSkeletonCount(), 2u);
  EXPECT_EQ(Names(&s), "root spine head hair0 hair1 arm");
  const uint8_t depths[] = {0, 1, 2, 3, 4, 2};
  const int8_t codes[] = {-1, -1, -1, -1, 2, 2};
  for (uint32_t j = 0; j < 6; ++j) {
    EXPECT_EQ(s.GetDepth(j), depths[j]) << s.GetJointName(j);
    EXPECT_EQ(s.GetBranchEnd(j), codes[j]) << s.GetJointName(j);
  }
  EXPECT_EQ(s.GetParent(3), 2) << "hair0 hangs from head";
  EXPECT_EQ(s.GetParent(5), 1) << "arm is back under spine";
  // Limits by joint order: head's and hair0's, nobody else's.
  ASSERT_NE(s.GetLimit(2), nullptr);
  EXPECT_NEAR(s.GetLimit(2)->maximum.x, 10.0f * 3.1415927f / 180.0f, 1e-6f);
  ASSERT_NE(s.GetLimit(3), nullptr);
  EXPECT_NEAR(s.GetLimit(3)->minimum.y, -20.0f * 3.1415927f / 180.0f, 1e-6f);
  EXPECT_EQ(s.GetLimit(0), nullptr);
  EXPECT_EQ(s.GetLimit(4), nullptr);
  // The bind pose through the job: every joint where the description put it.
  l.model->UpdateSkeleton();
  l.model->FinishSkeleton();
  const float expect[6][3] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2.2f, 0}, {0, 2, 0.1f}, {1, 1.5f, 0}};
  for (uint32_t j = 0; j < 6; ++j) {
    const KtMatrix& m = *s.GetMatrix(j, Kt2ModelSkeletonManager::kModel);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[3][k], expect[j][k], 1e-5f) << s.GetJointName(j);
    const KtMatrix& skin = *s.GetMatrix(j, Kt2ModelSkeletonManager::kSkinning);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(skin.m[3][k], 0.0f, 1e-5f) << s.GetJointName(j);
  }
}

TEST(Kt2ModelSkeletonManagerTest, AttachmentGuards) {
  struct Case {
    const char* what;
    const char* text;
    uint32_t joints;
  };
  const Case cases[] = {
      {"an attach name found in two skeletons attaches once",
       "skeleton a\njoint x at 0 0 0\nskeleton b\njoint x2 at 0 0 0\njoint x parent x2 at 0 1 0\n"
       "skeleton c attach x\njoint c0 at 0 2 0\n",
       4},
      {"two skeletons attached to each other: one becomes a root",
       "skeleton a attach b0\njoint a0 at 0 0 0\nskeleton b attach a0\njoint b0 at 0 1 0\n", 2},
      {"an attach name that is no joint leaves a root", "skeleton a attach nowhere\njoint a0 at 0 0 0\n", 1},
  };
  for (const Case& k : cases) {
    Loaded l = Load(k.text);
    ASSERT_NE(l.skeletons, nullptr) << k.what;
    EXPECT_EQ(l.skeletons->GetJointCount(), k.joints) << k.what << ": " << Names(l.skeletons);
    std::vector<int8_t> codes;
    for (uint32_t j = 0; j < l.skeletons->GetJointCount(); ++j) codes.push_back(l.skeletons->GetBranchEnd(j));
    EXPECT_TRUE(SkeletonCodesValid(codes.data(), uint32_t(codes.size()))) << k.what;
  }
}

TEST(Kt2ModelSkeletonManagerTest, JointKeysMapSlotsAndPosesMoveJoints) {
  Loaded l = Load(kBodyAndHair);
  ASSERT_NE(l.skeletons, nullptr);
  Kt2ModelSkeletonManager& s = *l.skeletons;
  const uint32_t hashes[2] = {KtStringHash("arm"), KtStringHash("nothing")};
  s.MapJointKeys(hashes, 2);
  EXPECT_EQ(s.GetSlotJoint(0), 5);
  EXPECT_EQ(s.GetSlotJoint(1), -1);
  EXPECT_EQ(s.GetSlotJoint(2), -1);
  EXPECT_EQ(s.GetJointKey(0), KtStringHash("root") * Kt2ModelSkeletonManager::kJointKeyFactor);
  // A pose offset on spine carries everything below it; the other set is untouched.
  KtMatrix* pose = s.GetMatrix(1, Kt2ModelSkeletonManager::kPose);
  pose->m[3][0] = 0.5f;
  s.SetJointFlagByIndex(1, 1);
  l.model->UpdateSkeleton();
  l.model->FinishSkeleton();
  EXPECT_NEAR(s.GetMatrix(4, Kt2ModelSkeletonManager::kModel)->m[3][0], 0.5f, 1e-5f);
  EXPECT_NEAR(s.GetMatrix(4, Kt2ModelSkeletonManager::kModel, 1)->m[3][0], 0.0f, 1e-5f);
}

}  // namespace
