// The exploration HUD over the dormitory: the whole game in this process,
// headless on lavapipe, over the sample game's data build. The dormitory's
// script runs into free exploration; once the pointer rests on the notice
// board with its name shown (the search cursor on the board, on the far wall
// left of the window) and every package of the HUD loaded, the frame
// is compared with a golden picture for each map-rotation option: north up
// (the player's view arrow turns, the map stands) and the map turning (the
// map and its north mark turn, the arrow stands); and, Y pressed, the large
// map north up, its floor inside its frame, then, the map small again and the
// board examined, its narrated line in the wide window with no name plate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_scene_objects.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

namespace {

namespace fs = std::filesystem;

// Frames the HUD is left to settle (its in-animations, the name's fade)
// before each picture.
constexpr int kExploreHudSettleFrames = 60;
// Frames a waiting line is left before its picture (its page icon comes in).
constexpr int kLineSettleFrames = 20;

enum ExploreHudPhase : int32_t { kToExplore = 0, kShotNorthUp = 1, kTurnMap = 2, kShotTurning = 3, kShotsDone = 4 };

std::atomic<int32_t> g_explore_phase{kToExplore};
std::atomic<int> g_explore_settle{0};
// The logic frame that asked for the current picture.
std::atomic<uint64_t> g_explore_asked{0};
// Where the HUD's search cursor stood when the north-up picture was asked for.
std::atomic<float> g_cursor_x{0.0f}, g_cursor_y{0.0f};

void ExploreHudFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  const AdvSceneController* scene = manager != nullptr ? manager->Scene().GetAdvSceneController() : nullptr;
  if (adv == nullptr || scene == nullptr) return;
  const int32_t phase = g_explore_phase;
  if (phase == kToExplore) {
    const AdvFieldHud& hud = adv->GetFieldHud();
    const bool pointing = scene->GetExplorePointer().GetPointedObject() == 0 && hud.IsHudShown() != 0;
    if (!pointing || hud.IsAllLoaded() == 0) {
      g_explore_settle = 0;
      return;
    }
    SaveData::SetMapRotation(0);
    if (++g_explore_settle < kExploreHudSettleFrames) return;
    g_explore_asked = q7test::CurrentLogicFrame();
    g_cursor_x = adv->GetFieldHudView().target.x;
    g_cursor_y = adv->GetFieldHudView().target.y;
    g_explore_phase = kShotNorthUp;
  } else if (phase == kTurnMap) {
    SaveData::SetMapRotation(1);
    if (++g_explore_settle < kExploreHudSettleFrames) return;
    g_explore_asked = q7test::CurrentLogicFrame();
    g_explore_phase = kShotTurning;
  }
}

// The large map's run: Y pressed once the pointer is on the notice board;
// once the map is large and the HUD has settled, the picture. Once that is
// taken, Y again and the board examined: its line is narration (nobody
// speaks), and once it waits, settled, the second picture.
enum LargeMapPhase : int32_t { kToLargeMap = 0, kLargeAsked = 1, kLargeTaken = 2, kToBoardsLine = 3, kLineAsked = 4 };

std::atomic<int32_t> g_large_phase{kToLargeMap};
platform::ScriptedInputDevice* g_large_presses = nullptr;

constexpr char16_t kBoardsLine[] = u"Somebody has pinned a row of medals";

bool LineBeginsWith(const char16_t* text, const char16_t* prefix) {
  if (text == nullptr) return false;
  for (; *prefix != u'\0'; ++text, ++prefix) {
    if (*text != *prefix) return false;
  }
  return true;
}

void ExploreLargeMapFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  if (adv == nullptr) return;
  const int32_t phase = g_large_phase;
  if (phase == kToLargeMap) {
    const AdvFieldHud& hud = adv->GetFieldHud();
    SaveData::SetMapRotation(0);
    if (hud.GetMapMode() != 1 || hud.IsHudShown() == 0 || hud.IsAllLoaded() == 0) {
      g_explore_settle = 0;
      return;
    }
    if (++g_explore_settle < kExploreHudSettleFrames) return;
    g_explore_asked = q7test::CurrentLogicFrame();
    g_large_phase = kLargeAsked;
  } else if (phase == kLargeTaken) {
    // The input device hears reports on this thread only.
    g_large_presses->Report("test: large map pictured");
    g_explore_settle = 0;
    g_large_phase = kToBoardsLine;
  } else if (phase == kToBoardsLine) {
    const AdvMessageWindow& window = adv->GetMessageWindow();
    if (!window.IsWaiting() || !LineBeginsWith(window.GetText(), kBoardsLine) || !window.IsAllLoaded()) {
      g_explore_settle = 0;
      return;
    }
    if (++g_explore_settle < kLineSettleFrames) return;
    g_explore_asked = q7test::CurrentLogicFrame();
    g_large_phase = kLineAsked;
  }
}

// The displayed frame once the screen shows the logic frame that asked for it.
bool TakeExploreHudShot(Game* game, int32_t* width, int32_t* height, std::vector<uint8_t>* picture) {
  q7test::ShownLogicFrame shown;
  while (!game->IsFinished() && !shown.Shown(g_explore_asked)) game->Frame();
  *picture = q7test::TakeDisplayPicture(width, height);
  return !picture->empty();
}

TEST(ExploreHudRender, TheDormitorysHudInBothMapRotations) {
  const q7test::TempFolder folder("q7_explore_hud");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(1);  // the line before the exploration, rather than auto mode's wait
  WrdScriptManager::SetFrameWait(&ExploreHudFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/c00_000_001", true);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> north_up, turning;
  int32_t width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && g_explore_phase != kShotsDone &&
         std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    if (g_explore_phase == kShotNorthUp) {
      TakeExploreHudShot(game, &width, &height, &north_up);
      g_explore_settle = 0;
      g_explore_phase = kTurnMap;
    } else if (g_explore_phase == kShotTurning) {
      TakeExploreHudShot(game, &width, &height, &turning);
      g_explore_phase = kShotsDone;
      RequestQuit();
    }
  }
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(g_explore_phase.load(), kShotsDone) << "the dormitory's exploration never showed its HUD";
  ASSERT_FALSE(north_up.empty());
  ASSERT_FALSE(turning.empty());
  // The search cursor stands on the notice board the plate names: the cork
  // on the far wall left of the window covers about x 595-785, y 190-320.
  EXPECT_GT(g_cursor_x.load(), 600.0f);
  EXPECT_LT(g_cursor_x.load(), 780.0f);
  EXPECT_GT(g_cursor_y.load(), 195.0f);
  EXPECT_LT(g_cursor_y.load(), 315.0f);
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // Veska by the window: her idle pose and light follow window frames, not
  // the HUD's moment.
  golden.ignored.push_back({1060, 170, 170, 410});
  EXPECT_TRUE(q7test::MatchesGolden("explore_hud_north_up", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), north_up.data(), golden));
  EXPECT_TRUE(q7test::MatchesGolden("explore_hud_map_turning", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), turning.data(), golden));
}

TEST(ExploreHudRender, TheLargeMapFillsItsFrameAndTheBoardsLineIsNarrated) {
  const q7test::TempFolder folder("q7_explore_large_map");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  std::vector<platform::ScriptedPress> script;
  std::string error;
  ASSERT_TRUE(ParseInputScript("after \"BTN\" 1/10 decide:3\n"
                               "after \"exploration: pointing at object 0 (Notice board)\" 20/20 y:3\n"
                               "after \"test: large map pictured\" 1/20 y:3\n"
                               "after \"exploration HUD: map small\" 5/20 decide:3\n",
                               &script, &error))
      << error;
  // Kept to the process's end: a game whose test stopped early may still poll it.
  static std::unique_ptr<platform::ScriptedInputDevice> presses;
  presses = std::make_unique<platform::ScriptedInputDevice>(std::move(script));
  g_large_presses = presses.get();
  KtMediaSetInputDevice(presses.get());
  g_explore_settle = 0;
  g_large_phase = kToLargeMap;
  WrdScriptManager::SetFrameWait(&ExploreLargeMapFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/c00_000_001", true);
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> large, line;
  int32_t width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && line.empty() && std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    if (g_large_phase == kLargeAsked) {
      TakeExploreHudShot(game, &width, &height, &large);
      g_large_phase = kLargeTaken;
    } else if (g_large_phase == kLineAsked) {
      TakeExploreHudShot(game, &width, &height, &line);
      RequestQuit();
    }
  }
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  KtMediaSetInputDevice(nullptr);
  ASSERT_FALSE(large.empty()) << "the dormitory's map never became large";
  ASSERT_FALSE(line.empty()) << "the notice board's line never waited on screen";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.ignored.push_back({1060, 170, 170, 410});  // Veska by the window, as above
  EXPECT_TRUE(q7test::MatchesGolden("explore_hud_map_large", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), large.data(), golden));
  EXPECT_TRUE(q7test::MatchesGolden("explore_board_narration", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), line.data(), golden));
}

}  // namespace
