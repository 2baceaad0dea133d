// The set-up pack's steps and the per-frame updater: step bits, done bits,
// phases run step by step over the listed models, one link per model a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_test_support.h"
#include "model_components/model_items.h"
#include "model_components/model_updater.h"

namespace {

using Op::ModelResourceSetupPack;
using Op::ModelResourceSetuper;
using Op::ModelUpdater;

// Records the game steps it is asked for, as "NAME:step".
class RecordingModel : public Op::ModelUpdateTarget {
 public:
  RecordingModel(std::string name, std::vector<std::string>* log, Kt2Model* model = nullptr, bool foot_ik = false)
      : name_(std::move(name)), log_(log), model_(model), foot_ik_(foot_ik) {}
  Kt2Model* GetEngineModel() override { return model_; }
  bool AddShaderFile(const Kt2ResourceFile*) override { return Note("shader"); }
  bool AddLightMapFile(const Kt2ResourceFile*) override { return Note("lightmap"); }
  bool AttachToonTexture1(const Kt2ResourceFile*) override { return Note("toon1"); }
  bool AttachToonTexture2(const Kt2ResourceFile*) override { return Note("toon2"); }
  void SetSetupFlag(bool on) override { Note(on ? "flag1" : "flag0"); }
  void AfterSpecialDirection() override { Note("direction"); }
  bool IsFootIkEnabled() const override { return foot_ik_; }
  void ComputeAndSolveFootIk() override { Note("solve"); }
  void ApplyFootIk() override { Note("apply"); }
  void ApplyAllMaterialLightAnimations() override { Note("lights"); }
  void UpdateAbilityEffect() override { Note("ability"); }
  void FinishSkinning() override { Note("skinning"); }
  void DrawAbilityEffect() override { Note("draw"); }

 private:
  bool Note(const char* step) {
    log_->push_back(name_ + ":" + step);
    return true;
  }
  std::string name_;
  std::vector<std::string>* log_;
  Kt2Model* model_;
  bool foot_ik_;
};

const char kFigure[] =
    "material m color 1 1 1\nmesh box box 1 1 1 material m\ntree t\nnode root mesh box\n"
    "animation 10\nkey root 0 translate 0 0 0\nkey root 10 translate 0 1 0\n";

TEST(ModelResourceSetuper, StepBitsOfAPack) {
  auto loaded = q7test::LoadModelDescription(kFigure);
  ASSERT_NE(loaded, nullptr);
  std::vector<std::string> log;
  ModelResourceSetuper setuper;
  {
    Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
    RecordingModel target("m", &log, &model);
    ModelResourceSetupPack pack;
    pack.SetEntry(ModelResourceSetupPack::kModel, &loaded->file);
    EXPECT_EQ(setuper.SetUp(&target, pack), 2u | 64u | 128u);
    ASSERT_NE(model.GetAnimation(), nullptr);
    EXPECT_EQ(model.GetAnimation()->GetTrack(0)->play_mode, 2);
    EXPECT_EQ(log, std::vector<std::string>{"m:flag1"});
    // The file is in the model already: its step did nothing.
    EXPECT_EQ(setuper.SetUp(&target, pack), 64u | 128u);
  }
  {
    Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
    RecordingModel target("m", &log, &model);
    ModelResourceSetupPack pack;
    pack.SetEntry(ModelResourceSetupPack::kModel, &loaded->file);
    pack.SetOptions(0, 1, 256, 256);
    EXPECT_EQ(setuper.SetUp(&target, pack), 2u | 64u);
    EXPECT_EQ(model.GetAnimation(), nullptr);
  }
  {
    Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
    log.clear();
    RecordingModel target("m", &log, &model);
    ModelResourceSetupPack pack;
    for (int32_t i = 0; i < ModelResourceSetupPack::kEntryCount; ++i) pack.SetEntry(i, &loaded->file);
    pack.SetEntry(ModelResourceSetupPack::kToon2, nullptr);  // given without a file: skipped
    pack.SetOptionBits(0);
    ModelResourceSetupPack copy;
    copy = pack;
    // The secondary file is the main one again: taken only for reuse, it adds nothing.
    EXPECT_EQ(setuper.SetUp(&target, copy), 2u | 4u | 8u | 16u | 64u);
    EXPECT_EQ(log, (std::vector<std::string>{"m:shader", "m:lightmap", "m:flag0", "m:toon1"}));
    pack.Reset();
    EXPECT_EQ(pack.GetEntry(ModelResourceSetupPack::kModel), nullptr);
    EXPECT_EQ(pack.GetEntryState(ModelResourceSetupPack::kModel), ModelResourceSetupPack::kNotGiven);
    EXPECT_EQ(pack.GetOptions(), 3u);
  }
}

TEST(ModelUpdater, PhasesRunStepByStepWithDoneBits) {
  std::vector<std::string> log;
  RecordingModel a("a", &log, nullptr, true), b("b", &log);
  ModelUpdater updater;
  EXPECT_TRUE(updater.Add(&a));
  EXPECT_TRUE(updater.Add(&b));
  EXPECT_FALSE(updater.Add(&a)) << "a second add in a frame links nothing";
  EXPECT_EQ(updater.GetCount(), 2u);
  EXPECT_EQ(b.updater_next, nullptr);

  updater.StartAnimations();
  updater.UpdateSkeletons();
  EXPECT_EQ(log, (std::vector<std::string>{"a:direction", "b:direction", "a:solve", "b:solve", "a:apply", "b:apply",
                                           "a:lights", "b:lights"}));
  EXPECT_EQ(a.update_frame_flags, 0x1u | 0x2u | 0x8u | 0x10u | 0x20u | 0x40u | 0x80u | 0x10000u | 0x20000u);
  EXPECT_EQ(b.update_frame_flags, 0x1u | 0x2u | 0x8u | 0x40u | 0x80u | 0x10000u | 0x20000u)
      << "without foot IK the two skeleton steps before it are skipped, the last one runs";

  log.clear();
  updater.UpdateSkeletons();
  EXPECT_TRUE(log.empty()) << "each step once a frame";
  updater.UpdateCloth(60.0f);
  updater.FinishFrame();
  updater.EndFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"a:ability", "b:ability", "a:skinning", "b:skinning", "a:draw", "b:draw"}));
  EXPECT_EQ(updater.GetCount(), 0u);
  EXPECT_EQ(updater.GetHead(), nullptr);

  // A new frame: adding clears the done bits, every step runs again.
  log.clear();
  EXPECT_TRUE(updater.Add(&b));
  EXPECT_EQ(b.update_frame_flags, 0u);
  updater.UpdateSkeletons();
  EXPECT_EQ(log, (std::vector<std::string>{"b:direction", "b:solve", "b:apply", "b:lights"}));
  updater.Clear();
}

// The engine steps reach the model: its animation is started and applied,
// its world matrices follow.
TEST(ModelUpdater, DrivesTheEngineModel) {
  auto loaded = q7test::LoadModelDescription(kFigure);
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
  std::vector<std::string> log;
  RecordingModel target("m", &log, &model);
  ModelResourceSetupPack pack;
  pack.SetEntry(ModelResourceSetupPack::kModel, &loaded->file);
  ModelResourceSetuper().SetUp(&target, pack);
  Kt2ModelAnimation* animation = model.GetAnimation();
  ASSERT_NE(animation, nullptr);
  ModelUpdater updater;
  for (int frame = 0; frame < 5; ++frame) {
    animation->Update();
    updater.Add(&target);
    updater.StartAnimations();
    updater.UpdateSkeletons();
    updater.UpdateCloth(60.0f);
    updater.FinishFrame();
    updater.EndFrame();
  }
  const Kt2ModelSceneTreeNode* root = model.GetSceneTree(0)->GetNode(0);
  EXPECT_GT(root->world->m[3][1], 0.0f) << "the key moved the root up";
}

}  // namespace
