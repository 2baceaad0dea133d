// The facade's choice window (kinds 0-2: the adventure's, the date mode's
// story choices and the program world's are one class) and the chapter-6
// time-limit display (kind 0 only).
#include "adventure/adv_ui_manager.h"

int32_t AdvUiManager::OpenChoice(int32_t count, int32_t start, int32_t time, const char16_t* const texts[4],
                                 int32_t cancel_picks_second) {
  if (pworld_ != nullptr) return pworld_->OpenChoice(count, time, texts);
  if (!_Serves(kKinds0To2) || !choice_window_.Open(count, start, time, texts, cancel_picks_second)) return 0;
  timer_.frames_left = choice_window_.GetTimeLeft();
  return 1;
}

void AdvUiManager::ResetChoiceChecks() {
  if (_Serves(kKinds0To2)) choice_window_.ResetChecks();
}

void AdvUiManager::SetStoryFlags(int32_t ui_wait, int32_t menu_open) {
  story_.ui_wait = ui_wait != 0;
  story_.menu_open = menu_open != 0;
}

void AdvUiManager::_UpdateChoice(const AdvInput& input) {
  if (!_Serves(kKinds0To2)) return;
  AdvChoiceStory story = story_;
  // The window comes in once its question stands whole. A choice with no line
  // in the window (one right after a clear) has nothing to wait for: without
  // this it would hold the story for ever.
  const char16_t* question = GetMessageText();
  story.question_shown = IsMessageComplete() != 0 || question == nullptr || question[0] == u'\0';
  choice_window_.Update(input, story, *sound_);
  if (choice_window_.IsOpen()) timer_.frames_left = choice_window_.GetTimeLeft();
}

void AdvUiManager::SetTimerMode(int32_t mode) {
  if (!_Serves(kKind0)) return;
  timer_.mode = mode;
  if (mode == 0) timer_.started = 1;
}
