#pragma once
// AdvNamePlate: the speaker's name plate over the message window. It keeps
// the speaker, the name-plate character and the third value of the line
// shown; 998 is nobody (no plate), -1 shows 998, and 999 leaves the plate as
// it is. A change plays "fl_in" (a plate appears), "fl_change" (another
// speaker) or "fl_out" (the plate goes) on the plate's flash
// ("flash/adv/adv_window_name_<language>.ktc") when the flash manager exists.
// The line is not held for the plate's animation: how long a flash plays
// depends on the window thread, and the story's frames must not (its runs
// are traced and compared); the plate counts as in place at once.
#include <cstdint>

#include "adventure/adv_flash_screen.h"

class AdvNamePlate {
 public:
  static constexpr int32_t kNobody = 998;
  static constexpr int32_t kUnchanged = 999;

  // The plate sits under the message window's border, whichever loaded first.
  static constexpr int32_t kPriority = -1;

  // `package`: the plate's flash package (kept by the caller), null for none.
  explicit AdvNamePlate(const char* package) : flash_(package, kPriority) {}

  // Nonzero while the plate is still changing, 0 once it is in place (at once).
  int32_t Set(int32_t speaker, int32_t plate, int32_t third);
  void Update() { flash_.Update(0); }

  int32_t GetSpeaker() const { return speaker_; }
  int32_t GetPlateChara() const { return plate_; }
  int32_t GetThird() const { return third_; }
  bool IsShown() const { return speaker_ != kNobody; }
  // Changes made (each label played once per change).
  int32_t GetChangeCount() const { return changes_; }
  const char* GetLabel() const { return flash_.GetLabel(); }

 private:
  AdvFlashScreen flash_;
  int32_t speaker_ = kNobody;
  int32_t plate_ = kNobody;
  int32_t third_ = 0;
  int32_t changes_ = 0;
};
