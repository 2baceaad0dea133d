// Flash players in the screen composition, drawn for real on the null GPU:
// the order of the recorded quads follows the players' priorities, a player
// on layer 30 is drawn in every view's layer, and 3D players only in the 3D pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flash/game_flash_manager.h"
#include "flash/game_screen_manager.h"
#include "flash_draw_fixture.h"
#include "kernel/task_server.h"
#include "resource/resource_file.h"
#include "writers/flash_writer_text.h"

namespace {

// One flat 100 x 100 box at the player's origin, shown from the first frame on.
constexpr const char* kBoxMovie =
    "shape box\n"
    "  quad color=FF0000FF left=0 right=100 top=0 bottom=100\n"
    "end\n"
    "main depths=1\n"
    "  frame fl_in\n"
    "    place2 depth=1 shape=box\n"
    "    do stop\n"
    "end\n";

class GameFlashScreenTest : public FlashDrawFixture {
 protected:
  void SetUp() override {
    FlashDrawFixture::SetUp();
    std::string error;
    ASSERT_TRUE(FlashBuildFromText(kBoxMovie, &image_, &error)) << error;
    manager_ = GameFlashManager::Create();
    root_ = new KtTask(&tasks_, "TaskRoot");
    screen_ = GameScreenManager::Create(root_);
  }
  void TearDown() override {
    root_->DestroyNow();
    GameFlashManager::Destroy();
    FlashDrawFixture::TearDown();
  }
  // A player showing its box at x on a layer with a priority (no poster:
  // every request and operation runs at once).
  int32_t Player(float x, int32_t layer, int32_t priority, int32_t draw_3d = 0) {
    const int32_t slot = manager_->LoadFromMemory(image_.data(), image_.size(), &textures_, nullptr, 0, "box", -1);
    EXPECT_TRUE(manager_->IsLoaded(slot));
    manager_->SetPosition(slot, x, 0.0f);
    manager_->SetLayer(slot, layer);
    manager_->SetPriority(slot, priority);
    manager_->SetDraw3D(slot, draw_3d);
    manager_->GotoLabelName(slot, "fl_in", 1);
    manager_->Update();
    return slot;
  }
  // The virtual-screen x of each recorded quad's first vertex since `first`.
  std::vector<float> DrawnX(size_t first) const {
    std::vector<float> xs;
    const auto commands = Commands();
    for (size_t i = first; i < commands.size(); ++i)
      xs.push_back(std::round((static_cast<const float*>(commands[i]->pipeline->streams[0]->data)[0] + 1.0f) * 960.0f));
    return xs;
  }

  std::vector<uint8_t> image_;
  Kt2ResourceFile textures_;
  GameFlashManager* manager_ = nullptr;
  KtTaskServer tasks_;
  KtTask* root_ = nullptr;
  GameScreenManager* screen_ = nullptr;
};

TEST_F(GameFlashScreenTest, PlayersDrawByPriorityAndLayer30InEveryView) {
  Player(500.0f, 0, 5);
  Player(300.0f, 0, 3);
  Player(400.0f, 30, 4);       // any view's DISP layer
  Player(900.0f, 0, 1, 1);     // 3D: not in a 2D layer
  screen_->BuildDrawList();
  ASSERT_EQ(screen_->entry_count(), 4);
  struct Case {
    int32_t layer;
    std::vector<float> xs;
  };
  const Case cases[] = {{0, {300.0f, 400.0f, 500.0f}}, {1, {400.0f}}, {2, {400.0f}}, {10, {}}};
  for (const Case& c : cases) {
    const size_t first = Commands().size();
    screen_->Draw2D(env_.GetPassNode(kKtPassRender), c.layer, 0.0f);
    EXPECT_EQ(DrawnX(first), c.xs) << c.layer;
  }
  // The 3D player in view 0's 3DUI pass, and only there.
  screen_->SetCurrentView(0, env_.GetPassNode(kKtPassRender), env_.GetPassNode(kKtPassDisplay));
  size_t first = Commands().size();
  screen_->PrePhase3(2);
  EXPECT_EQ(Commands().size(), first);
  screen_->PrePhase3(17);
  ASSERT_EQ(Commands().size(), first + 1);
  EXPECT_EQ(Commands().back()->node, env_.GetPassNode(kKtPassDisplay));
}

}  // namespace
