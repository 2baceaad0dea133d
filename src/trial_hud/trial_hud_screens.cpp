// The trial screens that the story's modes open: what each was asked to
// show; the four-text screen and the effect, which hold the story, end at the
// next frame until they are drawn. The status HUD.
#include <algorithm>

#include "trial_hud/trial_hud.h"

void TrialHud::StartTimedQuestion(int32_t time, const char16_t* question) {
  timed_question_.started = 1;
  timed_question_.time = time;
  timed_question_.question = question;
  cylinder_.StartBulletChoice(time, question);
}

void TrialHud::ShowStatements(int32_t count, const float (*positions)[2], const char16_t* const* texts,
                              const char* const* first_names, const char* const* second_names,
                              const char* const* voices) {
  statements_.shown = 1;
  statements_.count = std::clamp(count, 0, kStatementCapacity);
  statements_.positions = positions;
  statements_.texts = texts;
  statements_.first_names = first_names;
  statements_.second_names = second_names;
  statements_.voices = voices;
  // The entries' two names are each window's in and out labels: the three
  // cut-in windows speak the lines (the lists are the story's, kept until
  // the windows have played out).
  PanicCutInWindows::Lists lists;
  lists.positions = positions;
  lists.texts = texts;
  lists.in_labels = first_names;
  lists.out_labels = second_names;
  lists.voices = voices;
  panic_cut_ins_.Start(lists);
}

namespace {

constexpr int32_t kScreenFrames = 1;

}  // namespace

void TrialHud::ShowFourTexts(const char16_t* const texts[4]) {
  for (int32_t i = 0; i < 4; ++i) four_texts_[i] = texts != nullptr ? texts[i] : nullptr;
  four_texts_shown_ = 1;
  screen_frames_ = kScreenFrames;
  screen_ended_ = false;
}

void TrialHud::StartEffect() {
  ++effects_started_;
  screen_frames_ = kScreenFrames;
  screen_ended_ = false;
}

void TrialHud::_StepScreens() {
  if (screen_frames_ > 0 && --screen_frames_ == 0) screen_ended_ = true;
}

bool TrialHud::TakeScreenEnd() {
  const bool ended = screen_ended_;
  screen_ended_ = false;
  return ended;
}

void TrialHud::ShowStatus(int32_t all) {
  status_ = all != 0 ? 2 : 1;
  status_hud_.PlayElement(TrialStatusHud::kBase, "fl_in", all);
}

void TrialHud::HideStatus(int32_t all) {
  status_ = 0;
  status_hud_.PlayElement(TrialStatusHud::kBase, "fl_out", all);
}
