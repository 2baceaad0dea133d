// The camera and light commands as tables of small assembled scripts: what
// they record in the script state and what they ask of the exploration
// camera, the game cameras, the courtroom cameras, the program world, the
// stage's light sets and the lens flares.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "adventure/adv_ui_manager.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_screen_mode.h"
#include "shell/game_server.h"
#include "trial/trial_controller.h"
#include "wrd_world_test_fixture.h"

namespace {

class WrdCameraTest : public q7test::WrdWorldTest {
 public:
  void SetUp() override {
    WrdWorldTest::SetUp();
    Bind(kWrdLabelCamera, "KamLeft\tCAM\t0\nKamMid\tCAM\t1\nKamRight\tCAM\t2\nKamFar\tCAM\t9\nKamOut\tCAM\t12\n");
    Bind(kWrdLabelChara, "chrPell\tCHR\t3\nchrTall\tCHR\t35\nchrMid\tCHR\t26\nchrSmall\tCHR\t22\n");
    Bind(kWrdLabelParam,
         "fr10\tPRM\t10\nfr30\tPRM\t30\npoint7\tPRM\t7\ndoor4\tPRM\t4\nobj12\tPRM\t12\nLightMain\tPRM\t0\n"
         "LightBack\tPRM\t1\nLightOdd\tPRM\t5\nseat6\tPRM\t6\nfreeMode\tPRM\t3\nviewMid\tPRM\t1\nmapObjPos2\tPRM\t2\nseatNone\tPRM\t65535\n");
  }
};

struct Case {
  const char* name;
  std::string script;
  std::function<void(WrdCameraTest*)> before;
  int runs;
  std::function<void(const WrdScriptState&, WrdCameraTest*)> check;
};

auto Kind(int16_t kind) {
  return [kind](WrdCameraTest* t) { t->state_->SetWork(2, kind); };
}

const TansakuManager::CameraAim& Aim(int view) { return TansakuManager::GetInstance()->GetCameraAim(view); }

void RunCases(WrdCameraTest* t, const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    t->TearDown();
    t->SetUp();
    t->Load(c.script);
    c.before(t);
    EXPECT_EQ(t->RunToEnd(), c.runs);
    EXPECT_EQ(t->Error(), "");
    c.check(*t->state_, t);
  }
}

TEST_F(WrdCameraTest, CamAimsTheViewsInTheStageScenes) {
  const Case cases[] = {
      {"a character over its frames word; the speaker and the view follow it", "CAM KamMid CamSetModeChara chrPell fr10 1.5\n",
       Kind(1), 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.exploration_camera_mode, 1);
         EXPECT_EQ(s.exploration_camera_target, 3);
         EXPECT_EQ(s.name_plate[0], 3);
         EXPECT_EQ(s.name_plate[1], 3);
         EXPECT_EQ(s.kinema_chara[1], 3);
         EXPECT_FLOAT_EQ(s.kinema_distance[1], 1.5f);
         EXPECT_EQ(Aim(1).mode, TansakuManager::kCameraChara);
         EXPECT_EQ(Aim(1).target, 3);
         EXPECT_EQ(Aim(1).frames, 10);
         EXPECT_FLOAT_EQ(Aim(1).distance, 1.5f);
         EXPECT_EQ(Aim(1).point_mode, 0);
       }},
      {"fast-forward divides the frames (10 at speed 6 is 1 frame)", "CAM KamLeft CamSetModeChara chrPell fr10 1\n",
       [](WrdCameraTest* t) {
         t->state_->SetWork(2, 1);
         t->manager_->Story().speed_factor = 6.0f;
       },
       1, [](const WrdScriptState&, WrdCameraTest*) { EXPECT_EQ(Aim(0).frames, 1); }},
      {"CameraDataNon moves at once", "CAM KamLeft CamSetModeChara chrPell CameraDataNon 1\n", Kind(1), 1,
       [](const WrdScriptState&, WrdCameraTest*) {
         EXPECT_EQ(Aim(0).mode, TansakuManager::kCameraChara);
         EXPECT_EQ(Aim(0).frames, 0);
       }},
      {"a tall character stands 2.7 further", "CAM KamLeft CamSetModeChara chrTall fr10 1\n", Kind(1), 1,
       [](const WrdScriptState&, WrdCameraTest*) { EXPECT_FLOAT_EQ(Aim(0).distance, 3.7f); }},
      {"character 26 takes no offset", "CAM KamLeft CamSetModeChara chrMid fr10 1\n", Kind(1), 1,
       [](const WrdScriptState&, WrdCameraTest*) { EXPECT_FLOAT_EQ(Aim(0).distance, 1.0f); }},
      {"character 22 stands 0.4 nearer", "CAM KamLeft CamSetModeChara chrSmall fr10 1\n", Kind(1), 1,
       [](const WrdScriptState&, WrdCameraTest*) { EXPECT_FLOAT_EQ(Aim(0).distance, 0.6f); }},
      {"a stage position aims at the point, keeping the speaker on the view",
       "CAM KamRight CamSetModeChara chrTall fr10 0\nCAM KamRight CamSetModeCharaPos point7 fr30 2\n", Kind(1), 2,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.exploration_camera_target, 35);
         EXPECT_EQ(s.kinema_chara[2], 35);
         EXPECT_EQ(Aim(2).target, 7);
         EXPECT_EQ(Aim(2).point_mode, 1);
         EXPECT_EQ(Aim(2).frames, 30);
         EXPECT_FLOAT_EQ(Aim(2).distance, 4.7f);
       }},
      {"CamFlgKnmInMove pauses 6 frames, flags the view and still aims the mode's camera at once",
       "CAM KamMid CamSetModeObj obj12 CamFlgKnmInMove 2\n", Kind(1), 1,
       [](const WrdScriptState& s, WrdCameraTest* t) {
         EXPECT_EQ(t->interpreter_->kinema_camera_flags[1], 1);
         EXPECT_EQ(s.GetWork(5), 6);
         EXPECT_EQ(s.exploration_camera_mode, 2);
         EXPECT_EQ(Aim(1).mode, TansakuManager::kCameraObj);
         EXPECT_EQ(Aim(1).target, 12);
         EXPECT_EQ(Aim(1).frames, 0);
       }},
      {"CamFlgKnmInCont flags 2", "CAM KamLeft CamSetModeDoor door4 CamFlgKnmInCont 2\n", Kind(1), 1,
       [](const WrdScriptState& s, WrdCameraTest* t) {
         EXPECT_EQ(t->interpreter_->kinema_camera_flags[0], 2);
         EXPECT_EQ(s.exploration_camera_mode, 3);
         EXPECT_EQ(Aim(0).mode, TansakuManager::kCameraDoor);
       }},
      {"CamFlgKnmYOffset stores the height offset and goes straight on",
       "CAM KamRight CamSetModeChara chrPell CamFlgKnmYOffset 0.25\nCAM KamRight CamSetModeChara chrPell fr10 1\n",
       Kind(1), 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_FLOAT_EQ(s.kinema_height_offset[2], 0.25f);
         EXPECT_FLOAT_EQ(Aim(2).height_offset, 0.25f);
         EXPECT_EQ(Aim(2).count, 1);
         EXPECT_EQ(s.GetWork(5), 0);
       }},
      {"a move position places the player and is the map's entry point",
       "CAM KamLeft CamSetModeMovePos point7 fr10 3\n", Kind(1), 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.exploration_camera_mode, 4);
         EXPECT_EQ(s.map_jump_entry, 7);
         EXPECT_EQ(TansakuManager::GetInstance()->GetStartPoint(), 7);
       }},
      {"the automatic move holds the story and asks the scene's controller",
       "CAM KamLeft CamSetModeAutoMove point7 fr30 1\nCAM KamLeft CamSetModeChara chrPell fr10 1\n",
       [](WrdCameraTest* t) {
         t->state_->SetWork(2, 1);
         t->manager_->Story().speed_factor = 16.0f;
         t->manager_->ApplyMode();
       },
       2,
       [](const WrdScriptState& s, WrdCameraTest* t) {
         EXPECT_EQ(s.external_wait, 1);
         EXPECT_EQ(t->manager_->GetAdvSceneController()->request, 4);
         EXPECT_EQ(Aim(0).mode, TansakuManager::kCameraChara);  // the next command ran in the next run
         EXPECT_EQ(Aim(0).count, 2);
       }},
      {"a mode the command does not know aims nothing", "CAM KamLeft CamSetModeSideways chrPell fr10 1\n", Kind(1), 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(Aim(0).count, 0);
         EXPECT_FLOAT_EQ(s.kinema_distance[0], 1.0f);
       }},
  };
  RunCases(this, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(WrdCameraTest, CamAutoMoveFramesAtSpeed) {
  Load("CAM KamLeft CamSetModeAutoMove point7 fr30 0\n");
  state_->SetWork(2, 1);
  manager_->ApplyMode();  // the scene's controller ends the move's wait
  manager_->Story().speed_factor = 16.0f;
  RunToEnd();
  EXPECT_EQ(Aim(0).mode, TansakuManager::kCameraAutoMove);
  EXPECT_EQ(Aim(0).target, 7);
  EXPECT_EQ(Aim(0).frames, 1);  // 30 / 16, truncated
  EXPECT_EQ(Aim(0).point_mode, 0);
}

TEST_F(WrdCameraTest, CamShowsTheKinemaPositionWhenTheViewsHaveTargets) {
  const struct {
    int16_t kind;
    bool targets_on;
    bool shown;
  } cases[] = {{1, true, true}, {3, true, true}, {2, true, false}, {1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.targets_on ? " targets" : " no targets"));
    TearDown();
    SetUp();
    GameServer server;  // its views, headless
    server.views().SetViewTargetsOn(c.targets_on ? 1 : 0);
    manager_->CreateAdvUi(0);
    Load("CAM KamRight CamSetModeChara chrTall fr10 1\n");
    state_->SetWork(2, c.kind);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(Error(), "");
    const AdvUiManager* adv = manager_->GetAdvUi();
    const AdvUiManager::KinemaView& kinema = adv->GetKinemaView();
    EXPECT_EQ(kinema.chara[2], c.shown ? 35 : -1);  // the speaker on the view
    EXPECT_EQ(kinema.chara_flag[2], c.shown ? 1 : 0);
    EXPECT_EQ(adv->GetShownKinemaPosition(), c.shown ? 2 : -1);
    EXPECT_EQ(adv->GetShownKinemaFrames(), c.shown ? 11 : 0);  // the move's frames + 1
  }
}

TEST_F(WrdCameraTest, CamAimsTheCourtroomAndTheProgramWorld) {
  const Case cases[] = {
      {"a courtroom seat: the view's speaker and seat, the trial follows the view",
       "CAM KamMid CamSetModeCamera seat6 chrTall 1\n",
       [](WrdCameraTest* t) {
         t->state_->SetWork(2, 2);
         t->manager_->CreateTrialScene();
       },
       1,
       [](const WrdScriptState& s, WrdCameraTest* t) {
         EXPECT_EQ(s.name_plate[1], 35);
         EXPECT_EQ(s.seat_camera_speaker[1], 35);
         EXPECT_EQ(s.seat_camera_seat[1], 6);
         const SaibanCamera::Target& aim = SaibanManager::GetInstance()->GetCamera(1)->GetTarget();
         EXPECT_EQ(aim.chara, 35);
         EXPECT_EQ(aim.seat, 6);
         EXPECT_EQ(aim.frames, 1);
         EXPECT_EQ(t->manager_->GetTrialController()->GetSeatTargetView(), 1);
       }},
      {"without a seat the view keeps its seat value", "CAM KamLeft CamSetModeCamera seatNone chrPell 0\n",
       [](WrdCameraTest* t) {
         t->state_->SetWork(2, 2);
         t->state_->seat_camera_seat[0] = 4;
       },
       1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.seat_camera_seat[0], 4);
         EXPECT_EQ(SaibanManager::GetInstance()->GetCamera(0)->GetTarget().seat, 4);
       }},
      {"program world: the pad drives the camera", "CAM KamLeft CamSetModePad point7 fr10 0\n", Kind(4), 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(ProgWorldManager::GetInstance()->GetCameraMove(), 7);
         int32_t pad = 0;
         std::memcpy(&pad, s.pworld_camera + 36, 4);
         EXPECT_EQ(pad, 7);
       }},
      {"program world: following a character, then an object's position, then stopping",
       "CAM KamLeft CamSetModeCharaMove chrPell fr10 1\n", Kind(4), 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         const ProgWorldManager::CameraFollow& follow = ProgWorldManager::GetInstance()->GetCameraFollow();
         EXPECT_EQ(follow.kind, 0);
         EXPECT_EQ(follow.id, 3);
         EXPECT_EQ(follow.frames, 10);
         EXPECT_EQ(follow.follow, 1);
         int32_t words[3];
         std::memcpy(words, s.pworld_camera, sizeof(words));
         EXPECT_EQ(words[0], 0);
         EXPECT_EQ(words[1], 3);
         EXPECT_EQ(words[2], 1);
       }},
      {"program world: an object's position; a stop clears it",
       "CAM KamLeft CamSetModeCharaMove mapObjPos2 fr10 0\nCAM KamLeft CamSetModeCharaStop chrPell fr10 0\n",
       [](WrdCameraTest* t) {
         t->state_->SetWork(2, 4);
         ProgWorldManager::GetInstance()->AddObject(2);
       },
       2,
       [](const WrdScriptState& s, WrdCameraTest*) {
         int32_t words[3];
         std::memcpy(words, s.pworld_camera, sizeof(words));
         EXPECT_EQ(words[0], 1);
         EXPECT_EQ(words[1], 2);
         EXPECT_EQ(words[2], 0);
         EXPECT_EQ(ProgWorldManager::GetInstance()->GetCameraFollow().kind, -1);
       }},
  };
  RunCases(this, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(WrdCameraTest, WordsNoTableHoldsEndTheStory) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"CAM KamNowhere CamSetModeChara chrPell fr10 1\n", "CAM: camera \"KamNowhere\" is in no camera_label.dat"},
      {"CAM KamLeft CamSetModeChara chrNobody fr10 1\n", "CAM: target \"chrNobody\" is in no label table"},
      {"CAM KamLeft CamSetModeCamera seat6 chrNobody 1\n", "CAM: character \"chrNobody\" is in no chara_label.dat"},
      {"CAM KamOut CamSetModeChara chrPell fr10 1\n", "CAM: view 12 is none of 0-2"},
      {"CSM KamOut CamModeScreenTgt 0 0 0 0 0 0 0 0 0\n", "CSM: camera 12 is none of the game cameras 0-9"},
      {"CDV 0 0 0 0 1 0 0 3 0 0\n", "CDV: view 3 is none of 0-2"},
      {"LIG LightOdd 2 on\n", "LIG: light group 5 of \"LightOdd\" is none of 0-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    Load(c.script);
    state_->SetWork(2, 1);
    RunToEnd();
    EXPECT_EQ(Error(), c.error);
  }
}

TEST_F(WrdCameraTest, UnknownFrameWordsTakeOneFrame) {
  Load("CAM KamLeft CamSetModeChara chrPell frSomething 1\nCAM KamMid CamSetModeChara chrPell 12 1\n");
  state_->SetWork(2, 1);
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Aim(0).frames, 1);
  EXPECT_EQ(Aim(1).frames, 12);  // a decimal word counts as written
}

TEST_F(WrdCameraTest, CsmMovesTheRectanglesInAStraightLine) {
  Load("CSM KamFar CamModeScreenTgt -480 -270 480 -270 -480 270 480 270 10\n"
       "CSM KamFar CamModeDisplayTgt 0 0 100 0 0 100 100 100 0\n"
       "CSM KamFar CamModeSideways 1 1 1 1 1 1 1 1 0\n");
  EXPECT_EQ(RunToEnd(), 3);
  EXPECT_EQ(Error(), "");
  GameCamera* camera = CameraManager::GetInstance()->GetCamera(9);
  const float at_once[8] = {0, 0, 100, 0, 0, 100, 100, 100};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(camera->GetSourceQuad()[i], at_once[i]);
  EXPECT_FLOAT_EQ(camera->GetScreenQuad()[0], -960.0f);  // nothing before the first frame
  for (int frame = 1; frame <= 10; ++frame) {
    CameraManager::GetInstance()->Update();
    if (frame == 5) {
      EXPECT_FLOAT_EQ(camera->GetScreenQuad()[0], -720.0f);
      EXPECT_FLOAT_EQ(camera->GetScreenQuad()[7], 407.0f);  // half way from 544
    }
    if (frame == 9) {
      EXPECT_NE(camera->GetScreenQuad()[0], -480.0f);
    }
  }
  const float target[8] = {-480, -270, 480, -270, -480, 270, 480, 270};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(camera->GetScreenQuad()[i], target[i]);
  EXPECT_EQ(camera->GetTweenFramesLeft(GameCamera::kScreenQuad), 0u);
  CameraManager::GetInstance()->Update();
  EXPECT_FLOAT_EQ(camera->GetScreenQuad()[0], -480.0f);
}

TEST_F(WrdCameraTest, CdvAndCfp) {
  Load("CDV 1.5 -2 3 4 0 5 6 2 7.5 8 \nCFP viewMid 100 200 -300 0.5 0.25 20 1 freeMode\n");
  state_->SetWork(2, 2);
  manager_->CreateTrialScene();
  EXPECT_EQ(RunToEnd(), 1);  // both go on
  EXPECT_EQ(Error(), "");
  float words[12];
  std::memcpy(words, state_->trial_camera_pattern, sizeof(words));
  const float expected[12] = {1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0, 0, 0, 0, 7.5f, 8.0f};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(words[i], expected[i]) << i;
  const TrialController* trial = manager_->GetTrialController();
  EXPECT_EQ(trial->GetCameraPatternFrames(), 1);  // 0 frames taken as 1
  EXPECT_FLOAT_EQ(trial->GetCameraPattern()[11], 8.0f);
  const TansakuManager::CameraAim& aim = Aim(1);
  EXPECT_EQ(aim.mode, TansakuManager::kCameraFree);
  EXPECT_FLOAT_EQ(aim.position[0], -1.0f);
  EXPECT_FLOAT_EQ(aim.position[1], 2.0f);
  EXPECT_FLOAT_EQ(aim.position[2], -3.0f);
  EXPECT_EQ(aim.frames, 20);
  EXPECT_EQ(aim.point_mode, 3);
}

TEST_F(WrdCameraTest, LigSwitchesLensFlaresAndLightSets) {
  const Case cases[] = {
      {"LensFlare on sets bits n and n + 4; off keeps n and clears n + 4", "LIG LensFlare 1 on\nLIG LensFlare 2 off\n",
       [](WrdCameraTest* t) { t->state_->lens_flare_mask = 0x44; }, 2,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.lens_flare_mask, 0x26);
         EXPECT_EQ(LensFlareManager::GetInstance()->IsFlareEnabled(1), 1);
         EXPECT_EQ(LensFlareManager::GetInstance()->IsFlareEnabled(2), 0);
       }},
      {"LensFlare with another switch word does nothing", "LIG LensFlare 1 dim\n",
       [](WrdCameraTest* t) { t->state_->lens_flare_mask = 0; }, 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.lens_flare_mask, 0);
         EXPECT_EQ(LensFlareManager::GetInstance()->IsFlareEnabled(1), 1);  // as the stage set it up
       }},
      {"a flare past the mask's four switches but is not kept", "LIG LensFlare 6 on\nLIG LensFlare 65535 on\n",
       [](WrdCameraTest* t) { t->state_->lens_flare_mask = 0; }, 2,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.lens_flare_mask, 0);
         EXPECT_EQ(LensFlareManager::GetInstance()->IsFlareEnabled(6), 1);
       }},
      {"a light set on is appended and lit; off marks every entry of it removed",
       "LIG LightMain 3 on\nLIG LightBack 4 on\nLIG LightMain 3 on\nLIG LightMain 3 off\n", [](WrdCameraTest*) {}, 4,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.light_set_count, 3);
         const int16_t groups[3] = {-1, 1, -1};
         const int16_t sets[3] = {3, 4, 3};
         for (int i = 0; i < 3; ++i) {
           EXPECT_EQ(s.light_set_id[i], groups[i]);
           EXPECT_EQ(s.light_set_value[i], sets[i]);
         }
         EXPECT_EQ(BgModel::GetInstance()->GetSelectedLightSet(0), -1);
         EXPECT_EQ(BgModel::GetInstance()->GetSelectedLightSet(1), 4);
       }},
      {"off for a set the list lacks still turns its lights off", "LIG LightBack 2 off\n",
       [](WrdCameraTest*) { BgModel::GetInstance()->SelectLightSet(1, 2); }, 1,
       [](const WrdScriptState& s, WrdCameraTest*) {
         EXPECT_EQ(s.light_set_count, 0);
         EXPECT_EQ(BgModel::GetInstance()->GetSelectedLightSet(1), -1);
       }},
  };
  RunCases(this, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(WrdCameraTest, AFullLightSetListNeverGrowsPastItsTenEntries) {
  std::string script;
  for (int i = 0; i < 10; ++i) script += "LIG LightMain " + std::to_string(i) + " on\n";
  script += "LIG LightMain 10 on\n";  // an eleventh: lit, not kept
  script += "LIG LightMain 0 off\nLIG LightBack 11 on\n";  // a removed entry makes room
  Load(script);
  state_->chara_id[0] = 17;  // the field after the list
  EXPECT_EQ(RunToEnd(), 13);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->light_set_count, 10);
  EXPECT_EQ(state_->chara_id[0], 17);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(state_->light_set_id[i], 0);
    EXPECT_EQ(state_->light_set_value[i], i + 1);  // in their order
  }
  EXPECT_EQ(state_->light_set_id[9], 1);
  EXPECT_EQ(state_->light_set_value[9], 11);
  EXPECT_EQ(BgModel::GetInstance()->GetSelectedLightSet(0), 10);
}

}  // namespace

// One view again after a split and the cut-in screen: camera 0 has the whole
// screen and its whole picture, every camera draws its own view, and the
// trial's split view stands at nothing with its dividers gone.
TEST_F(WrdCameraTest, ScreenModeZeroGivesCameraZeroTheWholeScreen) {
  Bind(kWrdLabelWork, "wkScreenMode\tWAK\t12\n");
  Load("WRK wkScreenMode = 3\nWRK wkScreenMode = 0\n");
  state_->SetWork(2, 2);
  manager_->CreateTrialScene();
  CameraManager* cameras = CameraManager::GetInstance();
  const float left[8] = {-960, -544, -100, -544, -960, 544, -400, 544};
  const float shifted[8] = {-430, -544, 430, -544, -730, 544, 130, 544};
  cameras->GetCamera(0)->TweenScreenQuad(left, 0, 0);
  cameras->GetCamera(0)->TweenSourceQuad(shifted, 0, 0);
  cameras->GetCamera(0)->SetViewIndex(-1);
  cameras->GetCamera(2)->SetViewIndex(-1);
  TrialController* trial = manager_->GetTrialController();
  ASSERT_NE(trial, nullptr);
  trial->SetSplitView(TrialPoint{300.0f, 100.0f}, 12.0f, 30.0f, 1, 20.0f, 20.0f, 0, 5.0f, 0.0f);
  EXPECT_EQ(RunToEnd(), 1);  // both go on
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->GetWork(12), 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(cameras->GetCamera(0)->GetScreenQuad()[i], kWrdFullScreenQuad[i]) << i;
    EXPECT_FLOAT_EQ(cameras->GetCamera(0)->GetSourceQuad()[i], kWrdFullScreenQuad[i]) << i;
  }
  for (int c = 0; c < 3; ++c) EXPECT_EQ(cameras->GetCamera(c)->GetViewIndex(), c);
  const TrialSplitView::Values& split = trial->GetSplitView().GetCurrent();
  EXPECT_FLOAT_EQ(split.centre.x, 0.0f);
  EXPECT_FLOAT_EQ(split.angle_a, 0.0f);
  EXPECT_FLOAT_EQ(split.width_a, 0.0f);
  EXPECT_FLOAT_EQ(split.offset[0].x, 0.0f);
  EXPECT_EQ(trial->GetSplitView().GetTween(), 0);
}
