#pragma once
// TrialTextReveal: a line revealed a few characters a frame at the player's
// text speed, behind the colour tag the plate's text starts with. The trial's
// conversation window and the program world's message window share it.
//
// A step s reads the speed option's table entry (options 1-10; outside them
// the nearest) and doubles in English and French; a tag ("<...>") is
// skipped whole, the colour tags for free. The revealed part stops at
// kMostRevealed units so the tag and the terminator always fit.
#include <cstdint>

class TrialTextReveal {
 public:
  static constexpr int32_t kCapacity = 512;  // UTF-16 units of the shown text
  static constexpr int32_t kTagLength = 15;  // "<CLT=cltNORMAL>"
  static constexpr int32_t kMostRevealed = kCapacity - kTagLength - 1;
  static constexpr float kWholeLine = 1024.0f;

  TrialTextReveal() { Clear(); }
  // A new line (kept by the caller), nothing of it shown yet.
  void Start(const char16_t* line);
  // No line; the shown text back to the bare colour tag.
  void Clear();
  // Reveals by `step` characters before the speed table.
  void Step(float step, int32_t speed_option, bool wide_language);
  // The speed table's entry of an option (0 reads as 1).
  static float SpeedOf(int32_t speed_option);
  // The language codes whose letters are narrow enough to reveal twice as fast.
  static bool IsWideLanguage(const char* code);

  bool HasLine() const { return line_ != nullptr; }
  bool IsDone() const { return done_; }
  // Characters revealed, tags left out.
  int32_t GetCharCount() const { return chars_; }
  void ResetCharCount() { chars_ = 0; }
  int32_t GetRevealed() const { return revealed_; }
  // The colour tag and the revealed part.
  const char16_t* GetText() const { return text_; }

 private:
  // Units of the tag or character at `at`, 0 at the end of the line; a tag
  // left open ends at the terminator rather than past it.
  int32_t _UnitAt(int32_t at, bool* tag, bool* colour) const;

  const char16_t* line_ = nullptr;
  int32_t revealed_ = 0;
  float carry_ = 0.0f;
  bool done_ = false;
  int32_t chars_ = 0;
  char16_t text_[kCapacity] = {};
};
