// The handbook over the story: the X button opens it where the story lets
// the player (keeping the program world's hero in place for the scene
// restore, pausing the world), and the story stands until it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_server.h"
#include "files/package_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/techou_menu.h"
#include "script/wrd_sound_output.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/temp_folder.h"
#include "world/stage/bg_model.h"
#include "world/exploration/tansaku_manager.h"
#include "world/managers/world_managers.h"
#include "wrd_chara_fixture.h"
#include "wrd_quiet_sound_output.h"

namespace {

// What the handbook asks of the story's sound.
class PauseRecord final : public q7test::QuietSoundOutput {
 public:
  void StopAllVoices() override { calls += "stop voices;"; }
  void PauseSeAndVoices(int32_t on) override { calls += on != 0 ? "pause;" : "resume;"; }
  void StopAllSe() override { calls += "stop se;"; }
  std::string calls;
};

void NoFrameWait() {}

class WrdStoryHandbookTest : public q7test::WrdCharaTest {
 protected:
  void SetUp() override {
    WrdCharaTest::SetUp();
    input_ = PadInputManager::Create();
    input_->SetPad(&pad_);
    manager_->EnsureMenus();
    WrdSetSoundOutput(&sound_);
    WrdScriptManager::SetFrameWait(&NoFrameWait);
  }
  void TearDown() override {
    WrdScriptManager::SetFrameWait(nullptr);
    WrdSetSoundOutput(nullptr);
    TansakuManager::Destroy();
    BgModel::Destroy();
    SetWorldPaused(false);
    PadInputManager::Destroy();
    WrdCharaTest::TearDown();
  }
  void PressX(bool on) {
    const uint32_t x = on ? PadInputManager::kPadButtonX : 0u;
    pad_.SetButtons(x, x);
  }

  // Opens the handbook in exploration under the player's control.
  void OpenInExploration() {
    state_->SetWork(WrdScriptManager::kWorkMode, 1);
    state_->SetFlag(WrdScriptManager::kFlagHandbook, true);
    state_->SetFlag(WrdScriptManager::kFlagPlayerControl, true);
    TansakuManager::GetInstance()->SetRunning(1, 1);
    PressX(true);
    ASSERT_EQ(manager_->OpenHandbookByButton(), 1);
    PressX(false);
  }

  PadInputManager* input_ = nullptr;
  KtPad pad_{0};
  PauseRecord sound_;
};

TEST_F(WrdStoryHandbookTest, TheXButtonOpensItWhereTheStoryLetsThePlayer) {
  struct Case {
    const char* name;
    int16_t kind;
    bool x, handbook_flag, control, settled_line;
    bool opens;
  };
  const Case cases[] = {
      {"the program world under the player's control", 4, true, true, true, false, true},
      {"no X", 4, false, true, true, false, false},
      {"the story keeps the handbook shut (flag 142 off)", 4, true, false, true, false, false},
      {"exploration not in free movement, no settled line", 1, true, true, true, false, false},
      {"a settled line of a scene", 1, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWorldPaused(false);
    manager_->Story().handbook_open = 0;
    manager_->GetTechouMenu()->Update();  // a handbook left open closes
    state_->SetWork(WrdScriptManager::kWorkMode, c.kind);
    state_->SetFlag(WrdScriptManager::kFlagHandbook, c.handbook_flag);
    state_->SetFlag(WrdScriptManager::kFlagPlayerControl, c.control);
    manager_->Story().jump_marker = 0;
    manager_->Restore().message_restored = c.settled_line ? 1 : 0;
    // The program world's hero, whose place the opening keeps.
    for (int32_t& chara : state_->chara_id) chara = -1;
    state_->chara_id[3] = 0;
    state_->pworld_chara_placed[3] = 0;
    world_->AddChara(0);
    world_->FindChara(0)->x = 7.0f;
    world_->FindChara(0)->y = -2.0f;
    PressX(c.x);
    EXPECT_EQ(manager_->OpenHandbookByButton(), c.opens ? 1 : 0);
    EXPECT_EQ(manager_->Story().handbook_open, c.opens ? 1 : 0);
    EXPECT_EQ(manager_->GetTechouMenu()->IsOpen(), c.opens ? 1 : 0);
    EXPECT_EQ(IsWorldPaused(), c.opens);
    EXPECT_EQ(state_->pworld_chara_placed[3], c.opens && c.kind == 4 ? 1 : 0);
    if (c.opens && c.kind == 4) {
      EXPECT_FLOAT_EQ(state_->pworld_chara_position[3][0], 7.0f);
    }
  }
}

TEST_F(WrdStoryHandbookTest, TheStoryStandsWhileItIsOpenAndGoesOnWhenItCloses) {
  state_->SetWork(WrdScriptManager::kWorkMode, 4);
  state_->SetFlag(WrdScriptManager::kFlagHandbook, true);
  state_->SetFlag(WrdScriptManager::kFlagPlayerControl, true);
  EXPECT_EQ(manager_->StepHandbook(), 0) << "nothing open: the step goes on";
  PressX(true);
  ASSERT_EQ(manager_->OpenHandbookByButton(), 1);
  EXPECT_EQ(manager_->OpenHandbookByButton(), 0) << "once open, X opens nothing more";
  // The least handbook closes on its next frame with the player's answer: none.
  EXPECT_EQ(manager_->StepHandbook(), 1);
  EXPECT_EQ(manager_->Story().handbook_open, 0);
  EXPECT_FALSE(IsWorldPaused());
  EXPECT_EQ(manager_->StepHandbook(), 0);
}

TEST_F(WrdStoryHandbookTest, OpeningPausesTheSoundAndHandsOverTheLastTruthBullet) {
  std::memcpy(state_->last_ktd_name, "kotoFullFieldOfThirtyTwoCharsXYZ", 32);  // no terminator
  OpenInExploration();
  EXPECT_EQ(sound_.calls, "pause;");
  EXPECT_STREQ(manager_->GetTechouMenu()->GetLastItemName(), "kotoFullFieldOfThirtyTwoCharsXYZ");
  EXPECT_EQ(manager_->Story().preload_cancelled, 0) << "no stage was being asked ahead";
}

TEST_F(WrdStoryHandbookTest, ItsCloseGoesOnJumpsOrLeavesTheStory) {
  // Another map's script comes from the exploration controller: build it.
  state_->scene_kind = 0;
  state_->SetWork(WrdScriptManager::kWorkMode, 1);
  manager_->ApplyMode();
  struct Case {
    const char* name;
    int32_t map;  // the answer: -1 none, else the map chosen
    int32_t free_move;
    bool leave;
    const char* sounds;  // after the opening's "pause;"
    int32_t applies;     // TansakuManager::ApplyPlayer calls
    int32_t step;        // what the story step answers
    int16_t map_after;
  };
  const Case kCases[] = {
      {"closed without a choice: the story goes on", -1, 1, false, "resume;", 0, 1, 10},
      {"the current map chosen while exploring freely", 10, 1, false, "resume;", 1, 1, 10},
      {"the current map chosen outside free movement", 10, 0, false, "resume;", 0, 1, 10},
      {"another map: it starts silent", 12, 1, false, "resume;stop voices;stop se;", 1, 1, 12},
      {"the player left the story (the scene's end takes the player)", -1, 1, true, "resume;stop voices;stop se;", 1, 0,
       10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Load("LOG\nLOG\nLOG\n");  // the jump to another map unloads it
    state_->map_id = 10;
    manager_->Story().story_busy = 0;
    manager_->Story().player_applied = 0;
    TansakuManager::Destroy();
    OpenInExploration();
    TansakuManager::GetInstance()->SetRunning(1, c.free_move);
    sound_.calls.clear();
    manager_->GetTechouMenu()->SetAnswer(nullptr, c.map, 0);
    manager_->GetTechouMenu()->left_story = c.leave ? 1 : 0;
    EXPECT_EQ(Frame(), c.step);
    EXPECT_EQ(manager_->Story().handbook_open, 0);
    EXPECT_FALSE(IsWorldPaused());
    EXPECT_EQ(sound_.calls, c.sounds);
    EXPECT_EQ(TansakuManager::GetInstance()->GetApplyCount(), c.applies);
    EXPECT_EQ(manager_->Story().player_applied, 0) << "the map jump takes the mark";
    EXPECT_EQ(state_->map_id, c.map_after);
    if (c.leave) {
      EXPECT_EQ(state_->scene_kind, 6);
      EXPECT_EQ(manager_->Step(), 0);
      return;
    }
  }
}

// With the package manager: the stage the story asks for ahead.
class WrdHandbookPreloadTest : public WrdStoryHandbookTest {
 protected:
  void SetUp() override {
    WrdStoryHandbookTest::SetUp();
    EnsureTestJobServer();
    q7test::WriteFile(folder_.path() / "model/bg/DORM.KTC", q7test::Bytes(40, 0x5a));
    server_ = q7test::NewFileServer(folder_);
  }
  void TearDown() override {
    BgModel::Destroy();
    PackageManager* packages = PackageManager::GetInstance();
    for (int32_t i = packages->GetRecordCount() - 1; i >= 0; --i) {
      if (const char* name = packages->GetRecordName(i)) packages->Release(std::string(name).c_str());
    }
    q7test::FramesUntil([&] { return packages->GetRecordCount() == 0; },
                        [&] {
                          packages->Update();
                          for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
                        },
                        3000);
    delete server_;
    WrdStoryHandbookTest::TearDown();
  }

  q7test::TempFolder folder_{"q7_wrd_handbook"};
  KtFileServer* server_ = nullptr;
};

TEST_F(WrdHandbookPreloadTest, APendingPreloadWaitsWhileItIsOpenAndOnlyThatOneComesBack) {
  BgModel* stage = BgModel::GetInstance();
  struct Case {
    const char* name;
    bool pending;       // a preload asked when the handbook opens
    const char* after;  // the preload after the close
  };
  const Case kCases[] = {
      {"a pending preload is cancelled and asked again", true, "model/bg/DORM.KTC"},
      {"an idle stage stays idle, the name kept from before notwithstanding", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(manager_->SetPreloadedMap("DORM"));
    stage->CancelPreload();
    if (c.pending) stage->Preload("DORM");
    ASSERT_STREQ(stage->GetPreloadName(), c.pending ? "model/bg/DORM.KTC" : "");
    OpenInExploration();
    EXPECT_STREQ(stage->GetPreloadName(), "");
    EXPECT_EQ(manager_->Story().preload_cancelled, c.pending ? 1 : 0);
    EXPECT_EQ(manager_->StepHandbook(), 1);  // closes with no choice
    EXPECT_STREQ(stage->GetPreloadName(), c.after);
    EXPECT_EQ(manager_->Story().preload_cancelled, 0);
  }
  // The scene's end forgets the name: nothing asks for it again.
  manager_->EndScene();
  EXPECT_STREQ(manager_->GetPreloadedMap(), "");
  EXPECT_STREQ(stage->GetPreloadName(), "");
}

}  // namespace
