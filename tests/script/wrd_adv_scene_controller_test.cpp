// The adventure-scene controllers on a story run: the request table of both
// kinds (dropped requests, a request that waits for phase 1), exploration
// events turned into label jumps, the side games with the scene left and
// shown again around them, the escape game's result label, the map change's
// script, the collection of map 31, the doors of map 135, the medal
// reactions, the safe dial, and the interpreter hold cleared at each end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "adventure/chapter6_menu.h"
#include "casino/casino_side_games.h"
#include "casino/safe_dial_game.h"
#include "files/package_manager.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "menus/casino_window.h"
#include "menus/techou_menu.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "racing/sarn_run_game.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_adv_scene_games.h"
#include "shell/save_data.h"
#include "wrd_world_test_fixture.h"

namespace {

using q7test::WrdWorldTest;

int g_prize_machine_runs = 0;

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
    ResetSarnRun();
    g_prize_machine_runs = 0;
    WrdSetPrizeMachineRunner([] { ++g_prize_machine_runs; });
    std::string script;
    for (const std::string& label : kLabels) script += "Chk " + label + "\nLOG\n";
    Load(script);
    interpreter_->SetScript(manager_->GetReader(0));
    interpreter_->SetPosition(manager_->GetReader(0)->GetCode(), 0);
  }
  void TearDown() override {
    WrdSetPrizeMachineRunner(nullptr);
    Crash::Destroy();
    ResetCasinoSideGames();
    ResetSarnRun();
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
    int32_t game;  // kCasino*, or -1 the prize machine, -2 the Sarn-run race
    bool leaves;
  };
  const Case cases[] = {
      {"prize machine", false, 5, -1, true},
      {"prize exchange", false, 6, kCasinoPrizeExchange, false},
      {"vending machine", false, 7, kCasinoVendingMachine, true},
      {"salmon grab", false, 9, kCasinoSalmonGrab, true},
      {"Sarn-run race", false, 10, -2, true},
      {"slot machine", false, 11, kCasinoSlotMachine, true},
      {"Monolith", false, 12, kCasinoMonolith, true},
      {"payout screen", false, 13, kCasinoPayoutScreen, false},
      {"second line: prize machine", true, 10, -1, true},
      {"second line: vending machine", true, 12, kCasinoVendingMachine, false},
      {"second line: salmon grab", true, 13, kCasinoSalmonGrab, true},
      {"second line: Sarn-run race", true, 14, -2, true},
      {"second line: slot machine", true, 15, kCasinoSlotMachine, true},
      {"second line: Monolith", true, 16, kCasinoMonolith, true},
      {"second line: payout screen", true, 17, kCasinoPayoutScreen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCasinoSideGames();
    ResetSarnRun();
    g_prize_machine_runs = 0;
    BgModel::GetInstance()->SetVisible(true);
    state_->interpreter_hold = 1;
    manager_->story_busy = 1;
    bool left = false;
    if (c.vodeza) {
      VodezaSceneController* vodeza = Vodeza();
      vodeza->SetParameterName("reelLucky");
      vodeza->request = c.request;
      vodeza->Update();
      left = RunToIdle(vodeza);
    } else {
      AdvSceneController* adv = Adv();
      adv->SetParameterName("reelLucky");
      adv->request = c.request;
      adv->Update();
      left = RunToIdle(adv);
    }
    const int32_t runs = c.game == -1   ? g_prize_machine_runs
                         : c.game == -2 ? GetSarnRunCount()
                                        : GetCasinoSideGameLog().runs[c.game];
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(left, c.leaves);
    EXPECT_FALSE(state_->GetFlag(115));
    EXPECT_TRUE(BgModel::GetInstance()->IsVisible());
    EXPECT_EQ(state_->stage_visible, 1);
    EXPECT_EQ(state_->interpreter_hold, 0) << "the hold word is cleared at the end";
    EXPECT_NE(manager_->GetTechouMenu(), nullptr) << "the menus are back";
    if (c.game == kCasinoSlotMachine) {
      EXPECT_STREQ(GetSlotMachineReel(), "reelLucky");
    }
    // The font released for the games that bring their own is asked for again.
    if (!c.vodeza && (c.game == kCasinoSalmonGrab || c.game == -2 || c.game == kCasinoMonolith)) {
      EXPECT_EQ(manager_->story_busy, 0);
    }
  }
}

TEST_F(WrdAdvSceneTest, TheEscapeGameJumpsToItsResultLabelAndTheSecondLineNotesAWin) {
  AdvSceneController* adv = Adv();
  SetCasinoSideGameResult(kCasinoEscape, 3);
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
    SetCasinoSideGameResult(kCasinoMonolith, result);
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
  EXPECT_EQ(manager_->readers_rebuild, 1);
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
  EXPECT_EQ(state_->object_part[45], 1);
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
  EXPECT_FLOAT_EQ(first->angle, 135.0f);
  EXPECT_FLOAT_EQ(second->angle, 0.0f);
  EXPECT_EQ(first->GetAnimeKind(), 2);
  state_->safe_opened = 1;
  state_->door_value[0] = 0.5f;
  adv->UpdateMapDoors();
  EXPECT_FLOAT_EQ(first->angle, 90.0f);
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

TEST_F(WrdAdvSceneTest, TheSafeDialOpensQuitsOrRunsOutOfTime) {
  AdvSceneController* adv = Adv();
  adv->request = 22;
  adv->Update();
  adv->Update();  // 53: started and stepped once
  ASSERT_NE(adv->safe_dial, nullptr);
  EXPECT_EQ(adv->phase, 55);
  EXPECT_EQ(manager_->IsHandbookAllowed(), 0);
  adv->Update();
  EXPECT_EQ(adv->phase, 55) << "running";
  adv->safe_dial->SetOutcome(SafeDialGame::kOpened);
  state_->interpreter_hold = 1;
  adv->Update();
  EXPECT_EQ(adv->phase, 1);
  EXPECT_EQ(state_->safe_opened, 1);
  EXPECT_EQ(Pc(), BranchOf("1"));
  EXPECT_EQ(state_->interpreter_hold, 0);

  // Asked again: the game resumes; the time limit runs out.
  adv->request = 22;
  adv->Update();
  adv->Update();
  EXPECT_EQ(adv->safe_dial->GetResumeCount(), 1);
  adv->safe_dial->SetOutcome(SafeDialGame::kRunning);
  state_->time_limit_words[1] = 1;
  state_->time_limit_words[4] = 0;
  adv->Update();
  EXPECT_EQ(adv->phase, 56);
  EXPECT_EQ(Pc(), BranchOf("ChkTimeOut"));
  adv->Update();
  adv->Update();
  EXPECT_EQ(adv->phase, 1);
  EXPECT_EQ(adv->safe_dial, nullptr);
  EXPECT_EQ(manager_->IsHelpAllowed(), manager_->GetFlag(158));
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
  EXPECT_EQ(state_->external_wait, 1) << "held until exploration is idle";
  EXPECT_EQ(adv->request, 3);
  adv->Update();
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

}  // namespace
