// The date mode's destination list, three-way answer and diagnosis: the
// whole game in this process, headless on lavapipe, over the sample game's
// data build. The one-day date runs ("vodeza/vodeza_top"); the frame is
// compared with a golden picture once the list stands choosing over its
// frozen background, once the three answers wait over the pier's picture
// with their question in the date's window (the music panel titled with the
// date's music, "The Copper Orchard"), and once the diagnosis shows its
// cards and its verdict on its own backdrop (the date's window under it).
// The test answers for the player: it decides on the list and the answer.
// The player holds 2468013 casino coins, so that the HUD's coin counter shows
// its nine digits, the leading zeros among them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "menus/vodeza_input.h"
#include "save/save_data.h"
#include "script/wrd_scene_objects.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/music_panel_area.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

namespace {

namespace fs = std::filesystem;

// The list's intro and the diagnosis' cards settle, and the verdict (120
// frames after the introduction) stands, before each picture.
constexpr int kDateListSettleFrames = 60;
constexpr int kAnswersSettleFrames = 60;
constexpr int kDiagnosisSettleFrames = 180;

enum DateRenderPhase : int32_t {
  kToList = 0,
  kShotList = 1,
  kToAnswers = 2,
  kShotAnswers = 3,
  kToDiagnosis = 4,
  kShotDiagnosis = 5,
  kDateShotsDone = 6
};

constexpr int32_t kCoins = 2468013;

std::atomic<int32_t> g_date_phase{kToList};
std::atomic<int> g_date_settle{0};

void DateRenderFrame() {
  WaitNextFrame();
  if (SaveData::GetCasinoCoins() != kCoins) SaveData::SetCasinoCoins(kCoins);
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  VodezaUiManager* ui = adv != nullptr ? adv->GetVodezaUi() : nullptr;
  if (ui == nullptr) return;
  VodezaInput decide;
  decide.decide = true;
  switch (g_date_phase.load()) {
    case kToList:
      if (ui->date_select().state() != 5) return;
      if (++g_date_settle >= kDateListSettleFrames) g_date_phase = kShotList;
      return;
    case kToAnswers: {
      if (ui->date_select().state() == 5) ui->date_select().Update(decide);
      const VodezaMessageWindow& window = ui->message_window();
      if (ui->choice().state() != VodezaChoiceWindow::kChoosing || !window.IsTextComplete()) {
        g_date_settle = 0;
        return;
      }
      if (++g_date_settle >= kAnswersSettleFrames) g_date_phase = kShotAnswers;
      return;
    }
    case kToDiagnosis:
      if (ui->choice().state() == VodezaChoiceWindow::kChoosing) ui->choice().Update(decide);
      if (ui->diagnosis().state() != 8) return;
      if (++g_date_settle >= kDiagnosisSettleFrames) g_date_phase = kShotDiagnosis;
      return;
    default:
      return;
  }
}

bool TakeDateShot(Game* game, int32_t* width, int32_t* height, std::vector<uint8_t>* picture) {
  for (int wait = 0; wait < 4 && !game->IsFinished(); ++wait) game->Frame();
  *picture = q7test::TakeDisplayPicture(width, height);
  return !picture->empty();
}

TEST(VodezaRender, TheDestinationListTheAnswersAndTheDiagnosis) {
  const q7test::TempFolder folder("q7_vodeza_render");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  // The button waits of lines 1, 2, 6, 9 and 10 passed by presses rather than by auto mode's wait.
  const q7test::ButtonWaitPresses presses(5);
  WrdScriptManager::SetFrameWait(&DateRenderFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "vodeza/vodeza_top", true);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> list, answers, diagnosis;
  int32_t width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && g_date_phase != kDateShotsDone &&
         std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    if (g_date_phase == kShotList) {
      TakeDateShot(game, &width, &height, &list);
      g_date_settle = 0;
      g_date_phase = kToAnswers;
    } else if (g_date_phase == kShotAnswers) {
      TakeDateShot(game, &width, &height, &answers);
      g_date_settle = 0;
      g_date_phase = kToDiagnosis;
    } else if (g_date_phase == kShotDiagnosis) {
      TakeDateShot(game, &width, &height, &diagnosis);
      g_date_phase = kDateShotsDone;
      RequestQuit();
    }
  }
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_FALSE(list.empty()) << "the destination list never came to its choosing";
  ASSERT_FALSE(answers.empty()) << "the three answers never waited under their question";
  ASSERT_FALSE(diagnosis.empty()) << "the diagnosis never came to its cards";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The music panel's bars follow the music's playback, not the story's frames.
  golden.ignored = {q7test::kMusicPanelBars};
  EXPECT_TRUE(q7test::MatchesGolden("vodeza_date_list", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    list.data(), golden));
  EXPECT_TRUE(q7test::MatchesGolden("vodeza_answers", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    answers.data(), golden));
  EXPECT_TRUE(q7test::MatchesGolden("vodeza_diagnosis", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    diagnosis.data(), golden));
}

}  // namespace
