#pragma once
// AdvGetNoticeScreen: one "you got it" notice, a present (kind 0) or a
// costume (kind 1): its flash and its picture package load, the notice slides
// in, waits for decide or cancel, slides out and lets both go. The item's
// name and picture number come from its table row through the story.
//
// Mended here: a notice flash that can never load ends the story with its
// error line (it held the notice, and the story, for ever); a missing picture
// package leaves the icon out.
#include <cstdint>

#include "adventure/adv_input.h"

class AdvPictures;
class AdvUiSound;
class FlashSlots;

// What a notice reads of the story and asks of the game; the base has no
// rows (no picture, no name), counts every present as obtained before and
// does nothing.
class AdvGetNoticeStory {
 public:
  virtual ~AdvGetNoticeStory() = default;
  // The picture number of the item's row (ItemTable, or KisekaeTable for a
  // costume); -1 without a row.
  virtual int32_t GetPictureNumber(int32_t /*kind*/, const char* /*label*/) const { return -1; }
  // The name of the same row; it stays valid while the notice shows.
  virtual const char16_t* GetName(int32_t /*kind*/, const char* /*label*/) const { return nullptr; }
  virtual bool IsItemUnobtained(const char* /*label*/) const { return false; }
  virtual const char* GetLanguageSuffix() const { return "US"; }
  virtual void ShowLoading(int32_t /*on*/) {}
  virtual void FailStory(const char* /*text*/) {}
};

class AdvGetNoticeScreen {
 public:
  enum Kind : int32_t { kPresent = 0, kCostume = 1 };
  static constexpr int32_t kLabelSize = 256;
  static constexpr int32_t kLoadGroup = 9;

  AdvGetNoticeScreen(int32_t kind, FlashSlots& flash, AdvPictures& pictures, AdvUiSound& sound,
                     AdvGetNoticeStory& story)
      : kind_(kind), flash_(flash), pictures_(pictures), sound_(sound), story_(story) {}
  ~AdvGetNoticeScreen() { Release(); }
  AdvGetNoticeScreen(const AdvGetNoticeScreen&) = delete;
  AdvGetNoticeScreen& operator=(const AdvGetNoticeScreen&) = delete;

  // Looks up the picture number and starts (step 1); the label is cut at 255 bytes.
  void Start(const char* label, int32_t priority);
  // True once the notice has closed (or could not show at all).
  bool Update(const AdvInput& input);
  void Release();

  int32_t GetStep() const { return step_; }
  // The last start found no flash player to show on (nothing to close).
  bool IsAbsent() const { return absent_; }
  int32_t GetPictureNumber() const { return picture_number_; }

 private:
  void _Draw();

  int32_t kind_;
  FlashSlots& flash_;
  AdvPictures& pictures_;
  AdvUiSound& sound_;
  AdvGetNoticeStory& story_;
  int32_t slot_ = -1;
  int32_t flash_state_ = 0;    // 1 request, 2 loading, 3 ready
  int32_t step_ = 0;
  int32_t pictures_handle_ = -1;
  int32_t picture_state_ = 0;  // 1 request, 2 loading, 3 ready, 0 none
  char label_[kLabelSize] = {};
  int32_t picture_number_ = -1;
  int32_t priority_ = 0;
  bool absent_ = false;
};
