// The trial screens that the story's modes open: what each was asked to show.
#include <algorithm>

#include "trial_hud/trial_hud.h"

void TrialHud::StartTimedQuestion(int32_t time, const char16_t* question) {
  timed_question_.started = 1;
  timed_question_.time = time;
  timed_question_.question = question;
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
}

void TrialHud::ShowFourTexts(const char16_t* const texts[4]) {
  for (int32_t i = 0; i < 4; ++i) four_texts_[i] = texts != nullptr ? texts[i] : nullptr;
  four_texts_shown_ = 1;
}
