// The scene restore of a continued game: saved script states in, the calls
// the restore makes on its neighbours (recorded by them) and the state it ends
// with out; the short path of a save point outside a scene; the saved states
// a damaged save file can hold, each ending the story with one error line.
//
// The restore is stepped frame by frame as the story step does it, with the
// fade advanced between the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/adv_flash_ui.h"
#include "media/game_input_sources.h"
#include "media/key_set.h"
#include "media/pad_input_manager.h"
#include "adventure/adv_ui_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_cutin_story.h"
#include "script/wrd_scene_restore_support.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"
#include "save/save_table_fixture.h"
#include "script_vm/wrd_interpreter.h"
#include "shell/game_server.h"
#include "support/log_capture.h"
#include "support/wrd_fixture.h"
#include "tables/chapter_tables.h"
#include "tables/map_tables.h"
#include "tables/resident_table_builder.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/stage/lens_flare_manager.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "wrd_quiet_sound_output.h"
#include "wrd_test_fixture.h"
#include "wrd_world_test_fixture.h"
#include "writers/dat_writer.h"
#include "writers/stx_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_scene_restore_test {

namespace {

using q7test::CaptureLog;

// The sound the restore starts again.
class SoundRecord final : public q7test::QuietSoundOutput {
 public:
  void PlayBgm(const char* cue, float volume, int32_t, int32_t) override {
    calls.push_back("bgm " + std::string(cue) + " " + std::to_string(static_cast<int>(volume * 100)));
  }
  void StopBgm(int32_t fade) override { calls.push_back("stop bgm " + std::to_string(fade)); }
  const char* GetBgmName() override { return ""; }
  void PlaySe(const char* cue, float volume) override {
    calls.push_back("se " + std::string(cue) + " " + std::to_string(static_cast<int>(volume * 100)));
  }
  std::vector<std::string> calls;
};

constexpr int16_t kHero = 0;
constexpr int16_t kVeska = 15;

class WrdSceneRestoreTest : public q7test::WrdManagerTest, public q7test::ResidentRows {
 protected:
  void SetUp() override {
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    WrdManagerTest::SetUp();
    TableClass* maps = MapTable::Get(resident_);
    q7test::ResidentTableBuilder builder(maps->GetInfo());
    builder.Type("タイプ", "ASCII");
    builder.Row({{maps->GetInfo().label_column, {"HARBOUR"}}, {"タイプ", {"3D"}}});
    builder.Row({{maps->GetInfo().label_column, {"DORM"}}, {"タイプ", {"2D"}}});
    KeepAndLoad(maps, builder.Build());
    Load(SaveSceneTable::Get(resident_), 1,
         {{"start", 1}, {"end", 2}, {"tansaku_savepoint", 3}, {"saiban_pause", 4}});
    BindLabels(kWrdLabelMap, "HARBOUR\tMAP\t0\nDORM\tMAP\t1\n");
    CharaModelManager::Create();
    CameraManager::Create();
    ProgWorldManager::Create();
    SaibanManager::Create();
    q7test::StageLensFlares();
    FadeScreenManager::GetInstance()->Reset();
    WrdSetSoundOutput(&sound_);
    ASSERT_TRUE(manager_->BeginRun(2, 0));
    state_ = manager_->GetWorkingState();
    image_ = q7test::AssembleWrd("label lab_Top\nLOC 1\nBTN\nLOC 2\nBTN\nLOC 3\nBTN\n");
    std::vector<StxEntry> entries;
    std::string error;
    ASSERT_TRUE(StxParseText("1\tThe tide turns.\n2\tThe gulls are back.\n3\tNight.\n", &entries, &error)) << error;
    ASSERT_TRUE(StxWrite(entries, StxWriterOptions{}, &text_, &error)) << error;
    ASSERT_TRUE(manager_->BindDepth(0, image_.data(), image_.size(), text_.data(), text_.size(), &error)) << error;
    std::snprintf(state_->script_package[0], kWrdNameSize, "wrd_script/chap0.KTC");
    std::snprintf(state_->script_file[0], kWrdNameSize, "prologue_top.wrd");
    SaveData::SetSavePoint("start");
  }
  void TearDown() override {
    WrdSetSoundOutput(nullptr);
    q7test::DestroyWorldManagers();
    FadeScreenManager::GetInstance()->Reset();
    WrdManagerTest::TearDown();
    GameResidentManager::Destroy();
  }

  // An exploration scene saved at the second line's button: the harbour,
  // Veska shown, music and a looping effect.
  void SaveExploration(int16_t kind = 1) {
    state_->SetWork(WrdScriptManager::kWorkMode, kind);
    state_->SetWork(1, kHero);
    state_->scene_kind = static_cast<uint8_t>(kind);
    state_->map_id = 0;
    state_->map_jump_entry = 4;
    state_->message_line = 2;
    state_->SetWork(8, 0);  // the default display speed
    state_->message_waiting = 1;
    state_->pc[0] = 10;  // after the second BTN's wait
    state_->name_plate[WrdScriptState::kPlateSpeaker] = kVeska;
    state_->name_plate[WrdScriptState::kPlateChara] = kVeska;
    state_->chara_id[0] = kVeska;
    state_->chara_anim[0][0] = -1;
    state_->chara_anim[0][1] = 42;
    state_->chara_placed[0] = 1;
    state_->chara_visible[0] = 1;
    state_->chara_display_anim[0] = -3;
    state_->chara_rotation[0][1] = 90.0f;
    state_->chara_start_motion[0] = 3;
    state_->chara_battle_motion[0][0] = -1;
    state_->bgm_id = 5;
    std::strcpy(state_->bgm_cue, "bgm_field");
    state_->bgm_volume = 0.5f;
    state_->se_id[2] = 31;
    std::strcpy(state_->se_cue[2], "se_rain");
    state_->se_volume[2] = 1.0f;
    state_->stage_visible = 1;
    state_->light_set_count = 2;
    state_->light_set_id[0] = 1;
    state_->light_set_value[0] = 6;
    state_->light_set_id[1] = -1;
    for (int32_t& element : state_->screen_effect_id) element = -1;
  }

  // Steps the restore as the story step does until it has finished or the
  // story ended; the values it returned, frame by frame.
  std::vector<int32_t> Restore(int max = 600, bool begin = true) {
    std::vector<int32_t> returns;
    if (begin) manager_->Restore().restore_state = WrdScriptManager::kRestoreBegin;
    for (int frame = 0; frame < max; ++frame) {
      returns.push_back(manager_->StepSceneRestore());
      if (manager_->Restore().restore_state == WrdScriptManager::kRestoreIdle) break;
      FadeScreenManager::GetInstance()->Update();
      CharaModelManager::GetInstance()->Update();
    }
    return returns;
  }
  bool Ended() const { return state_->scene_kind == 6; }

  WrdScriptState* state_ = nullptr;
  SoundRecord sound_;
  q7test::Bytes image_;
  std::vector<uint8_t> text_;
};

TEST_F(WrdSceneRestoreTest, AnExplorationSaveComesBackWithItsStageCharactersLineAndSound) {
  SaveExploration();
  state_->flags[0] |= 1u;  // auto mode is not carried into the continued game
  state_->pworld_value_36760 = 1;
  state_->time_limit_words[wrd_restore::kTimeLimitRemaining] = 600;
  state_->cutin_id[1] = 3;
  std::strcpy(state_->cutin_label[1], "fl_in_r");
  state_->ktd_flash_id = 5;
  state_->lens_flare_mask = (1 << 2) | (1 << 6) | (1 << 1);  // flare 2 set and on, flare 1 set and off
  const std::vector<int32_t> returns = Restore();
  ASSERT_EQ(manager_->Restore().restore_state, 0);
  ASSERT_FALSE(Ended());
  EXPECT_EQ(returns.back(), 0);  // the interpreter runs in the same step
  EXPECT_EQ(manager_->Story().story_busy, 0);
  EXPECT_EQ(manager_->Story().button_guard, 1);
  EXPECT_EQ(manager_->Restore().message_restored, 1);
  EXPECT_FALSE(state_->GetFlag(0));
  EXPECT_EQ(state_->scene_kind, 1);
  EXPECT_EQ(state_->map_is_3d, 1);
  EXPECT_EQ(state_->time_limit_words[wrd_restore::kTimeLimitRemaining], 18000);
  EXPECT_EQ(state_->pc[0], 10);
  EXPECT_EQ(manager_->GetInterpreter()->GetScript(), manager_->GetReader(0));

  BgModel* stage = BgModel::GetInstance();
  EXPECT_STREQ(stage->GetStageName(), "HARBOUR");
  EXPECT_TRUE(stage->IsVisible());
  EXPECT_EQ(stage->GetSelectedLightSet(1), 6);
  EXPECT_EQ(TansakuManager::GetInstance()->GetStartPoint(), 4);
  EXPECT_EQ(TansakuManager::GetInstance()->IsStageShown(), 1);

  CharaModelManager* models = CharaModelManager::GetInstance();
  CharaModel* veska = models->GetCharaModel(models->FindCharaModelIndex(kVeska));
  ASSERT_NE(veska, nullptr);
  EXPECT_EQ(veska->GetAnimation(), 42);
  EXPECT_EQ(veska->rotation[1], 90.0f);
  EXPECT_EQ(veska->GetMotionSet(), 0);  // the pose controller set up
  EXPECT_EQ(veska->GetMotion()->GetMotion(), 3);
  EXPECT_EQ(state_->chara_display_anim[0], -1);  // a fade-out under way is not carried on

  AdvUiManager* adv = manager_->GetAdvUi();
  ASSERT_NE(adv, nullptr);
  EXPECT_EQ(std::u16string(adv->GetMessageText()), u"The gulls are back.");
  EXPECT_EQ(adv->GetMessageWindow().IsAwaitingButton(), 1);
  EXPECT_EQ(adv->GetMessageWindow().GetSpeed(), 2.0f);
  EXPECT_EQ(adv->GetNamePlate().GetSpeaker(), kVeska);
  EXPECT_EQ(adv->GetWorldView().map, 0);
  EXPECT_EQ(adv->GetWorldView().bgm, 5);
  EXPECT_EQ(adv->GetTimerDisplay().mode, 1);
  EXPECT_EQ(sound_.calls, (std::vector<std::string>{"bgm bgm_field 50", "se se_rain 100"}));

  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  EXPECT_EQ(fade->direction(), FadeScreenManager::kIn);
  EXPECT_EQ(fade->IsFading(), 0);

  const AdvFlashUi* flash = manager_->GetFlashUi();
  EXPECT_EQ(flash->GetCutIn(1)->number, 3);
  EXPECT_EQ(flash->GetCutIn(0)->number, -1);
  EXPECT_EQ(flash->GetKtd().number, 5);
  EXPECT_EQ(LensFlareManager::GetInstance()->IsFlareEnabled(2), 1);
  EXPECT_EQ(LensFlareManager::GetInstance()->IsFlareEnabled(1), 0);
}

// While a continued scene is rebuilt the player's input is held back: the
// game server's input-blocked flag is set from the restore's first step to
// its end (also when it fails), and the input actions, which read it as the
// game's options do, take no key meanwhile.
TEST_F(WrdSceneRestoreTest, TheRestoreHoldsThePlayersInputUntilItEnds) {
  GameServer server;
  struct ServerOptions final : GameInputOptions {
    int32_t IsInputBlocked() const override { return GameServer::GetInstance()->IsInputBlocked(); }
  } options;
  PadInputManager input;
  input.SetOptions(&options);
  // Z pressed on a fresh frame: decide, unless the input is blocked.
  const auto decide_pressed = [&] {
    input.keyboard().Update(KtKeySet());
    input.MarkWindowFrameBegun();
    input.TakeWindowFrameFlag();
    KtKeySet z;
    z.Set(kGameKeyZ);
    input.keyboard().Update(z);
    input.MarkWindowFrameBegun();
    input.TakeWindowFrameFlag();
    return input.IsDecideTrigger(0) != 0;
  };
  EXPECT_TRUE(decide_pressed());
  SaveExploration();
  manager_->Restore().restore_state = WrdScriptManager::kRestoreBegin;
  manager_->StepSceneRestore();
  EXPECT_EQ(server.IsInputBlocked(), 1);
  EXPECT_FALSE(decide_pressed());
  Restore(600, false);
  ASSERT_FALSE(Ended());
  EXPECT_EQ(server.IsInputBlocked(), 0);
  EXPECT_TRUE(decide_pressed());

  state_->SetWork(2, 9);  // a scene kind the restore refuses
  CaptureLog(KtLogLevel::kError, [&] { Restore(); });
  EXPECT_TRUE(Ended());
  EXPECT_EQ(server.IsInputBlocked(), 0);
}

TEST_F(WrdSceneRestoreTest, ACourtroomSaveComesBackWithItsViewsCamerasAndStatus) {
  SaveExploration(2);
  state_->SetWork(12, 1);  // two views
  const float pattern[12] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 10.0f, 11.0f, 20.0f, 21.0f, 30.0f, 31.0f};
  std::memcpy(state_->trial_camera_pattern, pattern, sizeof(pattern));
  state_->seat_camera_speaker[1] = kVeska;
  state_->seat_camera_seat[1] = 4;
  state_->seat_camera_speaker[0] = state_->seat_camera_speaker[2] = -1;
  state_->SetFlag(145, true);  // the trial's costume overlay
  state_->SetFlag(137, true);  // the status HUD's normal set
  state_->shake_amplitude[0] = 320;
  state_->shake_duration[0] = -1;
  Restore();
  ASSERT_FALSE(Ended());
  ASSERT_EQ(manager_->Restore().restore_state, 0);
  const SaibanManager* court = SaibanManager::GetInstance();
  EXPECT_EQ(court->GetStage().stage, 1);
  EXPECT_GE(court->GetStage().seat_resets, 1);
  EXPECT_EQ(court->GetStage().seat_mode, 0);
  SaibanCamera* camera = SaibanManager::GetInstance()->GetCamera(1);
  EXPECT_EQ(camera->GetTarget().chara, kVeska);
  EXPECT_EQ(camera->GetTarget().seat, 4);
  EXPECT_EQ(SaibanManager::GetInstance()->GetCamera(0)->GetTarget().count, 0);
  EXPECT_FLOAT_EQ(SaibanManager::GetInstance()->GetCamera(0)->GetShakeAmplitude(), 2.0f);
  EXPECT_EQ(SaibanManager::GetInstance()->GetCamera(0)->GetShakeFrames(), -1);
  TrialController* trial = manager_->GetTrialController();
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->GetSeatTargetView(), 1);
  EXPECT_EQ(trial->GetCameraPattern()[0], 1.0f);
  EXPECT_EQ(trial->GetCameraPattern()[5], 6.0f);
  EXPECT_NE(trial->GetRingState(), 0);
  EXPECT_EQ(manager_->GetTrialHud()->GetStatus(), 1);
}

TEST_F(WrdSceneRestoreTest, TheSettlingWaitsForTheFlashElementsAndLetsTheStepGoOn) {
  SaveExploration();
  manager_->Restore().restore_state = WrdScriptManager::kRestoreBegin;
  for (int i = 0; i < 300 && manager_->Restore().restore_state != WrdScriptManager::kRestoreSettle; ++i) {
    manager_->StepSceneRestore();
    FadeScreenManager::GetInstance()->Update();
  }
  ASSERT_EQ(manager_->Restore().restore_state, WrdScriptManager::kRestoreSettle);
  AdvFlashUi* flash = manager_->GetFlashUi();
  flash->SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementPlaying);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(manager_->StepSceneRestore(), 0);
    EXPECT_EQ(manager_->Restore().restore_state, WrdScriptManager::kRestoreSettle);
  }
  flash->SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementShown);
  for (int i = 0; i < 300 && manager_->Restore().restore_state != 0; ++i) {
    manager_->StepSceneRestore();
    FadeScreenManager::GetInstance()->Update();
  }
  EXPECT_EQ(manager_->Restore().restore_state, 0);
}

TEST_F(WrdSceneRestoreTest, SavePointsOutsideAScenePauseTheTrialOrPrepareADebate) {
  struct Case {
    const char* name;
    const char* save_point;
    int16_t kind;
    int32_t flag8;
    bool rebuilt;      // the scene was built again (else kind and map cleared)
    int fade_in;       // the restore faded in
    int32_t external;  // the external wait after the restore
  };
  const Case cases[] = {
      {"an end save point", "end", 1, 0, false, 0, 0},
      {"the exploration save point", "tansaku_savepoint", 1, 0, false, 0, 0},
      {"an end save point in the second story line rebuilds", "end", 3, 0, true, 1, 1},
      {"a trial pause: the wait cleared, no fade-in", "saiban_pause", 2, 0, true, 0, 0},
      {"a debate preparation opens instead of the fade-in", "start", 2, 1, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SaveExploration(c.kind);
    SaveData::SetSavePoint(c.save_point);
    state_->external_wait = 1;
    state_->SetFlag(WrdScriptManager::kFlagDebatePrep, c.flag8 != 0);
    Restore();
    ASSERT_EQ(manager_->Restore().restore_state, 0);
    ASSERT_FALSE(Ended());
    EXPECT_EQ(state_->pc[0], 10);
    EXPECT_EQ(manager_->Story().story_busy, 0);
    if (c.rebuilt) {
      EXPECT_EQ(state_->scene_kind, c.kind);
      EXPECT_EQ(state_->map_id, 0);
    } else {
      EXPECT_EQ(state_->GetWork(WrdScriptManager::kWorkMode), 0);
      EXPECT_EQ(state_->scene_kind, 0);
      EXPECT_EQ(state_->map_id, -1);
      EXPECT_EQ(state_->chara_id[0], kVeska);  // the saved entries stay
      EXPECT_STREQ(BgModel::GetInstance()->GetStageName(), "");
    }
    const FadeScreenManager* fade = FadeScreenManager::GetInstance();
    EXPECT_EQ(fade->direction() == FadeScreenManager::kIn ? 1 : 0, c.fade_in);
    EXPECT_EQ(state_->external_wait, c.external);
    EXPECT_EQ(manager_->GetDebatePrep() != nullptr, c.flag8 != 0);
    if (c.flag8 != 0) {
      // Asked for the preparation's phase (the controller may have taken it on its frame).
      const TrialController* trial = manager_->GetTrialController();
      EXPECT_TRUE(trial->request == 17 || trial->phase == TrialController::kPhaseScriptWait) << trial->request << " " << trial->phase;
    }
  }
}

TEST_F(WrdSceneRestoreTest, EventFlashLabelsResumeInTheirWaitingForm) {
  struct Case {
    const char* saved;
    const char* resumed;
  };
  const Case cases[] = {
      {"fl_in", "fl_wait"},        {"fl_in_1", "fl_wait_1"}, {"fl_out", "fl_out"},
      {"fl_inin", "fl_waitwait"},  {"iin", "iwait"},         {"", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(wrd_restore::ResumeLabel(c.saved, out, sizeof(out))) << c.saved;
    EXPECT_STREQ(out, c.resumed) << c.saved;
  }
  // A label that no longer fits its field once resumed is refused, not cut.
  char small[8];
  EXPECT_FALSE(wrd_restore::ResumeLabel("fl_in_in", small, sizeof(small)));

  SaveExploration();
  std::strcpy(state_->flash_name[3], "ev_lantern");
  std::strcpy(state_->flash_label[3], "fl_in_1");
  state_->flash_value[3] = 7;
  state_->flash_priority[3] = 2;
  state_->flash_pos[3][0] = 12.0f;
  state_->flash_alpha[3] = 0.5f;
  state_->flash_vib[3][0] = 3;
  Restore();
  ASSERT_FALSE(Ended());
  const int32_t handle = manager_->GetRuntimeState()->event_flash_handle[3];
  ASSERT_NE(manager_->GetFlashUi(), nullptr);
  const AdvFlashUi::EventFlash* flash = manager_->GetFlashUi()->GetEventFlash(handle);
  ASSERT_NE(flash, nullptr);
  {
    EXPECT_STREQ(flash->path, "flash/event/ev_lantern.ktc");
    EXPECT_STREQ(flash->label, "fl_wait_1");
    EXPECT_EQ(flash->value, 7);
    EXPECT_EQ(flash->priority, 2);
    EXPECT_EQ(flash->pos[0], 12.0f);
    EXPECT_EQ(flash->alpha, 0.5f);
    EXPECT_EQ(flash->vib[0], 3);
  }
  EXPECT_STREQ(manager_->GetEventFlashPath(3), "flash/event/ev_lantern.ktc");
}

TEST_F(WrdSceneRestoreTest, OnlyEndlessShakesComeBackToTheKinemaLayerOrTheFirstThreeCameras) {
  for (const bool kinema : {false, true}) {
    SCOPED_TRACE(kinema ? "kinema" : "cameras");
    TearDown();
    SetUp();
    SaveExploration();
    state_->SetFlag(WrdScriptManager::kFlagKinema, kinema);
    for (int32_t k = 0; k < 7; ++k) {
      state_->shake_amplitude[k] = 160 * (k + 1);
      state_->shake_duration[k] = k == 1 ? 30 : -1;  // shake 1 has a length: not restored
    }
    state_->shake_amplitude[2] = 0;  // no amplitude: nothing
    Restore();
    ASSERT_FALSE(Ended());
    const AdvUiManager::WorldView& view = manager_->GetAdvUi()->GetWorldView();
    CameraManager* cameras = CameraManager::GetInstance();
    for (int32_t k = 0; k < 7; ++k) {
      const bool restored = k != 1 && k != 2;
      const int32_t layer = view.shake_amplitude[k];
      const float camera = k < 3 ? cameras->GetCamera(k)->GetShakeAmplitude() : 0.0f;
      if (kinema) {
        EXPECT_EQ(layer, restored ? 160 * (k + 1) : 0) << k;
        EXPECT_EQ(camera, 0.0f) << k;
      } else {
        EXPECT_EQ(layer, 0) << k;
        EXPECT_EQ(camera, restored && k < 3 ? static_cast<float>(k + 1) : 0.0f) << k;
      }
    }
  }
}

TEST_F(WrdSceneRestoreTest, TheSpeedWordGivesTheLinesDisplaySpeed) {
  struct Case {
    int16_t kind;
    int16_t speed_word;
    float speed;
  };
  const Case cases[] = {{1, 0, 2.0f}, {1, 100, 0.2f}, {2, 0, 0.2f}, {2, 100, 0.2f}, {1, 50, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " / " + std::to_string(c.speed_word));
    TearDown();
    SetUp();
    SaveExploration(c.kind);
    state_->SetWork(8, c.speed_word);
    if (c.kind == 2) {
      wrd_restore::TrialWindowBytes(state_)[3] = 2;  // open: reopened as 1
      state_->SetFlag(WrdScriptManager::kFlagMessageWindow, true);
    }
    Restore();
    ASSERT_FALSE(Ended());
    if (c.kind == 2) {
      EXPECT_FLOAT_EQ(manager_->GetTrialHud()->GetMessageView().speed, c.speed);
      EXPECT_EQ(std::u16string(manager_->GetTrialHud()->GetMessageText()), u"The gulls are back.");
      EXPECT_EQ(manager_->GetTrialHud()->GetMessageView().await_button, 1);
      EXPECT_EQ(wrd_restore::TrialWindowBytes(state_)[3], 1);
      EXPECT_STREQ(manager_->GetTrialHud()->GetConversationLabel(), "fl_in");
    } else {
      EXPECT_FLOAT_EQ(manager_->GetAdvUi()->GetMessageWindow().GetSpeed(), c.speed);
    }
  }
}

TEST_F(WrdSceneRestoreTest, TheKinemaHeroTurnsFiveDegreesFurtherAndWrapsAt360) {
  SaveExploration();
  state_->SetFlag(WrdScriptManager::kFlagKinema, true);
  state_->SetFlag(WrdScriptManager::kFlagMessageWindow, true);
  state_->chara_id[1] = kHero;
  state_->chara_anim[1][1] = 300;
  state_->chara_placed[1] = 1;
  state_->chara_visible[1] = 1;
  state_->chara_battle_motion[1][0] = -1;
  state_->kinema_chara[0] = kHero;
  state_->kinema_kind[0] = 0;
  state_->kinema_chara[1] = kVeska;
  state_->kinema_kind[1] = 0;
  state_->kinema_chara[2] = 20;
  state_->kinema_kind[2] = 1;
  state_->kinema_text_shown[1] = 1;
  std::strcpy(state_->kinema_text[1], "fl_talk");
  state_->hero_chara_plus_one = kVeska + 1;
  state_->hero_angle = 357.0f;
  state_->hero_position[0] = 1.0f;
  state_->hero_position[1] = 2.0f;
  state_->hero_position[2] = 3.0f;
  Restore();
  ASSERT_FALSE(Ended());
  CharaModelManager* models = CharaModelManager::GetInstance();
  CharaModel* hero = models->GetCharaModel(models->FindCharaModelIndex(kHero));
  CharaModel* veska = models->GetCharaModel(models->FindCharaModelIndex(kVeska));
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(veska, nullptr);
  EXPECT_FLOAT_EQ(hero->rotation[1], 357.0f);
  EXPECT_FLOAT_EQ(veska->rotation[1], 2.0f);  // 357 + 5 wraps
  EXPECT_EQ(hero->position[0], 0.0f);          // the hero keeps its place unless it stands at the camera
  EXPECT_EQ(veska->position[2], 3.0f);
  EXPECT_EQ(state_->hero_position_set, 1);
  const AdvUiManager::KinemaView& view = manager_->GetAdvUi()->GetKinemaView();
  EXPECT_EQ(view.on, 1);
  EXPECT_EQ(view.chara[0], kHero);
  EXPECT_EQ(view.chara[1], kVeska);
  EXPECT_STREQ(view.label[1], "fl_talk");
  EXPECT_EQ(manager_->GetAdvUi()->GetKinemaSpeaker(), 1);
  const TansakuManager::CameraAim& aim = TansakuManager::GetInstance()->GetCameraAim(2);
  EXPECT_EQ(aim.mode, TansakuManager::kCameraObj);
  EXPECT_EQ(aim.target, 20);
  EXPECT_NE(hero->GetEffectBits() & 1u, 0u);  // the hero's position 0 highlighted
}

// A save made while the cut-in screen showed its panels: the records bind
// views 1 and 2 to the cut-in's cameras. The screen opened again by the
// restore takes cameras 1 and 2 off their views and, settling while the
// scene is restored, leaves the saved records to the restore; the restore
// puts the cameras back on the views the records name, and a view on its
// own camera is left alone.
TEST_F(WrdSceneRestoreTest, TheCutInsCameraRecordsBindTheirViewsAgain) {
  SaveExploration();
  state_->kinema_pairs[0][0] = -1;
  state_->kinema_pairs[0][1] = WrdCutInStory::kOwnCamera;
  for (int32_t v : {1, 2}) {
    state_->kinema_pairs[v][0] = v;
    state_->kinema_pairs[v][1] = WrdCutInStory::kCutInCamera;
  }
  CameraManager* cameras = CameraManager::GetInstance();
  cameras->GetCamera(0)->SetViewIndex(-1);
  cameras->GetCamera(1)->SetViewIndex(-1);
  cameras->GetCamera(2)->SetViewIndex(-1);
  Restore();
  ASSERT_FALSE(Ended());
  ASSERT_EQ(manager_->Restore().restore_state, 0);
  EXPECT_EQ(cameras->GetCamera(0)->GetViewIndex(), -1);
  EXPECT_EQ(cameras->GetCamera(1)->GetViewIndex(), 1);
  EXPECT_EQ(cameras->GetCamera(2)->GetViewIndex(), 2);
  for (int32_t v : {1, 2}) {
    EXPECT_EQ(state_->kinema_pairs[v][0], v) << v;
    EXPECT_EQ(state_->kinema_pairs[v][1], WrdCutInStory::kCutInCamera) << v;
  }
}

TEST_F(WrdSceneRestoreTest, ARunningStatementLoopCallsItsScriptWithTheNumberInThreePlaces) {
  SaveExploration(2);
  state_->statement_loop[0] = 12;
  const std::vector<int32_t> returns = Restore();
  ASSERT_FALSE(Ended());
  EXPECT_EQ(state_->depth, 1);
  EXPECT_STREQ(state_->script_file[1], "c06_ 12_025.wrd");
  EXPECT_STREQ(state_->start_label[1], "lab_Top");
  EXPECT_EQ(state_->message_waiting, 0);
  EXPECT_EQ(manager_->Story().return_hook, 1);
  // The murmurs hold until the script returns; the trial's own state is not touched.
  EXPECT_EQ(manager_->GetTrialController()->GetSubEventMode(), 3);
  EXPECT_NE(manager_->GetTrialController()->phase, 3);
}

TEST_F(WrdSceneRestoreTest, TheProgramWorldLetsTheStepGoOnWhileItsObjectsLoad) {
  SaveExploration(4);
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  world->AddMap(0);
  manager_->Restore().restore_state = WrdScriptManager::kRestoreBegin;
  for (int i = 0; i < 100 && manager_->Restore().restore_state != WrdScriptManager::kRestoreKinema; ++i) {
    manager_->StepSceneRestore();
  }
  ASSERT_EQ(manager_->Restore().restore_state, WrdScriptManager::kRestoreKinema);
  EXPECT_TRUE(world->IsMapEnabled());
  EXPECT_NE(world->FindChara(kVeska), nullptr);
  world->FindChara(kVeska)->loaded = 0;  // its sprite still loading
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(manager_->StepSceneRestore(), 0);  // the rest of the story step runs
    EXPECT_EQ(manager_->Restore().restore_state, WrdScriptManager::kRestoreKinema);
  }
  world->FindChara(kVeska)->loaded = 1;
  for (int i = 0; i < 200 && manager_->Restore().restore_state != 0; ++i) {
    manager_->StepSceneRestore();
    FadeScreenManager::GetInstance()->Update();
  }
  EXPECT_EQ(manager_->Restore().restore_state, 0);
  EXPECT_FALSE(Ended());
}

TEST_F(WrdSceneRestoreTest, ADamagedSavedStateEndsTheStoryWithOneLineNamingWhatIsWrong) {
  struct Case {
    const char* name;
    void (*damage)(WrdScriptState*);
    const char* message;
  };
  const Case cases[] = {
      {"call depth", [](WrdScriptState* s) { s->depth = 7; }, "the call depth 7 is none of 0-4"},
      {"map", [](WrdScriptState* s) { s->map_id = 99; }, "the map id 99 is no row of map_label.dat (2 rows)"},
      {"light sets", [](WrdScriptState* s) { s->light_set_count = 11; }, "the light-set count 11 is outside 0-10"},
      {"object kind", [](WrdScriptState* s) { s->object_kind[40] = 3; }, "object 40 has the kind 3"},
      {"stage animation", [](WrdScriptState* s) { s->stage_object_value[5] = 9; }, "stage object 5 has the animation 9"},
      {"flash name", [](WrdScriptState* s) { std::memset(s->flash_name[2], 'a', 64); },
       "event flash 2 is not terminated"},
      {"kinema label",
       [](WrdScriptState* s) {
         s->kinema_text_shown[0] = 1;
         std::memset(s->kinema_text[0], 'b', 100);
       },
       "the label of kinema position 0 is not terminated"},
      {"queued steps",
       [](WrdScriptState* s) {
         s->walking_chara[1] = 15;
         s->walking_step_count[1] = 12;
       },
       "queued-step group 1 has 12 steps (0-11)"},
      {"queued slot",
       [](WrdScriptState* s) {
         s->walking_chara[0] = 15;
         s->walking_step_count[0] = 1;
         WrdSetAiRecord(*s, 0, 0, WrdAiRecord{0, 10, 0, 0, {}, 0});
       },
       "queued step 0 of group 0 names the queue slot 10"},
      {"scene kind", [](WrdScriptState* s) { s->SetWork(2, 9); }, "the scene kind (work 2) 9 is none of 0-5"},
      {"program counter", [](WrdScriptState* s) { s->pc[0] = 400; }, "the program counter 0190 of call depth 0 lies outside"},
      {"script", [](WrdScriptState* s) { s->script_file[0][0] = '\0'; }, "the current call depth 0 names no script"},
      {"character", [](WrdScriptState* s) { s->chara_id[3] = -5; }, "character slot 3 holds the character -5"},
      {"loop number",
       [](WrdScriptState* s) {
         s->SetWork(2, 2);  // only the courtroom runs a statement loop
         s->statement_loop[0] = 1000;
       },
       "statement loop number 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SaveExploration();
    c.damage(state_);
    const std::string log = CaptureLog(KtLogLevel::kError, [&] { Restore(); });
    EXPECT_TRUE(Ended());
    EXPECT_EQ(manager_->Restore().restore_state, 0);
    EXPECT_EQ(manager_->Story().story_busy, 0);
    EXPECT_NE(log.find("the continued scene cannot be restored: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
}

TEST_F(WrdSceneRestoreTest, WaitsOnDataThatCanNeverArriveEndTheStory) {
  struct Case {
    const char* name;
    void (*set_up)(WrdScriptState*);
    const char* message;
  };
  const Case cases[] = {
      {"a model that cannot load", [](WrdScriptState*) { CharaModelManager::GetInstance()->MarkCharaFailing(kVeska); },
       "the model of character 15"},
      {"a shown slot with nothing to load",
       [](WrdScriptState* s) { s->chara_anim[0][1] = -1; }, "character slot 0 (character 15) is shown but has no model"},
      {"a map the program world does not list", [](WrdScriptState* s) { s->SetWork(2, 4); },
       "the map 0 is not in the program world's map list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SaveExploration();
    c.set_up(state_);
    const std::string log = CaptureLog(KtLogLevel::kError, [&] { Restore(); });
    EXPECT_TRUE(Ended());
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_NE(log.find("prologue_top"), std::string::npos) << log;  // the script is named
  }
}

TEST_F(WrdSceneRestoreTest, ASceneKindWithoutASceneResumesWithoutARebuildAndFadesIn) {
  for (const int16_t kind : {0, 5}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    SaveExploration(kind);
    state_->statement_loop[0] = 5000;  // a loop number outside the courtroom is not looked at
    Restore();
    ASSERT_FALSE(Ended());
    EXPECT_EQ(manager_->Restore().restore_state, 0);
    EXPECT_EQ(state_->scene_kind, kind);
    EXPECT_EQ(state_->pc[0], 10);
    EXPECT_STREQ(BgModel::GetInstance()->GetStageName(), "");
    FadeScreenManager* fade = FadeScreenManager::GetInstance();
    EXPECT_EQ(fade->direction(), FadeScreenManager::kIn);  // not left faded out
    for (int i = 0; i < 120 && fade->IsFading() != 0; ++i) fade->Update();
    EXPECT_EQ(fade->IsFading(), 0);
    EXPECT_EQ(fade->direction(), FadeScreenManager::kIn);
  }
}

TEST_F(WrdSceneRestoreTest, FreeExplorationResumesAsTheControllersRequestNotItsHandbookPhase) {
  for (const int16_t kind : {1, 3}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    SaveExploration(kind);
    state_->SetFlag(WrdScriptManager::kFlagPlayerControl, true);
    state_->message_waiting = 0;
    Restore();
    ASSERT_FALSE(Ended());
    ASSERT_EQ(manager_->Restore().restore_state, 0);
    WrdSceneControllerBase* scene = kind == 1 ? static_cast<WrdSceneControllerBase*>(manager_->GetAdvSceneController())
                                          : manager_->GetVodezaSceneController();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->request, 2);
    EXPECT_NE(scene->phase, kScenePhaseHandbook);
    manager_->UpdateScene();  // the controller takes it into its exploration
    EXPECT_EQ(scene->phase, kScenePhaseExplore);
  }
}

TEST_F(WrdSceneRestoreTest, ProgramWorldObjectsComeBackWithTheirOwnDrawAndCollisionFlags) {
  SaveExploration(4);
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  world->AddMap(0);
  struct Case {
    int32_t object, draw, collision, select;
  };
  const Case cases[] = {{3, 1, 0, 1}, {4, 0, 1, 0}, {5, 1, 1, 0}};
  for (const Case& c : cases) {
    state_->object_kind[c.object] = 1;
    state_->object_draw[c.object] = c.draw;
    state_->object_collision[c.object] = c.collision;
    state_->object_value[c.object] = c.select;
  }
  Restore();
  ASSERT_FALSE(Ended());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const ProgWorldObject* object = world->FindObject(c.object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->draw, c.draw);
    EXPECT_EQ(object->collision, c.collision);
    EXPECT_EQ(object->select, c.select);
  }
}

// One rule decides whether the saved line comes back, with its plate, its
// kinema and its camera: the window marked shown or the line waiting.
TEST_F(WrdSceneRestoreTest, TheSavedLineComesBackWhenMarkedShownOrWaitingInEveryBranch) {
  struct Case {
    const char* name;
    int16_t kind;
    bool flag129;
    int32_t waiting;
    bool kinema;
    bool shown;
  };
  const Case cases[] = {
      {"waiting only", 1, false, 1, false, true},
      {"marked only", 1, true, 0, false, true},
      {"neither", 1, false, 0, false, false},
      {"waiting only, kinema", 1, false, 1, true, true},
      {"marked only, kinema", 3, true, 0, true, true},
      {"neither, kinema", 3, false, 0, true, false},
      {"courtroom, waiting only", 2, false, 1, false, true},
      {"courtroom, neither", 2, false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SaveExploration(c.kind);
    state_->SetFlag(WrdScriptManager::kFlagMessageWindow, c.flag129);
    state_->message_waiting = c.waiting;
    state_->SetFlag(WrdScriptManager::kFlagKinema, c.kinema);
    state_->kinema_chara[0] = kVeska;
    state_->kinema_kind[0] = 0;
    state_->kinema_kind[1] = state_->kinema_kind[2] = 2;
    state_->exploration_camera_mode = 2;  // the camera on an object
    state_->exploration_camera_target = 9;
    Restore();
    ASSERT_FALSE(Ended());
    EXPECT_EQ(manager_->Restore().message_restored, c.shown ? 1 : 0);
    if (c.kind == 2) {
      const char16_t* text = manager_->GetTrialHud()->GetMessageText();
      EXPECT_EQ(text != nullptr && std::u16string(text) == u"The gulls are back.", c.shown);
      continue;
    }
    AdvUiManager* adv = manager_->GetAdvUi();
    const char16_t* text = adv->GetMessageText();
    EXPECT_EQ(text != nullptr && std::u16string(text) == u"The gulls are back.", c.shown);
    EXPECT_EQ(adv->GetNamePlate().GetSpeaker() == kVeska, c.shown);
    if (c.kinema) {
      EXPECT_EQ(adv->GetKinemaView().on == 1, c.shown);
      EXPECT_EQ(adv->GetKinemaSpeaker() == 0, c.shown);
    } else {
      const TansakuManager::CameraAim& aim = TansakuManager::GetInstance()->GetCameraAim(0);
      EXPECT_EQ(aim.mode == TansakuManager::kCameraObj && aim.target == 9, c.shown);
    }
  }
}

TEST_F(WrdSceneRestoreTest, AStageWhoseLoadFailedOrAModelNeverGivenASlotEndsTheStory) {
  {
    SCOPED_TRACE("stage");
    std::string name(130, 'Q');  // longer than any package name: its load fails
    BindLabels(kWrdLabelMap, (name + "\tMAP\t0\n").c_str());
    SaveExploration();
    const std::string log = CaptureLog(KtLogLevel::kError, [&] { Restore(); });
    EXPECT_TRUE(Ended());
    EXPECT_NE(log.find("the stage \"QQQQ"), std::string::npos) << log;
    EXPECT_NE(log.find("could not be loaded (the stage name"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
  {
    SCOPED_TRACE("every model slot taken");
    TearDown();
    SetUp();
    SaveExploration();
    // The first state makes the scene again (the models before it released);
    // then something else takes every model slot.
    manager_->Restore().restore_state = WrdScriptManager::kRestoreBegin;
    manager_->StepSceneRestore();
    CharaModelManager* models = CharaModelManager::GetInstance();
    models->Update();
    for (int32_t chara = 100; models->LoadModel(chara, 0, -1) >= 0; ++chara) {
      ASSERT_LT(chara, 200);
    }
    std::vector<int32_t> returns;
    const std::string log = CaptureLog(KtLogLevel::kError, [&] { returns = Restore(2000, false); });
    EXPECT_TRUE(Ended());
    EXPECT_LE(returns.size(), static_cast<size_t>(wrd_restore::kRefusedLoadLimit + 10));
    EXPECT_NE(log.find("the model of character 15 (slot 0) was refused 300 times"), std::string::npos) << log;
    EXPECT_NE(log.find("prologue_top"), std::string::npos) << log;
  }
}

TEST_F(WrdSceneRestoreTest, TheSecondStoryLineComesBackWithItsNumbersAndDrink) {
  SaveExploration(3);
  state_->number_display = 1;
  state_->SetWork(3, 120);
  state_->SetWork(21, 45);
  state_->SetFlag(126, true);  // the drink display
  Restore();
  ASSERT_FALSE(Ended());
  ASSERT_EQ(manager_->Restore().restore_state, 0);
  EXPECT_EQ(state_->scene_kind, 3);
  EXPECT_EQ(manager_->Story().requested_chapter_resident, 0);  // the second line has no chapter set
  AdvUiManager* adv = manager_->GetAdvUi();
  const AdvUiManager::VodezaView& view = adv->GetVodezaView();
  EXPECT_EQ(view.numbers_mode, 1);
  EXPECT_EQ(view.numbers_value, 120);
  EXPECT_EQ(view.numbers[0], 45);
  EXPECT_EQ(view.numbers[1], 45);
  EXPECT_STREQ(adv->GetDrinkLabel(), "fl_in");
  EXPECT_EQ(std::u16string(adv->GetMessageText()), u"The gulls are back.");
  EXPECT_EQ(adv->GetWorldView().map, 0);
}

TEST_F(WrdSceneRestoreTest, AStatementLoopSavedAtTheDeepestCallDepthEndsTheStory) {
  SaveExploration(2);
  for (int32_t d = 1; d < kWrdDepthCount; ++d) {
    std::snprintf(state_->script_package[d], kWrdNameSize, "wrd_script/chap0.KTC");
    std::snprintf(state_->script_file[d], kWrdNameSize, "prologue_top.wrd");
    std::string error;
    ASSERT_TRUE(manager_->BindDepth(d, image_.data(), image_.size(), text_.data(), text_.size(), &error)) << error;
    state_->pc[d] = 10;
  }
  state_->depth = kWrdDepthCount - 1;
  state_->statement_loop[0] = 12;
  const std::string log = CaptureLog(KtLogLevel::kError, [&] { Restore(); });
  EXPECT_TRUE(Ended());
  EXPECT_EQ(manager_->Restore().restore_state, 0);
  EXPECT_NE(log.find("the statement loop script chap6/c06_ 12_025 cannot be called"), std::string::npos) << log;
  EXPECT_EQ(manager_->Story().return_hook, 0);
}

}  // namespace

}  // namespace wrd_scene_restore_test
