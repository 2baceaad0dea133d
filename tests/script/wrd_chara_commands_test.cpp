// The character commands as tables of small assembled scripts: what each
// records in the script state for a continued game and what it asks of its
// neighbours (the character models, the program world, the adventure UI and
// the trial controller, all real objects), where it waits, and where the run
// ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "adventure/adv_ui_manager.h"
#include "script/wrd_chara_commands.h"
#include "trial/trial_controller.h"
#include "wrd_chara_fixture.h"

namespace {

using namespace q7test;

class WrdCharaCommandsTest : public WrdCharaTest {
 public:
  struct Case {
    const char* name;
    std::string script;
    // Plain functions: the steps capture nothing, and a std::function per
    // lambda was most of this file's compile time.
    void (*before)(WrdCharaCommandsTest*);
    int runs;  // interpreter runs
    void (*check)(WrdCharaCommandsTest*);
  };

  void RunCases(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.name);
      NewWorld();
      manager_->Restore().restore_state = 0;
      manager_->ResetCharaSlots();
      for (int32_t e = 0; e < kWrdAiEntryCount; ++e) {
        state_->walking_chara[e] = -1;
        state_->walking_step_count[e] = 0;
      }
      Load(c.script);
      if (c.before) c.before(this);
      for (int r = 0; r < c.runs; ++r) Run();
      EXPECT_EQ(Error(), "");
      c.check(this);
    }
  }
  // The position after the first `n` commands of five arguments (CHR, POS).
  static uint16_t After(int n) { return static_cast<uint16_t>(12 * n); }
  int32_t SlotOf(int32_t chara) { return manager_->FindCharaSlot(chara); }
};

const auto kNothing = [](WrdCharaCommandsTest*) {};

TEST_F(WrdCharaCommandsTest, ChrLoadsRecordTheSlotAndLookAhead) {
  const Case kCases[] = {
      {"consecutive loads run in one frame; the run ends after the last",
       "CHR 3d chrAsha 5 1 swCharaLoad\nCHR 3d chrMask 279 2 swCharaLoad\nLOG\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->pc[0], After(2));
         const int32_t a = t->SlotOf(kAsha), m = t->SlotOf(kMasker);
         EXPECT_EQ(t->state_->chara_id[a], kAsha);
         EXPECT_EQ(t->state_->chara_anim[a][0], 5);
         EXPECT_EQ(t->state_->chara_point[a], 1);
         EXPECT_EQ(t->state_->chara_anim[m][0], 279);
         EXPECT_EQ(t->state_->chara_billboard[a], 1) << "an adventure scene on a 3D map";
         EXPECT_EQ(t->state_->name_plate[2], 279) << "the speaker animation";
       }},
      {"a placement after the loads pauses four frames",
       "CHR 3d chrAsha 5 1 swCharaLoad\nCHR 3d chrAsha 0 0 swCharaPosSetAll\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->pc[0], After(1));
         EXPECT_EQ(t->state_->GetWork(5), 4);
       }},
      {"a load for a character with a model only takes the slot", "CHR 3d chrAsha 9 2 swCharaLoad\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kAsha)][0], -1);
         EXPECT_EQ(t->state_->chara_point[t->SlotOf(kAsha)], 1);
       }},
      {"character 0's low animation becomes its 300 variant", "CHR 3d chrHero 5 1 swCharaLoad\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kHero)][0], 305); }},
      {"... but not with flag 147", "CHR 3d chrHero 5 1 swCharaLoad\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetFlag(147, true); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kHero)][0], 5); }},
      {"character 7 takes its variant with flag 120", "CHR 3d chrRobot 5 1 swCharaLoad\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetFlag(120, true); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kRobot)][0], 305); }},
      {"animation 150 stays", "CHR 3d chrHero 150 1 swCharaLoad\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kHero)][0], 150); }},
      {"no billboard in the trial", "CHR 3d chrAsha 5 1 swCharaLoad\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetWork(2, 2); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_billboard[t->SlotOf(kAsha)], 0); }},
      {"2d does nothing", "CHR 2d chrAsha 5 1 swCharaLoad\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->chara_id[0], -1);
         EXPECT_EQ(t->state_->pc[0], t->manager_->GetReader(0)->GetCodeLength());
       }},
      {"swPosSet in any world", "CHR 2d chrAsha 0 2 swPosSet\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_point[t->SlotOf(kAsha)], 2); }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, ChrShowsAnimatesAndFadesPlacedCharacters) {
  const Case kCases[] = {
      {"display animation 3 turns the billboard on", "CHR 3d chrAsha 0 3 swCharaStartAnim\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->ModelOf(s)->GetAnimType(), 3);
         EXPECT_EQ(t->ModelOf(s)->billboard_flag, 1);
         EXPECT_EQ(t->state_->chara_display_anim[s], 3);
         EXPECT_EQ(t->state_->chara_selectable[s], 1);
       }},
      {"display animation 5 leaves it off", "CHR 3d chrAsha 0 5 swCharaStartAnim\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->billboard_flag, 0); }},
      {"AnimTypeReset", "CHR 3d chrAsha 0 AnimTypeReset swCharaStartAnim\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->ModelOf(t->Ready(kAsha, 5))->StartAnimType(2, 1.0f, 0.0f);
       },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->GetAnimType(), -1);
         EXPECT_EQ(t->state_->chara_display_anim[t->SlotOf(kAsha)], -1);
       }},
      {"a display animation waits for the placement", "CHR 3d chrAsha 0 3 swCharaStartAnim\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->chara_id[0] = kAsha; }, 2,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->pc[0], 0); }},
      {"fade-in, speaker and request", "CHR 3d chrAsha 7 30 swCharaStartFadeIn\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->ModelOf(s)->GetFade(), CharaModel::kFadeIn);
         EXPECT_EQ(t->state_->name_plate[1], kAsha);
         EXPECT_EQ(t->state_->name_plate[2], 7);
         EXPECT_EQ(t->state_->chara_anim[s][0], 7);
         EXPECT_EQ(t->state_->chara_display_anim[s], -1);
       }},
      {"fade-out marks the slot", "CHR 3d chrAsha 0 0 swCharaStartFadeOut\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->ModelOf(s)->GetFade(), CharaModel::kFadeOut);
         EXPECT_EQ(t->runtime_->chara_fading_out[s], 1);
         EXPECT_EQ(t->state_->chara_display_anim[s], -3);
         EXPECT_EQ(t->manager_->IsNoCharaFadingOut(), 0);
       }},
      {"swCharaOn waits while it fades out", "CHR 3d chrAsha 0 0 swCharaOn\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->runtime_->chara_fading_out[t->Ready(kAsha, 5)] = 1; }, 2,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->pc[0], 0); }},
      {"swCharaOn names the speaker", "CHR 3d chrAsha 0 0 swCharaOn\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->chara_visible[t->Ready(kAsha, 5)] = 0; }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->chara_visible[t->SlotOf(kAsha)], 1);
         EXPECT_EQ(t->state_->name_plate[0], kAsha);
         EXPECT_EQ(t->state_->name_plate[1], kAsha);
       }},
      {"swSelectOff", "CHR 3d chrAsha 0 0 swSelectOff\nLOG\n", [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->chara_selectable[t->SlotOf(kAsha)], 0);
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->selectable, 0);
       }},
      {"a flag word goes to the model and the slot", "CHR 3d chrAsha 0 swHideFlg 1\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->hide_flag, 1);
         EXPECT_EQ(t->state_->chara_hide[t->SlotOf(kAsha)], 1);
       }},
      {"swPreload holds the loaded animation", "CHR 3d chrAsha 8 0 swPreload\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->state_->chara_anim[s][0], 8);
         EXPECT_EQ(t->runtime_->chara_preload_hold[s], 1);
       }},
      {"swAnimChange followed by CAM ends the frame", "CHR 3d chrAsha 8 0 swAnimChange\nCAM a b c d e\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->pc[0], After(1));
         EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kAsha)][0], 8);
         EXPECT_EQ(t->state_->name_plate[0], kAsha);
       }},
      {"... followed by anything else it goes on", "CHR 3d chrAsha 8 0 swAnimChange\nLOG\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->pc[0], t->manager_->GetReader(0)->GetCodeLength()); }},
      {"swCharaStartDelete clears the placement", "CHR 3d chrAsha 0 0 swCharaStartDelete\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->chara_placed[t->SlotOf(kAsha)], 0);
         t->SlotFrame();
         t->SlotFrame();
         EXPECT_EQ(t->state_->chara_id[0], -1) << "released";
       }},
      {"swCharaAnim00All", "CHR 3d chrHero 0 0 swCharaAnim00All\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kHero, 310); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->chara_anim[t->SlotOf(kHero)][0], 300); }},
      {"swCharaObjAllClear", "CHR 3d chrAsha 0 0 swCharaObjAllClear\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->Ready(kAsha, 5);
         t->state_->object_kind[2] = 1;
       },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->chara_id[0], -1);
         EXPECT_EQ(t->state_->object_kind[2], 0);
         EXPECT_TRUE(t->models_->AreAllReleased());
       }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, ChrFadesRunAtTheirSpeed) {
  for (const auto& [value, frames] : {std::pair{"0", 1}, std::pair{"30", 30}, std::pair{"120", 120}}) {
    SCOPED_TRACE(value);
    models_->ReleaseAll();
    manager_->ResetCharaSlots();
    Load(std::string("CHR 3d chrAsha 5 ") + value + " swCharaStartFadeIn\nLOG\n");
    CharaModel* model = ModelOf(Ready(kAsha, 5));
    Run();
    int n = 0;
    while (!model->IsFadeDone() && n < 200) {
      models_->Update();
      ++n;
    }
    EXPECT_EQ(n, frames);
  }
}

TEST_F(WrdCharaCommandsTest, ChrPlacesTheHeroAtCameraZero) {
  GameCamera* camera = CameraManager::GetInstance()->GetCamera(0);
  // Yaw 357: looking almost along +z, a little towards -x.
  const float yaw = 357.0f * 3.1415927f / 180.0f;
  camera->GetLookAt()->SetEye(4.0f, 1.0f, -2.0f);
  camera->GetLookAt()->SetTarget(4.0f + std::sin(yaw), 1.0f, -2.0f + std::cos(yaw));
  const int32_t slot = Ready(kAsha, 5);
  ModelOf(slot)->position[1] = 0.5f;
  Load("CHR 3d chrAsha 0 CharaPosHero swCharaPosSet\nLOG\n");
  Run();
  EXPECT_EQ(state_->pc[0], After(1)) << "the run ends";
  CharaModel* model = ModelOf(slot);
  EXPECT_FLOAT_EQ(model->position[0], 4.0f);
  EXPECT_FLOAT_EQ(model->position[1], 0.5f);
  EXPECT_FLOAT_EQ(model->position[2], -2.0f);
  EXPECT_NEAR(model->rotation[1], 2.0f, 1e-3);
  EXPECT_EQ(model->billboard_flag, 0);
  EXPECT_FLOAT_EQ(state_->hero_position[1], 0.5f);
  EXPECT_NEAR(state_->hero_angle, 357.0f, 1e-3);
  EXPECT_EQ(state_->hero_chara_plus_one, kAsha + 1);
  EXPECT_EQ(state_->chara_placed[slot], 1);
}

TEST_F(WrdCharaCommandsTest, ChrPositionsWaitForTheModelsAndTheSlot) {
  // Loaded but not placed yet: the placement takes the point and places it.
  state_->chara_id[0] = kAsha;
  state_->chara_anim[0][0] = 5;
  Load("CHR 3d chrAsha 0 2 swCharaPosSet\nLOG\n");
  CharaModelManager::SetBackgroundHeld(true);
  SlotFrame();
  Run();
  EXPECT_EQ(state_->pc[0], 0) << "the model is still loading";
  CharaModelManager::SetBackgroundHeld(false);
  SlotFrame();
  SlotFrame();
  ASSERT_EQ(SlotState(0), 4);
  Run();
  EXPECT_EQ(state_->pc[0], manager_->GetReader(0)->GetCodeLength());
  EXPECT_EQ(state_->chara_point[0], 2);
  EXPECT_EQ(state_->chara_placed[0], 1);
  EXPECT_FLOAT_EQ(models_->GetCharaModel(runtime_->chara_model[0][0])->position[0], 2.0f);
}

TEST_F(WrdCharaCommandsTest, ChrGivesMotionsAndAis) {
  const Case kCases[] = {
      {"an AI for a battle, pause 2", "CHR 3d chrAsha 0 0 swCharaAISetBattle\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         CharaModel* m = t->ModelOf(t->SlotOf(kAsha));
         EXPECT_NE(m->GetMotion(), nullptr);
         EXPECT_EQ(m->GetEffectSet(), 1);
         EXPECT_EQ(t->state_->chara_motion_set[t->SlotOf(kAsha)], 1);
         EXPECT_EQ(t->state_->GetWork(5), 2);
       }},
      {"the robot's 201 gives it its own controller and every effect bit", "CHR 3d chrRobot 201 0 swCharaAISet\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kRobot, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         CharaModel* m = t->ModelOf(t->SlotOf(kRobot));
         EXPECT_NE(m->GetExtraMotion(), nullptr);
         EXPECT_EQ(m->GetMotionSet(), 1);
         EXPECT_EQ(m->GetEffectBits(), 7u);
       }},
      {"a battle motion at a point", "CHR 3d chrAsha 0 0 swCharaAISet\nCHR 3d chrAsha 40 2 swStartBattle\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->state_->chara_battle_motion[s][0], 40);
         EXPECT_EQ(t->state_->chara_battle_motion[s][1], 2);
         EXPECT_EQ(t->ModelOf(s)->GetMotion()->GetMotion(), 40);
         EXPECT_FLOAT_EQ(t->ModelOf(s)->rotation[1], 60.0f) << "point 2's heading";
       }},
      {"a start motion is played and recorded", "CHR 3d chrAsha chrAsha 2 swCharaStartMotion\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->GetPlayedMotion(), kAsha);
         EXPECT_FLOAT_EQ(t->ModelOf(t->SlotOf(kAsha))->GetPlayedMotionSpeed(), 2.0f);
         EXPECT_EQ(t->state_->chara_start_motion[t->SlotOf(kAsha)], kAsha);
       }},
      {"the dead animation ends the wait", "CHR 3d chrAsha 0 0 swCharaAISet\nCHR 3d chrAsha 0 0 swAnimStartDead\n"
       "CHR 3d chrAsha 0 0 swAinmDeadEnd\nCHR 3d chrAsha 0 0 swSetPauseOn\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_TRUE(t->ModelOf(t->SlotOf(kAsha))->GetMotion()->IsDeadAnimDone());
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->GetMotion()->IsPaused(), 1);
       }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, ChrInTheProgramWorld) {
  state_->SetWork(2, 4);
  const Case kCases[] = {
      {"placement adds the character at the field's point", "CHR pw chrAsha 3 2 swCharaPosSet\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) {
         ProgWorldChara* c = t->world_->FindChara(kAsha);
         ASSERT_NE(c, nullptr);
         EXPECT_FLOAT_EQ(c->x, 20.0f);
         EXPECT_FLOAT_EQ(c->y, -10.0f);
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->state_->chara_point[s], 2);
         EXPECT_EQ(t->state_->chara_anim[s][1], 3);
         EXPECT_EQ(t->state_->pworld_chara_placed[s], 0);
       }},
      {"an animation in a direction", "CHR pw chrAsha 3 6 swCharaPosSet\nCHR pw chrAsha 4 ANIME_DIR_RIGHT swStartAnim\nLOG\n",
       kNothing, 1, [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->world_->FindChara(kAsha)->GetAction(), ProgWorldChara::kActionDirection);
         EXPECT_EQ(t->world_->FindChara(kAsha)->display[2], 1);
         EXPECT_EQ(t->state_->pworld_look_mode[s], 2);
         EXPECT_EQ(t->state_->pworld_look_arg[s], 4);
         EXPECT_EQ(t->state_->pworld_look_arg2[s], 5);
         EXPECT_EQ(t->state_->pworld_chara_shown2[s], 1);
       }},
      {"a new action waits until the character is idle",
       "CHR pw chrAsha 3 6 swCharaPosSet\nCHR pw chrAsha 4 ANIME_DIR_RIGHT swStartAnim\nCHR pw chrAsha 0 0 swCharaOff\nLOG\n",
       kNothing, 2, [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->pc[0], After(2)) << "still playing";
         t->world_->Update();
         t->Run();
         EXPECT_EQ(t->world_->FindChara(kAsha)->display[1], 1);
         EXPECT_EQ(t->world_->FindChara(kAsha)->display[0], 0);
         EXPECT_EQ(t->state_->chara_visible[t->SlotOf(kAsha)], 0);
       }},
      {"the board value", "CHR pw chrAsha 3 prmTen swSetBoard\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->world_->AddChara(kAsha); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->world_->FindChara(kAsha)->board, 10);
         EXPECT_EQ(t->state_->board_value, 10);
       }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, PosByTheSceneKind) {
  const Case kCases[] = {
      {"speed", "POS chrIdle swSpeedSet 1 2 3\nLOG\n", [](WrdCharaCommandsTest* t) { t->Ready(kIdler, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kIdler);
         EXPECT_FLOAT_EQ(t->ModelOf(s)->GetMoveSpeed()[1], 2.0f);
         EXPECT_FLOAT_EQ(t->state_->chara_speed[s][2], 3.0f);
       }},
      {"position", "POS chrAsha swCharaPosSet 1.5 -2 3\nLOG\n", [](WrdCharaCommandsTest* t) { t->Ready(kAsha, 5); },
       1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_FLOAT_EQ(t->ModelOf(s)->position[0], 1.5f);
         EXPECT_FLOAT_EQ(t->state_->chara_position[s][1], -2.0f);
       }},
      {"a position waits while another model loads", "POS chrAsha swCharaPosSet 1.5 -2 3\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->Ready(kAsha, 5);
         CharaModelManager::SetBackgroundHeld(true);
         t->models_->LoadModel(kMasker, 279, -1);
       },
       3,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->pc[0], 0);
         CharaModelManager::SetBackgroundHeld(false);
         t->models_->Update();
         t->Run();
         EXPECT_FLOAT_EQ(t->state_->chara_position[t->SlotOf(kAsha)][0], 1.5f);
       }},
      {"rotation turns the heading of characters 35-39", "POS chrIdle swCharaRotSet 0 45 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->Ready(kIdler, 5); }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_FLOAT_EQ(t->ModelOf(t->SlotOf(kIdler))->GetHeading(), 45.0f);
         EXPECT_FLOAT_EQ(t->state_->chara_rotation[t->SlotOf(kIdler)][1], 45.0f);
       }},
      {"the trial moves the robot through its controller, recording nothing",
       "POS chrRobot swCharaPosSet 1 2 3\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->Ready(kRobot, 5);
         t->state_->SetWork(2, 2);
         t->manager_->CreateTrialScene();
       },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->manager_->GetTrialController()->GetFigureMoveFrames(), 60);
         EXPECT_FLOAT_EQ(t->state_->chara_position[t->SlotOf(kRobot)][0], 0.0f);
         t->state_->SetWork(2, 1);
         t->manager_->DeleteTrialScene();
       }},
      {"program world: camera limits", "POS LimitLu x 10 20 0\nPOS LimitRd x 300 400 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetWork(2, 4); }, 1,
       [](WrdCharaCommandsTest* t) {
         using namespace wrd_chara;
         EXPECT_TRUE(t->world_->AreCameraLimitsSet());
         EXPECT_FLOAT_EQ(t->world_->GetCameraLimits()[0], 10.0f);
         EXPECT_FLOAT_EQ(t->world_->GetCameraLimits()[3], 400.0f);
         EXPECT_EQ(GetCameraWord(*t->state_, kCameraLimitsSet), 1);
         EXPECT_FLOAT_EQ(GetCameraFloat(*t->state_, kCameraLimitTop), 20.0f);
         EXPECT_FLOAT_EQ(GetCameraFloat(*t->state_, kCameraLimitRight), 300.0f);
       }},
      {"program world: a camera move", "POS CameraMoveSine prmTen 5 6 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetWork(2, 4); }, 1,
       [](WrdCharaCommandsTest* t) {
         using namespace wrd_chara;
         EXPECT_EQ(t->world_->GetCameraFrames(), 10);
         EXPECT_FLOAT_EQ(t->world_->GetCameraTarget()[1], 6.0f);
         EXPECT_EQ(GetCameraWord(*t->state_, kCameraMove), 1);
         EXPECT_FLOAT_EQ(GetCameraFloat(*t->state_, kCameraTargetX), 5.0f);
       }},
      {"program world: a character walks", "POS chrAsha 2 7 8 swCharaPosSetAnimOff\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetWork(2, 4); }, 1,
       [](WrdCharaCommandsTest* t) {
         ProgWorldChara* c = t->world_->FindChara(kAsha);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->GetAction(), ProgWorldChara::kActionWalk);
         EXPECT_EQ(c->IsAnimated(), 0);
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->state_->pworld_look_mode[s], 5);
         EXPECT_EQ(t->state_->pworld_look_arg[s], 2);
         EXPECT_FLOAT_EQ(t->state_->pworld_chara_position[s][0], 7.0f);
       }},
      {"program world: a character placed with its display flags", "POS chrAsha swCharaPosSet 7 8 1\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->state_->SetWork(2, 4); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_FLOAT_EQ(t->world_->FindChara(kAsha)->y, 8.0f);
         EXPECT_EQ(t->world_->FindChara(kAsha)->display[1], 1);
         EXPECT_EQ(t->state_->pworld_chara_placed[s], 1);
         EXPECT_EQ(t->state_->pworld_chara_shown[s], 1);
       }},
      {"program world: an object waits until it stops", "POS prmGateObjPos 3 50 60 0\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->state_->SetWork(2, 4);
         t->world_->AddObject(4);
         t->world_->FindObject(4)->MoveTo(1, 1, 1);
       },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->state_->pc[0], 0);
         t->world_->Update();
         t->Run();
         EXPECT_FLOAT_EQ(t->world_->FindObject(4)->GetMoveSpeed(), 3.0f);
         t->world_->Update();
         EXPECT_FLOAT_EQ(t->world_->FindObject(4)->x, 50.0f);
       }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, EaiQueuesStepsAndRecordsThem) {
  const Case kCases[] = {
      {"a wait, a move to a point and the start",
       "EAI AiDataWait chrAsha 0 9 1.5 0 -2 0 30 0\nEAI AiDataMovePos chrAsha 1 8 0 3 0 0 0 0\n"
       "EAI AiStartAi chrAsha 0 0 0 0 0 0 0 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->ModelOf(t->Ready(kAsha, 5))->SetUpAiControl(0); }, 3,
       [](WrdCharaCommandsTest* t) {
         CharaMotion* ai = t->ModelOf(t->SlotOf(kAsha))->GetMotion();
         EXPECT_EQ(ai->GetStep(0).kind, CharaMotion::kStepWait);
         EXPECT_EQ(ai->GetStep(0).time, 30);
         EXPECT_FLOAT_EQ(ai->GetStep(1).position[0], 3.0f) << "point 3";
         EXPECT_TRUE(ai->IsQueueRunning());
         EXPECT_EQ(t->state_->walking_chara[0], kAsha);
         EXPECT_EQ(t->state_->walking_step_count[0], 3);
         const WrdAiRecord wait = *WrdGetAiRecord(*t->state_, 0, 0);
         EXPECT_EQ(wait.kind, 0);
         EXPECT_EQ(wait.value, 9);
         EXPECT_EQ(wait.time, 30);
         EXPECT_FLOAT_EQ(wait.position[2], -2.0f);
         const WrdAiRecord move = *WrdGetAiRecord(*t->state_, 0, 1);
         EXPECT_EQ(move.kind, 3);
         EXPECT_EQ(move.step, 1);
         EXPECT_EQ(move.point, 3);
         EXPECT_EQ(WrdGetAiRecord(*t->state_, 0, 2)->kind, 4);
       }},
      {"a start without steps is not recorded", "EAI AiStartAi chrAsha 0 0 0 0 0 0 0 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->ModelOf(t->Ready(kAsha, 5))->SetUpAiControl(0); }, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->walking_chara[0], -1); }},
      {"a search route", "EAI AiSearchMove chrAsha 2 3 4 5 6 7 8 1\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->ModelOf(t->Ready(kAsha, 5))->SetUpAiControl(0); }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t* record = t->state_->chara_walk_params[t->SlotOf(kAsha)];
         EXPECT_EQ(record[0], 2);
         EXPECT_EQ(record[1], 2);
         EXPECT_EQ(record[7], 8);
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->GetMotion()->GetRouteKind(), 1);
         EXPECT_EQ(t->state_->pc[0], t->manager_->GetReader(0)->GetCodeLength()) << "goes on";
       }},
      {"four entries of other characters: the step goes to the AI only",
       "EAI AiDataMove chrAsha 0 9 1 2 3 0 0 0\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->ModelOf(t->Ready(kAsha, 5))->SetUpAiControl(0);
         for (int e = 0; e < 4; ++e) t->state_->walking_chara[e] = 50 + e;
       },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->ModelOf(t->SlotOf(kAsha))->GetMotion()->GetStep(0).kind, CharaMotion::kStepMove);
         for (int e = 0; e < 4; ++e) EXPECT_EQ(t->state_->walking_step_count[e], 0);
       }},
      {"eleven records at most", "EAI AiDataMove chrAsha 0 9 1 2 3 0 0 0\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->ModelOf(t->Ready(kAsha, 5))->SetUpAiControl(0);
         t->state_->walking_chara[0] = kAsha;
         t->state_->walking_step_count[0] = 11;
       },
       1, [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->walking_step_count[0], 11); }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, IcoAdfSzmSptSpw) {
  const Case kCases[] = {
      {"an icon with value 0 sets the icon flag; a second of the same kind is refused",
       "ICO chrAsha 2 0 swStartAnim\nICO chrAsha 2 5 swStartAnim\nLOG\n", kNothing, 2,
       [](WrdCharaCommandsTest* t) {
         const ProgWorldManager::Icon* icon = t->world_->FindCharaIcon(2, kAsha);
         ASSERT_NE(icon, nullptr);
         EXPECT_FLOAT_EQ(icon->value, 0.0f);
         EXPECT_EQ(t->state_->icon_kind[t->SlotOf(kAsha)], 2);
         EXPECT_EQ(t->state_->icon_flag[t->SlotOf(kAsha)], 0) << "the second command cleared it";
       }},
      {"swAnimEnd removes the icon", "ICO chrAsha 2 0 swStartAnim\nICO chrAsha 2 0 swAnimEnd\nLOG\n", kNothing, 2,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->world_->FindCharaIcon(2, kAsha), nullptr); }},
      {"ADF at speed factor 2", "ADF chrAsha 1 30 4 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->manager_->Story().speed_factor = 2.0f; }, 1,
       [](WrdCharaCommandsTest* t) {
         const int32_t s = t->SlotOf(kAsha);
         EXPECT_EQ(t->state_->chara_brightness_flash[s], 1);
         EXPECT_EQ(t->runtime_->chara_flash[s][0], 15);
         EXPECT_EQ(t->runtime_->chara_flash[s][1], 2);
         EXPECT_EQ(t->runtime_->chara_flash[s][2], 0);
         t->manager_->Story().speed_factor = 1.0f;
       }},
      {"ADF rise 1 at factor 6 keeps one frame", "ADF chrAsha 1 1 0 0\nLOG\n",
       [](WrdCharaCommandsTest* t) { t->manager_->Story().speed_factor = 6.0f; }, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->runtime_->chara_flash[t->SlotOf(kAsha)][0], 1);
         t->manager_->Story().speed_factor = 1.0f;
       }},
      {"ADF without a rise jumps to the full amount; the kinema shows the character again",
       "ADF chrAsha 2 0 3 4\nLOG\n",
       [](WrdCharaCommandsTest* t) {
         t->Ready(kAsha, 5);
         t->manager_->CreateAdvUi(0);
         t->state_->SetFlag(6, true);
         t->state_->kinema_kind[1] = 0;
         t->state_->kinema_chara[1] = kAsha;
         t->state_->kinema_chara[0] = kMasker;
       },
       1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->manager_->GetAdvUi()->GetShownKinemaPosition(), 1);
         t->manager_->UpdateCharaFlashes();
         EXPECT_FLOAT_EQ(t->ModelOf(t->SlotOf(kAsha))->color_factor[0], 3.0f);
         t->state_->SetFlag(6, false);
       }},
      {"SZM records the seat", "SZM chrAsha 1.5 -2.5 10\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_FLOAT_EQ(t->state_->chara_seat[t->SlotOf(kAsha)][0], 1.5f);
         EXPECT_FLOAT_EQ(t->state_->chara_seat[t->SlotOf(kAsha)][1], -2.5f);
         EXPECT_EQ(t->state_->pc[0], t->manager_->GetReader(0)->GetCodeLength()) << "goes on";
       }},
      {"SPT with 255 stores -1", "SPT prmByte\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->trial_tint, -1); }},
      {"SPT 2", "SPT 2\nLOG\n", kNothing, 1, [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->trial_tint, 2); }},
      {"SPW writes a special work and ends the run", "SPW spwTalk 1234\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) {
         EXPECT_EQ(t->runtime_->special_work[9], 1234);
         EXPECT_EQ(t->state_->pc[0], 6);
       }},
      {"SPW past the special works writes nothing", "SPW spwFar 7\nLOG\n", kNothing, 1,
       [](WrdCharaCommandsTest* t) { EXPECT_EQ(t->state_->pc[0], 6); }},
  };
  RunCases(kCases, std::size(kCases));
}

TEST_F(WrdCharaCommandsTest, HumWaitsForFadesThenHandsOverToThePlayer) {
  Load("LOG\nLOG\nHUM x\nLOG\n");
  state_->mode_start_position = 2;
  state_->mode_start_value = 0x7036;
  runtime_->chara_fading_out[Ready(kAsha, 5)] = 1;
  state_->pc[0] = 4;
  Run();
  EXPECT_EQ(state_->pc[0], 4) << "a character is fading out";
  runtime_->chara_fading_out[0] = 0;
  Run();
  EXPECT_EQ(state_->pc[0], 2) << "back to the scene mode's start";
  EXPECT_EQ(state_->mode_record[0], 2);
  EXPECT_EQ(interpreter_->choice_block_end, 2);
  EXPECT_EQ(interpreter_->choice_block_start, 0x7036);
  EXPECT_EQ(state_->interpreter_hold, 1);
  EXPECT_EQ(manager_->IsPlayerControl(), 1);
  EXPECT_EQ(models_->AreMotionEffectsEnabled(), 1);

  // A start past the code is a fault of the state, not a jump.
  state_->mode_start_position = 400;
  state_->pc[0] = 4;
  Run();
  EXPECT_NE(Error().find("HUM: the scene mode's start 400 lies past the code's end"), std::string::npos) << Error();
}

TEST_F(WrdCharaCommandsTest, AnUnknownCharacterEndsTheStory) {
  Load("CHR 3d chrNobody 5 1 swCharaLoad\nLOG\n");
  Run();
  EXPECT_NE(Error().find("CHR: character \"chrNobody\" is in no chara_label.dat"), std::string::npos) << Error();
}

}  // namespace
