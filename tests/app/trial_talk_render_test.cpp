// The class trial's talk on screen: the whole game in this process, headless
// on lavapipe, over the sample game's data build. Each scene opens the trial
// conversation window (WIN) and brings in its frame (the message-window
// flag) before its first line; once a line waits with the speaker's name
// plate and face icon in place, or the timed question has run a second of its
// time (its own clock, the same picture on every run), the frame is compared
// with a golden:
// - chap1/trial_debate: Veska's first line in the plate at the foot of the
//   screen, her name on the frame's tab and her icon at its left;
// - chap1/trial_panic: the panic debate's scene, Veska's first line so;
// - chap1/trial_debate's timed question: the question ("Before we argue: ...")
//   in the conversation window under the three answers and the time bar
//   (the bar's gauge and the time's digits left out: they play on the
//   window's frames).
// The courtroom stage behind them is drawn by the court's own scene, held
// still (the classmates' idle would start from the frame each one's package
// loaded on); the debate's line waits for the speaker's shot to end its move.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/saiban_camera_controller.h"
#include "trial/saiban_camera_director.h"
#include "trial/saiban_manager.h"
#include "trial_hud/trial_conversation_window.h"
#include "world/stage/bg_stage_model.h"
#include "trial_hud/trial_hud.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace trial_talk_render_test {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kVeska = 15;
// Frames a waiting line is left to settle (the plates' change, the next mark).
constexpr int kSettleFrames = 30;
// The timed question's time left when the picture is taken: three seconds
// asked, one gone.
constexpr int32_t kQuestionTimeLeft = 120;

enum Phase : int32_t { kToTheMoment = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheMoment};
std::atomic<int> g_settle{0};
// The logic thread waits at the moment's frame until its picture is taken
// (the line would go on by the auto mode while a busy window thread catches up).
q7test::LogicFrameHold g_hold_frame;
// The moment the scene waits for, looked at on the logic thread; the frames
// it must hold before the picture.
std::function<bool(TrialHud&)> g_moment;
int g_hold = 0;

bool LineStartsWith(const char16_t* text, const char16_t* prefix) {
  if (text == nullptr) return false;
  for (; *prefix != u'\0'; ++text, ++prefix) {
    if (*text != *prefix) return false;
  }
  return true;
}

void TalkFrame() {
  WaitNextFrame();
  if (g_phase == kShot) {
    g_hold_frame.Hold();
    return;
  }
  if (g_phase != kToTheMoment) return;
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  TrialHud* hud = manager != nullptr ? manager->GetTrialHud() : nullptr;
  if (hud == nullptr || !g_moment(*hud)) {
    g_settle = 0;
    return;
  }
  if (++g_settle < g_hold) return;
  g_hold_frame.Ask();
  g_phase = kShot;
}

// The speaker's shot has ended its move (its pose no longer depends on how
// many frames the plates took to load).
bool ShotEnded() {
  SaibanManager* court = SaibanManager::GetInstance();
  return court != nullptr && court->GetCameraDirector().GetController(0).IsFinished() != 0;
}

// A line of Veska's that waits in the window, her plates shown.
bool VeskaWaits(TrialHud& hud, const char16_t* line) {
  const TrialConversationWindow& window = hud.Conversation();
  return window.GetMessageState() == TrialConversationWindow::kComplete &&
         window.GetSpeaker(window.GetPlateBuffer()) == kVeska && window.IsSettled() != 0 && window.IsPlateShown() &&
         ShotEnded() &&
         LineStartsWith(window.GetReveal().GetText(), u"<CLT=cltNORMAL>") &&
         LineStartsWith(window.GetReveal().GetText() + TrialTextReveal::kTagLength, line);
}

// Runs `script` to the moment, holds it `hold` frames and compares the frame
// shown with the golden `name`.
void ExpectMoment(const char* script, const char* name, int hold, std::function<bool(TrialHud&)> moment,
                  const char* what, std::vector<q7test::GoldenRect> ignored = {}) {
  const q7test::TempFolder folder("q7_trial_talk");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  g_phase = kToTheMoment;
  g_settle = 0;
  g_moment = std::move(moment);
  g_hold = hold;
  WrdScriptManager::SetFrameWait(&TalkFrame);
  BgStageModel::SetMotionHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, script);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  if (q7test::TakeHeldPicture(game, g_hold_frame, &picture, &width, &height)) g_phase = kDone;
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  BgStageModel::SetMotionHeld(false);
  ASSERT_EQ(g_phase.load(), kDone) << script << " never showed " << what;
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.ignored = std::move(ignored);
  EXPECT_TRUE(
      q7test::MatchesGolden(name, static_cast<uint32_t>(width), static_cast<uint32_t>(height), picture.data(), golden));
}

TEST(TrialTalkRender, TheDebatesFirstLineShowsWithItsSpeakersNameAndIcon) {
  ExpectMoment("chap1/trial_debate", "trial_debate_line", kSettleFrames,
               [](TrialHud& hud) { return VeskaWaits(hud, u"The bell rings over the courtroom."); },
               "Veska's first line waiting in the conversation window");
}

TEST(TrialTalkRender, ThePanicDebatesLineShowsWithItsSpeakersNameAndIcon) {
  ExpectMoment("chap1/trial_panic", "trial_panic_line", kSettleFrames,
               [](TrialHud& hud) { return VeskaWaits(hud, u"Everyone at once?"); },
               "Veska's first line waiting in the conversation window");
}

TEST(TrialTalkRender, TheTimedQuestionShowsItsQuestionOverItsAnswers) {
  ExpectMoment("chap1/trial_debate", "trial_timed_question", 1,
               [](TrialHud& hud) {
                 const TrialChoicePrompt& prompt = hud.ChoicePrompt();
                 return prompt.IsRunning() && prompt.GetTimeLeft() == kQuestionTimeLeft &&
                        LineStartsWith(hud.Conversation().GetReveal().GetText() + TrialTextReveal::kTagLength, u"Before we argue:");
               },
               "the timed question with its text",
               // The time bar's gauge and the time's digits play on the window's
               // frames, not the logic's.
               {q7test::GoldenRect{440, 756, 1040, 52}, q7test::GoldenRect{1236, 204, 248, 58}});
}

}  // namespace

}  // namespace trial_talk_render_test
