// The handbook over the story: the X button opens it where the story lets
// the player (keeping the program world's hero in place for the scene
// restore, pausing the world), and the story stands until it closes.
#include <gtest/gtest.h>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/techou_menu.h"
#include "world/world_managers.h"
#include "wrd_chara_fixture.h"

namespace {

class WrdStoryHandbookTest : public q7test::WrdCharaTest {
 protected:
  void SetUp() override {
    WrdCharaTest::SetUp();
    input_ = PadInputManager::Create();
    input_->SetPad(&pad_);
    manager_->EnsureMenus();
  }
  void TearDown() override {
    SetWorldPaused(false);
    PadInputManager::Destroy();
    WrdCharaTest::TearDown();
  }
  void PressX(bool on) { pad_.SetButtons(on ? 0x80u : 0u, on ? 0x80u : 0u); }

  PadInputManager* input_ = nullptr;
  KtPad pad_{0};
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
    manager_->handbook_open = 0;
    manager_->GetTechouMenu()->Update();  // a handbook left open closes
    state_->SetWork(WrdScriptManager::kWorkMode, c.kind);
    state_->SetFlag(WrdScriptManager::kFlagHandbook, c.handbook_flag);
    state_->SetFlag(WrdScriptManager::kFlagPlayerControl, c.control);
    manager_->jump_marker = 0;
    manager_->message_restored = c.settled_line ? 1 : 0;
    // The program world's hero, whose place the opening keeps.
    for (int32_t& chara : state_->chara_id) chara = -1;
    state_->chara_id[3] = 0;
    state_->pworld_chara_placed[3] = 0;
    world_->AddChara(0);
    world_->FindChara(0)->x = 7.0f;
    world_->FindChara(0)->y = -2.0f;
    PressX(c.x);
    EXPECT_EQ(manager_->OpenHandbookByButton(), c.opens ? 1 : 0);
    EXPECT_EQ(manager_->handbook_open, c.opens ? 1 : 0);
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
  EXPECT_EQ(manager_->handbook_open, 0);
  EXPECT_FALSE(IsWorldPaused());
  EXPECT_EQ(manager_->StepHandbook(), 0);
}

}  // namespace
