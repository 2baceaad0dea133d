// The game's courtroom as the cameras see it: a character standing at the
// stage's character point is the character's model (where it stands, for the
// shots' conversion and their aim), a character model of the same id takes
// over once there is one, and a character the stage does not stand has none.
#include "trial/saiban_court_world.h"

#include <gtest/gtest.h>

#include "files/package_index.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

// A character of two joints and a skinned box, as its package.
const char* const kCharacter = R"(material coat color 0.3 0.3 0.6
joint RESERVE at 0 0 0
joint CHEST parent RESERVE at 0 1.3 0
mesh body box 0.3 0.6 0.2 material coat joints RESERVE CHEST along y at 0 0.6 0
tree classmate
node classmate_root mesh body
)";

class SaibanCourtWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
  }
  void TearDown() override {
    // Before the package whose resource files the stage's character uses.
    BgModel::Destroy();
    CharaModelManager::Destroy();
    packages_.Release();
    KtResourceUninstall();
  }
  q7test::LoadedPackages packages_;
  SaibanStandBaseSource no_stands_;
};

TEST_F(SaibanCourtWorldTest, TheStagesCharacterAtItsPointIsTheCharactersModelUntilACharacterModelComes) {
  SaibanGameCourtWorld world(no_stands_);
  SaibanCharaView view;
  // No stage yet: nobody stands anywhere.
  EXPECT_FALSE(world.GetCharacter(3, &view));

  KtcNode root;
  root.directory = true;
  q7test::LoadedPackages::AddModel(&root, "model", kCharacter);
  PackageIndex* package = packages_.Load(root, "model/chara/stand_003_000.KTC");
  ASSERT_NE(package, nullptr);
  BgModel* stage = BgModel::GetInstance();
  BgModelPlace::CharaPoint point;
  point.id = 3;
  point.position[0] = 3.14f;
  point.position[2] = -1.3f;
  ASSERT_TRUE(stage->AddStageCharacter(*package, point));

  ASSERT_TRUE(world.GetCharacter(3, &view));
  EXPECT_FLOAT_EQ(view.position[0], 3.14f);
  EXPECT_FLOAT_EQ(view.position[2], -1.3f);
  EXPECT_FLOAT_EQ(view.home[0], 3.14f);
  EXPECT_FLOAT_EQ(view.trial_height, 0.14f);
  EXPECT_TRUE(world.GetCharacter(3, nullptr));
  // Only the id that stands there.
  EXPECT_FALSE(world.GetCharacter(4, &view));
  EXPECT_FALSE(world.GetCharacter(-1, &view));

  // A character model of the id: the cameras follow it, and the stage's
  // character goes where the model is moved.
  CharaModelManager* models = CharaModelManager::Create();
  const int32_t slot = models->LoadModel(3, 0, -1);
  ASSERT_GE(slot, 0);
  CharaModel* model = models->GetCharaModel(slot);
  stage->Update();
  model->position[0] = -2.0f;
  model->position[2] = 1.5f;
  ASSERT_TRUE(world.GetCharacter(3, &view));
  EXPECT_FLOAT_EQ(view.position[0], -2.0f);
  stage->Update();
  float standing[3] = {};
  ASSERT_TRUE(stage->FindStageCharacter(3, standing));
  EXPECT_FLOAT_EQ(standing[0], -2.0f);
  EXPECT_FLOAT_EQ(standing[2], 1.5f);
  EXPECT_FALSE(stage->FindStageCharacter(4, standing));
}

}  // namespace
