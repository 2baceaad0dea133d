#include "trial_minigames/theory_arming_lq.h"

#include <cstdio>

#include "kernel/random.h"
#include "trial_minigames/theory_arming_host.h"

namespace {

constexpr int32_t kPickColours[TheoryArmingLq::kAnswers] = {41, 42, 44, 43};
constexpr int32_t kLaunchWait = 15;
constexpr int32_t kLaunchFrames = 30;
constexpr int32_t kFailureFrames = 30;
constexpr int32_t kFailureHalf = 15;
// The texts' places in view space: the question straight ahead, the sentence
// below it tipped back, launched up into the question.
constexpr float kQuestionPosition[3] = {0.0f, -0.1f, 10.0f};
constexpr float kQuestionScaleStart = 0.7f;
constexpr float kQuestionScaleEnd = 1.5f;
constexpr float kQuestionFailScale = 2.0f;
constexpr float kSentencePosition[3] = {0.0f, -1.8f, 10.0f};
constexpr float kSentenceTarget[3] = {0.0f, -0.2f, 10.0f};
constexpr float kSentenceRotation[3] = {60.0f, 0.0f, 0.0f};
constexpr float kSentenceScale = 1.3f;
constexpr float kSentenceTargetScale = 0.5f;
constexpr int32_t kLanguageUs = 2;
constexpr int32_t kLanguageFr = 3;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

constexpr int32_t kAnswersForGlyphs = TheoryArmingLq::kAnswers;
constexpr int32_t kSixthStage = 5;

}  // namespace

int32_t TheoryLqGlyphFrame(int32_t panel, int32_t glyph_set) {
  static constexpr int32_t kFrames[kAnswersForGlyphs][4] = {{3, 4, 1, 2}, {3, 4, 1, 2}, {3, 4, 0, 2}, {3, 4, 0, 2}};
  if (panel < 0 || panel >= kAnswersForGlyphs || glyph_set < 1 || glyph_set > 4) return -1;
  return kFrames[panel][glyph_set - 1];
}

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
  const int32_t glyph_set = host_.GetGlyphSet();
  for (int32_t p = 0; p < kAnswers; ++p) view_.SetPanelGlyph(p, TheoryLqGlyphFrame(p, glyph_set));
  // The texts go first: a panel's text field takes its text as it is placed.
  for (int32_t i = 0; i < kAnswers; ++i) view_.SetPanelText(answers_[i].button, texts_[i]);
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

float TheoryArmingLq::_LanguageScale(float factor) const {
  const int32_t language = host_.GetTextLanguage();
  return language == kLanguageUs || language == kLanguageFr ? factor : 1.0f;
}

void TheoryArmingLq::_PlaceQuestion(float scale, float alpha) {
  static constexpr float kNoTurn[3] = {0.0f, 0.0f, 0.0f};
  const float scales[3] = {scale, scale, 1.0f};
  question_scale_ = scale;
  view_.PlaceQuestion(kQuestionPosition, kNoTurn, scales, alpha);
}

void TheoryArmingLq::Update() {
  if (state_ == kLoading && view_.IsReady()) state_ = kReady;
  const bool sixth = stage_index_ == kSixthStage;
  view_.SetTextStyle(sixth ? 54 : 40, sixth ? 2 : 1);
  // Each fragment on the panel of its button, every frame the screen is open.
  if (state_ >= kOpen) {
    for (int32_t i = 0; i < kAnswers; ++i) view_.SetPanelText(answers_[i].button, texts_[i]);
  }
  switch (state_) {
    case kOpening:
      if (view_.IsPanelEnded(0)) state_ = kQuestion;
      break;
    case kQuestion:
      view_.ShowQuestion(question_);
      _PlaceQuestion(kQuestionScaleStart, 1.0f);
      approach_ = 1;
      if (voice_ != nullptr && voice_[0] != '\0') host_.PlayVoice(voice_);
      state_ = kAnswering;
      break;
    case kAnswering:
      if (++answering_frames_ >= kAnswerFrames) time_over_ = 1;
      // The question comes closer over the ten seconds of answering.
      if (approach_ != 0 && failing_ == 0) {
        const float t = static_cast<float>(answering_frames_) / static_cast<float>(kAnswerFrames);
        _PlaceQuestion(Lerp(kQuestionScaleStart, kQuestionScaleEnd, t > 1.0f ? 1.0f : t), 1.0f);
      }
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
    float t = static_cast<float>(launch_frame_) / static_cast<float>(kLaunchFrames);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float position[3] = {Lerp(kSentencePosition[0], kSentenceTarget[0], t),
                               Lerp(kSentencePosition[1], kSentenceTarget[1], t),
                               Lerp(kSentencePosition[2], kSentenceTarget[2], t)};
    const float scale = Lerp(kSentenceScale, kSentenceTargetScale, t) * _LanguageScale(0.8f);
    const float scales[3] = {scale, scale, 1.0f};
    view_.PlaceSentence(position, kSentenceRotation, scales);
    if (launch_frame_ >= kLaunchFrames) {
      view_.HideSentence();
      launching_ = 0;
      approach_ = 0;
    }
    ++launch_frame_;
  }
  if (failing_ != 0) {
    // Up to half way the question grows to twice its size, then it keeps
    // growing as it fades.
    const float t = static_cast<float>(failure_frame_) / static_cast<float>(kFailureHalf);
    const float scale = Lerp(question_scale_, kQuestionFailScale, t);
    static constexpr float kNoTurn[3] = {0.0f, 0.0f, 0.0f};
    const float scales[3] = {scale, scale, 1.0f};
    view_.PlaceQuestion(kQuestionPosition, kNoTurn, scales, t <= 1.0f ? 1.0f : 2.0f - t);
    if (++failure_frame_ >= kFailureFrames) failing_ = 0;
  }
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
  // Each character in the colour of the button its fragment was picked with.
  uint8_t styles[kSentenceUnits];
  int32_t at = 0;
  for (int32_t pick = 0; pick <= picks_ && pick < kAnswers; ++pick) {
    for (int32_t k = 0; k < pick_lengths_[pick] && at < kSentenceUnits; ++k) {
      styles[at++] = static_cast<uint8_t>(pick_colours_[pick]);
    }
  }
  if (at > 0) view_.ColourSentence(styles, at);
  const float scale = kSentenceScale * _LanguageScale(0.98f);
  const float scales[3] = {scale, scale, 1.0f};
  view_.PlaceSentence(kSentencePosition, kSentenceRotation, scales);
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
  view_.BreakQuestion();
  host_.Vibrate("Riron_Answer");
  host_.PlaySe("Q7_SE_309");
}

void TheoryArmingLq::Fail() {
  host_.PlaySe("Q7_SE_376");
  failing_ = 1;
  failure_frame_ = 0;
  view_.HideSentence();
  view_.BreakSentence();
}
