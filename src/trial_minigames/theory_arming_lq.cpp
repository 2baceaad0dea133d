#include "trial_minigames/theory_arming_lq.h"

#include <cstdio>

#include "kernel/random.h"
#include "trial_minigames/theory_arming_host.h"

namespace {

constexpr int32_t kPickColours[TheoryArmingLq::kAnswers] = {41, 42, 44, 43};
constexpr int32_t kLaunchWait = 15;
constexpr int32_t kLaunchFrames = 30;
constexpr int32_t kFailureFrames = 30;

}  // namespace

void TheoryArmingLq::Open(const char16_t* question, const char* voice, const char16_t* const answers[kAnswers]) {
  KtRandom& random = host_.GetRandom();
  question_ = question;
  voice_ = voice;
  answering_frames_ = launch_frame_ = failure_frame_ = 0;
  sentence_[0] = u'\0';
  sentence_length_ = 0;
  time_over_ = launching_ = failing_ = 0;
  bool taken[kAnswers] = {};
  for (int32_t i = 0; i < kAnswers; ++i) {
    texts_[i] = answers[i];
    int32_t button = RandomSignedInt(&random, 3);
    while (taken[button]) button = RandomSignedInt(&random, 3);
    taken[button] = true;
    answers_[i] = Answer{button, 0, 0, 0};
    pick_lengths_[i] = 0;
    pick_colours_[i] = 0;
  }
  picks_ = 0;
  for (int32_t p = 0; p < kAnswers; ++p) view_.PlayPanel(p, "fl_in");
  state_ = kOpening;
}

bool TheoryArmingLq::IsOpened() {
  if (state_ <= kReady) return true;
  for (int32_t p = 0; p < kAnswers; ++p) {
    if (!view_.IsPanelEnded(p)) return false;
  }
  return true;
}

void TheoryArmingLq::Update() {
  switch (state_) {
    case kOpening:
      if (view_.IsPanelEnded(0)) state_ = kQuestion;
      break;
    case kQuestion:
      view_.ShowQuestion(question_);
      if (voice_ != nullptr && voice_[0] != '\0') host_.PlayVoice(voice_);
      state_ = kAnswering;
      break;
    case kAnswering:
      if (++answering_frames_ >= kAnswerFrames) time_over_ = 1;
      break;
    case kClose:
    case kClosing:
      view_.HideQuestion();
      view_.HideSentence();
      state_ = kReady;
      break;
    default:
      break;
  }
  if (launching_ != 0) {
    if (launch_frame_ >= kLaunchFrames) {
      view_.HideSentence();
      launching_ = 0;
    }
    ++launch_frame_;
  }
  if (failing_ != 0 && ++failure_frame_ >= kFailureFrames) failing_ = 0;
}

void TheoryArmingLq::HandleInput(const TheoryArmingPad& pad) {
  for (int32_t b = 0; b < kAnswers; ++b) {
    if ((pad.pressed & (1u << b)) == 0) continue;
    // The first button pressed in B, A, X, Y order; a button already picked does nothing.
    for (int32_t i = 0; i < kAnswers; ++i) {
      if (answers_[i].button != b || answers_[i].picked != 0) continue;
      answers_[i].picked = 1;
      answers_[i].marked = 1;
      answers_[i].order = picks_;
      pick_colours_[picks_] = kPickColours[b];
      _Append(i);
      ++picks_;
      view_.PlayPanel(b, "fl_press");
      host_.PlaySe("Q7_SE_021");
      host_.Vibrate("Riron_Text");
      char event[64];
      std::snprintf(event, sizeof(event), "theory arming: answer %d picked as pick %d", i + 1, answers_[i].order);
      host_.Report(event);
    }
    return;
  }
}

void TheoryArmingLq::_Append(int32_t answer) {
  int32_t length = 0;
  // The sentence keeps what fits its 128 units (one for the end): a longer
  // text is cut, never written past the buffer.
  for (const char16_t* c = texts_[answer]; c != nullptr && *c != u'\0'; ++c) {
    if (sentence_length_ >= kSentenceUnits - 1) break;
    sentence_[sentence_length_++] = *c;
    ++length;
  }
  sentence_[sentence_length_] = u'\0';
  pick_lengths_[picks_] = length;
  view_.HideSentence();
  view_.ShowSentence(sentence_);
}

void TheoryArmingLq::ShowMarks() {
  for (int32_t i = 0; i < kAnswers; ++i)
    view_.PlayPanel(answers_[i].button, answers_[i].picked != 0 ? "fl_out2" : "fl_out");
}

void TheoryArmingLq::Launch() {
  launching_ = 1;
  launch_frame_ = -kLaunchWait;
}

bool TheoryArmingLq::IsRight() const {
  for (int32_t i = 0; i < kAnswers; ++i) {
    if (answers_[i].picked == 0 || answers_[i].order != i) return false;
  }
  return true;
}

void TheoryArmingLq::Success() {
  view_.HideQuestion();
  host_.Vibrate("Riron_Answer");
  host_.PlaySe("Q7_SE_309");
}

void TheoryArmingLq::Fail() {
  host_.PlaySe("Q7_SE_376");
  failing_ = 1;
  failure_frame_ = 0;
  view_.HideSentence();
}
