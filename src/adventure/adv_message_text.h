#pragma once
// AdvMessageText: the line of the message window and how far it is typed.
// Each frame's budget is the display speed times the player's text-speed
// factor (doubled for the languages whose lines run longer), plus what the
// last frame left over; each visible unit costs one. A colour tag
// ("<CLT=...>") comes whole and free, so it shows with the letter after it;
// any other tag comes whole for one unit. The shown text is the normal
// colour tag followed by the typed part, so every line starts in the normal
// colour whatever the last one ended in.
#include <cstdint>

#include "adventure/adv_input.h"
#include "adventure/adv_message_story.h"

class AdvMessageText {
 public:
  static constexpr int32_t kCapacity = 512;  // shown text, UTF-16 units with the terminator
  static constexpr const char16_t kPrefix[] = u"<CLT=cltNORMAL>";
  static constexpr int32_t kPrefixUnits = 15;
  // What fits behind the prefix with the terminator: longer lines are cut.
  static constexpr int32_t kLineUnits = kCapacity - kPrefixUnits - 1;

  // The factor of text-speed option 1-10 (outside: clamped).
  static float SpeedFactor(int32_t option);

  // Empty: no line, nothing typed.
  void Clear();
  // Takes a copy of the line (null: none); false when it was cut to kLineUnits.
  bool Set(const char16_t* line);
  // Spends speed x factor (+ the carried fraction) on the line.
  void Type(float speed, float factor);

  bool HasLine() const { return has_line_; }
  const char16_t* GetLine() const { return line_; }
  bool IsComplete() const { return complete_; }
  int32_t GetPosition() const { return position_; }  // units of the line shown
  int32_t GetTypedUnits() const { return typed_units_; }
  void ResetTypedUnits() { typed_units_ = 0; }
  float GetCarry() const { return carry_; }
  // The prefix and the shown part into `out` (kCapacity units, terminated).
  void Compose(char16_t* out) const;

 private:
  char16_t line_[kLineUnits + 1] = {};
  bool has_line_ = false;
  bool complete_ = false;
  int32_t position_ = 0;
  int32_t typed_units_ = 0;
  float carry_ = 0.0f;
};

// ---------------------------------------------------------------------------
// AdvMessageTyping: the typing and button-wait machine that every message
// window drives (the adventure's, the message scene's, the date mode's):
// the line, its composed text, the display speed, the held-decide and auto
// counters, the auto wait, and the window states 2 typing, 3 waiting and 4
// advancing. Where the windows differ it asks its window through
// AdvMessageTypingHost (the page icon's looks, where the text goes, what
// holds a waiting line) and follows its AdvMessageTypingRules.
class AdvMessageTypingHost {
 public:
  virtual ~AdvMessageTypingHost() = default;
  // The composed text (null: no text yet) for the window's text key; false
  // while the window cannot take it (not loaded), so it is offered again.
  virtual bool PostText(const char16_t* /*text*/) { return true; }
  // The player may toggle auto mode while a line types (the page icon is enabled).
  virtual bool TakesAutoToggle() const { return true; }
  // The player toggled auto mode (`typing`: while the line typed).
  virtual void OnAutoToggled(bool /*on*/, bool /*typing*/) {}
  // The complete line starts waiting: the page icon's look for it.
  virtual void OnLineWaits(bool /*auto_mode*/) {}
  // The player advanced the line (the page icon's "fl_ok" without auto mode).
  virtual void OnAdvance(bool /*auto_mode*/) {}
  // Something of the window's own holds a waiting line (the decide count too).
  virtual bool HoldsWaiting() const { return false; }
  virtual bool HoldsAdvance() const { return false; }
};

// The page icon's looks of the windows that keep an auto icon (the
// adventure's and the date's): the auto mark while auto mode runs, the
// arrow ("fl_in") for a button wait, "fl_ok" on the advance.
class AdvPageIconLooks : public AdvMessageTypingHost {
 public:
  int32_t IsAutoIconShown() const { return auto_icon_shown_; }

 protected:
  // The page icon jumps to the label at once.
  virtual void JumpPageIcon(const char* /*label*/) {}
  // The label through the window's own label operation (an "fl_in" there
  // puts the window back to typing).
  virtual void PlayPageIcon(const char* /*label*/) {}
  void OnAutoToggled(bool on, bool typing) override;
  void OnLineWaits(bool auto_mode) override;
  void OnAdvance(bool auto_mode) override;

  // The page icon shows its auto look ("fl_auto_in" played).
  int32_t auto_icon_shown_ = 0;
};

struct AdvMessageTypingRules {
  // Auto frames after which a typing line is shown whole.
  int32_t fast_type_auto_frames = 60;
  // The held-decide and auto counters start again when a line starts waiting
  // (else a hold through the end of typing advances the line at once).
  bool restart_counts_on_wait = true;
  // The advance takes the line's character effects away.
  bool clears_chara_effects = true;
  // The text key is set again every frame of the wait.
  bool reposts_while_waiting = false;
};

class AdvMessageTyping {
 public:
  enum State : int32_t { kClosed = 1, kTyping = 2, kWaiting = 3, kAdvancing = 4, kClosing = 5 };
  static constexpr int32_t kHoldFrames = 12;
  static constexpr int32_t kAutoMinimumWait = 60;
  static constexpr float kWholeLineSpeed = 1024.0f;
  static constexpr const char* kAdvanceSe = "Q7_SE_003";

  AdvMessageTyping(AdvMessageTypingHost& host, const AdvMessageTypingRules& rules) : host_(host), rules_(rules) {}
  AdvMessageTyping(const AdvMessageTyping&) = delete;
  AdvMessageTyping& operator=(const AdvMessageTyping&) = delete;

  // Both must outlive the machine (the window's own defaults do).
  void SetServices(AdvMessageStory* story, AdvMessageSound* sound) {
    story_ = story;
    sound_ = sound;
  }

  // No line: counters, button wait and the done mark cleared, the empty text posted.
  void Clear();
  // Takes the line (copied, cut at AdvMessageText::kLineUnits) with its
  // display speed and the story's voice of it; nothing typed yet.
  void SetLine(const char16_t* text, float speed);
  // One typing step at `speed` times the player's factor.
  void Type(float speed);
  // Offers the composed text to the window when it changed or was not taken.
  void Post();
  // The window (re)loaded: the text goes to it again.
  void Repost() { posted_ = false; }

  // One frame of window states 2 typing, 3 waiting and 4 advancing (which
  // ends once the page icon's animation, `icon_done`, has played); the
  // other states are the window's own.
  void Step(const AdvInput& input, bool icon_done);
  // The line is over: cleared, the story's message wait released, voices stopped.
  void EndLine();

  // English and French lines run longer: typed and waited for at other rates.
  bool LanguageRunsLong() const;

  int32_t GetState() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  void SetAutoMode(bool on) { auto_mode_ = on; }
  bool IsAutoMode() const { return auto_mode_; }
  void SetWaitButton(int32_t flag) { wait_button_ = flag != 0 ? 1 : 0; }
  int32_t GetWaitButton() const { return wait_button_; }
  void MarkDone() { done_ = true; }
  bool TakeDone() {
    const bool done = done_;
    done_ = false;
    return done;
  }
  const AdvMessageText& text() const { return text_; }
  void ResetTypedUnits() { text_.ResetTypedUnits(); }
  const char16_t* GetComposed() const { return composed_; }
  float GetSpeed() const { return speed_; }
  int32_t GetDecideHeld() const { return decide_held_; }
  int32_t GetAutoFrames() const { return auto_frames_; }
  int32_t GetAutoWait() const { return auto_wait_; }

 private:
  void _StepTyping(const AdvInput& input);
  void _StepWaiting(const AdvInput& input);
  void _StepAdvancing(bool icon_done);
  void _ToggleAuto(bool typing);
  void _CountHeld(const AdvInput& input);

  AdvMessageTypingHost& host_;
  AdvMessageTypingRules rules_;
  AdvMessageStory* story_ = nullptr;
  AdvMessageSound* sound_ = nullptr;
  AdvMessageText text_;
  // The text composed for the window's key (the flash manager posts a copy
  // of it, so it may change at once).
  char16_t composed_[AdvMessageText::kCapacity] = {};
  int32_t composed_position_ = -1;
  bool posted_ = false;
  char voice_[64] = {};
  float speed_ = 0.0f;
  bool auto_mode_ = false;
  bool done_ = false;
  int32_t state_ = kClosed;
  int32_t decide_held_ = 0;
  int32_t auto_frames_ = 0;
  int32_t auto_wait_ = 0;
  int32_t wait_button_ = 0;
};
