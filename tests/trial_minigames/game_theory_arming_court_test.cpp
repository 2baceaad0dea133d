// Chapter 6's battle in the game's courtroom: the stage objects that frame
// each section, the opponent's character model it places and sets moving,
// the position the chains are bound to, the motions' speed and camera 0.
#include <gtest/gtest.h>

#include <cmath>

#include "trial_minigames/game_theory_arming_chain_world.h"
#include "trial_minigames/game_theory_arming_court_battle.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_extra_motion.h"
#include "world/characters/chara_model_manager.h"

namespace {

class GameCourtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charas_ = CharaModelManager::Create();
    stage_ = BgModel::GetInstance();
    for (int32_t n : {18, 20, 22}) stage_->CreateStageObject(n)->SetAnimeLength(0, 30.0f);
  }
  void TearDown() override {
    CharaModelManager::Destroy();
    BgModel::Destroy();
  }
  CharaModelManager* charas_ = nullptr;
  BgModel* stage_ = nullptr;
  GameTheoryArmingCourt court_;
};

TEST_F(GameCourtTest, TheSectionsStageObjectsAreShownHiddenAndPlayedLooping) {
  court_.SetStageObjectShown(18, false);
  court_.SetStageObjectShown(20, true);
  EXPECT_FALSE(stage_->GetStageObject(18)->visible);
  EXPECT_TRUE(stage_->GetStageObject(20)->visible);
  BgModelStageObject* object = stage_->GetStageObject(22);
  object->speed = 0.25f;
  court_.PlayStageObject(22);
  EXPECT_EQ(object->GetAnimeKind(), 0);
  EXPECT_TRUE(object->IsLooping());
  EXPECT_TRUE(object->IsPlaying());
  EXPECT_FLOAT_EQ(object->speed, 1.0f);
  // Objects the stage lacks, and no stage at all, are left alone.
  court_.SetStageObjectShown(5, false);
  court_.PlayStageObject(40);
  BgModel::Destroy();
  court_.SetStageObjectShown(18, true);
  court_.PlayStageObject(18);
}

TEST_F(GameCourtTest, TheOpponentIsTheModelOfItsSlotAndTheChainsBindToItsPosition) {
  const int32_t slot = charas_->LoadModel(7, 0, -1);
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(court_.Exists(slot));
  EXPECT_FALSE(court_.Exists(-1));
  EXPECT_FALSE(court_.Exists(slot + 1));
  court_.Place(slot, {-1.5f, 0.25f, 3.0f}, {0.0f, 180.0f, 5.0f});
  court_.Place(-1, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f});  // no model: nothing written
  const CharaModel* model = charas_->GetCharaModel(slot);
  EXPECT_FLOAT_EQ(model->position[0], -1.5f);
  EXPECT_FLOAT_EQ(model->position[2], 3.0f);
  EXPECT_FLOAT_EQ(model->rotation[1], 180.0f);
  court_.StartMotion(slot, 11);
  court_.StartMotion(-1, 11);
  if (const CharaModelExtraMotion* extra = charas_->GetCharaModel(slot)->GetExtraMotion()) {
    EXPECT_EQ(extra->GetMotion(), 11);
  }

  GameTheoryArmingChainWorld& world = GameTheoryArmingChainWorld::Get();
  float at[3];
  ASSERT_TRUE(world.GetModelPosition(slot, at));
  EXPECT_FLOAT_EQ(at[0], -1.5f);
  EXPECT_FALSE(world.GetModelPosition(-1, at));
  EXPECT_FALSE(world.GetModelPosition(slot + 1, at));
  // At the origin the model still binds; undefined in every coordinate it does not.
  CharaModel* placed = charas_->GetCharaModel(slot);
  for (float& p : placed->position) p = 0.0f;
  EXPECT_TRUE(world.GetModelPosition(slot, at));
  for (float& p : placed->position) p = std::nanf("");
  EXPECT_FALSE(world.GetModelPosition(slot, at));
  // No game server: the chains have no place to draw in.
  TheoryArmingChainPlace place;
  EXPECT_FALSE(world.GetPlace(&place));
}

TEST_F(GameCourtTest, AMovesSpeedGoesToTheExtraMotionPlaying) {
  const int32_t slot = charas_->LoadModel(7, 0, -1);
  ASSERT_GE(slot, 0);
  CharaModel* model = charas_->GetCharaModel(slot);
  if (model->GetExtraMotion() == nullptr) model->SetUpRobotControl();
  court_.StartMotion(slot, 11);
  court_.SetSpeed(slot, 0.5f);
  court_.SetSpeed(-1, 3.0f);  // no model: nothing
  EXPECT_EQ(model->GetExtraMotion()->GetMotion(), 11) << "the speed keeps the motion";
  EXPECT_FLOAT_EQ(model->GetExtraMotion()->GetSpeed(), 0.5f);
}

// The opponent's moves and the intro set camera 0 at once: its eye at the
// position, looking along (sin yaw, -tan pitch, cos yaw) as the courtroom's
// shots do, the roll in radians and the field of view as given.
TEST_F(GameCourtTest, TheMovesCameraValuesSetCameraZeroAtOnce) {
  CameraManager* cameras = CameraManager::Create();
  struct Case {
    float yaw, pitch, roll, fov;
    float look[3];
  };
  const Case cases[] = {
      {180.0f, 0.0f, 0.0f, 54.0f, {0.0f, 0.0f, -1.0f}},  // the intro's end: looking back down the room
      {90.0f, 0.0f, 0.0f, 60.0f, {1.0f, 0.0f, 0.0f}},
      {180.0f, -45.0f, 10.0f, 90.0f, {0.0f, 1.0f, -1.0f}},  // pitched up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    TheoryArmingCamera camera;
    camera.position[0] = 0.41944f;
    camera.position[1] = 0.98f;
    camera.position[2] = 2.10868f;
    camera.yaw = c.yaw;
    camera.pitch = c.pitch;
    camera.roll = c.roll;
    camera.fov = c.fov;
    court_.SetCamera(camera);
    GameCamera* zero = cameras->GetCamera(0);
    const KtVector eye = zero->GetLookAt()->GetEye(), target = zero->GetLookAt()->GetTarget();
    EXPECT_FLOAT_EQ(eye.x, 0.41944f);
    EXPECT_FLOAT_EQ(eye.z, 2.10868f);
    EXPECT_NEAR(target.x - eye.x, c.look[0], 1e-5f);
    EXPECT_NEAR(target.y - eye.y, c.look[1], 1e-5f);
    EXPECT_NEAR(target.z - eye.z, c.look[2], 1e-5f);
    EXPECT_NEAR(zero->GetLookAt()->GetRoll(), c.roll * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_FLOAT_EQ(zero->GetFov(), c.fov);
    float at[3];
    court_.GetCameraPosition(at);
    EXPECT_FLOAT_EQ(at[1], 0.98f);
  }
  CameraManager::Destroy();
  float none[3] = {1.0f, 1.0f, 1.0f};
  court_.SetCamera(TheoryArmingCamera{});  // no cameras: nothing
  court_.GetCameraPosition(none);
  EXPECT_EQ(none[0], 0.0f);
}

}  // namespace
