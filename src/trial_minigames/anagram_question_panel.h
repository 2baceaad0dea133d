#pragma once
// The question box at the top of the anagram, with its guide line that the
// player opens and closes (text table 30, lines 11 and 12).
#include <cstddef>
#include <cstdint>

class AnagramHost;
class FlashSlots;
class Kt2ResourceFile;

class AnagramQuestionPanel {
 public:
  enum State : int32_t { kIdle = 0, kSetUp = 1, kLoading = 2, kPlaced = 3, kShowRequested = 4, kShown = 5, kReleasing = 6 };
  static constexpr int32_t kGuideTable = 30;
  static constexpr int32_t kGuideClosedLine = 11, kGuideOpenLine = 12;

  AnagramQuestionPanel() = default;
  AnagramQuestionPanel(const AnagramQuestionPanel&) = delete;
  AnagramQuestionPanel& operator=(const AnagramQuestionPanel&) = delete;

  void Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  void Setup(const char16_t* question);
  void Step(AnagramHost& host);
  void Show(AnagramHost& host);
  void OpenGuide(AnagramHost& host);
  // Closing a closed guide changes nothing.
  void CloseGuide(AnagramHost& host);
  void Hide(AnagramHost& host);
  void Destroy(AnagramHost& host);
  bool IsIdle() const { return state_ == kIdle; }
  bool IsGuideOpen() const { return guide_open_; }
  int32_t GetSlot() const { return slot_; }

 private:
  void _SetGuide(AnagramHost& host, int32_t line);

  int32_t state_ = kIdle;
  int32_t slot_ = -1;
  const char16_t* question_ = nullptr;
  bool guide_open_ = false;
};
