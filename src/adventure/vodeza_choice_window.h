#pragma once
// VodezaChoiceWindow: the date's three-way answers (two to four; the flash
// is laid out for three). The twin of AdvChoiceWindow without its question
// wait and time limit: it opens with the first answer under the cursor,
// waits until the story holds at the branch list, takes up, down and
// decide, and after the decided animation the answer comes out once as
// "Choice%d" (0-based). Both texts of a row carry the same colour tag: the
// flash's cursor animation is the only highlight. The key icons follow the
// date's day and night.
#include <cstdint>

class AdvUiSound;
class FlashSlots;
class VodezaHost;
struct VodezaInput;

class VodezaChoiceWindow {
 public:
  enum State : int32_t { kNotLoaded = 0, kLoading = 1, kIdle = 2, kSlideIn = 3, kChoosing = 4, kClosing = 5 };
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kTextUnits = 256;  // tag, text and terminator
  static constexpr int32_t kPickCapacity = 24;
  static constexpr int32_t kLoadGroup = 11;
  static constexpr int32_t kPriority = 1500;
  static constexpr const char* kPackage = "flash/vodeza/vodeza_3taku.ktc";

  VodezaChoiceWindow(FlashSlots& flash, VodezaHost& host, AdvUiSound& sound)
      : flash_(flash), host_(host), sound_(sound) {}
  ~VodezaChoiceWindow() { Release(); }
  VodezaChoiceWindow(const VodezaChoiceWindow&) = delete;
  VodezaChoiceWindow& operator=(const VodezaChoiceWindow&) = delete;

  // `count` answers (2-4; others refused, logged) from `texts` (null: empty,
  // long ones cut). The seconds are kept but never run out: the date has no
  // time limit. With `cancel_picks_second`, cancel picks the second answer.
  bool Open(int32_t count, int32_t seconds, const char16_t* const texts[kRows], int32_t cancel_picks_second);
  void Update(const VodezaInput& input);
  void Release();
  // The answer once ("Choice%d").
  bool TakePick(char (&out)[kPickCapacity]);

  int32_t state() const { return state_; }
  int32_t cursor() const { return cursor_; }
  bool IsOpen() const { return state_ >= kSlideIn; }
  // What row 0-3's text key shows (null: empty).
  const char16_t* GetRowText(int32_t row) const { return row >= 0 && row < kRows ? row_text_[row] : nullptr; }

 private:
  void _PollLoad();
  void _UpdateTexts();
  void _UpdateKeyIcons();
  void _PlayCursor(const char* kind);
  int32_t _Row(int32_t k) const { return kRows - count_ + k; }

  FlashSlots& flash_;
  VodezaHost& host_;
  AdvUiSound& sound_;
  int32_t slot_ = -1;
  int32_t load_state_ = 0;  // 0 to ask, 1 loading, 2 set up (or without a picture)
  int32_t state_ = kNotLoaded;
  int32_t count_ = 0;
  int32_t cursor_ = 0;
  int32_t start_cursor_ = 0;
  int32_t seconds_ = 0;
  int32_t cancel_picks_second_ = 0;
  int32_t marks_[kRows] = {};
  int32_t night_cache_ = -1;
  char16_t texts_[kRows][kTextUnits] = {};
  const char16_t* row_text_[kRows] = {};
  char pick_[kPickCapacity] = {};
  bool picked_ = false;
};
