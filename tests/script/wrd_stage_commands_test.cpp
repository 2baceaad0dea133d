// The stage and object commands as tables of small assembled scripts: the
// background layers, stage objects, object models, program-world objects,
// move points and collisions they record in the script state, and the calls
// on the flash UI, the stage model and the world's managers they make.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "adventure/adv_flash_ui.h"
#include "wrd_world_test_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_stage_commands_test {

namespace {

using WrdStageTest = q7test::WrdWorldTest;

struct Case {
  const char* name;
  std::string script;
  std::function<void(WrdStageTest*)> before;
  int runs;
  std::function<void(const WrdScriptState&, WrdScriptManager*)> check;
};

auto WrdStageCommandsKind(int16_t kind) {
  return [kind](WrdStageTest* t) { t->state_->SetWork(2, kind); };
}

int16_t LayerWord(const WrdScriptState& s, int offset, int layer) {
  int16_t v;
  std::memcpy(&v, s.bg_flash_values + offset + 2 * layer, 2);
  return v;
}

// Stage object 3 with a 10-frame "in" animation and a loop animation.
BgModelStageObject* MakeStageObject(int n = 3) {
  BgModelStageObject* object = BgModel::GetInstance()->CreateStageObject(n);
  object->SetAnimeLength(0, 10.0f);
  object->SetAnimeLength(1, 40.0f);
  return object;
}

void WrdStageCommandsRunCases(WrdStageTest* t, const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    t->TearDown();
    t->SetUp();
    t->manager_->ResetStageObjects();
    t->Load(c.script);
    c.before(t);
    EXPECT_EQ(t->RunToEnd(), c.runs);
    EXPECT_EQ(t->Error(), "");
    c.check(*t->state_, t->manager_);
  }
}

TEST_F(WrdStageTest, BackgroundsAndStageObjects) {
  const Case cases[] = {
      {"BGD takes the first free layer and starts it", "BGD bgHall fl_in flHall CameraSide\n", WrdStageCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.bg_flash_id[0], 3);
         EXPECT_EQ(LayerWord(s, 0, 0), 21);
         EXPECT_EQ(LayerWord(s, 4, 0), 2);
         EXPECT_EQ(s.bg_flash_id[1], -1);
         const AdvFlashUi::Background* layer = m->GetFlashUi()->GetBackground(0);
         EXPECT_EQ(layer->background, 3);
         EXPECT_EQ(layer->mode, 1);
         EXPECT_STREQ(layer->label, "fl_in");
       }},
      {"a second BGD takes layer 1; background 1000 loads in mode 6",
       "BGD bgHall fl_in flHall CameraSide\nBGD bgSky fl_in flHall CameraMain\n", WrdStageCommandsKind(1), 2,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.bg_flash_id[1], 1000);
         EXPECT_EQ(LayerWord(s, 4, 1), 0);
         EXPECT_EQ(m->GetFlashUi()->GetBackground(1)->mode, 6);
       }},
      {"fl_out plays on the layer of its background and keeps it taken",
       "BGD bgHall fl_in flHall CameraSide\nBGD bgHall fl_out flHall CameraSide\n", WrdStageCommandsKind(1), 2,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.bg_flash_id[0], 3);
         EXPECT_STREQ(m->GetFlashUi()->GetBackground(0)->label, "fl_out");
         EXPECT_EQ(m->GetFlashUi()->GetBackground(0)->restarts, 2);
       }},
      {"fl_out of a background no layer shows does nothing", "BGD bgSea fl_out flHall CameraSide\n", WrdStageCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.bg_flash_id[0], -1);
         EXPECT_EQ(m->GetFlashUi()->GetBackground(0)->restarts, 0);
       }},
      {"BGO AnimPlay plays, records and adds 2 to the wait counter", "BGO AnimPlay 3 1 1 5\n",
       [](WrdStageTest* t) {
         MakeStageObject()->visible = 0;
         t->state_->SetWork(5, 3);
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         BgModelStageObject* object = BgModel::GetInstance()->GetStageObject(3);
         EXPECT_TRUE(object->visible);
         EXPECT_EQ(object->GetAnimeKind(), 1);
         EXPECT_TRUE(object->IsLooping());
         EXPECT_FLOAT_EQ(object->frame, 5.0f);
         EXPECT_EQ(s.stage_object_state[3], 1);
         EXPECT_EQ(s.stage_object_value[3], 1);
         EXPECT_EQ(s.stage_object_value2[3], 1);
         EXPECT_EQ(s.stage_object_value3[3], 5);
         EXPECT_EQ(s.GetWork(5), 5);
       }},
      {"BGO AnimStopWait on a looping animation goes on at once", "BGO AnimPlay 3 1 1 0\nBGO AnimStopWait 3 0 0 0\n",
       [](WrdStageTest*) { MakeStageObject(); }, 2,
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.stage_object_value3[3], 0); }},
      {"BGO BgoVisible on an object that never played keeps it shown without an animation",
       "BGO BgoVisible 3 1 0 0\nPAL a b c d\n", [](WrdStageTest*) { MakeStageObject(); }, 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.stage_object_value[3], 254);
         EXPECT_EQ(s.stage_object_state[3], 1);
         EXPECT_TRUE(BgModel::GetInstance()->GetStageObject(3)->visible);
       }},
      {"BGO on a stage object the stage has no model for records the play, which plays nothing",
       "BGO AnimPlay 4 1 1 5\nPAL a b c d\n", [](WrdStageTest*) { MakeStageObject(); }, 2,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.stage_object_state[4], 1);
         EXPECT_FALSE(BgModel::GetInstance()->GetStageObject(4)->IsPlaying());
         EXPECT_EQ(BgModel::GetInstance()->GetStageObject(4)->IsAnimeFinished(), 1);
       }},
      {"BGO on a number past the stage's 30 objects goes on", "BGO AnimPlay 30 1 1 5\nPAL a b c d\n",
       [](WrdStageTest*) { MakeStageObject(); }, 1, [](const WrdScriptState&, WrdScriptManager*) {}},
      {"a stage object past the recorded 20 plays without a record", "BGO AnimPlay 25 0 0 0\n",
       [](WrdStageTest*) { MakeStageObject(25); }, 1,
       [](const WrdScriptState&, WrdScriptManager*) {
         EXPECT_TRUE(BgModel::GetInstance()->GetStageObject(25)->IsPlaying());
       }},
  };
  WrdStageCommandsRunCases(this, cases, std::size(cases));
}

TEST_F(WrdStageTest, AnimStopWaitWaitsForTheEndAndRecordsTheFrame) {
  Load("BGO AnimPlay 3 0 0 2\nBGO AnimStopWait 3 0 0 0\n");
  manager_->ResetStageObjects();
  BgModelStageObject* object = MakeStageObject();
  manager_->Story().speed_factor = 6.0f;
  Run();  // AnimPlay ends the run
  Run();
  EXPECT_FLOAT_EQ(object->speed, 6.0f);  // the script's speed
  EXPECT_LT(Pc(), CodeLength());
  BgModel::GetInstance()->Update();  // 2 + 6
  Run();
  EXPECT_LT(Pc(), CodeLength());
  BgModel::GetInstance()->Update();  // the last frame
  Run();
  EXPECT_EQ(Pc(), CodeLength());
  EXPECT_EQ(state_->stage_object_value3[3], 10);
}

TEST_F(WrdStageTest, ObjectModelsOfTheStages) {
  const Case cases[] = {
      {"Obj_Hit creates the object model whatever the keyword and goes on", "OBJ obj7 Whatever Obj_Hit\nPAL a b c d\n",
       WrdStageCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.object_kind[7], 1);
         EXPECT_EQ(s.object_value[7], 1);
         EXPECT_EQ(s.object_collision[7], 1);
         EXPECT_EQ(s.object_draw[7], 1);
         ASSERT_NE(ObjModelManager::GetInstance()->FindObject(7), nullptr);
       }},
      {"Obj_Select, Obj_Collision, Obj_Draw and Obj_Unnon record and set the model",
       "OBJ obj7 x Obj_Hit\nOBJ obj7 Obj_Select 0\nOBJ obj7 Obj_Collision 0\nOBJ obj7 Obj_Draw 0\n"
       "OBJ obj7 Obj_Unnon stone12\n",
       WrdStageCommandsKind(1), 4,
       [](const WrdScriptState& s, WrdScriptManager*) {
         const ObjModel* model = ObjModelManager::GetInstance()->FindObject(7);
         ASSERT_NE(model, nullptr);
         EXPECT_EQ(s.object_value[7], 0);
         EXPECT_EQ(s.object_collision[7], 0);
         EXPECT_EQ(s.object_draw[7], 0);
         EXPECT_EQ(s.object_extra[7], 12);
         EXPECT_EQ(model->GetSelectValue(), 0);
         EXPECT_EQ(model->GetCollisionValue(), 0);
         EXPECT_EQ(model->GetDrawValue(), 0);
         EXPECT_EQ(model->first_model_value, 12);
         EXPECT_EQ(model->GetApplyCount(), 3);
       }},
      {"Obj_ReActionDead hides the object in the record and starts its dead reaction",
       "OBJ obj7 x Obj_Hit\nOBJ obj7 Obj_ReActionDead x\n", WrdStageCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.object_draw[7], 0);
         EXPECT_EQ(ObjModelManager::GetInstance()->FindObject(7)->GetReaction(), ObjModel::kDeadReaction);
       }},
      {"a keyword on an object without a model does nothing and ends the run", "OBJ obj7 Obj_Select 0\n", WrdStageCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.object_value[7], 0); }},
      {"Obj_ReActionSetAll in the main story up to chapter 6 marks the medal reactions",
       "OBJ obj7 Obj_ReActionSetAll x\nPAL a b c d\n",
       [](WrdStageTest* t) {
         t->state_->SetWork(2, 1);
         t->state_->state_number = kWrdStateMain;
         t->state_->SetWork(0, 6);
         ObjModelManager::GetInstance()->MarkForRestore(9);
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.medals_pending, 1);
         EXPECT_NE(ObjModelManager::GetInstance()->FindObject(9), nullptr);
       }},
      {"... but not in the second story line", "OBJ obj7 Obj_ReActionSetAll x\nPAL a b c d\n",
       [](WrdStageTest* t) {
         t->state_->SetWork(2, 1);
         t->state_->state_number = kWrdStateSecondLine;
       },
       1, [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.medals_pending, 0); }},
      {"... nor after chapter 6", "OBJ obj7 Obj_ReActionSetAll x\nPAL a b c d\n",
       [](WrdStageTest* t) {
         t->state_->SetWork(2, 1);
         t->state_->state_number = kWrdStateMain;
         t->state_->SetWork(0, 7);
       },
       1, [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.medals_pending, 0); }},
  };
  WrdStageCommandsRunCases(this, cases, std::size(cases));
}

TEST_F(WrdStageTest, TheProgramWorldsObjectsMovePointsAndCollisions) {
  const Case cases[] = {
      {"OBJ Obj_Draw Obj_Hit adds and sets up the object", "OBJ obj7 Obj_Draw Obj_Hit\nPAL a b c d\n", WrdStageCommandsKind(4), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         const ProgWorldObject* object = ProgWorldManager::GetInstance()->FindObject(7);
         ASSERT_NE(object, nullptr);
         EXPECT_EQ(object->select + object->draw + object->collision, 3);
         EXPECT_EQ(s.object_kind[7], 1);
         EXPECT_EQ(s.object_draw[7], 1);
       }},
      {"an animation row looped, and a move to a move point",
       "OBJ obj7 Obj_Draw Obj_Hit\nOBJ obj7 swStartAnimLoop rowWave\nOBJ obj7 ObjPos5 3\nOBJ obj7 Obj_Select 0\n",
       WrdStageCommandsKind(4), 3,
       [](const WrdScriptState& s, WrdScriptManager*) {
         const ProgWorldObject* object = ProgWorldManager::GetInstance()->FindObject(7);
         EXPECT_STREQ(object->GetAnimRow(), "rowWave");
         EXPECT_EQ(object->IsAnimLooping(), 1);
         EXPECT_EQ(s.object_param_kind[7], 2);
         EXPECT_EQ(s.object_param_id[7], 6);
         EXPECT_EQ(object->GetTargetMovePoint(), 5);
         EXPECT_FLOAT_EQ(object->GetMoveSpeed(), 3.0f);
         EXPECT_FALSE(object->IsIdle());
         ProgWorldManager::GetInstance()->Update();  // a move point without positions: it stays
         EXPECT_TRUE(object->IsIdle());
         EXPECT_FLOAT_EQ(object->x, 0.0f);
         EXPECT_EQ(object->select, 0);
         EXPECT_EQ(s.object_value[7], 0);
       }},
      {"MVP Obj_Hit and off", "MVP mp3 x Obj_Hit\nMVP col4 x Obj_Hit\nMVP col4 x off\nPAL a b c d\n", WrdStageCommandsKind(4), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.pworld_move_points[3], 1);
         EXPECT_EQ(s.pworld_move_points[4], 0);
         EXPECT_NE(ProgWorldManager::GetInstance()->FindMovePoint(3), nullptr);
         EXPECT_EQ(ProgWorldManager::GetInstance()->FindMovePoint(4), nullptr);
       }},
      {"MVP with another keyword does nothing and goes on", "MVP mp3 x On\nPAL a b c d\n", WrdStageCommandsKind(4), 1,
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.pworld_move_points[3], 0); }},
      {"COL on and off", "COL col4 x on\nCOL mp3 x on\nCOL mp3 x off\nPAL a b c d\n", WrdStageCommandsKind(4), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.pworld_collisions[4], 1);
         EXPECT_EQ(s.pworld_collisions[3], 0);
         ASSERT_NE(ProgWorldManager::GetInstance()->FindCollision(4), nullptr);
         EXPECT_TRUE(ProgWorldManager::GetInstance()->FindCollision(4)->enabled);
         EXPECT_EQ(ProgWorldManager::GetInstance()->FindCollision(3), nullptr);
       }},
      {"COL with On does nothing", "COL col4 x On\nPAL a b c d\n", WrdStageCommandsKind(4), 1,
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.pworld_collisions[4], 0); }},
      {"COL outside the program world does nothing and goes on", "COL col4 x on\nPAL a b c d\n", WrdStageCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.pworld_collisions[4], 0); }},
  };
  WrdStageCommandsRunCases(this, cases, std::size(cases));
}

TEST_F(WrdStageTest, NumbersPastTheRecordsAndAThirdBackgroundEndTheStory) {
  const struct {
    const char* script;
    int16_t kind;
    const char* error;
  } cases[] = {
      {"OBJ obj100 Obj_Draw Obj_Hit\n", 1, "OBJ: object 100 is outside 0-99"},
      {"OBJ obj100 Obj_Draw Obj_Hit\n", 4, "OBJ: object 100 is outside 0-99"},
      {"MVP mp20 x Obj_Hit\n", 4, "MVP: move point 20 is outside 0-19"},
      {"COL col10 x on\n", 4, "COL: collision 10 is outside 0-9"},
      {"BGD bgHall fl_in flHall CameraMain\nBGD bgSea fl_in flHall CameraMain\nBGD bgSky fl_in flHall CameraMain\n", 1,
       "BGD: both background layers are taken (3, 7); background 1000 has no layer"},
      {"OBJ objUnknown Obj_Draw Obj_Hit\n", 1, "OBJ: object \"objUnknown\" is in no param_label.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Load(c.script);
    state_->bg_flash_id[0] = state_->bg_flash_id[1] = -1;
    state_->SetWork(2, c.kind);
    RunToEnd();
    EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    interpreter_->ClearError();
  }
}

}  // namespace

}  // namespace wrd_stage_commands_test
