#pragma once
// The catch cursor: a flash object that follows the aim cursor over the
// catch stage and plays its appear, idle, highlight, hit and leave looks.
// The game tells it each frame what lies under it (Update's kind). Its flash
// calls go through the FlashSlots the game passes in.
#include <cstddef>
#include <cstdint>

#include "trial/saiban_aim_cursor.h"
#include "trial/trial_hud_link.h"

class FlashSlots;
class Kt2ResourceFile;
class PadInputManager;

class CatchCursorHolder {
 public:
  enum LoadState : int32_t { kLoadIdle = 0, kLoadRequested = 1, kSettling = 2, kLoading = 3, kLoaded = 4, kReleaseRequested = 5 };
  enum AnimState : int32_t { kStopped = 0, kAppearing = 1, kMoving = 2, kHighlighted = 3, kHidden = 4, kHit = 5, kLeaving = 6 };
  // What lies under the cursor this frame.
  enum Kind : int32_t { kOverNothing = 0, kOverCatchable = 1, kNoControl = 2 };

  CatchCursorHolder();
  CatchCursorHolder(const CatchCursorHolder&) = delete;
  CatchCursorHolder& operator=(const CatchCursorHolder&) = delete;

  void Request();
  // Loads the cursor flash into the first free slot.
  void Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  void Step(FlashSlots& flash);
  void Appear(FlashSlots& flash);
  void Update(FlashSlots& flash, const PadInputManager& input, int32_t kind);
  void Hit(FlashSlots& flash);
  void Finish(FlashSlots& flash);
  void Release();
  bool IsIdle() const { return load_state_ == kLoadIdle; }
  // The slot, released when held (the game context's end).
  void Destroy(FlashSlots& flash);

  // The shown position relative to the screen centre: the games hit-test here.
  float GetX() const { return cursor_.shownX - SaibanAimCursor::kCentreX; }
  float GetY() const { return cursor_.shownY - SaibanAimCursor::kCentreY; }
  int32_t GetLoadState() const { return load_state_; }
  int32_t GetAnimState() const { return anim_state_; }
  int32_t GetSlot() const { return slot_; }
  SaibanAimCursor& GetCursor() { return cursor_; }

 private:
  void _Goto(FlashSlots& flash, uint32_t label);
  void _Reset();

  int32_t load_state_ = kLoadIdle;
  int32_t anim_state_ = kStopped;
  TrialHudLink no_hud_;  // the catch games show no debate reticle
  SaibanAimCursor cursor_;
  int32_t slot_ = -1;
};
