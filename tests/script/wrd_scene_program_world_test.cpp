// The program world's scene in the story: kind 4 makes its controller with
// the script held until the field is ready, the hand-back gives the field's
// player control, the player's turn sends the script to its numbered branch,
// and the scene's end deletes the controller.
#include <gtest/gtest.h>

#include "script/wrd_scene_objects.h"
#include "script/wrd_script_manager.h"
#include "trial/prog_world_controller.h"
#include "world/prog_world/prog_world_manager.h"
#include "wrd_world_test_fixture.h"

namespace q7test {
namespace {

using WrdSceneProgramWorldTest = WrdWorldTest;

TEST_F(WrdSceneProgramWorldTest, ATurnSendsTheScriptToItsBranchAndTheSceneEndTakesTheController) {
  Load("Chk 215\nLOG\nChk ChkEnd\nLOG\n");
  // As the story's run leaves it: held after the exploration mode, at the block's first marker.
  interpreter_->SetScript(manager_->GetReader(0));
  interpreter_->SetPosition(manager_->GetReader(0)->GetCode(), 0);
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  world->AddChara(0);
  ProgWorldChara* hero = world->FindChara(0);
  state_->SetWork(WrdScriptManager::kWorkMode, 4);
  manager_->Story().ApplyMode();
  ProgWorldController* controller = manager_->Scene().GetProgWorldController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->state, ProgWorldController::kStateWaitField);
  EXPECT_EQ(state_->external_wait, 1) << "held until the field is ready";
  world->SetFieldReady(false);
  manager_->Story().UpdateScene();
  EXPECT_EQ(state_->external_wait, 1);
  world->SetFieldReady(true);
  manager_->Story().UpdateScene();
  EXPECT_EQ(state_->external_wait, 0);
  EXPECT_EQ(controller->state, ProgWorldController::kStateWaitScript);
  // The script hands the field back; the player walks on the next frames.
  manager_->Scene().HandProgWorldBack();
  manager_->Story().UpdateScene();
  manager_->Story().UpdateScene();
  EXPECT_EQ(controller->state, ProgWorldController::kStatePlayer);
  EXPECT_TRUE(hero->IsPlayerControlled());
  // Talking to character 15 ends the turn: the script goes to branch 215.
  hero->EndPlayerTurn(ProgWorldManager::kTurnTalk, 15);
  manager_->SetPlayerControl(1);
  manager_->Story().UpdateScene();
  EXPECT_EQ(controller->state, ProgWorldController::kStateWaitScript);
  EXPECT_EQ(Pc(), 4) << "after the branch's marker";
  EXPECT_EQ(manager_->IsPlayerControl(), 0);
  EXPECT_EQ(manager_->Story().button_guard, 1) << "a character's turn sets the pad-trigger flag";
  // A camera command keeps the next hand-over's control running.
  manager_->Scene().SkipProgWorldControl();
  manager_->Scene().HandProgWorldBack();
  manager_->Story().UpdateScene();
  manager_->Story().UpdateScene();
  EXPECT_EQ(hero->GetPlayerControlStarts(), 1);
  manager_->Story().EndScene();
  EXPECT_EQ(manager_->Scene().GetProgWorldController(), nullptr);
}

TEST_F(WrdSceneProgramWorldTest, OtherKindsMakeNoController) {
  for (int32_t kind : {1, 3, 5}) {
    SCOPED_TRACE(kind);
    state_->SetWork(WrdScriptManager::kWorkMode, static_cast<int16_t>(kind));
    manager_->Story().ApplyMode();
    EXPECT_EQ(manager_->Scene().GetProgWorldController(), nullptr);
    manager_->Scene().HandProgWorldBack();  // nothing to hand back to
    manager_->Story().EndScene();
  }
}

}  // namespace
}  // namespace q7test
