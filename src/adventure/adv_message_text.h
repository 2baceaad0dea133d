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
