#pragma once
// The argument battle's flash player in the game: the flash manager's slots
// (group 13; once loaded, the file's layer, priority and 50 sprite labels),
// labels played by name, parts reached as named children. A file that cannot
// be loaded counts as settled and draws nothing; instances of a library are
// drawn in the 3D scene at their own placement. Logic thread only.
#include <cstdint>

#include "flash/flash_slots.h"
#include "trial_minigames/theory_arming_flash_set.h"

class GameTheoryArmingFlash final : public TheoryArmingFlash {
 public:
  explicit GameTheoryArmingFlash(FlashSlots& slots) : slots_(slots) {}

  int32_t Load(const char* path, int32_t layer, int32_t priority) override;
  bool IsLoaded(int32_t flash) override;
  void Play(int32_t flash, const char* label) override {
    _Settle3d(flash);
    slots_.GotoLabelName(flash, label, 0);
  }
  bool IsPlayEnd(int32_t flash) override { return slots_.IsFailed(flash) || slots_.IsPlayEnd(flash); }
  void SetPartFrame(int32_t flash, const char* part, int32_t frame) override {
    slots_.SetChildTextureIndex(flash, part, frame);
  }
  void SetPartVisible(int32_t flash, const char* part, bool visible) override {
    slots_.SetChildVisible(flash, part, visible ? 1 : 0);
  }
  void SetPartOffset(int32_t flash, const char* part, float x, float y) override {
    slots_.SetChildPosition(flash, part, x, y);
  }
  void Place(int32_t flash, float x, float y, float scale_x, float scale_y) override {
    slots_.SetPosition(flash, x, y);
    slots_.SetScale(flash, scale_x, scale_y);
  }
  void SetVisible(int32_t flash, bool visible) override;
  void SetPartPackageTexture(int32_t flash, const char* part, const char* package, const char* texture) override {
    slots_.SetChildPackageTextureByName(flash, part, package, texture);
  }
  void Release(int32_t flash) override {
    if (flash >= 0 && flash < kSlots) pending_3d_[flash] = Pending3d{};
    slots_.Release(flash);
  }
  void CreateTextDictionary(int32_t flash, int32_t capacity) override { slots_.CreateTextDictionary(flash, capacity); }
  void SetDictionaryText(int32_t flash, const char* key, const char16_t* text) override;
  // Drawn in the 3D scene with the depth test, on the library's data and
  // textures. An instance's player is made on the window thread, and what is
  // asked of a slot before it has one goes nowhere: its layer, priority, 3D
  // switches and last placement are kept and given to it by the first call
  // on the slot (Place3d, Play, SetVisible) that finds it loaded. An
  // instance stays hidden until it has been placed: unplaced it would stand
  // at the world's origin.
  int32_t CreateInstance(int32_t library, int32_t layer, int32_t priority) override;
  void Place3d(int32_t flash, const float (&position)[3], const float (&rotation)[3],
               const float (&scale)[3]) override;

 private:
  struct Pending3d {
    bool tracked = false;  // an instance of ours
    bool waiting = false;  // its player not seen loaded yet
    bool placed = false;
    bool visible = true;  // as last asked
    int16_t layer = -1;
    int32_t priority = 0;
    float position[4] = {0, 0, 0, 1};
    float angles[4] = {};
    float scale[4] = {1, 1, 1, 1};
  };
  void _Settle3d(int32_t flash);

  static constexpr int32_t kGroup = 13;
  static constexpr int32_t kSlots = 512;
  FlashSlots& slots_;
  // The layer and priority a loading slot takes once loaded (-1: applied).
  int16_t layers_[kSlots] = {};
  int32_t priorities_[kSlots] = {};
  bool pending_[kSlots] = {};
  Pending3d pending_3d_[kSlots];
};
