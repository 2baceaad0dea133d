// The trial result screen over the sample game's data, headless on lavapipe:
// a chapter 1 trial of three phases (penalties, a hidden route taken, the
// "FINANCING" skill) is rated in the live view, which counts up and keeps the
// chapter's best; then the title's chapter selection opens that best in the
// saved view. Each view, settled in its list, is compared with a golden.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "flash/game_flash_manager.h"
#include "menus/title_chapter_select.h"
#include "save/save_data.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/trial_result.h"
#include "trial/trial_result_host.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace trial_result_render_test {

namespace {

namespace fs = std::filesystem;

constexpr int kSettleFrames = 30;

enum Phase : int32_t { kLive = 0, kShotLive = 1, kSaved = 2, kShotSaved = 3, kDone = 4, kFailed = 5 };
std::atomic<int32_t> g_phase{kLive};
std::string g_failure;

void FillTrial() {
  SaveData::SetChapter("Chapter1");
  SaveData::SetSkillEquipped("FINANCING", 1);
  TrialResultBlock* trial = SaveData::GetTrialPhaseResults();
  if (trial == nullptr) return;
  const struct {
    uint8_t kind;
    int32_t points, time;
    uint8_t first, second, route;
  } phases[] = {{0, 9500, 3 * 3600 + 25 * 60 + 30, 1, 1, 0}, {7, 6400, 50 * 60, 1, 2, 1}, {1, 2500, 900, 0, 1, 0}};
  for (size_t i = 0; i < std::size(phases); ++i) {
    TrialPhaseRecord& record = trial->phases[i];
    record.kind = phases[i].kind;
    record.points = phases[i].points;
    record.time_frames = phases[i].time;
    record.first_difficulty = phases[i].first;
    record.second_difficulty = phases[i].second;
    record.route_flag = phases[i].route;
  }
  trial->first_penalty = 2;
  trial->second_penalty = 1;
}

// Steps the runner until its list waits for the player, then lets it settle.
bool RunToList(TrialResult& runner, Phase shot) {
  int32_t settle = 0;
  for (int32_t frame = 0; frame < 3000; ++frame) {
    WaitNextFrame();
    if (GetModeDispatcherService().Stopping()) return false;
    runner.Update({});
    if (runner.GetScreen().GetState() == 16 && ++settle >= kSettleFrames) {
      g_phase = shot;
      return true;
    }
  }
  g_failure = "the result screen never reached its list";
  g_phase = kFailed;
  return false;
}

// In place of the title: the live view, then the saved one as the title opens it.
void ResultRun() {
  FillTrial();
  GameTrialResultHost host;
  {
    TrialResult live(host, GameFlashManager::GetSlots());
    live.Open(0, SaveData::GetChapterLabel());
    if (!RunToList(live, kShotLive)) return RequestQuit();
    while (g_phase == kShotLive && !GetModeDispatcherService().Stopping()) WaitNextFrame();
    TrialResultInput decide;
    decide.decide = true;
    live.Update(decide);
    for (int32_t frame = 0; frame < 600 && !live.IsIdle(); ++frame) {
      WaitNextFrame();
      live.Update({});
    }
  }
  if (!TitleChapterSelect::HasChapters()) {
    g_failure = "the live view kept no best for the title";
    g_phase = kFailed;
    return RequestQuit();
  }
  TrialResult saved(host, GameFlashManager::GetSlots());
  saved.Open(1, "Chapter1");
  if (!RunToList(saved, kShotSaved)) return RequestQuit();
  while (g_phase == kShotSaved && !GetModeDispatcherService().Stopping()) WaitNextFrame();
  RequestQuit();
}

TEST(TrialResultRender, TheLiveAndSavedViewsOfAChapterTrial) {
  const q7test::TempFolder folder("q7_trial_result");
  const fs::path& root = folder.path();
  const fs::path test_folder = fs::current_path();
  Game* game = q7test::StartUpSampleGame(root, Q7_SAMPLE_DATA_DIR, nullptr);
  ASSERT_TRUE(game->started());
  q7test::ReplaceTitleRunner(&ResultRun);
  game->Start();

  std::vector<uint8_t> live, saved;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone || g_phase == kFailed; },
      [] { return g_phase == kShotLive || g_phase == kShotSaved; },
      [&](std::vector<uint8_t> picture, int32_t w, int32_t h) {
        width = w;
        height = h;
        (g_phase == kShotLive ? live : saved) = std::move(picture);
        g_phase = g_phase == kShotLive ? kSaved : kDone;
      });
  const int32_t phase = g_phase.load();
  game->ShutDown();
  delete game;
  ASSERT_NE(phase, kFailed) << g_failure;
  ASSERT_EQ(phase, kDone) << "the scenario stopped in phase " << phase;
  ASSERT_FALSE(live.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("trial_result_live", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    live.data(), golden));
  EXPECT_TRUE(q7test::MatchesGolden("trial_result_saved", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    saved.data(), golden));
}

}  // namespace

}  // namespace trial_result_render_test
