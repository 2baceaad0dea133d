#pragma once
// TheoryArmingLq: the argument battle's final question. Its four answer
// fragments sit on the four face buttons in a random arrangement; the player
// picks them one after the other (the first of B, A, X, Y pressed in a frame,
// each button once), the picks are joined into the sentence, and the answer
// is right when the fragments were picked in their table order. Ten seconds
// of answering is time over. The sentence is launched (15 frames of wait, 30
// of flight) and a failure fades the question out over 30 frames. What it
// shows goes to TheoryArmingLqView, whose base shows nothing.
#include <cstdint>

class TheoryArmingHost;
struct TheoryArmingPad;

class TheoryArmingLqView {
 public:
  virtual ~TheoryArmingLqView() = default;
  // The four panels' files.
  virtual void StartLoad() {}
  virtual bool IsReady() { return true; }
  // Panel 0 B (circle), 1 A (cross), 2 X (square), 3 Y (triangle).
  virtual void PlayPanel(int32_t /*panel*/, const char* /*label*/) {}
  virtual bool IsPanelEnded(int32_t /*panel*/) { return true; }
  // The fragment shown on a panel (null: none).
  virtual void SetPanelText(int32_t /*panel*/, const char16_t* /*text*/) {}
  virtual void ShowQuestion(const char16_t* /*text*/) {}
  virtual void ShowSentence(const char16_t* /*text*/) {}
  // One colour style a character of the sentence shown last.
  virtual void ColourSentence(const uint8_t* /*styles*/, int32_t /*count*/) {}
  // Where the texts lie in view space (and the question's alpha).
  virtual void PlaceQuestion(const float (&/*position*/)[3], const float (&/*rotation*/)[3],
                             const float (&/*scale*/)[3], float /*alpha*/) {}
  virtual void PlaceSentence(const float (&/*position*/)[3], const float (&/*rotation*/)[3],
                             const float (&/*scale*/)[3]) {}
  virtual void HideSentence() {}
  virtual void HideQuestion() {}
  // Shattered: the question on a right answer, the sentence on a wrong one.
  virtual void BreakQuestion() {}
  virtual void BreakSentence() {}
  virtual void Release() {}
  // The frame of a panel's button glyph and its effect (-1: left as it is).
  virtual void SetPanelGlyph(int32_t /*panel*/, int32_t /*frame*/) {}
  // The texts' colour style (every frame) and the sentence's font.
  virtual void SetTextStyle(uint8_t /*style*/, uint8_t /*sentence_font*/) {}
};

// A panel's glyph frame (panel 0 B circle .. 3 Y triangle) in glyph set
// 1-4; -1 outside.
int32_t TheoryLqGlyphFrame(int32_t panel, int32_t glyph_set);

class TheoryArmingLq {
 public:
  static constexpr int32_t kAnswers = 4;
  static constexpr int32_t kSentenceUnits = 128;
  static constexpr int32_t kAnswerFrames = 600;
  enum State : int32_t {
    kIdle = 0,
    kLoading = 1,
    kReady = 2,
    kOpen = 3,
    kOpening = 4,
    kQuestion = 5,
    kAnswering = 6,
    kClose = 7,
    kClosing = 8
  };

  TheoryArmingLq(TheoryArmingHost& host, TheoryArmingLqView& view) : host_(host), view_(view) {}
  virtual ~TheoryArmingLq() = default;

  void Load() {
    view_.StartLoad();
    state_ = kLoading;
  }
  bool IsReady() const { return state_ == kReady || (state_ == kLoading && view_.IsReady()); }
  // The question (its voice plays when it shows) and its four answers in the
  // right order (texts may be null).
  void Open(const char16_t* question, const char* voice, const char16_t* const answers[kAnswers]);
  bool IsOpened();
  // The sixth stage (index 5) shows its texts in style 54 and its sentence
  // in font 2; the others in style 40 and font 1.
  void SetStageIndex(int32_t stage_index) { stage_index_ = stage_index; }
  void Update();
  void HandleInput(const TheoryArmingPad& pad);
  bool IsAllPicked() const { return picks_ > 3; }
  bool IsTimeOver() const { return time_over_ != 0; }
  void ShowMarks();
  void Launch();
  bool IsLaunching() const { return launching_ != 0; }
  bool IsRight() const;
  void Success();
  void Fail();
  bool IsFailing() const { return failing_ != 0; }
  void Close() { state_ = kClose; }
  void Release() {
    view_.Release();
    state_ = kIdle;
  }

  int32_t GetState() const { return state_; }
  int32_t GetButton(int32_t answer) const { return answers_[answer >= 0 && answer < kAnswers ? answer : 0].button; }
  int32_t GetPicks() const { return picks_; }
  const char16_t* GetSentence() const { return sentence_; }
  int32_t GetPickLength(int32_t pick) const { return pick_lengths_[pick >= 0 && pick < kAnswers ? pick : 0]; }

 private:
  struct Answer {
    int32_t button = 0;
    int32_t picked = 0;
    int32_t order = 0;
    int32_t marked = 0;
  };
  void _Append(int32_t answer);
  void _PlaceQuestion(float scale, float alpha);
  // The scale of the texts by the language: English and French set smaller.
  float _LanguageScale(float factor) const;

  TheoryArmingHost& host_;
  TheoryArmingLqView& view_;
  const char* voice_ = nullptr;
  int32_t state_ = kIdle;
  Answer answers_[kAnswers];
  const char16_t* question_ = nullptr;
  const char16_t* texts_[kAnswers] = {};
  int32_t picks_ = 0;
  int32_t time_over_ = 0;
  char16_t sentence_[kSentenceUnits] = {};
  int32_t sentence_length_ = 0;
  int32_t pick_colours_[kAnswers] = {};
  int32_t pick_lengths_[kAnswers] = {};
  int32_t answering_frames_ = 0;
  int32_t launch_frame_ = 0;
  int32_t launching_ = 0;
  int32_t failure_frame_ = 0;
  int32_t failing_ = 0;
  int32_t approach_ = 0;
  float question_scale_ = 0.0f;  // where the failure's fade starts
  int32_t stage_index_ = 0;
};
