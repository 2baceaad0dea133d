#pragma once
// The mode dialog that the story's mode-switch command opens with a value and
// a text and closes again, and the chapter-end dialog that the story opens
// when a chapter ends and steps until the player has answered. Both belong
// to the script manager while they exist. So far neither has a screen: the
// mode dialog is never busy, and the chapter-end dialog answers with its own
// value at its first update.
#include <cstdint>

class ModeDialog {
 public:
  static constexpr int32_t kTextCapacity = 256;  // UTF-16 units with the terminator

  // The text is copied (cut at the capacity); null is an empty text.
  ModeDialog(int32_t value, const char16_t* text);
  void Update() {}
  // Nonzero while it animates or waits for the player.
  int32_t IsBusy() const { return 0; }
  int32_t GetValue() const { return value_; }
  const char16_t* GetText() const { return text_; }

 private:
  int32_t value_;
  char16_t text_[kTextCapacity] = {};
};

class ChapterEndDialog {
 public:
  static constexpr int32_t kNoResult = -2;

  explicit ChapterEndDialog(int32_t value) : value_(value) {}
  void Update() { result_ = value_; }
  // kNoResult while it runs; then the answer (-1 ends the story).
  int32_t GetResult() const { return result_; }
  int32_t GetValue() const { return value_; }

 private:
  int32_t value_;
  int32_t result_ = kNoResult;
};
