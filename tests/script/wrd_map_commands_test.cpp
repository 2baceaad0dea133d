// The map commands as tables of small assembled scripts: MAP's preload,
// load, tear-down and start with the script state they record and the
// calls on the stage, exploration, the adventure screen and the trial; the
// program world's maps; ARE's area points and hit areas; MPF's map-point
// bits. Then the stage's load through the package manager, where a load that
// fails ends the waiting MAP with an error instead of holding it for ever,
// and the map-point refresh from the story data's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "files/file_server.h"
#include "files/package_manager.h"
#include "script/wrd_world_commands.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"
#include "trial/trial_controller.h"
#include "wrd_world_test_fixture.h"
#include "writers/ktc_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_map_commands_test {

namespace {

using WrdMapTest = q7test::WrdWorldTest;

struct Case {
  const char* name;
  std::string script;
  std::function<void(WrdMapTest*)> before;
  int runs;
  std::function<void(const WrdScriptState&, WrdScriptManager*)> check;
};

auto WrdMapCommandsKind(int16_t kind) {
  return [kind](WrdMapTest* t) { t->state_->SetWork(2, kind); };
}

// Each case on a fresh fixture: its script run to the end without a fault, then its check.
template <size_t N>
void WrdMapCommandsRunCases(WrdMapTest* t, const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t->TearDown();
    t->SetUp();
    t->Load(c.script);
    c.before(t);
    EXPECT_EQ(t->RunToEnd(), c.runs);
    EXPECT_EQ(t->Error(), "");
    c.check(*t->state_, t->manager_);
  }
}

TEST_F(WrdMapTest, MapRecordsTheLocationAndCallsTheWorld) {
  const Case cases[] = {
      {"mapModePreload asks the stage ahead and names it", "MAP HARBOUR startGate mapModePreload\n", WrdMapCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_STREQ(m->GetPreloadedMap(), "HARBOUR");
         EXPECT_EQ(s.map_jump_entry, 4);
         EXPECT_EQ(BgModel::GetInstance()->GetLoadState(), BgModel::kLoadNone);
       }},
      {"mapModeLoad loads the stage and records the new map", "MAP HARBOUR startGate mapModeLoad\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 1);
         t->state_->map_id = 11;
         t->state_->lens_flare_mask = 3;
         t->state_->light_set_count = 2;
         t->state_->stage_visible = 0;
         t->state_->exploration_camera_mode = 2;
         t->manager_->CreateAdvUi(0);
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.map_id, 10);
         EXPECT_EQ(s.previous_map_id, 11);
         EXPECT_EQ(s.map_jump_entry, 4);
         EXPECT_EQ(s.GetWork(20), 10);
         EXPECT_EQ(s.GetWork(5), 2);
         EXPECT_EQ(s.lens_flare_mask, 0);
         EXPECT_EQ(s.light_set_count, 0);
         EXPECT_EQ(s.stage_visible, 1);
         EXPECT_EQ(s.exploration_camera_mode, 0);
         EXPECT_EQ(m->GetAdvUi()->GetWorldView().map, 10);
         EXPECT_STREQ(BgModel::GetInstance()->GetStageName(), "HARBOUR");
         // The test's data has no stage for the map: an empty stage, loaded at once, and shown.
         EXPECT_EQ(BgModel::GetInstance()->IsLoadFinished(), 1);
         EXPECT_EQ(BgModel::GetInstance()->IsVisible(), 1);
       }},
      {"mapModeLoad of the current map keeps the previous id; mapStartPosNon keeps the start",
       "MAP HARBOUR mapStartPosNon mapModeLoad\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 1);
         t->state_->map_id = 10;
         t->state_->previous_map_id = 3;
         t->state_->map_jump_entry = 7;
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.map_id, 10);
         EXPECT_EQ(s.previous_map_id, 3);
         EXPECT_EQ(s.map_jump_entry, 7);
       }},
      {"mapModeDelete tears the stage down", "MAP HARBOUR mapStartPosNon mapModeDelete\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 1);
         t->state_->map_id = 10;
         t->state_->object_kind[7] = 1;
         t->state_->stage_object_value[3] = 1;
         t->state_->walking_chara[2] = 5;
         t->state_->hero_chara_plus_one = 1;
         t->state_->name_plate[0] = 4;
         t->manager_->CreateAdvUi(0);
         t->manager_->GetAdvUi()->SetFieldMarkerMode(1);
         t->manager_->GetAdvUi()->SetFieldMarker(2, 8, 0, 0.0f);
         BgModel::GetInstance()->Load("HARBOUR");
         ObjModelManager::GetInstance()->CreateObject(7, -1);
         AreaPointManager::GetInstance()->CreatePoint(2, -1);
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.map_id, -1);
         EXPECT_EQ(s.name_plate[0], -1);
         EXPECT_EQ(s.name_plate[1], 998);
         EXPECT_EQ(s.name_plate[2], 0);
         EXPECT_EQ(s.hero_chara_plus_one, 0);
         EXPECT_EQ(s.walking_chara[2], -1);
         EXPECT_EQ(s.object_kind[7], 0);
         EXPECT_EQ(s.stage_object_value[3], 255);
         EXPECT_EQ(s.GetWork(5), 8);
         EXPECT_EQ(m->GetAdvUi()->GetWorldView().map, -1);
         EXPECT_EQ(m->GetAdvUi()->GetWorldView().marker[2], -1);
         EXPECT_EQ(BgModel::GetInstance()->GetQueuedState(), BgModel::kLoadClearStart) << "the release asked";
         EXPECT_EQ(ObjModelManager::GetInstance()->FindObject(7), nullptr);  // being released
         EXPECT_EQ(AreaPointManager::GetInstance()->GetActiveCount(), 0);
       }},
      {"the start places the player and shows the stage", "MAP HARBOUR startGate mapModeStartAnimOff\n", WrdMapCommandsKind(1), 1,
       [](const WrdScriptState&, WrdScriptManager*) {
         EXPECT_EQ(TansakuManager::GetInstance()->GetStartPoint(), 4);
         EXPECT_EQ(TansakuManager::GetInstance()->IsStageShown(), 1);
       }},
      {"mapStartDebug does not place the player", "MAP HARBOUR mapStartDebug mapModeStartAnimOn\n", WrdMapCommandsKind(1), 1,
       [](const WrdScriptState&, WrdScriptManager*) {
         EXPECT_EQ(TansakuManager::GetInstance()->GetPlaceCount(), 0);
         EXPECT_EQ(TansakuManager::GetInstance()->IsStageShown(), 0);
       }},
      {"a courtroom's start sets the trial's stage and seats", "MAP COURT mapStartPosNon mapModeStartAnimOff\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 2);
         t->manager_->CreateTrialScene();
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         const SaibanManager::Stage& stage = SaibanManager::GetInstance()->GetStage();
         EXPECT_EQ(stage.stage, 1);
         EXPECT_EQ(stage.seat_resets, 1);
         EXPECT_EQ(stage.seat_mode, 0);
         EXPECT_EQ(TansakuManager::GetInstance()->GetPlaceCount(), 0);  // no exploration in the trial
         EXPECT_EQ(s.GetWork(20), s.map_id);
       }},
      {"map 301 clears the trial's stage and seats in mode 1", "MAP COURT_B mapStartPosNon mapModeStartAnimOff\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 2);
         t->manager_->CreateTrialScene();
         SaibanManager::GetInstance()->SetStage(1);
       },
       1,
       [](const WrdScriptState&, WrdScriptManager*) {
         const SaibanManager::Stage& stage = SaibanManager::GetInstance()->GetStage();
         EXPECT_EQ(stage.stage, 0);
         EXPECT_EQ(stage.seat_resets, 1);
         EXPECT_EQ(stage.seat_mode, 1);
       }},
      {"the program world enables a map it has", "MAP DORM mapStartPosNon mapModeNone\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 4);
         t->state_->previous_map_id = 5;
         ProgWorldManager::GetInstance()->AddMap(11);
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.map_id, 11);
         EXPECT_EQ(s.previous_map_id, 0);
         EXPECT_EQ(ProgWorldManager::GetInstance()->IsMapEnabled(), 1);
       }},
      {"the program world's delete clears it and its words", "MAP DORM mapStartPosNon mapModeDelete\n",
       [](WrdMapTest* t) {
         t->state_->SetWork(2, 4);
         t->state_->pworld_areas[3] = 1;
         t->state_->pworld_move_points[4] = 1;
         t->state_->chara_id[5] = 9;
         t->state_->object_param_kind[7] = 2;
         ProgWorldManager* world = ProgWorldManager::GetInstance();
         world->AddMap(11);
         world->AddArea(3);
         world->AddChara(9);
         world->AddObject(7);
         world->SetCameraTargetPoint(5.0f, 6.0f, 10);
       },
       1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.map_id, -1);
         EXPECT_EQ(s.name_plate[0], 998);
         EXPECT_EQ(s.pworld_areas[3], 0);
         EXPECT_EQ(s.pworld_move_points[4], 0);
         EXPECT_EQ(s.chara_id[5], -1);
         EXPECT_EQ(s.object_param_kind[7], 0);
         ProgWorldManager* world = ProgWorldManager::GetInstance();
         EXPECT_EQ(world->GetMapCount(), 0);
         EXPECT_EQ(world->FindArea(3), nullptr);
         EXPECT_EQ(world->FindChara(9), nullptr);
         EXPECT_EQ(world->FindObject(7), nullptr);
         EXPECT_FALSE(world->HasCameraTarget());
       }},
  };
  WrdMapCommandsRunCases(this, cases);
}

// A map the field does not list yet is loading map n: it joins the field's
// list, its stage loads under the field, and the map is enabled once the
// stage has loaded. A full list ends the story with an error.
TEST_F(WrdMapTest, AProgramWorldMapJoinsTheFieldsListAndItsStageLoads) {
  Load("MAP DORM mapStartPosNon mapModeLoad\n");
  state_->SetWork(2, 4);
  RunToEnd();
  EXPECT_EQ(Error(), "");
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  EXPECT_TRUE(world->HasMap(11));
  EXPECT_EQ(world->IsMapEnabled(), 1);
  EXPECT_STREQ(BgModel::GetInstance()->GetStageName(), "DORM");
  EXPECT_EQ(state_->map_id, 11);

  TearDown();
  SetUp();
  Load("MAP DORM mapStartPosNon mapModeLoad\n");
  state_->SetWork(2, 4);
  for (int32_t map = 100; map < 110; ++map) ASSERT_GE(ProgWorldManager::GetInstance()->AddMap(map), 0);
  RunToEnd();
  EXPECT_NE(Error().find("MAP: the program world's map list is full (\"DORM\")"), std::string::npos) << Error();
}

// The tear-down of a 3D stage waits for the character models to finish
// loading, then hides and releases them and empties the story's slots.
TEST_F(WrdMapTest, TheStagesTearDownTakesTheCharactersWithIt) {
  Load("MAP HARBOUR mapStartPosNon mapModeDelete\n");
  state_->SetWork(2, 1);
  CharaModelManager* models = CharaModelManager::Create();
  const int32_t shown = models->LoadModel(3, 0, -1);
  models->GetCharaModel(shown)->shown = 1;
  state_->chara_id[0] = 3;
  state_->chara_placed[0] = 1;
  CharaModelManager::SetBackgroundHeld(true);
  models->LoadModel(4, 0, -1);  // still loading while held
  Run();
  EXPECT_EQ(Pc(), 0) << "waits for the loading model";
  CharaModelManager::SetBackgroundHeld(false);
  models->Update();
  CharaModelManager::SetBackgroundHeld(true);  // keeps the releases pending to look at them
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(models->GetCharaModel(shown)->shown, 0);
  EXPECT_TRUE(models->GetCharaModel(shown)->IsReleasing());
  EXPECT_EQ(state_->chara_id[0], -1);
  EXPECT_EQ(state_->chara_placed[0], 0);
  CharaModelManager::SetBackgroundHeld(false);
  models->Update();
  EXPECT_TRUE(models->AreAllReleased());
}

// Before a screen opens over the program world, the hero's position there is
// kept in the hero's slot for the scene restore; nothing elsewhere or
// without the hero in both.
TEST_F(WrdMapTest, TheProgramWorldHerosPositionIsKeptInItsSlot) {
  struct Case {
    const char* name;
    int16_t kind;
    int32_t slot_chara;  // character of slot 2 (every other slot empty)
    bool hero_in_world;
    bool stored;
  };
  const Case cases[] = {
      {"in the program world", 4, 0, true, true},
      {"outside the program world", 1, 0, true, false},
      {"the hero without a slot", 4, 6, true, false},
      {"the hero not in the program world", 4, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    state_->SetWork(2, c.kind);
    for (int32_t& chara : state_->chara_id) chara = -1;
    state_->chara_id[2] = c.slot_chara;
    ProgWorldManager* world = ProgWorldManager::GetInstance();
    world->AddChara(c.hero_in_world ? 0 : 6);
    world->FindChara(c.hero_in_world ? 0 : 6)->x = 12.0f;
    world->FindChara(c.hero_in_world ? 0 : 6)->y = -4.0f;
    manager_->StoreProgramWorldHeroPosition();
    EXPECT_EQ(state_->pworld_chara_placed[2], c.stored ? 1 : 0);
    EXPECT_FLOAT_EQ(state_->pworld_chara_position[2][0], c.stored ? 12.0f : 0.0f);
    EXPECT_FLOAT_EQ(state_->pworld_chara_position[2][1], c.stored ? -4.0f : 0.0f);
    EXPECT_EQ(state_->pworld_chara_placed[0], 0);
  }
}

TEST_F(WrdMapTest, AreCreatesAndSetsAreaPoints) {
  const Case cases[] = {
      {"Obj_Hit makes the object an area point and goes on", "ARE area2 x Obj_Hit\nPAL a b c d\n", WrdMapCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.object_kind[2], 2);
         EXPECT_EQ(s.object_collision[2], 1);
         EXPECT_EQ(s.object_value[2], 1);
         EXPECT_NE(AreaPointManager::GetInstance()->FindPoint(2), nullptr);
       }},
      {"Obj_Select sets the object's and the point's value", "ARE area2 x Obj_Hit\nARE area2 Obj_Select stone12\n",
       WrdMapCommandsKind(1), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.object_value[2], 12);
         EXPECT_EQ(AreaPointManager::GetInstance()->FindPoint(2)->GetValue(), 12);
         EXPECT_EQ(AreaPointManager::GetInstance()->FindPoint(2)->GetApplyCount(), 1);
       }},
      {"the program world adds and removes hit areas", "ARE area2 x Obj_Hit\n", WrdMapCommandsKind(4), 1,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.pworld_areas[2], 1);
         ASSERT_NE(ProgWorldManager::GetInstance()->FindArea(2), nullptr);
         EXPECT_TRUE(ProgWorldManager::GetInstance()->FindArea(2)->active);
       }},
      {"... off", "ARE area2 x Obj_Hit\nARE area2 x off\n", WrdMapCommandsKind(4), 2,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.pworld_areas[2], 0);
         EXPECT_EQ(ProgWorldManager::GetInstance()->FindArea(2), nullptr);
       }},
  };
  WrdMapCommandsRunCases(this, cases);
  // Without its point (nothing would ever make one) ARE ends the story.
  Load("ARE area2 Obj_Select stone12\n");
  state_->SetWork(2, 1);
  Run();
  EXPECT_NE(Error().find("ARE: area 2 has no area point"), std::string::npos) << Error();
}

TEST_F(WrdMapTest, MpfSetsAndClearsMapPointBits) {
  const struct {
    const char* script;
    uint32_t before, after;
  } cases[] = {
      {"MPF on HARBOUR bit40\n", 0x1u, 0x101u},  // bit 40 mod 32
      {"MPF off HARBOUR bit40\n", 0x301u, 0x201u},
      {"MPF maybe HARBOUR bit40\n", 0x1u, 0x1u},
      {"MPF on HARBOUR mpfbCharaAllClear\n", 0x800001FFu, 0x80000100u},
      {"MPF on HARBOUR mpfbDestinationAllClear\n", 0x30000000u, 0x20000000u},
      {"MPF on HARBOUR mpfbJumpAllClear\n", 0xC0000000u, 0x80000000u},
      {"MPF on HARBOUR mpfbAllClear\n", 0xC0000000u, 0x40000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Load(std::string(c.script) + "PAL a b c d\n");
    state_->map_point_bits[10] = c.before;
    state_->map_point_bits[11] = 0xFFu;
    EXPECT_EQ(RunToEnd(), 1);  // MPF goes on
    EXPECT_EQ(state_->map_point_bits[10], c.after);
    EXPECT_EQ(state_->map_point_bits[11], 0xFFu);
  }
}

// ---------------------------------------------------------------- with the package manager

class WrdMapDataTest : public q7test::WrdWorldTest {
 protected:
  void SetUp() override {
    WrdWorldTest::SetUp();
    EnsureTestJobServer();
    packages_ = PackageManager::GetInstance();
    Write("model/bg/HARBOUR_US.KTC", {{"HARBOUR.bin", q7test::Bytes(64, 1)}});
    q7test::WriteFile(folder_.path() / "model/bg/DORM.KTC", q7test::Bytes(40, 0x5a));  // no package
    server_ = q7test::NewFileServer(folder_);
  }
  void TearDown() override {
    BgModel::Destroy();
    for (int32_t i = packages_->GetRecordCount() - 1; i >= 0; --i) {
      if (const char* name = packages_->GetRecordName(i)) packages_->Release(std::string(name).c_str());
    }
    Frames([&] { return packages_->GetRecordCount() == 0; });
    delete server_;
    WrdWorldTest::TearDown();
  }
  void Write(const std::string& path, const std::vector<std::pair<std::string, q7test::Bytes>>& entries) {
    KtcNode root;
    root.directory = true;
    for (const auto& [name, bytes] : entries) root.children.push_back(q7test::KtcFile(name, bytes));
    q7test::Bytes image;
    std::string error;
    ASSERT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
    q7test::WriteFile(folder_.path() / path, image);
  }
  // A frame of the game: the packages, the file server and the world's stage.
  void Frame() {
    packages_->Update();
    if (BgModel* stage = BgModel::Peek()) stage->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
  }
  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(
        done, [this] { Frame(); }, 3000);
  }

  q7test::TempFolder folder_{"q7_wrd_map"};
  KtFileServer* server_ = nullptr;
  PackageManager* packages_ = nullptr;
};

TEST_F(WrdMapDataTest, APreloadedStageIsTakenOverThenTheStartWaitsForItAndPlacesThePlayer) {
  Load("MAP HARBOUR startGate mapModePreload\nMAP HARBOUR startGate mapModeLoad\n"
       "MAP HARBOUR startGate mapModeNone\n");
  state_->SetWork(2, 1);
  Run();
  EXPECT_STREQ(BgModel::GetInstance()->GetPreloadName(), "model/bg/HARBOUR_US.KTC");  // the language variant
  EXPECT_TRUE(packages_->IsRequested("model/bg/HARBOUR_US.KTC"));
  Run();
  EXPECT_STREQ(BgModel::GetInstance()->GetRequestedName(), "model/bg/HARBOUR_US.KTC");
  EXPECT_EQ(BgModel::GetInstance()->GetLoadState(), BgModel::kLoadRequested);
  EXPECT_TRUE(Frames([&] {
    Run();
    return Pc() == CodeLength() || interpreter_->HasError();
  }));
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(BgModel::GetInstance()->GetLoadState(), BgModel::kLoadLoaded);
  EXPECT_STREQ(BgModel::GetInstance()->GetCurrentName(), "model/bg/HARBOUR_US.KTC");
  EXPECT_STREQ(BgModel::GetInstance()->GetPreloadName(), "") << "taken over";
  EXPECT_EQ(TansakuManager::GetInstance()->GetStartPoint(), 4);
}

TEST_F(WrdMapDataTest, AWaitOnAStageWhoseLoadFailedEndsWithAnErrorNamingTheStageAndCommand) {
  for (const char* waiting :
       {"MAP DORM startGate mapModeNone\n", "OBJ obj7 Obj_Draw Obj_Hit\n", "ARE area2 x Obj_Hit\n"}) {
    SCOPED_TRACE(waiting);
    Load(std::string("MAP DORM startGate mapModeLoad\n") + waiting);
    state_->SetWork(2, 1);
    Run();
    EXPECT_STREQ(BgModel::GetInstance()->GetRequestedName(), "model/bg/DORM.KTC");  // the plain name, no variant
    EXPECT_TRUE(Frames([&] {
      Run();
      return interpreter_->HasError();
    }));
    const std::string mnemonic(waiting, 3);
    EXPECT_NE(Error().find(mnemonic + " waits on the stage \"DORM\", whose load has failed (the stage package "
                                      "model/bg/DORM.KTC cannot be loaded)"),
              std::string::npos)
        << Error();
    interpreter_->ClearError();
    BgModel::Destroy();
  }
}

// Through the story step: the story ends with one error line naming the
// script, the command's position, the command and the stage.
TEST_F(WrdMapDataTest, TheStoryEndsWhenItsStageCannotLoad) {
  ASSERT_TRUE(manager_->BeginRun(1, 0));
  manager_->Story().step_started = 0;
  manager_->Loader().load_state = 2;
  std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
  state_ = manager_->GetWorkingState();
  Load("MAP DORM startGate mapModeLoad\nMAP DORM startGate mapModeNone\n");
  std::strcpy(state_->script_package[0], "wrd_script/chap0.KTC");
  std::strcpy(state_->script_file[0], "stage_fail.wrd");
  int32_t result = 1;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    Frames([&] {
      result = manager_->Step();
      return result == 0;
    });
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(state_->scene_kind, 6);
  EXPECT_NE(log.find("story: chap0/stage_fail at code position 0008: MAP waits on the stage \"DORM\", whose load "
                     "has failed (the stage package model/bg/DORM.KTC cannot be loaded); the story ends"),
            std::string::npos)
      << log;
}

// A character stands on the stage's points, so its slot waits for the
// stage's load; a stage that cannot load ends that wait with an error naming
// it instead of holding the story for ever.
TEST_F(WrdMapDataTest, ACharacterWaitingOnAStageThatCannotLoadIsAnError) {
  CharaModelManager::Create();
  Load("MAP DORM startGate mapModeLoad\n");
  state_->SetWork(2, 1);
  Run();
  for (int32_t& chara : state_->chara_id) chara = -1;
  state_->chara_id[0] = 3;
  state_->chara_anim[0][0] = 5;
  int32_t result = 1;
  EXPECT_TRUE(Frames([&] {
    CharaModelManager::GetInstance()->Update();
    result = manager_->UpdateCharaSlots();
    return result != 1;
  }));
  EXPECT_EQ(result, WrdScriptManager::kCharaSlotsFailed);
  EXPECT_NE(std::string(manager_->GetCharaSlotError()).find("waits on a stage that cannot load: the stage package "
                                                             "model/bg/DORM.KTC cannot be loaded"),
            std::string::npos)
      << manager_->GetCharaSlotError();
}

TEST_F(WrdMapDataTest, TheMapPointRefreshRebuildsTheWordsFromTheTables) {
  auto rows = [](std::vector<std::vector<int16_t>> table, size_t width) {
    q7test::Bytes bytes;
    for (std::vector<int16_t> row : table) {
      row.resize(width, -1);
      const size_t at = bytes.size();
      bytes.resize(at + width * 2);
      std::memcpy(bytes.data() + at, row.data(), width * 2);
    }
    return bytes;
  };
  // Setting: at (1, 50, 0) character 0 on map 7, character 3 on map 8, map 9 a destination, jump switch 0 on.
  std::vector<int16_t> setting(39, -1);
  setting[0] = 1, setting[1] = 50, setting[2] = 0;
  setting[3] = 7, setting[6] = 8, setting[19] = 9;
  for (int i = 22; i < 39; ++i) setting[i] = i == 22 ? 1 : 0;
  const q7test::Bytes map_rows = rows({{1, 10, 0, 12, 3},  // reached
                                       {2, 0, 0, 13, 3},   // not yet
                                       {-1, 0, 0, 14, 3},  // empty
                                       {1, 0, 0, 0, 200},
                                       {3, 0, 0, 0, 201},
                                       {1, 0, 0, 5, 202},
                                       {0, 0, 0, 0, 203},
                                       {0, 0, 0, 0, 204},
                                       {0, 0, 0, 0, 205},
                                       {0, 0, 0, 0, 206},
                                       {0, 0, 0, 0, 207}},
                                      5);
  const q7test::Bytes cursor = rows({{1, 0, 0, 20, 21, 1020}, {1, 40, 0, 22, 21}, {1, 60, 0, 23}}, 20);
  Write("wrd_data/mpf_data.KTC",
        {{"mpf_setting.dat", rows({setting}, 39)}, {"mpf_map.dat", map_rows}, {"mpf_cursol.dat", cursor}});
  ASSERT_TRUE(packages_->Request("wrd_data/mpf_data.KTC", kMemoryScript));
  ASSERT_TRUE(Frames([&] { return packages_->IsLoaded("wrd_data/mpf_data.KTC"); }));

  auto refresh_at = [&](int16_t place) {
    std::memset(state_->map_point_bits, 0, sizeof(state_->map_point_bits));
    state_->map_point_bits[4] = 1u << 17;
    state_->map_point_bits[26] = 1u << 29;
    state_->map_point_bits[30] = 0x80000003u;
    state_->SetFlag(201, true);
    state_->SetWork(0, 1);
    state_->SetWork(50, place);
    state_->SetWork(51, 0);
    EXPECT_EQ(WrdRefreshMapPoints(manager_), 1);
  };
  refresh_at(50);
  const uint32_t* w = state_->map_point_bits;
  EXPECT_EQ(w[4], 1u << 17);  // kept at place 50
  EXPECT_EQ(w[26], 1u << 29);
  EXPECT_EQ(w[30], 0x80000000u);  // bit 31 survives, the rest goes
  EXPECT_EQ(w[7], 1u << 0);
  EXPECT_EQ(w[8], 1u << 3);
  EXPECT_EQ(w[9], 1u << 28);
  EXPECT_EQ(w[450], 1u << 30);
  EXPECT_EQ(w[20], 0u);  // set, then cleared by 1020
  EXPECT_EQ(w[21], 1u << 29);
  EXPECT_EQ(w[22], 1u << 29);
  EXPECT_EQ(w[23], 0u);  // its row lies beyond
  EXPECT_EQ(w[12], 1u << 3);
  EXPECT_EQ(w[13], 0u);
  EXPECT_EQ(w[14], 0u);
  EXPECT_TRUE(state_->GetFlag(200));
  EXPECT_FALSE(state_->GetFlag(201));
  EXPECT_FALSE(state_->GetFlag(202));  // its word index is not 0

  refresh_at(10);
  EXPECT_EQ(w[4], 0u);  // not kept at place 10
  EXPECT_EQ(w[26], 0u);
  EXPECT_EQ(w[7], 0u);  // no setting row for (1, 10, 0)
}

}  // namespace

}  // namespace wrd_map_commands_test
