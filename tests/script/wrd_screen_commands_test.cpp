// The screen-effect and flash commands as tables of small assembled
// scripts: the fade requests, loading screen and pauses of FDS, the
// map-change colour change across its "out" and "in" commands, CRF's
// capture and cross-fade, PST's effect slots, the event flashes of FLS and
// FLM with their names and label variants, the cut-in slots of CUT, and the
// waits on flashes that can never load.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "wrd_world_test_fixture.h"

namespace {

class WrdScreenTest : public q7test::WrdWorldTest {
 public:
  void SetUp() override {
    q7test::WrdWorldTest::SetUp();
    Bind(kWrdLabelParam,
         "fdBlack\tPRM\t0\nfdCross\tPRM\t3\nfdColChangeScreen\tPRM\t9\nfdColChangeScreen25d\tPRM\t9\n"
         "capView3D\tPRM\t1\ncapFull\tPRM\t4\n");
    Bind(kWrdLabelCutIn, "cutAlpha\tCUT\t3\ncutBeta\tCUT\t8\ncutGamma\tCUT\t12\n");
    FadeScreenManager::GetInstance()->Reset();
    MapChangeDataTable::GetInstance()->Reset();
    LoadingScreen::Create();
    state_->SetWork(2, 1);
  }
  void TearDown() override {
    LoadingScreen::Destroy();
    FadeScreenManager::GetInstance()->Reset();
    MapChangeDataTable::GetInstance()->Reset();
    q7test::WrdWorldTest::TearDown();
  }
  // One story frame of the commands' neighbours after a run.
  void Frame() {
    MapChangeDataTable::GetInstance()->Update();
    FadeScreenManager::GetInstance()->Update();
  }
  int RunWithFrames(int max) {
    int runs = 0;
    while (runs < max && Pc() < CodeLength() && !interpreter_->HasError()) {
      Run();
      Frame();
      ++runs;
    }
    return runs;
  }
  AdvFlashUi* Ui() { return manager_->GetFlashUi(); }
};

struct FadeCase {
  const char* name;
  const char* script;
  float speed_factor;
  int32_t scene_kind;
  int runs;  // runs to the end of the script
  WrdScriptManager::FadeRequest fade;
  int16_t pause;
  int32_t loading_delay;  // -1: the loading screen is not asked for
};

TEST_F(WrdScreenTest, PlainFadesRequestTheFadeTheLoadingScreenAndThePause) {
  const FadeCase cases[] = {
      {"mode 1: out over 30 frames, loading screen after 210, continue",
       "FDS 1 fdBlack 30\nPAL a b c d\n",
       1.0f,
       1,
       1,
       {1, 1, 0, 0, 2.0f},
       0,
       210},
      {"mode 3: the same and a pause of 30 frames", "FDS 3 fdBlack 30\n", 1.0f, 1, 1, {1, 1, 0, 0, 2.0f}, 30, 210},
      {"a count of 0 fades over one frame", "FDS 1 fdBlack 0\n", 1.0f, 1, 1, {1, 1, 0, 0, 60.0f}, 0, 181},
      {"fast-forward divides the count", "FDS 3 fdBlack 30\n", 6.0f, 1, 1, {1, 1, 0, 0, 12.0f}, 5, 185},
      {"kind 3 cross-fade leaves the loading screen alone",
       "FDS 1 fdCross 30\n",
       1.0f,
       1,
       1,
       {1, 1, 3, 0, 2.0f},
       0,
       -1},
      {"a fade-in waits 2 frames before it starts", "FDS 2 fdBlack 60\n", 1.0f, 1, 1, {1, 0, 0, 2, 1.0f}, 60, -1},
      {"the colour change's in without an out is a plain fade-in of kind 0",
       "FDS 0 fdColChangeScreen 30\n",
       1.0f,
       1,
       1,
       {1, 0, 0, 2, 2.0f},
       0,
       -1},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load(c.script);
    manager_->Story().speed_factor = c.speed_factor;
    state_->SetWork(2, static_cast<int16_t>(c.scene_kind));
    EXPECT_EQ(RunToEnd(), c.runs);
    EXPECT_EQ(Error(), "");
    const WrdScriptManager::FadeRequest& fade = manager_->GetFadeRequest();
    EXPECT_EQ(fade.requested, c.fade.requested);
    EXPECT_EQ(fade.direction, c.fade.direction);
    EXPECT_EQ(fade.kind, c.fade.kind);
    EXPECT_EQ(fade.delay, c.fade.delay);
    EXPECT_FLOAT_EQ(fade.speed, c.fade.speed);
    EXPECT_EQ(state_->GetWork(5), c.pause);
    EXPECT_EQ(manager_->Story().story_busy, c.fade.direction == 1 ? 1 : 0);
    if (c.loading_delay >= 0) {
      EXPECT_EQ(LoadingScreen::GetInstance()->GetDelay(), c.loading_delay);
      EXPECT_EQ(LoadingScreen::GetInstance()->GetKind(), 2);
    } else {
      EXPECT_FALSE(LoadingScreen::IsActive());
    }
  }
}

TEST_F(WrdScreenTest, TheDueFadeStartsTheScreenFadeOrTheMapChangeEffect) {
  // A step whose loading has nothing to do.
  Load("PAL a b c d\nPAL a b c d\n");
  manager_->Loader().load_state = 2;
  std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
  manager_->RequestFade(1, 0, 2.0f, 0);
  manager_->Step();
  EXPECT_EQ(FadeScreenManager::GetInstance()->IsFading(), 1);
  EXPECT_EQ(FadeScreenManager::GetInstance()->direction(), FadeScreenManager::kOut);
  EXPECT_EQ(manager_->IsInputBlocked(), 1);
}

TEST_F(WrdScreenTest, ColourChangeCoversWaitsForTheSceneAndReturns) {
  Load("FDS 1 fdColChangeScreen 30\nFDS 0 fdColChangeScreen 30\nPAL a b c d\n");
  MapChangeDataTable* effect = MapChangeDataTable::GetInstance();
  Run();
  EXPECT_EQ(effect->GetState(), MapChangeDataTable::kCovering);
  EXPECT_EQ(effect->GetForm(), 0);
  EXPECT_GE(effect->GetKind(), 0);
  EXPECT_LE(effect->GetKind(), 5);
  EXPECT_EQ(interpreter_->color_change_step, 1);
  EXPECT_EQ(manager_->Story().story_busy, 1);
  EXPECT_EQ(Pc(), 0);  // waits until covered
  int runs = 1;
  while (interpreter_->color_change_step != 3 && runs < 100) {
    Frame();
    Run();
    ++runs;
  }
  EXPECT_EQ(runs, MapChangeDataTable::kCoverFrames + 1);
  EXPECT_EQ(Pc(), 8);  // the out ends once covered
  Frame();
  // The in: the new scene is ready, the effect is told to return.
  Run();
  EXPECT_EQ(interpreter_->color_change_step, 5);
  // One frame takes the return flag, then the return's frames; the FDS ends
  // in the run that sees the effect idle, and PAL takes one run more.
  EXPECT_EQ(RunWithFrames(100), MapChangeDataTable::kReturnFrames + 3);
  EXPECT_EQ(Error(), "");
  EXPECT_TRUE(effect->IsIdle());
  EXPECT_EQ(interpreter_->color_change_step, 0);
  EXPECT_EQ(manager_->Story().story_busy, 0);
}

TEST_F(WrdScreenTest, TwoFiveDColourChangeReturnsThroughTheFadeRequest) {
  // The story's own frames: the "in" hands the return to a fade request of
  // direction 2, which the step starts on the covered effect two frames on.
  // The long pause after it keeps the run waiting while the effect returns.
  Bind(kWrdLabelWork, "wkWait\tWAK\t5\n");
  Load("FDS 1 fdColChangeScreen25d 30\nFDS 0 fdColChangeScreen25d 30\nWRK wkWait = 300\nPAL a b c d\n");
  manager_->Loader().load_state = 2;
  std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
  MapChangeDataTable* effect = MapChangeDataTable::GetInstance();
  bool covered = false, requested = false;
  int frames = 0;
  for (; frames < 200 && !(requested && effect->IsIdle()); ++frames) {
    manager_->Step();
    Frame();
    covered = covered || effect->IsCovered();
    const WrdScriptManager::FadeRequest& fade = manager_->GetFadeRequest();
    if (fade.requested != 0) {
      requested = true;
      EXPECT_EQ(fade.direction, 2);
      EXPECT_EQ(fade.kind, 9);
    }
  }
  EXPECT_EQ(Error(), "");
  EXPECT_TRUE(covered);
  EXPECT_TRUE(requested);
  EXPECT_EQ(effect->GetForm(), 1);
  EXPECT_TRUE(effect->IsIdle());     // returned, not left covered
  EXPECT_GT(state_->GetWork(5), 0);  // the pause after the "in" still runs
  EXPECT_EQ(interpreter_->color_change_step, 0);
  EXPECT_EQ(manager_->Story().story_busy, 0);
}

TEST_F(WrdScreenTest, AFadeInOnAFlashThatCannotLoadEndsTheStory) {
  Load("FDS 0 fdBlack 30\n");
  const int32_t handle = Ui()->PlayEventFlash("flash/event/ev_gate.ktc", "fl_in", 1, 0);
  Ui()->SetElementState(AdvFlashUi::kElementEventFlash, handle, AdvFlashUi::kElementLoading);
  Run();
  EXPECT_EQ(Pc(), 0);  // waits while it loads
  EXPECT_EQ(manager_->GetFadeRequest().requested, 0);
  Ui()->SetElementState(AdvFlashUi::kElementEventFlash, handle, AdvFlashUi::kElementFailed);
  Run();
  EXPECT_NE(Error().find("FDS waits on the event flash flash/event/ev_gate.ktc, which cannot load"), std::string::npos);
}

TEST_F(WrdScreenTest, CrossFadeFromTheCaptureOrFromBlack) {
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  Load("CRF StartCrossFade 0 0 0 0 0 0.5\n");
  Run();
  EXPECT_EQ(state_->GetWork(5), 30);
  EXPECT_EQ(fade->kind(), FadeScreenManager::kBlack);
  EXPECT_EQ(fade->direction(), FadeScreenManager::kIn);
  EXPECT_FLOAT_EQ(fade->speed(), 2.0f);

  Load("CRF StartCapture 0 0 0 0 0 0\nCRF StartCrossFade 255 51 0 255 2 0.25\nCRF Other 0 0 0 0 0 1\n");
  Run();
  EXPECT_EQ(fade->capture_requests(), 1);
  EXPECT_TRUE(fade->IsCaptured());
  Run();
  EXPECT_EQ(state_->GetWork(5), 15);
  EXPECT_EQ(fade->kind(), FadeScreenManager::kCrossFade);
  EXPECT_FLOAT_EQ(fade->speed(), 4.0f);
  EXPECT_FLOAT_EQ(fade->color()[0], 1.0f);
  EXPECT_FLOAT_EQ(fade->color()[1], 0.2f);
  EXPECT_EQ(fade->blend(), 2);
  EXPECT_FALSE(fade->IsCaptured());  // the still is used up
  state_->SetWork(5, 0);
  Run();
  EXPECT_EQ(state_->GetWork(5), 0);  // other keywords do nothing

  Load("CRF StartCrossFade 0 0 0 0 0 0\n");  // no length: one frame, no division by zero
  Run();
  EXPECT_FLOAT_EQ(fade->speed(), 60.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(WrdScreenTest, PostprocessEffectsTakeTheirSlotsScaledAndWaitForTheKinemaMove) {
  manager_->CreateAdvUi(0);
  manager_->SetFlag(WrdScriptManager::kFlagKinema, 1);
  manager_->Story().speed_factor = 6.0f;
  Load("PST 4 6 30 0 3\nPAL a b c d\n");
  interpreter_->hold_countdown = 2;
  Run();
  EXPECT_EQ(Pc(), 0);  // the kinema move still holds it
  EXPECT_EQ(state_->screen_effect_id[4], -1);
  interpreter_->hold_countdown = 0;
  Run();
  EXPECT_EQ(state_->screen_effect_id[4], 6);
  const WrdScreenEffectCounters& c = manager_->GetRuntimeState()->screen_effect[4];
  EXPECT_EQ(c.in_frames, 5);
  EXPECT_EQ(c.hold_frames, 0);
  EXPECT_EQ(c.out_frames, 1);
  EXPECT_EQ(manager_->GetAdvUi()->GetShownKinemaPosition(), 1);

  Load("PST 6 6 30 0 3\n");
  Run();
  EXPECT_NE(Error().find("effect slot 6 is outside 0-5"), std::string::npos);
}

TEST_F(WrdScreenTest, CaptureModesOutsideOneToThreeDoNothing) {
  Load("CAP capFull CameraMain\nCAP capView3D 7\n");
  Run();
  EXPECT_EQ(Error(), "");
  Run();
  EXPECT_NE(Error().find("view 7 is outside 0-2"), std::string::npos);
}

struct FlashCase {
  const char* name;
  const char* script;
  int32_t language;
  std::function<void(WrdScreenTest*)> check;
  bool fault = false;  // the check looks at the story's error itself
};

const WrdScriptState& S(WrdScreenTest* t) { return *t->state_; }

TEST_F(WrdScreenTest, EventFlashNamesLabelsAndModes) {
  const FlashCase cases[] = {
      {"EV_black fl_in sets flag 9, fl_out clears it", "FLS EV_black fl_in 0 0\nFLS EV_black fl_out 0 0\n",
       kTextLanguageUs,
       [](WrdScreenTest* t) {
         t->Run();
         EXPECT_EQ(t->manager_->GetFlag(9), 1);
         EXPECT_STREQ(S(t).flash_name[0], "EV_black");
         t->Run();
         EXPECT_EQ(t->manager_->GetFlag(9), 0);
       }},
      {"a listed event takes the language as a suffix", "FLS ev_EV_016_gate fl_in flHall CameraSide\n", kTextLanguageFr,
       [](WrdScreenTest* t) {
         t->Run();
         EXPECT_STREQ(S(t).flash_name[0], "ev_EV_016_gate_FR");
         EXPECT_EQ(S(t).flash_value[0], 21);
         EXPECT_EQ(S(t).flash_priority[0], 2);
       }},
      {"the format's %s takes the language word", "FLS ev_sign_%s fl_in 0 0\nFLS t_kai_cutin fl_in 0 0\n",
       kTextLanguageUs,
       [](WrdScreenTest* t) {
         t->RunToEnd();
         EXPECT_STREQ(S(t).flash_name[0], "ev_sign_US");
         EXPECT_STREQ(S(t).flash_name[1], "t_kai_cutin_US");
       }},
      {"words outside Japanese play the _lang labels",
       "FLS chara_ef_ban_%s fl_in 0 0\nFLS chara_ef_ban_%s fl_wait 0 0\nFLS chara_ef_pinpon_l_a fl_in 0 0\n",
       kTextLanguageUs,
       [](WrdScreenTest* t) {
         t->RunToEnd();
         EXPECT_STREQ(S(t).flash_label[0], "fl_wait_lang");
         EXPECT_STREQ(S(t).flash_label[1], "fl_in");
       }},
      {"in Japanese the labels stay", "FLS chara_ef_ban_%s fl_in 0 0\n", kTextLanguageJp,
       [](WrdScreenTest* t) {
         t->Run();
         EXPECT_STREQ(S(t).flash_name[0], "chara_ef_ban_JP");
         EXPECT_STREQ(S(t).flash_label[0], "fl_in");
       }},
      {"fl_destroy frees the layer and pauses 4 frames", "FLS ev_gate fl_in 0 0\nFLS ev_gate fl_destroy 0 0\n",
       kTextLanguageUs,
       [](WrdScreenTest* t) {
         t->RunToEnd();
         EXPECT_EQ(S(t).flash_name[0][0], '\0');
         EXPECT_EQ(t->manager_->GetRuntimeState()->event_flash_handle[0], -1);
         EXPECT_EQ(S(t).GetWork(5), 4);
       }},
      {"FLM flmodeVib passes whole numbers, flmodePos the fractions",
       "FLS ev_gate fl_in 0 0\nFLM ev_gate CameraMain flmodeVib 3 4 0\nFLM ev_gate CameraMain flmodePos 1.5 2.25 0\n",
       kTextLanguageUs,
       [](WrdScreenTest* t) {
         t->RunToEnd();
         EXPECT_EQ(S(t).flash_vib[0][0], 3);
         EXPECT_EQ(S(t).flash_vib[0][1], 4);
         EXPECT_FLOAT_EQ(S(t).flash_pos[0][0], 1.5f);
         EXPECT_FLOAT_EQ(S(t).flash_pos[0][1], 2.25f);
         EXPECT_EQ(t->Ui()->GetEventFlash(0)->vib[0], 3);
       }},
      {"a name of 100 characters is refused", nullptr, kTextLanguageUs,
       [](WrdScreenTest* t) {
         t->Load("FLS " + std::string(97, 'a') + "_%s fl_in 0 0\n");
         t->Run();
         EXPECT_NE(t->Error().find("longer than 99 characters"), std::string::npos);
         EXPECT_EQ(S(t).flash_name[0][0], '\0');
       }},
      {"FLS waits while a flash loads and ends the story when it cannot", "FLS ev_gate fl_in 0 0\n", kTextLanguageUs,
       [](WrdScreenTest* t) {
         const int32_t handle = t->Ui()->PlayEventFlash("flash/event/ev_far.ktc", "fl_in", 0, 0);
         t->Ui()->SetElementState(AdvFlashUi::kElementEventFlash, handle, AdvFlashUi::kElementLoading);
         t->Run();
         EXPECT_EQ(t->Pc(), 0);
         t->Ui()->SetElementState(AdvFlashUi::kElementEventFlash, handle, AdvFlashUi::kElementFailed);
         t->Run();
         EXPECT_NE(t->Error().find("FLS waits on the event flash flash/event/ev_far.ktc"), std::string::npos);
       },
       true},
      {"fl_stopwait waits until no flash plays", "FLS ev_gate fl_stopwait 0 0\n", kTextLanguageUs,
       [](WrdScreenTest* t) {
         const int32_t handle = t->Ui()->PlayEventFlash("flash/event/ev_far.ktc", "fl_in", 0, 0);
         t->Ui()->SetElementState(AdvFlashUi::kElementEventFlash, handle, AdvFlashUi::kElementPlaying);
         t->Run();
         EXPECT_EQ(t->Pc(), 0);
         t->Ui()->SetElementState(AdvFlashUi::kElementEventFlash, handle, AdvFlashUi::kElementShown);
         t->Run();
         EXPECT_EQ(t->Pc(), t->CodeLength());
       }},
  };
  for (const FlashCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    manager_->SetTextLanguage(c.language);
    if (c.script != nullptr) Load(c.script);
    c.check(this);
    if (c.script != nullptr && !c.fault) {
      EXPECT_EQ(Error(), "");
    }
  }
}

TEST_F(WrdScreenTest, CutInsTakeTheirSlotsAndFreeThemOnTheOutLabels) {
  struct CutCase {
    const char* name;
    const char* script;
    int16_t ids[2];
    const char* labels[2];
  } const cases[] = {
      {"the first cut-in takes slot 0", "CUT cutAlpha fl_in\n", {3, -1}, {"fl_in", ""}},
      {"a second one takes slot 1", "CUT cutAlpha fl_in\nCUT cutBeta fl_in_r\n", {3, 8}, {"fl_in", "fl_in_r"}},
      {"fl_out of slot 1's cut-in frees slot 1 only",
       "CUT cutAlpha fl_in\nCUT cutBeta fl_in\nCUT cutBeta fl_out\n",
       {3, -1},
       {"fl_in", "fl_out"}},
      {"a third while both are taken replaces slot 0",
       "CUT cutAlpha fl_in\nCUT cutBeta fl_in\nCUT cutGamma fl_in_up\n",
       {12, 8},
       {"fl_in_up", "fl_in"}},
      {"fl_out_up of slot 0's cut-in frees it",
       "CUT cutAlpha fl_in\nCUT cutAlpha fl_out_up\n",
       {-1, -1},
       {"fl_out_up", ""}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load(c.script);
    RunToEnd();
    EXPECT_EQ(Error(), "");
    for (int slot = 0; slot < 2; ++slot) {
      EXPECT_EQ(state_->cutin_id[slot], c.ids[slot]) << slot;
      EXPECT_STREQ(state_->cutin_label[slot], c.labels[slot]) << slot;
    }
  }
  TearDown();
  SetUp();
  Load("CUT cutAlpha fl_in\nCUT cutGamma fl_in_up\n");
  Run();
  EXPECT_EQ(Ui()->GetCutIn(0)->number, 3);
  Run();
  EXPECT_EQ(Ui()->GetCutIn(1)->number, 12);
  EXPECT_EQ(Ui()->GetCutIn(1)->entry, 2);
}

TEST_F(WrdScreenTest, CutInWaitsForItsFlashAndRefusesWhatCannotBeKept) {
  Load("CUT cutAlpha fl_in\nCUT cutAlpha fl_out\n");
  Run();
  Ui()->SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementLoading);
  Run();
  EXPECT_EQ(Pc(), 6);  // the out waits until the flash exists
  Ui()->SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementFailed);
  Run();
  EXPECT_NE(Error().find("CUT waits on the cut-in 3, which cannot load"), std::string::npos);

  TearDown();
  SetUp();
  Load("CUT cutAlpha fl_in_label_of_16\n");
  Run();
  EXPECT_NE(Error().find("longer than 15 characters"), std::string::npos);
  EXPECT_EQ(state_->cutin_id[0], -1);
}

TEST_F(WrdScreenTest, FlaOnlyEndsTheRun) {
  Load("FLA a b c d e\nPAL a b c d\n");
  Run();
  EXPECT_EQ(Pc(), 12);
  EXPECT_EQ(Error(), "");
}

}  // namespace
