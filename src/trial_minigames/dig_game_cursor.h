#pragma once
// The dig cursor: a flash that follows the aim cursor and changes its look
// with what lies under it. Aiming ("fl_aim") or the button look ("fl_bt") on
// the first frame the position stays put, moving ("fl_move") on the first
// frame it changes; after a hit the cursor stays put until the hit has played.
//
// States: 0 idle, 1 and 2 resetting, 3 loading, 4 loaded, 5 unloading.
// Looks: 0 off, 1 entering, 2 moving, 3 aiming, 4 button, 5 hit, 6 leaving.
// Its flash calls go through the FlashSlots the owner passes in.
#include <cstddef>
#include <cstdint>

#include "kernel/string_hash.h"
#include "trial/saiban_aim_cursor.h"
#include "trial/trial_hud_link.h"

class DigKitHost;
class FlashSlots;
class Kt2ResourceFile;
class PadInputManager;

class DigGameCursor {
 public:
  enum State : int32_t { kIdle = 0, kResetting = 1, kSettling = 2, kLoading = 3, kLoaded = 4, kUnloading = 5 };
  enum Look : int32_t { kOff = 0, kEntering = 1, kMoving = 2, kAiming = 3, kButton = 4, kHit = 5, kLeaving = 6 };
  // What lies under the cursor (the owner's mode): a piece that cannot be
  // removed, a removable piece, a covered picture, an uncovered picture.
  enum Mode : int32_t { kOverNothing = 0, kOverPiece = 1, kOverRemovable = 2, kOverCovered = 3, kOverUncovered = 4 };
  static constexpr const char* kButtonChild = "p_bt_04_sys_triangle";

  DigGameCursor();
  DigGameCursor(const DigGameCursor&) = delete;
  DigGameCursor& operator=(const DigGameCursor&) = delete;

  void Reset();
  void Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  void Step(FlashSlots& flash);
  void Unload() { state_ = kUnloading; }
  void Show(FlashSlots& flash);
  void Hit(FlashSlots& flash);
  void Leave(FlashSlots& flash);
  void Update(FlashSlots& flash, DigKitHost& host, const PadInputManager& input, int32_t mode);
  bool IsIdle() const { return state_ == kIdle; }
  // The slot, released when held (the owner's end).
  void Destroy(FlashSlots& flash);

  // Relative to the screen centre.
  float X() const { return cursor_.shownX - SaibanAimCursor::kCentreX; }
  float Y() const { return cursor_.shownY - SaibanAimCursor::kCentreY; }
  int32_t GetState() const { return state_; }
  int32_t GetLook() const { return look_; }
  int32_t GetSlot() const { return slot_; }
  int32_t GetStillCount() const { return still_; }
  SaibanAimCursor& GetCursor() { return cursor_; }

 private:
  void _Play(FlashSlots& flash, uint32_t label);

  int32_t state_ = kIdle;
  int32_t look_ = kOff;
  TrialHudLink no_hud_;  // the dig shows no debate reticle
  SaibanAimCursor cursor_;
  int32_t slot_ = -1;
  int32_t still_ = 0;
  float last_x_ = SaibanAimCursor::kCentreX, last_y_ = SaibanAimCursor::kCentreY;
};
