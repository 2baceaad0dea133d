#pragma once
// AdvKeyItemScreen: the story asks the player to use one of the key items the
// chapter handed out (up to four). The screen shows the items the story
// holds, moves a cursor over them (directions and the wheel), refuses a wrong
// item with a sound and its refusal label, and on the expected one plays the
// accept label, takes the item out of the story's list and lets the story go.
// Flash "flash/adv/adv_item.ktc" (load group 5) and the chapter's pictures
// "flash/adv/ktcpack/key_0<chapter>.ktc" (chapters 2-6).
//
// Mended here: a count above 4 is clamped (it shifted past the list), and an
// expected item the player does not hold ends the story with its error line
// (it kept the choice open for ever).
#include <cstdint>

#include "adventure/adv_input.h"

class AdvPictures;
class AdvUiSound;
class FlashSlots;

// What the screen reads and changes of the story; the base holds no items.
class AdvKeyItemStory {
 public:
  virtual ~AdvKeyItemStory() = default;
  virtual int32_t GetMode() const { return 0; }
  virtual bool IsEnabled() const { return false; }
  virtual int32_t GetChapter() const { return 0; }
  virtual int32_t GetCount() const { return 0; }
  virtual int32_t GetItem(int32_t /*index*/) const { return 0; }
  // Takes the first entry equal to `item` out of the list (those behind move up).
  virtual void RemoveItem(int32_t /*item*/) {}
  // The story's wait for the item ends.
  virtual void ClearWait() {}
  virtual int32_t GetWindowLook() const { return 0; }
  virtual bool IsMenuOpen() const { return false; }
  // Line `item` of the "KeyItem" text table; null without one.
  virtual const char16_t* GetGuideText(int32_t /*item*/) const { return nullptr; }
  virtual void FailStory(const char* /*text*/) {}
};

class AdvKeyItemScreen {
 public:
  static constexpr int32_t kResources = 6;  // the flash, then chapters 2-6' pictures
  static constexpr int32_t kMaxItems = 4;
  static constexpr int32_t kPriority = 1500;
  static constexpr int32_t kLoadGroup = 5;
  enum LoadState : int32_t {
    kNone = 0, kWanted = 1, kLoading = 2, kPackageRequested = 3, kPackageLoaded = 4,
    kIdle = 5, kChoosing = 7, kAccepted = 8,
  };
  enum Request : int32_t { kPrepare = 0, kClose = 1, kCloseInMode1 = 2, kChoose = 3 };

  AdvKeyItemScreen(FlashSlots& flash, AdvPictures& pictures, AdvUiSound& sound, AdvKeyItemStory& story)
      : flash_(flash), pictures_(pictures), sound_(&sound), story_(&story) {}
  ~AdvKeyItemScreen() { Release(); }
  AdvKeyItemScreen(const AdvKeyItemScreen&) = delete;
  AdvKeyItemScreen& operator=(const AdvKeyItemScreen&) = delete;

  // Ignored unless the story has a key-item mode, items and the enable flag.
  // True when a choose request was taken: the story waits until the item is
  // used (ClearWait). False for the others, and for a choose that was
  // ignored, failed the story or has no flash player to show on (no flash
  // manager): nothing to wait for then.
  bool DoRequest(int32_t request, int32_t value);
  void Update(const AdvInput& input);
  void Release();
  // What it plays sounds on and reads of the story, from the next call on.
  void SetSound(AdvUiSound& sound) { sound_ = &sound; }
  void SetStory(AdvKeyItemStory& story) { story_ = &story; }
  // No resource with a slot or a package is still loading.
  bool IsLoaded() const;

  int32_t GetLoadState(int32_t resource) const { return load_[resource]; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetItemCount() const { return item_count_; }
  int32_t GetSlot() const { return slot_; }

 private:
  void _Load();
  void _Choose(const AdvInput& input);
  void _Decide();
  void _Draw();
  void _ApplyLook();
  // The cursor's label of a group ("wait", "ok", "ng") for the item count.
  void _PlayCursorLabel(const char* group);
  void _Play(const char* label);

  FlashSlots& flash_;
  AdvPictures& pictures_;
  AdvUiSound* sound_;
  AdvKeyItemStory* story_;
  int32_t slot_ = -1;
  int32_t load_[kResources] = {};
  int32_t packages_[kResources] = {-1, -1, -1, -1, -1, -1};
  int32_t applied_look_ = -1;
  int32_t item_count_ = 0;
  int32_t cursor_ = -1;
  int32_t chapter_ = 0;
  int32_t expected_ = 0;
  bool pending_choose_ = false;
  bool absent_ = false;  // the load was refused: no flash manager
  int32_t pending_value_ = 0;
};
