// The adventure's status displays with their bars, over the sample game's
// key-item scene: the whole game in this process, headless on lavapipe. The
// scene holds at its key-item choice (no input but presses past the line
// before it), where the test links the facade's status displays to a story
// and a music of its own (the bars then stand at fixed levels instead of
// following the playing sound) and shows the music display: the panel with
// its title, chapter and level with the gauge half full, and the eight bars
// at their levels, beside the key-item screen's three items. The frame is
// compared with a golden picture once every package is in (the speaker's
// name picture too), the bars have reached their levels and the
// in-animations have played (the message window's page icon with them).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "adventure/adv_key_item_screen.h"
#include "adventure/adv_ui_manager.h"
#include "flash/game_flash_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace status_displays_render_test {

namespace {

namespace fs = std::filesystem;

// Frames the displays are left to settle (their in-animations, the bars)
// once everything is in.
constexpr int kStatusSettleFrames = 90;

// Levels that tell the bars apart: low, full, empty and between.
constexpr float kBarLevels[BgmVisualizerSource::kLevelCount] = {0.2f, 0.55f, 1.0f, 0.8f, 0.35f, 0.0f, 0.65f, 0.45f};

class FixedMusic final : public BgmVisualizerSource {
 public:
  void GetBgmVisualizer(float out[kLevelCount]) override {
    for (int32_t i = 0; i < kLevelCount; ++i) out[i] = kBarLevels[i];
  }
  const char* GetBgmName() const override { return "Q7_BGM_002"; }
};

// Chapter 1, level 3 half way to level 4, the title of music 0, daytime.
class FixedStatusStory final : public AdvStatusStory {
 public:
  int32_t Chapter() const override { return 1; }
  int32_t MusicTitleId() const override { return 0; }
  int32_t ShownLevel() const override { return 3; }
  int32_t SavedLevel() const override { return 3; }
  int32_t Experience() const override { return 150; }
  int32_t LevelExperience(int32_t level) const override { return level <= 3 ? 100 : 200; }
  const char16_t* Text(const char* table, int32_t line) const override {
    if (std::string_view(table) == "Bgm" && line == 0) return u"Harbour Lights";
    if (std::string_view(table) == "Adventure" && line == 0) return u"Lv. <DIG=\u25CF>";
    return nullptr;
  }
};

FixedMusic g_fixed_music;
FixedStatusStory g_fixed_story;

enum StatusPhase : int32_t { kToChoice = 0, kLinked = 1, kShot = 2, kStatusDone = 3 };

std::atomic<int32_t> g_status_phase{kToChoice};
std::atomic<int> g_status_settle{0};
// The logic thread is held at the asking logic frame until the window thread
// has its picture: the bars, the page icon and the panels are then that
// frame's.
q7test::LogicFrameHold g_status_hold;

bool BarsStand(const AdvStatusDisplays& displays) {
  if (displays.GetVisualiserCounter() < 30) return false;
  for (int32_t i = 0; i < AdvStatusDisplays::kBars; ++i) {
    if (std::fabs(displays.GetBarLevel(i) - kBarLevels[i]) > 1e-4f) return false;
  }
  return true;
}

void StatusFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  if (adv == nullptr || adv->GetKind() != AdvUiManager::kKindAdventure) return;
  switch (g_status_phase.load()) {
    case kToChoice:
      if (adv->GetKeyItemScreen().GetLoadState(0) != AdvKeyItemScreen::kChoosing) return;
      adv->SetStatusLinks(GameFlashManager::GetSlots(), g_fixed_story, g_fixed_music);
      adv->ShowVisualiser("fl_in");
      g_status_phase = kLinked;
      return;
    case kLinked: {
      const AdvStatusDisplays* displays = adv->GetStatusDisplays();
      // The message window's packages too: its page icon (the auto mark) comes with its own load;
      // and the speaker's name picture, a load of its own that can come late on a busy machine;
      // and the key-item screen's item pictures, a package it asks for after its flash.
      const AdvNamePlate& plate = adv->GetNamePlate();
      if (displays == nullptr || !displays->IsAllLoaded() || !BarsStand(*displays) ||
          !adv->GetMessageWindow().IsAllLoaded() || !plate.IsShown() || !plate.IsSettled() ||
          !adv->GetKeyItemScreen().IsLoaded()) {
        g_status_settle = 0;
        return;
      }
      if (++g_status_settle < kStatusSettleFrames) return;
      g_status_hold.Ask();
      g_status_phase = kShot;
      return;
    }
    case kShot:
      g_status_hold.Hold();
      return;
    default:
      return;
  }
}

TEST(StatusDisplaysRender, TheMusicPanelWithItsBarsChapterAndLevel) {
  const q7test::TempFolder folder("q7_status_displays_render");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(1);  // Veska's line before the key-item screen
  WrdScriptManager::SetFrameWait(&StatusFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/keyitem_demo", true);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && g_status_phase != kStatusDone &&
         std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    if (!g_status_hold.IsShown()) continue;
    picture = q7test::TakeDisplayPicture(&width, &height);
    g_status_phase = kStatusDone;
    RequestQuit();
  }
  g_status_hold.Release();  // the logic thread goes on to its end
  const int32_t phase = g_status_phase.load();
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(phase, kStatusDone) << "the displays never stood with their bars, phase " << phase;
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("status_displays_bars", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace status_displays_render_test
