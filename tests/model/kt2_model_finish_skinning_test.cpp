// The skinning matrices reach the drawer: after the skeleton (and the cloth
// laid onto its joints), Kt2Model::FinishSkinning hands each skinned mesh the
// skinning matrices of the joints its vertex buffer names, in that order; a
// cloth mesh's vertices then land on the solved particles.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model_test_support.h"
#include "resource/vertex_buffer.h"
#include "support/log_capture.h"

namespace {

// Records what each mesh was handed last.
class RecordingDrawer : public Kt2IModelMeshDrawer {
 public:
  void SetBoneMatrices(const Kt2ModelMesh* mesh, const KtMatrix* matrices, uint32_t count) override {
    bones[mesh].assign(matrices, matrices + count);
    ++calls;
  }
  std::map<const Kt2ModelMesh*, std::vector<KtMatrix>> bones;
  int calls = 0;
};

const char* const kFigure = R"(material m color 1 1 1
joint root at 0 0 0
joint arm parent root at 0 1 0
joint sk0 parent root at -0.5 1 0
joint sk1 parent root at 0.5 1 0
joint sk2 parent root at -0.5 1 -0.5
joint sk3 parent root at 0.5 1 -0.5
mesh limb box 0.1 1 0.1 material m joints root arm along y at 0 0.5 0
mesh plain box 1 1 1 material m
mesh cape cloth cape material m double-sided
tree t
node body mesh limb mesh plain mesh cape
cloth cape 2 2 root root
pin cape 0 0 sk0 mobility 0
pin cape 1 0 sk1 mobility 0
pin cape 0 1 sk2
pin cape 1 1 sk3
animation 10
key arm 0 rotate 0 0 0
key arm 10 rotate 0 0 90
)";

const Kt2VertexBuffer* Buffer(const Kt2ModelMesh* mesh) {
  return static_cast<const Kt2VertexBuffer*>(mesh->GetVertexBuffer()->GetResource());
}

TEST(Kt2ModelFinishSkinning, EachSkinnedMeshGetsItsJointsSkinningMatricesAfterSkeletonAndCloth) {
  auto loaded = q7test::LoadModelDescription(kFigure);
  ASSERT_NE(loaded, nullptr);
  RecordingDrawer drawer;
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.SetMeshDrawer(&drawer);
  model.Rebuild();
  Kt2ModelSkeletonManager* skeletons = model.GetModelScene()->GetSkeletonManager();
  ASSERT_NE(skeletons, nullptr);
  ASSERT_NE(model.CreateAnimation(1, 16, 4), nullptr);
  for (int frame = 0; frame <= 5; ++frame) {
    model.GetAnimation()->GetTrack(0)->time = float(frame);
    model.StartAnimation();
    model.ApplyAnimation(0);
    model.UpdateSkeleton(0);
    model.FinishSkeleton();
    model.UpdateCloth(60.0f);
    model.FinishCloth();
  }
  model.FinishSkinning();
  // Two skinned meshes; the plain box gets nothing.
  EXPECT_EQ(drawer.calls, 2);
  const Kt2ModelMesh* plain = model.FindMesh(KtStringHash("plain"));
  EXPECT_EQ(drawer.bones.count(plain), 0u);
  for (const char* name : {"limb", "cape"}) {
    SCOPED_TRACE(name);
    const Kt2ModelMesh* mesh = model.FindMesh(KtStringHash(name));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(drawer.bones.count(mesh), 1u);
    const std::vector<KtMatrix>& got = drawer.bones[mesh];
    const Kt2VertexBuffer* buffer = Buffer(mesh);
    ASSERT_EQ(got.size(), size_t(buffer->GetNameCount()));
    for (int32_t b = 0; b < buffer->GetNameCount(); ++b) {
      const int32_t joint = skeletons->FindJoint(buffer->GetNameAt(b));
      ASSERT_GE(joint, 0);
      const KtMatrix& want = *skeletons->GetMatrix(uint32_t(joint), Kt2ModelSkeletonManager::kSkinning);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(got[size_t(b)].m[r][c], want.m[r][c]) << b;
    }
  }
  // The arm turned: the limb's second bone is not the identity any more.
  const std::vector<KtMatrix>& limb = drawer.bones[model.FindMesh(KtStringHash("limb"))];
  EXPECT_GT(std::fabs(limb[1].m[0][0] - 1.0f), 0.01f);
  // The cape's free row (laid out level) fell under gravity: its vertex (on
  // its joint's bind position) skinned lies on the particle's solved place,
  // below the bind.
  const Kt2ModelMesh* cape = model.FindMesh(KtStringHash("cape"));
  const Kt2VertexBuffer* buffer = Buffer(cape);
  for (int32_t b = 0; b < buffer->GetNameCount(); ++b) {
    const int32_t joint = skeletons->FindJoint(buffer->GetNameAt(b));
    const KtMatrix& bind_inverse = *skeletons->GetInverseBind(uint32_t(joint));
    const float at[3] = {-bind_inverse.m[3][0], -bind_inverse.m[3][1], -bind_inverse.m[3][2]};
    const KtMatrix& s = drawer.bones[cape][size_t(b)];
    float y = at[0] * s.m[0][1] + at[1] * s.m[1][1] + at[2] * s.m[2][1] + s.m[3][1];
    const KtMatrix& solved = *skeletons->GetMatrix(uint32_t(joint), Kt2ModelSkeletonManager::kModel);
    EXPECT_NEAR(y, solved.m[3][1], 1e-4f) << buffer->GetNameAt(b);
    const bool free = std::string(buffer->GetNameAt(b)) == "sk2" || std::string(buffer->GetNameAt(b)) == "sk3";
    if (free) {
      EXPECT_LT(y, at[1] - 1e-3f) << buffer->GetNameAt(b);
    }
  }
}

TEST(Kt2ModelFinishSkinning, NothingWithoutASkeleton) {
  auto loaded = q7test::LoadModelDescription("material m color 1 1 1\nmesh box box 1 1 1 material m\ntree t\nnode n mesh box\n");
  ASSERT_NE(loaded, nullptr);
  RecordingDrawer drawer;
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.SetMeshDrawer(&drawer);
  model.Rebuild();
  model.FinishSkinning();
  EXPECT_EQ(drawer.calls, 0);
}

// The joints a mesh's names stand for are looked up once, then again when the
// skeleton is built anew: a second file's skeleton (newest first) moves the
// figure's joints to other places, and the next frame's bones follow them.
TEST(Kt2ModelFinishSkinning, TheBonesFollowTheJointsWhenTheSkeletonIsBuiltAnew) {
  auto figure = q7test::LoadModelDescription(kFigure);
  auto extra = q7test::LoadModelDescription(R"(skeleton hat_bones
material e color 1 1 1
joint hat at 0 2 0
joint brim parent hat at 0.3 2 0
mesh crown box 0.2 0.2 0.2 material e joints hat brim along x at 0 2 0
tree e
node extra mesh crown
)");
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(extra, nullptr);
  RecordingDrawer drawer;
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  model.AddResourceFile(&figure->file, nullptr, 0);
  model.SetMeshDrawer(&drawer);
  model.Rebuild();
  Kt2ModelSkeletonManager* skeletons = model.GetModelScene()->GetSkeletonManager();
  ASSERT_NE(skeletons, nullptr);
  // Frame 5 of the arm's turn: its bone is not the identity, which the others are.
  auto step = [&] {
    ASSERT_NE(model.GetAnimation(), nullptr);
    model.GetAnimation()->GetTrack(0)->time = 5.0f;
    model.StartAnimation();
    model.ApplyAnimation(0);
    model.UpdateSkeleton(0);
    model.FinishSkeleton();
    model.FinishSkinning();
  };
  ASSERT_NE(model.CreateAnimation(1, 16, 4), nullptr);
  // Each name's bone as the skeleton now has it.
  auto expect_bones_of_joints = [&](const char* when) {
    SCOPED_TRACE(when);
    const Kt2ModelMesh* limb = model.FindMesh(KtStringHash("limb"));
    ASSERT_NE(limb, nullptr);
    ASSERT_EQ(drawer.bones.count(limb), 1u);
    const Kt2VertexBuffer* buffer = Buffer(limb);
    ASSERT_EQ(drawer.bones[limb].size(), size_t(buffer->GetNameCount()));
    for (int32_t b = 0; b < buffer->GetNameCount(); ++b) {
      const int32_t joint = skeletons->FindJoint(buffer->GetNameAt(b));
      ASSERT_GE(joint, 0);
      const KtMatrix& want = *skeletons->GetMatrix(uint32_t(joint), Kt2ModelSkeletonManager::kSkinning);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(drawer.bones[limb][size_t(b)].m[r][c], want.m[r][c]) << b;
    }
  };
  step();
  step();
  expect_bones_of_joints("the figure alone");
  const int32_t arm_before = skeletons->FindJoint("arm");

  model.AddResourceFile(&extra->file, nullptr, 0);
  model.Rebuild();
  ASSERT_EQ(model.GetModelScene()->GetSkeletonManager(), skeletons);
  ASSERT_NE(skeletons->FindJoint("arm"), arm_before) << "the second skeleton did not move the figure's joints";
  step();
  expect_bones_of_joints("with the second skeleton");
}

// Skinned meshes whose skeleton is missing (the factory made none): the
// skeleton's steps and the bone copies do nothing, and read no skeleton.
class NoSkeletonFactory : public Kt2ModelItemFactory {
 public:
  Kt2ModelSkeleton* CreateSkeleton() override { return nullptr; }
};

TEST(Kt2ModelFinishSkinning, SkinnedMeshesWithoutTheirSkeletonGetNoBones) {
  auto loaded = q7test::LoadModelDescription(R"(material m color 1 1 1
joint root at 0 0 0
joint tip parent root at 2 0 0
mesh band strip 2 0.6 8 material m joints root tip
tree t
node band mesh band
animation 10
key tip 0 rotate 0 0 0
key tip 10 rotate 0 0 90
)");
  ASSERT_NE(loaded, nullptr);
  RecordingDrawer drawer;
  NoSkeletonFactory factory;
  Kt2Model model(&factory, 0);
  q7test::CaptureLog(KtLogLevel::kError, [&] {
    model.AddResourceFile(&loaded->file, nullptr, 0);
    model.SetMeshDrawer(&drawer);
    model.Rebuild();
  });
  const Kt2ModelMesh* band = model.FindMesh(KtStringHash("band"));
  ASSERT_NE(band, nullptr);
  ASSERT_TRUE(band->IsSkinned());
  EXPECT_EQ(model.GetSkeletonCount(), 0u);
  ASSERT_NE(model.CreateAnimation(1, 16, 4), nullptr);
  model.StartAnimation();
  model.ApplyAnimation(0);
  model.UpdateSkeleton(0);
  model.FinishSkeleton();
  model.FinishSkinning();
  EXPECT_EQ(drawer.calls, 0);
}

// A cloth mesh is refused when it names no cloth, when a particle has no
// joint to follow, or when the piece makes no surface.
TEST(Kt2ModelFinishSkinning, ClothMeshDescriptionsRefused) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"joint r at 0 0 0\nmesh c cloth none\n", "unknown cloth"},
      {"joint r at 0 0 0\ncloth k 2 2 root r\npin k 0 0 r\nmesh c cloth k\n", "no joint to follow"},
      {"joint r at 0 0 0\ncloth k 2 1 root r\npin k 0 0 r\npin k 1 0 r\nmesh c cloth k\n", "too few rows"},
      {"joint r at 0 0 0\ncloth k 1 2 root r\nmesh c cloth k joints r r\n", "not joints A B"},
      {"joint r at 0 0 0\nmesh c box 1 1 1 joints r r along w\n", "along takes x, y or z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SrdImages images;
    std::string error;
    EXPECT_FALSE(BuildModelFromDescription(c.text, "", nullptr, &images, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
