// The adventure-scene controllers on a story run: the request table of both
// kinds (dropped requests, a request that waits for phase 1), exploration
// events turned into label jumps, the side games with the scene left and
// shown again around them, the escape game's result label, the map change's
// script, the collection of map 31, the doors of map 135, the medal
// reactions, the safe dial, and the interpreter hold cleared at each end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "adventure/chapter6_menu.h"
#include "casino/casino_side_games.h"
#include "casino/safe_dial_game.h"
#include "files/package_manager.h"
#include "menus/casino_window.h"
#include "menus/techou_menu.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_sound_output.h"
#include "save/save_table_fixture.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/package_fixture.h"
#include "tables/character_tables.h"
#include "world/characters/camera_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "wrd_quiet_sound_output.h"
#include "wrd_world_test_fixture.h"

namespace {

using q7test::WrdWorldTest;

// The side games' results for the test's runner (the log counts the runs).
int32_t g_game_results[kCasinoSideGameCount] = {};
int32_t TestGameRunner(int32_t game) { return g_game_results[game]; }
void SetGameResult(int32_t game, int32_t result) { g_game_results[game] = result; }
int32_t Runs(int32_t game) { return GetCasinoSideGameLog().runs[game]; }

// Labels of the branches the controllers jump to; each "Chk X" is 4 bytes and
// each LOG 2, so the branch of the i-th label starts at 6 i + 4.
const std::vector<std::string> kLabels = {"90", "91", "98", "99", "103", "7", "1", "2", "3", "10003",
                                          "ChkTimeOut", "ChkTimeOutChap6", "answerKey", "ChkEnd"};

uint16_t BranchOf(const std::string& label) {
  for (size_t i = 0; i < kLabels.size(); ++i) {
    if (kLabels[i] == label) return static_cast<uint16_t>(6 * i + 4);
  }
  ADD_FAILURE() << label;
  return 0;
}

class WrdAdvSceneTest : public WrdWorldTest {
 protected:
  void SetUp() override {
    WrdWorldTest::SetUp();
    ResetCasinoSideGames();
    for (int32_t& result : g_game_results) result = 0;
    SetCasinoSideGameRunner(TestGameRunner);
    std::string script;
    for (const std::string& label : kLabels) script += "Chk " + label + "\nLOG\n";
    Load(script);
    interpreter_->SetScript(manager_->GetReader(0));
    interpreter_->SetPosition(manager_->GetReader(0)->GetCode(), 0);
  }
  void TearDown() override {
    SetCasinoSideGameRunner(nullptr);
    Crash::Destroy();
    ResetCasinoSideGames();
    WrdWorldTest::TearDown();
  }

  AdvSceneController* Adv() {
    state_->SetWork(2, 1);
    manager_->ApplyMode();
    return manager_->GetAdvSceneController();
  }
  VodezaSceneController* Vodeza() {
    state_->SetWork(2, 3);
    manager_->ApplyMode();
    return manager_->GetVodezaSceneController();
  }

  // Updates until the controller is back in phase 1 (at most `max` frames);
  // whether the scene was left on the way (flag 115 seen).
  template <typename Controller>
  bool RunToIdle(Controller* scene, int max = 60) {
    bool left = false;
    for (int i = 0; i < max && scene->phase != 1; ++i) {
      scene->Update();
      FadeScreenManager::GetInstance()->Update();  // the frame's 2D services
      left = left || state_->GetFlag(115);
    }
    EXPECT_EQ(scene->phase, 1);
    return left;
  }
};

TEST_F(WrdAdvSceneTest, RequestsTurnIntoPhasesByKindAndUnknownOnesAreDropped) {
  struct Case {
    int32_t request, adv_phase, vodeza_phase;  // 1: dropped
  };
  const Case cases[] = {{1, 2, 2},   {3, 4, 4},   {4, 5, 5},   {5, 6, 1},   {6, 10, 38}, {7, 14, 39},
                        {8, 18, 41}, {9, 22, 42}, {10, 26, 6}, {11, 30, 10}, {12, 34, 14}, {13, 38, 18},
                        {14, 1, 22}, {17, 1, 34}, {18, 1, 45}, {19, 42, 48}, {20, 1, 1},  {21, 50, 1},
                        {22, 53, 1}, {23, 58, 1}, {24, 61, 1}, {25, 64, 1}, {26, 47, 1},  {27, 1, 1}};
  AdvSceneController* adv = Adv();
  ASSERT_NE(adv, nullptr);
  EXPECT_EQ(adv->phase, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    adv->phase = 1;
    adv->request = c.request;
    adv->Update();
    EXPECT_EQ(adv->phase, c.adv_phase);
    EXPECT_EQ(adv->request, 0);
  }
  VodezaSceneController* vodeza = Vodeza();
  ASSERT_NE(vodeza, nullptr);
  EXPECT_EQ(manager_->GetAdvSceneController(), nullptr) << "the old scene's controller goes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    vodeza->phase = 1;
    vodeza->request = c.request;
    vodeza->Update();
    EXPECT_EQ(vodeza->phase, c.vodeza_phase);
    EXPECT_EQ(vodeza->request, 0);
  }
}

TEST_F(WrdAdvSceneTest, ARequestWaitsUntilTheControllerIsBackInPhaseOne) {
  AdvSceneController* adv = Adv();
  adv->request = 19;  // the screen shatter
  adv->Update();
  ASSERT_EQ(adv->phase, 42);
  state_->interpreter_hold = 1;
  adv->request = 5;  // the prize machine, asked while the shatter runs
  adv->Update();     // 42: cleared
  adv->Update();     // 43: started
  EXPECT_EQ(Crash::GetInstance()->GetStartCount(), 1);
  EXPECT_EQ(Crash::GetInstance()->GetX(), 960.0f);
  EXPECT_EQ(adv->request, 5) << "left alone outside phase 1";
  adv->Update();  // 44: done
  EXPECT_EQ(adv->phase, 1);
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_EQ(adv->request, 5);
  adv->Update();
  EXPECT_EQ(adv->phase, 6);
  EXPECT_EQ(adv->request, 0);
}

TEST_F(WrdAdvSceneTest, ExplorationEventsJumpToTheirNumberLabels) {
  struct Case {
    const char* name;
    int32_t kind, id, code;
    bool flag143;
    const char* label;
    bool guard;
  };
  const Case cases[] = {
      {"character 100", 0, 100, 0, false, "90", false},
      {"character 120", 0, 120, 0, false, "91", false},
      {"character 7", 0, 7, 0, false, "7", false},
      {"no object", 1, -1, 0, false, "98", true},
      {"no object, flag 143", 1, -1, 0, true, "99", true},
      {"second-form object 3", 2, 3, 0, false, "103", true},
      {"another kind: its code", 3, 55, 2, false, "2", false},
  };
  AdvSceneController* adv = Adv();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc() = 0;
    state_->SetFlag(143, c.flag143);
    state_->SetWork(6, 9);
    state_->interpreter_hold = 1;
    adv->request = 2;
    adv->Update();
    ASSERT_EQ(adv->phase, 3);
    EXPECT_STREQ(state_->help_id, "HelpTansaku25D");
    EXPECT_EQ(manager_->GetAdvUi()->GetSceneView().key_item_mode, 0);
    adv->Update();
    EXPECT_EQ(adv->phase, 3) << "the player still explores";
    tansaku->PostEvent(c.kind, c.id, c.code);
    adv->Update();
    EXPECT_EQ(adv->phase, 1);
    EXPECT_EQ(Pc(), BranchOf(c.label));
    EXPECT_EQ(state_->interpreter_hold, 0);
    EXPECT_EQ(tansaku->GetEvent(), -1) << "the event is taken";
    EXPECT_EQ(manager_->GetAdvUi()->GetSceneView().key_item_mode, 2);
    EXPECT_EQ(tansaku->GetButtonGuard(), c.guard ? 1 : 0);
    EXPECT_EQ(state_->GetWork(6), c.id == -1 ? 0 : 9);
    TansakuManager::Destroy();
    tansaku = TansakuManager::GetInstance();
  }
}

TEST_F(WrdAdvSceneTest, TheTimeLimitEndsFreeExplorationAtItsTimeOutBranch) {
  AdvSceneController* adv = Adv();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  tansaku->SetRunning(1, 1);
  state_->map_id = 31;
  state_->collection_bits = 5;
  state_->SetWork(50, 104);
  state_->safe_opened = 1;
  state_->time_limit_words[1] = 1;  // running
  state_->time_limit_words[4] = 3;  // frames left
  adv->request = 2;
  adv->Update();
  adv->Update();
  EXPECT_EQ(adv->phase, 3) << "time is left";
  state_->time_limit_words[4] = 0;
  state_->interpreter_hold = 1;
  adv->Update();
  EXPECT_EQ(adv->phase, 1);
  EXPECT_EQ(Pc(), BranchOf("ChkTimeOutChap6"));
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_EQ(tansaku->GetApplyCount(), 1);
  EXPECT_EQ(state_->collection_bits, 0u);
  EXPECT_EQ(state_->safe_opened, 0);
  EXPECT_EQ(manager_->GetAdvUi()->GetSceneView().field_hud, 1);
}

TEST_F(WrdAdvSceneTest, TheSecondStoryLineJumpsByItsOwnRule) {
  struct Case {
    int32_t kind, id, code;
    const char* label;
  };
  const Case cases[] = {{0, -1, 0, "99"}, {0, 7, 0, "7"}, {1, 3, 0, "103"}, {3, 5, 0, "99"}, {2, 5, 1, "1"}};
  VodezaSceneController* vodeza = Vodeza();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Pc() = 0;
    vodeza->request = 2;
    vodeza->Update();
    ASSERT_EQ(vodeza->phase, 3);
    TansakuManager::GetInstance()->PostEvent(c.kind, c.id, c.code);
    vodeza->Update();
    EXPECT_EQ(vodeza->phase, 1);
    EXPECT_EQ(Pc(), BranchOf(c.label));
  }
}

TEST_F(WrdAdvSceneTest, SideGamesLeaveTheSceneRunOnceAndShowItAgain) {
  struct Case {
    const char* name;
    bool vodeza;
    int32_t request;
    int32_t game;
    bool leaves;      // the 3D scene hidden around the game
    bool places;  // the player placed again at the return
    char font;    // 'A' given up for the game and asked for again, 'R' given up, '-' left alone
    bool busy_cleared;
  };
  const Case cases[] = {
      {"prize machine", false, 5, kCasinoPrizeMachine, true, true, '-', false},
      {"prize exchange", false, 6, kCasinoPrizeExchange, false, false, '-', false},
      {"vending machine", false, 7, kCasinoVendingMachine, true, true, '-', false},
      {"salmon grab", false, 9, kCasinoSalmonGrab, true, true, 'A', true},
      {"Sarn-run race", false, 10, kCasinoSarnRun, true, true, 'A', true},
      {"slot machine", false, 11, kCasinoSlotMachine, true, true, '-', true},
      {"Monolith", false, 12, kCasinoMonolith, true, true, 'A', true},
      {"payout screen", false, 13, kCasinoPayoutScreen, false, false, '-', false},
      {"second line: prize machine", true, 10, kCasinoPrizeMachine, true, true, '-', false},
      {"second line: prize exchange", true, 11, kCasinoPrizeExchange, false, true, '-', false},
      {"second line: vending machine", true, 12, kCasinoVendingMachine, false, true, '-', false},
      {"second line: salmon grab", true, 13, kCasinoSalmonGrab, true, true, 'R', false},
      {"second line: Sarn-run race", true, 14, kCasinoSarnRun, true, true, 'A', false},
      {"second line: slot machine", true, 15, kCasinoSlotMachine, true, true, '-', false},
      {"second line: Monolith", true, 16, kCasinoMonolith, true, true, 'A', false},
      {"second line: payout screen", true, 17, kCasinoPayoutScreen, false, true, '-', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCasinoSideGames();
    BgModel::GetInstance()->SetVisible(true);
    state_->interpreter_hold = 1;
    manager_->Story().story_busy = 1;
    const int32_t placed = TansakuManager::GetInstance()->GetPlaceCount();
    bool left = false;
    int32_t font_state = 0;
    if (c.vodeza) {
      VodezaSceneController* vodeza = Vodeza();
      vodeza->SetParameterName("reelLucky");
      vodeza->request = c.request;
      vodeza->Update();
      left = RunToIdle(vodeza);
      font_state = vodeza->font.state;
    } else {
      AdvSceneController* adv = Adv();
      adv->SetParameterName("reelLucky");
      adv->request = c.request;
      adv->Update();
      left = RunToIdle(adv);
      font_state = adv->font.state;
    }
    EXPECT_EQ(Runs(c.game), 1);
    EXPECT_EQ(GetCasinoSideGameLog().last_game, c.game);
    EXPECT_EQ(left, c.leaves);
    EXPECT_EQ(TansakuManager::GetInstance()->GetPlaceCount() - placed, c.places ? 1 : 0);
    if (c.font != '-') {
      EXPECT_EQ(font_state, c.font == 'A' ? WrdSceneFont::kToRequest : WrdSceneFont::kReleased);
    }
    EXPECT_EQ(manager_->Story().story_busy, c.busy_cleared ? 0 : 1);
    EXPECT_FALSE(state_->GetFlag(115));
    EXPECT_TRUE(BgModel::GetInstance()->IsVisible());
    EXPECT_EQ(state_->stage_visible, 1);
    EXPECT_EQ(state_->interpreter_hold, 0) << "the hold word is cleared at the end";
    EXPECT_NE(manager_->GetTechouMenu(), nullptr) << "the menus are back";
    if (c.game == kCasinoSlotMachine) {
      EXPECT_STREQ(GetSlotMachineReel(), "reelLucky");
    }
  }
}

TEST_F(WrdAdvSceneTest, TheEscapeGameJumpsToItsResultLabelAndTheSecondLineNotesAWin) {
  AdvSceneController* adv = Adv();
  SetGameResult(kCasinoEscape, 3);
  adv->SetParameterName("stageCellar");
  adv->SetEscapeValue(12);
  adv->request = 8;
  adv->Update();
  adv->Update();  // 18: idle
  adv->Update();  // 19: the scene is left
  EXPECT_TRUE(state_->GetFlag(115));
  EXPECT_FALSE(BgModel::GetInstance()->IsVisible());
  EXPECT_EQ(manager_->GetTechouMenu(), nullptr) << "the menus are closed while the game runs";
  RunToIdle(adv);
  EXPECT_STREQ(GetCasinoSideGameLog().escape_stage, "stageCellar");
  EXPECT_EQ(GetCasinoSideGameLog().escape_value, 12);
  EXPECT_EQ(Pc(), BranchOf("10003"));
  EXPECT_TRUE(BgModel::GetInstance()->IsVisible());

  VodezaSceneController* vodeza = Vodeza();
  for (int32_t result : {0, 1}) {
    SetGameResult(kCasinoMonolith, result);
    vodeza->request = 16;
    vodeza->Update();
    RunToIdle(vodeza);
    EXPECT_EQ(state_->GetFlag(114), result != 0);
  }
}

TEST_F(WrdAdvSceneTest, TheMapChangeClearsTheSceneAndCallsTheNewMapsScript) {
  AdvSceneController* adv = Adv();
  state_->SetWork(0, 3);
  state_->map_id = 11;
  state_->SetFlag(129, true);
  state_->SetFlag(6, true);
  state_->walking_chara[2] = 5;
  state_->name_plate[1] = 4;
  const int32_t slot = ObjModelManager::GetInstance()->CreateObject(9, -1);
  // The handbook's move to another map hands the map change to the controller.
  manager_->MapJump(12, 0);
  EXPECT_EQ(state_->map_id, 12);
  EXPECT_EQ(adv->phase, 1);
  EXPECT_EQ(adv->request, 26);
  state_->external_wait = state_->interpreter_hold = 1;
  adv->Update();
  EXPECT_EQ(adv->phase, 47);
  adv->Update();
  EXPECT_EQ(adv->phase, 48);
  EXPECT_FALSE(state_->GetFlag(129));
  EXPECT_FALSE(state_->GetFlag(6));
  EXPECT_EQ(state_->walking_chara[2], -1);
  EXPECT_EQ(state_->name_plate[1], 998);
  EXPECT_EQ(state_->GetWork(5), 8);
  EXPECT_TRUE(ObjModelManager::GetInstance()->GetSlot(slot)->IsReleasing());
  adv->Update();
  EXPECT_STREQ(adv->script_name, "chap3/c03_000_012");
  EXPECT_STREQ(state_->start_label[0], "lab_Top");
  EXPECT_EQ(manager_->Loader().readers_rebuild, 1);
  EXPECT_EQ(state_->external_wait, 0);
  EXPECT_EQ(state_->interpreter_hold, 0);
  adv->Update();
  EXPECT_EQ(adv->phase, 1);
}

TEST_F(WrdAdvSceneTest, CollectingTheTwentiethObjectOfMap31OpensTheGateOnce) {
  AdvSceneController* adv = Adv();
  state_->map_id = 31;
  ObjModelManager* objects = ObjModelManager::GetInstance();
  for (int32_t n = 6; n <= 37; ++n) objects->CreateObject(n, -1);
  objects->CreateObject(44, -1);
  objects->CreateObject(45, -1);
  objects->FindObject(45)->SetActive(0);
  // Object 21 is not one of the collection: taking it counts for nothing.
  const int32_t taken[] = {21, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25};
  for (int32_t n : taken) objects->FindObject(n)->taken = 1;
  adv->UpdateCollection();
  EXPECT_EQ(state_->collection_opened, 0) << "19 collected";
  EXPECT_EQ(objects->FindObject(44)->GetSelectValue(), 0);
  EXPECT_EQ(objects->FindObject(6)->shown, 0) << "a taken object is hidden";
  EXPECT_EQ(objects->FindObject(6)->GetSelectValue(), 0);
  EXPECT_EQ(objects->FindObject(21)->shown, 1);
  objects->FindObject(26)->taken = 1;
  adv->UpdateCollection();
  EXPECT_EQ(state_->collection_opened, 1);
  EXPECT_EQ(objects->FindObject(45)->GetSelectValue(), 1);
  EXPECT_EQ(objects->FindObject(44)->GetCollisionValue(), 1);
  EXPECT_EQ(state_->object_draw[45], 1);
  EXPECT_EQ(state_->object_value[44], 1);
  EXPECT_EQ(state_->collection_bits, 0x1F7FFFu) << "objects 6-20 and 22-26";
  // Once open, it stays so.
  objects->FindObject(44)->SetActive(0);
  adv->UpdateCollection();
  EXPECT_EQ(objects->FindObject(44)->GetSelectValue(), 0);
  // A continued game hides what the word keeps.
  objects->ReleaseAll();
  objects->Update();
  objects->CreateObject(8, -1);
  adv->ApplyMedalReactions(31);
  EXPECT_EQ(objects->FindObject(8)->shown, 0);
}

TEST_F(WrdAdvSceneTest, TheDoorsOfMap135FollowTheirSavedValues) {
  struct Case {
    float value;
    bool second;
    float angle;
  };
  for (const Case& c : {Case{0.25f, false, 135.0f}, Case{0.0f, false, 0.0f}, Case{0.25f, true, 135.0f},
                        Case{-0.5f, false, 90.0f}, Case{1.0f, true, 0.0f}, Case{-1.0f, false, 0.0f}}) {
    SCOPED_TRACE(c.value);
    EXPECT_FLOAT_EQ(WrdDoorAngle(c.value, c.second), c.angle);
  }
  AdvSceneController* adv = Adv();
  BgModelStageObject* first = BgModel::GetInstance()->CreateStageObject(1);
  BgModelStageObject* second = BgModel::GetInstance()->CreateStageObject(2);
  ASSERT_NE(first, nullptr);
  for (int32_t kind : {2, 3}) first->SetAnimeLength(kind, 10.0f);
  state_->map_id = 135;
  state_->door_value[0] = 0.25f;
  state_->door_value[1] = 0.0f;
  adv->request = 3;  // the map's start: the doors set, then exploration waited for
  adv->Update();
  EXPECT_EQ(adv->phase, 4);
  EXPECT_FLOAT_EQ(first->rotation[1], 135.0f);
  EXPECT_FLOAT_EQ(second->rotation[1], 0.0f);
  EXPECT_EQ(first->GetAnimeKind(), 2);
  state_->safe_opened = 1;
  state_->door_value[0] = 0.5f;
  adv->UpdateMapDoors();
  EXPECT_FLOAT_EQ(first->rotation[1], 90.0f);
  EXPECT_EQ(first->GetAnimeKind(), 3);
  state_->map_id = 10;
  adv->UpdateMapDoors();
  EXPECT_EQ(adv->door_value[0], -1.0f);
  state_->external_wait = 1;
  adv->Update();
  EXPECT_EQ(state_->external_wait, 0) << "exploration is idle";
  EXPECT_EQ(adv->phase, 1);
}

// One medal-reaction record.
std::vector<uint8_t> Medal(int map, int object, int chapter, int variant, int reaction, int value, int left,
                           int form = 0, int form_value = 0, int a = 0, int b = -1, int linked = -1) {
  std::vector<uint8_t> r(16);
  r[0] = static_cast<uint8_t>(map);
  r[1] = static_cast<uint8_t>(map >> 8);
  r[2] = static_cast<uint8_t>(object);
  r[3] = static_cast<uint8_t>(chapter);
  r[4] = static_cast<uint8_t>(variant);
  r[5] = static_cast<uint8_t>(reaction);
  r[6] = static_cast<uint8_t>(value);
  r[7] = static_cast<uint8_t>(left);
  r[8] = static_cast<uint8_t>(form);
  r[9] = static_cast<uint8_t>(form_value);
  for (int i = 0; i < 2; ++i) {
    r[10 + i] = static_cast<uint8_t>(a >> (8 * i));
    r[12 + i] = static_cast<uint8_t>(b >> (8 * i));
    r[14 + i] = static_cast<uint8_t>(linked >> (8 * i));
  }
  return r;
}

TEST_F(WrdAdvSceneTest, MedalReactionsLoadByChapterAndVariantApplyAndPayOut) {
  AdvSceneController* adv = Adv();
  std::vector<uint8_t> file;
  for (const auto& r : {Medal(10, 4, 2, 0, 1, 5, 2), Medal(10, 5, 2, 2, 3, 1, 1, 1, -2, 7, 9, 4),
                        Medal(10, 6, 2, 1, 0, 0, 0), Medal(10, 7, 3, 2, 1, 1, 1), Medal(11, 4, 2, 0, 2, 2, 2)})
    file.insert(file.end(), r.begin(), r.end());
  file.push_back(0xAA);  // a tail that is no record
  adv->LoadMedalReactions(2, 0, file.data(), static_cast<int32_t>(file.size()));
  ASSERT_EQ(state_->medal_reaction_count, 3) << "variant 0 and the variant-2 record of chapter 2";
  EXPECT_EQ(state_->medal_reactions[1][2], 5);
  adv->LoadMedalReactions(2, 1, file.data(), static_cast<int32_t>(file.size()));
  EXPECT_EQ(state_->medal_reaction_count, 2);
  adv->LoadMedalReactions(2, 0, file.data(), static_cast<int32_t>(file.size()));

  ObjModelManager* objects = ObjModelManager::GetInstance();
  for (int32_t n : {4, 5}) objects->CreateObject(n, -1);
  adv->ApplyMedalReactions(10);
  const ObjModel::Reaction& plain = objects->FindObject(4)->medal_reaction;
  EXPECT_EQ(plain.a, 1);
  EXPECT_EQ(plain.b, 5);
  EXPECT_EQ(plain.c, 2);
  EXPECT_EQ(plain.form, 1);
  const ObjModel::Reaction& second = objects->FindObject(5)->medal_reaction;
  EXPECT_EQ(second.form, 2);
  EXPECT_EQ(second.form_value, -2);
  EXPECT_EQ(objects->FindObject(5)->value_a, 7);
  EXPECT_EQ(objects->FindObject(5)->value_b, 9);
  EXPECT_EQ(objects->FindObject(4)->linked_object, 5) << "the linked object knows its entry's object";

  SaveData::SetMedals(0);
  EXPECT_EQ(adv->TakeMedal(10, 4), 5);
  EXPECT_EQ(adv->TakeMedal(10, 4), 5);
  EXPECT_EQ(adv->TakeMedal(10, 4), 0) << "none left";
  EXPECT_EQ(SaveData::GetMedals(), 10);
  EXPECT_EQ(adv->TakeMedal(10, 9), 0);

  // The list never grows past its room.
  std::vector<uint8_t> many;
  for (int i = 0; i < 1005; ++i) {
    const std::vector<uint8_t> r = Medal(10, i % 200, 2, 2, 1, 1, 1);
    many.insert(many.end(), r.begin(), r.end());
  }
  adv->LoadMedalReactions(2, 0, many.data(), static_cast<int32_t>(many.size()));
  EXPECT_EQ(state_->medal_reaction_count, kWrdMedalReactionCount);
}

TEST_F(WrdAdvSceneTest, TheSafeDialEndsByItsResultAndTurnsTheDoorsWhileItRuns) {
  struct Case {
    const char* name;
    int32_t outcome;  // the game's step result, or 0 with the time run out
    bool time_present;
    const char* label;
    int32_t safe_opened;
    bool game_kept;   // the game stays for the next request (resumed)
    int32_t allowed;  // help and handbook allowed afterwards
  };
  const Case cases[] = {
      {"opened", SafeDialGame::kOpened, false, "1", 1, true, 1},
      {"failed: the request is done, the game kept", SafeDialGame::kFailed, false, "2", 0, true, 0},
      {"quit", SafeDialGame::kQuit, false, "3", 0, false, 1},
      {"the time on the screen runs out", SafeDialGame::kRunning, true, "ChkTimeOut", 0, false, 1},
  };
  state_->SetFlag(142, true);  // the handbook and help may open at all
  state_->SetFlag(158, true);
  state_->state_number = kWrdStateMain;
  AdvSceneController* adv = Adv();
  BgModelStageObject* doors[2] = {BgModel::GetInstance()->CreateStageObject(1),
                                  BgModel::GetInstance()->CreateStageObject(2)};
  ASSERT_NE(doors[1], nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete adv->safe_dial;
    adv->safe_dial = nullptr;
    Pc() = 0;
    state_->interpreter_hold = 1;
    state_->time_limit_words[0] = 0;
    state_->time_limit_words[1] = 1;  // a limit that runs without its display never ends the dial
    state_->time_limit_words[4] = 0;
    adv->request = 22;
    adv->Update();
    adv->Update();  // 53: started and stepped once
    ASSERT_NE(adv->safe_dial, nullptr);
    EXPECT_EQ(adv->safe_dial->GetStartCount(), 1);
    EXPECT_EQ(manager_->IsHandbookAllowed(), 0);
    EXPECT_EQ(manager_->IsHelpAllowed(), 0);
    // The dial turns the doors (no animation while it runs).
    state_->door_value[0] = 0.25f;
    state_->door_value[1] = -0.5f;
    adv->Update();
    EXPECT_EQ(adv->phase, 55) << "running";
    EXPECT_FLOAT_EQ(doors[0]->rotation[1], 135.0f);
    EXPECT_FLOAT_EQ(doors[1]->rotation[1], 90.0f);
    EXPECT_EQ(doors[0]->GetAnimeKind(), -1);
    state_->door_value[0] = 0.0f;
    adv->Update();
    EXPECT_FLOAT_EQ(doors[0]->rotation[1], 0.0f);

    state_->time_limit_words[0] = c.time_present ? 1 : 0;
    adv->safe_dial->SetOutcome(c.outcome);
    RunToIdle(adv, 5);
    EXPECT_EQ(Pc(), BranchOf(c.label));
    EXPECT_EQ(state_->safe_opened, c.safe_opened);
    EXPECT_EQ(state_->interpreter_hold, 0);
    EXPECT_EQ(adv->safe_dial != nullptr, c.game_kept);
    EXPECT_EQ(manager_->IsHandbookAllowed(), c.allowed);
    EXPECT_EQ(manager_->IsHelpAllowed(), c.allowed);
    if (c.game_kept) {
      // Asked again: the same game resumes.
      adv->safe_dial->SetOutcome(SafeDialGame::kRunning);
      adv->request = 22;
      adv->Update();
      adv->Update();
      EXPECT_EQ(adv->safe_dial->GetResumeCount(), 1);
      adv->phase = 1;
    }
  }
}

TEST_F(WrdAdvSceneTest, NoticesTitleAndTheHandbookQuestionEndTheirRequests) {
  AdvSceneController* adv = Adv();
  adv->SetParameterName("itemLantern");
  state_->mode_record[1] = 1;
  for (int32_t request : {23, 25}) {
    SCOPED_TRACE(request);
    state_->interpreter_hold = 1;
    adv->request = request;
    adv->Update();
    RunToIdle(adv, 80);
    EXPECT_EQ(adv->notice, nullptr);
    EXPECT_EQ(adv->title_screen, nullptr);
    EXPECT_EQ(state_->interpreter_hold, 0);
  }
  // The handbook answers the question with an item label.
  manager_->GetTechouMenu()->Open(0, 0);
  manager_->GetTechouMenu()->SetAnswer("answerKey", -1, -1);
  adv->request = 1;
  adv->Update();
  RunToIdle(adv);
  EXPECT_EQ(Pc(), BranchOf("answerKey"));
}

TEST_F(WrdAdvSceneTest, TheMapStartAndTheObjectCommandsReachTheController) {
  AdvSceneController* adv = Adv();
  state_->state_number = kWrdStateMain;  // medals belong to the main story up to chapter 6
  state_->SetWork(0, 2);
  Load("MAP HARBOUR startGate mapModeStartAnimOn\nOBJ obj7 Obj_ReActionReset x\nOBJ obj7 Obj_ReActionSetAll x\n");
  const int runs = RunToEnd();
  ASSERT_EQ(Error(), "");
  EXPECT_EQ(Pc(), CodeLength()) << runs;
  EXPECT_EQ(state_->external_wait, 1) << "held until the stage's appearance has ended";
  EXPECT_EQ(adv->request, 3);
  TansakuManager* tansaku = TansakuManager::GetInstance();
  ASSERT_EQ(tansaku->IsActive(), 1);
  EXPECT_EQ(tansaku->GetMode(), TansakuManager::kModeAppearance);
  adv->Update();
  adv->Update();
  EXPECT_EQ(state_->external_wait, 1) << "the appearance runs without the player, and the story waits for it";
  int frames = 0;
  while (tansaku->IsActive() != 0 && frames < 2000) {
    tansaku->Update();
    ++frames;
  }
  EXPECT_EQ(tansaku->IsActive(), 0) << "the appearance ends by itself";
  EXPECT_EQ(state_->external_wait, 1);
  adv->Update();
  EXPECT_EQ(state_->external_wait, 0);
  EXPECT_EQ(state_->medals_pending, 1);
  EXPECT_EQ(state_->medal_reaction_count, 0) << "no medal file in the resident data";

  // The delete of the map gives up the chapter-6 menu.
  state_->chapter6_menu_page = 2;
  while (adv->OpenChapter6Menu() == 0) {
  }
  ASSERT_NE(adv->chapter6_menu, nullptr);
  EXPECT_EQ(adv->chapter6_menu->GetPage(), 2);
  Load("MAP HARBOUR mapStartPosNon mapModeDelete\n");
  RunToEnd();
  EXPECT_EQ(adv->chapter6_menu, nullptr);
  EXPECT_EQ(adv->chapter6_menu_state, 0);
}

TEST_F(WrdAdvSceneTest, TheSceneEndClosesTheCasinoWindowAndTheHandbook) {
  Adv();
  EXPECT_NE(manager_->GetTechouMenu(), nullptr);
  CasinoWindow::Prepare()->Open();
  manager_->EndScene();
  EXPECT_EQ(CasinoWindow::GetInstance(), nullptr);
  EXPECT_EQ(manager_->GetTechouMenu(), nullptr);
  EXPECT_EQ(manager_->GetAdvSceneController(), nullptr);
}

TEST_F(WrdAdvSceneTest, AParameterNameThatDoesNotFitIsRefusedWhole) {
  AdvSceneController* adv = Adv();
  const std::string fits(255, 'a'), too_long(300, 'b');
  adv->SetParameterName(fits.c_str());
  EXPECT_EQ(std::string(adv->parameter_name), fits);
  adv->SetParameterName(too_long.c_str());
  EXPECT_STREQ(adv->parameter_name, "");
  VodezaSceneController* vodeza = Vodeza();
  vodeza->SetParameterName(too_long.c_str());
  EXPECT_STREQ(vodeza->parameter_name, "");
}

// Frames of the story step as the game runs them: the step, then the
// world managers' exploration frame.
class WrdAdvSceneStepTest : public WrdAdvSceneTest {
 protected:
  void ReadyToStep() {
    manager_->Story().step_started = 1;
    manager_->Loader().load_state = 2;  // the story data loaded, nothing to build
    std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
  }
  // Steps until `done` (true) or the story ends or `max` frames pass; the frames run.
  int StepUntil(const std::function<bool()>& done, int max = 60) {
    int frames = 0;
    while (frames < max && !done()) {
      ++frames;
      if (manager_->Step() == 0) break;
      TansakuManager::GetInstance()->Update();
    }
    return frames;
  }
};

TEST_F(WrdAdvSceneStepTest, AMapChangeWithoutAScriptToCallEndsTheStory) {
  // "chap8" and a negative chapter name no script group: nothing could ever run again.
  for (int16_t chapter : {8, -1}) {
    SCOPED_TRACE(chapter);
    state_->scene_kind = 0;
    manager_->Reset(0);
    manager_->BeginTemporaryRun();
    state_ = manager_->GetWorkingState();
    Load("Chk 1\nLOG\n");
    AdvSceneController* adv = Adv();
    ASSERT_NE(adv, nullptr);
    ReadyToStep();
    state_->SetWork(0, chapter);
    state_->map_id = 11;
    manager_->MapJump(12, 0);
    EXPECT_EQ(manager_->GetReader(0), nullptr) << "the controller calls the new map's script on a clear stack";
    const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
      StepUntil([&] { return state_->scene_kind == 6; });
    });
    EXPECT_EQ(state_->scene_kind, 6) << "the story has ended";
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "the map change to map 12 of chapter %d has no script to call (\"chap%d/c%02d_000_012\")",
                  chapter, chapter, chapter);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(log.find("loading failed"), std::string::npos) << "one error line: " << log;
  }
}

TEST_F(WrdAdvSceneStepTest, AMapJumpWithoutTheExplorationControllerKeepsTheCallStack) {
  Vodeza();
  state_->map_id = 11;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { manager_->MapJump(12, 0); });
  EXPECT_NE(manager_->GetReader(0), nullptr);
  EXPECT_EQ(state_->map_id, 11);
  EXPECT_EQ(manager_->Story().story_busy, 0);
  EXPECT_NE(log.find("no exploration controller for the map jump to map 12"), std::string::npos) << log;
}

TEST_F(WrdAdvSceneStepTest, TheAutomaticCameraMoveHoldsTheStoryForItsFramesOnly) {
  Bind(kWrdLabelCamera, "KamLeft\tCAM\t0\n");
  Bind(kWrdLabelChara, "chrPell\tCHR\t3\n");
  Bind(kWrdLabelParam, "fr4\tPRM\t4\nfr10\tPRM\t10\npoint7\tPRM\t7\n");
  const std::string script = "CAM KamLeft CamSetModeAutoMove point7 fr4 1\nCAM KamLeft CamSetModeChara chrPell fr10 1\n";
  TansakuManager* tansaku = TansakuManager::GetInstance();
  auto next_ran = [&] { return tansaku->GetCameraAim(0).mode == TansakuManager::kCameraChara; };

  // The exploration controller takes the request and waits for the move's end
  // (the story then runs to its code's end, which ends the scene).
  Adv();
  Load(script);
  ReadyToStep();
  const int frames = StepUntil(next_ran);
  EXPECT_TRUE(next_ran());
  EXPECT_GE(frames, 4) << "the move's frames";
  EXPECT_LE(frames, 8);
  EXPECT_EQ(state_->external_wait, 0);
  EXPECT_EQ(tansaku->GetEvent(), -1) << "the move's end is taken; the next exploration does not end on it";
  EXPECT_EQ(tansaku->IsCameraAutoMoving(), 0);

  // No controller would end the wait: the story does not wait (logged).
  for (int16_t kind : {2, 1}) {
    SCOPED_TRACE(kind);
    manager_->EndScene();
    state_->SetWork(2, kind);  // the scene's objects not made yet
    Load(script);
    std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(RunToEnd(), 2); });
    EXPECT_EQ(Error(), "");
    EXPECT_TRUE(next_ran()) << "in the next run";
    EXPECT_EQ(state_->external_wait, 0);
    EXPECT_NE(log.find("no scene controller takes request 4"), std::string::npos) << log;
  }
}

TEST_F(WrdAdvSceneTest, EveryAdventureKindAndTheProgramWorldGetTheHandbook) {
  for (int16_t kind : {1, 3, 4, 5}) {
    SCOPED_TRACE(kind);
    state_->SetWork(2, kind);
    manager_->ApplyMode();
    EXPECT_EQ(manager_->GetTechouMenu() != nullptr, kind <= 4);
    manager_->EndScene();
    EXPECT_EQ(manager_->GetTechouMenu(), nullptr) << "the scene's end closes it";
  }
}

// A stage whose object 7 stands where camera 0 looks.
class ObjectSevenAhead final : public TansakuManager::StageSettings {
 public:
  bool GetObject(int32_t id, TansakuManager::StageObject* out) const override {
    if (id != 7) return false;
    *out = TansakuManager::StageObject{};
    return true;
  }
};

TEST_F(WrdAdvSceneTest, APointedObjectsStageIsAskedAheadOncePerExploration) {
  AdvSceneController* adv = Adv();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  ObjModelManager::GetInstance()->CreateObject(7, -1);
  // The exploration's pointer points at what the camera sees of the stage's objects.
  const ObjectSevenAhead stage;
  tansaku->SetStageSettings(stage);
  ASSERT_NE(CameraManager::GetInstance(), nullptr);
  CameraManager::GetInstance()->GetCamera(0)->GetLookAt()->SetEye(0.0f, 1.0f, -5.0f);
  CameraManager::GetInstance()->GetCamera(0)->GetLookAt()->SetTarget(0.0f, 0.0f, 0.0f);
  tansaku->SetPointed(TansakuManager::kEventObject, 7);
  adv->request = 2;
  adv->Update();
  adv->Update();
  EXPECT_EQ(adv->GetPreloadedObject(), 7);
  // The exploration ends with an event: the next one asks again.
  tansaku->PostEvent(TansakuManager::kEventChara, 7, 0);
  adv->Update();
  EXPECT_EQ(adv->phase, 1);
  EXPECT_EQ(adv->GetPreloadedObject(), -1);
  adv->request = 2;
  adv->Update();
  adv->Update();
  EXPECT_EQ(adv->GetPreloadedObject(), 7);
  // An exploration cut short (the map jump puts the controller back in
  // phase 1): the next one starts clear too.
  adv->phase = 1;
  adv->request = 2;
  adv->Update();
  EXPECT_EQ(adv->phase, 3);
  EXPECT_EQ(adv->GetPreloadedObject(), -1);
  tansaku->ClearStageSettings(stage);
}

TEST_F(WrdAdvSceneTest, TheChapter6MenuOpensOnItsPageAndJumpsToThePick) {
  AdvSceneController* adv = Adv();
  struct Case {
    const char* name;
    int16_t first;    // the mode's first parameter: the page
    bool new_menu;    // loaded afresh (none yet, or a first parameter of 0)
    int32_t pick;
  };
  const Case cases[] = {
      {"no menu yet: made, loaded, its five item frames set", 2, true, 3},
      {"a menu and another page: opened again on it", 4, false, 1},
      {"a menu and page 0: released and loaded again", 0, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc() = 0;
    const Chapter6Menu* before = adv->chapter6_menu;
    const int32_t opens_before = before != nullptr ? before->GetOpenCount() : 0;
    if (before != nullptr) adv->chapter6_menu->SetPick(0);
    state_->mode_record[1] = c.first;
    state_->chapter6_menu_open = 0;
    state_->interpreter_hold = 1;
    adv->request = 21;
    adv->Update();
    ASSERT_EQ(adv->phase, 50);
    adv->Update();
    EXPECT_EQ(state_->chapter6_menu_page, c.first);
    EXPECT_EQ(state_->chapter6_menu_open, 1);
    ASSERT_NE(adv->chapter6_menu, nullptr);
    EXPECT_EQ(adv->phase, c.new_menu ? 51 : 52);
    if (c.new_menu) {
      adv->Update();
      EXPECT_EQ(adv->phase, 52);
      EXPECT_EQ(adv->chapter6_menu->GetOpenCount(), 1) << "a fresh menu";
      for (int32_t i = 0; i < Chapter6Menu::kItemCount; ++i) EXPECT_EQ(adv->chapter6_menu->GetItemFrames(i), 30);
    } else {
      EXPECT_EQ(adv->chapter6_menu, before);
      EXPECT_EQ(adv->chapter6_menu->GetOpenCount(), opens_before + 1);
    }
    EXPECT_EQ(adv->chapter6_menu->GetPage(), c.first);
    adv->Update();
    EXPECT_EQ(adv->phase, 52) << "no pick yet";
    adv->chapter6_menu->SetPick(c.pick);
    adv->Update();
    EXPECT_EQ(adv->phase, 1);
    EXPECT_EQ(Pc(), BranchOf(std::to_string(c.pick)));
    EXPECT_EQ(state_->interpreter_hold, 0);
  }
}

TEST_F(WrdAdvSceneTest, TheSecondStoryLinesScreensEndWithTheEndStep) {
  struct Case {
    const char* name;
    int32_t request;
    bool end_step;  // help and backlog allowed again
  };
  const Case cases[] = {
      {"38: the diagnosis", 6, true}, {"39: the list", 7, true},          {"41: the numbers", 8, true},
      {"42-44: the shatter", 9, true}, {"45-47: the item notice", 18, false}, {"48-50: the costume notice", 19, false},
  };
  state_->state_number = kWrdStateMain;
  state_->SetFlag(158, true);
  VodezaSceneController* vodeza = Vodeza();
  vodeza->SetParameterName("itemLantern");
  manager_->GetAdvUi()->SetVodezaDiagnosisResult(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager_->SetHelpAllowed(0);
    manager_->SetBacklogAllowed(0);
    state_->interpreter_hold = 1;
    state_->SetWork(23, 0);
    vodeza->request = c.request;
    vodeza->Update();
    RunToIdle(vodeza);
    EXPECT_EQ(state_->interpreter_hold, 0);
    EXPECT_EQ(manager_->IsHelpAllowed(), c.end_step ? 1 : 0);
    EXPECT_EQ(manager_->IsBacklogAllowed(), c.end_step ? 1 : 0);
    EXPECT_EQ(vodeza->notice, nullptr);
    if (c.request == 6) {
      EXPECT_EQ(state_->GetWork(23), 7) << "the diagnosis' result";
    }
  }
  EXPECT_EQ(Crash::GetInstance()->GetStartCount(), 1);
}

TEST_F(WrdAdvSceneTest, ANoticeOrTitleAskedAgainLeavesNoOldOneBehind) {
  AdvSceneController* adv = Adv();
  adv->SetParameterName("itemLantern");
  state_->mode_record[1] = 1;
  for (int32_t request : {23, 24, 25}) {
    SCOPED_TRACE(request);
    adv->request = request;
    adv->Update();
    adv->Update();  // started
    // The map jump puts the controller back in phase 1 mid-way; asked again.
    adv->phase = 1;
    adv->request = request;
    adv->Update();
    adv->Update();
    RunToIdle(adv, 200);
    EXPECT_EQ(adv->notice, nullptr);
    EXPECT_EQ(adv->title_screen, nullptr);
  }
  // (The leak check of the sanitizer build sees an old one left behind.)
}

// The item and costume tables of the save image's accessors.
class ItemRows : public q7test::ResidentRows {
 public:
  ItemRows() { resident_ = GameResidentManager::Create(); }
  ~ItemRows() { GameResidentManager::Destroy(); }
  void Items(const Rows& rows) { Load(ItemTable::Get(resident_), 1, rows); }
  void Costumes(const Rows& rows) { Load(KisekaeTable::Get(resident_), 1, rows); }
};

// Where the prize machine's return sends the story's music.
class RecordingBgm : public q7test::QuietSoundOutput {
 public:
  void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag) override {
    char line[96];
    std::snprintf(line, sizeof(line), "%s %.0f %d %d", cue, volume, fade, flag);
    calls.push_back(line);
  }
  std::vector<std::string> calls;
};

TEST_F(WrdAdvSceneTest, ThePrizeMachinesReturnRestartsTheStorysMusicInExplorationOnly) {
  RecordingBgm sound;
  WrdSetSoundOutput(&sound);
  struct Case {
    const char* name;
    bool vodeza;
    int16_t bgm_id;
    const char* cue;  // 16 bytes are the whole field: no terminator
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"exploration", false, 5, "bgmField", {"bgmField 80 0 0"}},
      {"a cue that fills its field is read no further", false, 5, "bgmFieldNightSea", {"bgmFieldNightSea 80 0 0"}},
      {"no music", false, -1, "bgmField", {}},
      {"the second story line", true, 5, "bgmField", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sound.calls.clear();
    state_->bgm_id = c.bgm_id;
    state_->bgm_volume = 80.0f;
    std::memset(state_->bgm_cue, 0, sizeof(state_->bgm_cue));
    std::memcpy(state_->bgm_cue, c.cue, std::strlen(c.cue));
    state_->se_id[0] = 0x5858;  // "XX" right after the cue's field
    if (c.vodeza) {
      VodezaSceneController* vodeza = Vodeza();
      vodeza->request = 10;
      vodeza->Update();
      RunToIdle(vodeza);
    } else {
      AdvSceneController* adv = Adv();
      adv->request = 5;
      adv->Update();
      RunToIdle(adv);
    }
    EXPECT_EQ(Runs(kCasinoPrizeMachine), 1);
    EXPECT_EQ(sound.calls, c.calls);
    ResetCasinoSideGames();
  }
  WrdSetSoundOutput(nullptr);
}

TEST_F(WrdAdvSceneTest, OnMap31EveryCollectedObjectReactsAtLeastOnce) {
  AdvSceneController* adv = Adv();
  std::vector<uint8_t> file;
  // Objects 6 + 31 = 37 and below react; 38 keeps its "no reaction"; map 10 keeps its rule.
  for (const auto& r : {Medal(31, 10, 2, 2, 0, 0, 0), Medal(31, 37, 2, 2, 0, 0, 0), Medal(31, 38, 2, 2, 0, 0, 0),
                        Medal(10, 11, 2, 2, 0, 0, 0)})
    file.insert(file.end(), r.begin(), r.end());
  adv->LoadMedalReactions(2, 0, file.data(), static_cast<int32_t>(file.size()));
  ObjModelManager* objects = ObjModelManager::GetInstance();
  for (int32_t n : {10, 37, 38, 11}) objects->CreateObject(n, -1);
  adv->ApplyMedalReactions(31);
  adv->ApplyMedalReactions(10);
  struct Case {
    int32_t entry, object, reaction_byte, reaction;
  };
  for (const Case& c : {Case{0, 10, 1, 1}, Case{1, 37, 1, 1}, Case{2, 38, 0, 0}, Case{3, 11, 0, 0}}) {
    SCOPED_TRACE(c.object);
    EXPECT_EQ(state_->medal_reactions[c.entry][5], c.reaction_byte);
    EXPECT_EQ(objects->FindObject(c.object)->medal_reaction.a, c.reaction);
  }
}

TEST_F(WrdAdvSceneTest, NoticesGiveTheItemOrCostumeAndAnOwnedCostumeEndsAtOnce) {
  ItemRows rows;
  rows.Items({{"itemLantern", 3}});
  rows.Costumes({{"coatRain", 4}});
  AdvSceneController* adv = Adv();
  struct Case {
    const char* name;
    int32_t request;
    const char* label;
    bool owned_before;
    int updates;  // the updates until back in phase 1
  };
  const Case cases[] = {
      {"an item", 23, "itemLantern", false, 5},
      {"a costume", 24, "coatRain", false, 5},
      {"a costume already owned: done at once, no notice", 24, "coatRain", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveData::IsCostumeOwned("coatRain") != 0, c.owned_before);
    adv->SetParameterName(c.label);
    state_->interpreter_hold = 1;
    adv->request = c.request;
    int updates = 0;
    bool shown = false;
    do {
      adv->Update();
      shown = shown || adv->notice != nullptr;
      ++updates;
    } while (adv->phase != 1 && updates < 20);
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(shown, !c.owned_before);
    EXPECT_EQ(adv->notice, nullptr);
    EXPECT_EQ(state_->interpreter_hold, 0);
  }
  EXPECT_EQ(SaveData::GetItemCount("itemLantern"), 1);
  EXPECT_NE(SaveData::IsCostumeOwned("coatRain"), 0);
}

}  // namespace

namespace {

TEST(WrdSceneFontTest, AFontPackageThatCannotLoadIsLoggedAndTheSceneGoesOnWithoutIt) {
  PackageManager* packages = PackageManager::GetInstance();
  EnsureTestJobServer();
  const q7test::TempFolder folder("scene_font");  // holds no font package
  KtFileServer* server = q7test::NewFileServer(folder);
  auto frame = [&] {
    packages->Update();
    for (int i = 0; i < 4; ++i) UpdateFileServer();
  };
  WrdSceneFont font;
  font.Step("FR");  // a language no other test's scene asks for
  EXPECT_STREQ(font.package, "trial_font/game_font17_FR.ktc");
  ASSERT_EQ(font.state, WrdSceneFont::kLoading);
  const bool failed = q7test::FramesUntil([&] { return packages->IsFailed(font.package); }, frame);
  ASSERT_TRUE(failed) << "no such package";
  font.Step("FR");
  EXPECT_EQ(font.state, WrdSceneFont::kLoaded) << "not waiting for ever";
  font.state = WrdSceneFont::kToRelease;
  font.Step("FR");
  EXPECT_EQ(font.state, WrdSceneFont::kReleased);
  q7test::FramesUntil([&] { return packages->GetState(font.package) == -1; }, frame, 200);
  EXPECT_EQ(packages->GetState(font.package), -1) << "the request is given back";
  delete server;
}

TEST(WrdSceneFontTest, AFontPackageThatLoadsHandsItsTwoFilesOverOrSaysWhichIsMissing) {
  struct Case {
    const char* language;  // one no other test asks for: the package is fresh
    bool with_pixels;
    bool warned;
  };
  PackageManager* packages = PackageManager::GetInstance();
  EnsureTestJobServer();
  const q7test::TempFolder folder("scene_font_loads");
  KtFileServer* server = q7test::NewFileServer(folder);
  auto frame = [&] {
    packages->Update();
    for (int i = 0; i < 4; ++i) UpdateFileServer();
  };
  for (const Case& c : {Case{"ES", true, false}, Case{"IT", false, true}}) {
    SCOPED_TRACE(c.language);
    std::vector<KtcNode> files = {q7test::KtcFile("q7_font17.stx", q7test::Bytes(64, 1))};
    if (c.with_pixels) files.push_back(q7test::KtcFile("q7_font17.srdv", q7test::Bytes(256, 2)));
    q7test::Bytes image;
    std::string error;
    ASSERT_TRUE(KtcWrite(q7test::KtcDir("", files), KtcWriterOptions{}, &image, nullptr, &error)) << error;
    q7test::WriteFile(folder.path() / ("trial_font/game_font17_" + std::string(c.language) + ".ktc"), image);

    WrdSceneFont font;
    font.Step(c.language);
    ASSERT_EQ(font.state, WrdSceneFont::kLoading);
    ASSERT_TRUE(q7test::FramesUntil([&] { return packages->IsLoaded(font.package); }, frame)) << font.package;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { font.Step(c.language); });
    EXPECT_EQ(font.state, WrdSceneFont::kLoaded);
    EXPECT_EQ(log.find("lacks \"q7_font17.stx\" or \"q7_font17.srdv\"") != std::string::npos, c.warned) << log;
    font.state = WrdSceneFont::kToRelease;
    font.Step(c.language);
    EXPECT_EQ(font.state, WrdSceneFont::kReleased);
    q7test::FramesUntil([&] { return packages->GetState(font.package) == -1; }, frame, 200);
    EXPECT_EQ(packages->GetState(font.package), -1) << "the request is given back";
  }
  delete server;
}

}  // namespace
