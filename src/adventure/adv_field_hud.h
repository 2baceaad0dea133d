#pragma once
// AdvFieldHud: the exploration heads-up display, 34 flash players driven as
// one object. Slots 0-16: what the pointer aims at (search cursor, name,
// target mark, decided-target marks, object actions), the camera-turn
// arrows and their limit marks, the medals, the minimap and the button
// guide (adv_field_hud.cpp: slots, medals, guide; adv_field_hud_target.cpp:
// the pointer and arrows; adv_field_hud_map.cpp: the minimap). Slots 17-33:
// chapter 6's time limit, bond level, gun gauge, markers, damage effect and
// cut-in (adv_field_hud_chapter6.cpp).
//
// The facade owns one and steps it once a logic frame; the exploration code
// and the story drive it through the facade. Flash calls and what it reads
// of the story and world go through the links passed in (adv_field_hud_links.h).
#include <cstdint>

#include "adventure/adv_field_hud_links.h"
#include "flash/flash_slots.h"

class AdvFieldHud {
 public:
  static constexpr int32_t kSlotCount = 34;
  static constexpr int32_t kPathSize = 256;
  // Slot states.
  enum SlotState : int32_t {
    kNone = 0,
    kLoad = 1,
    kLoading = 2,
    kCopy = 3,
    kCopyLoading = 4,
    kReady = 5,
    kOneShot = 6,
    kCountUp = 7,
    kTarget = 8,
    kReleaseAfterOut = 9,
  };
  // Target modes.
  enum TargetMode : int32_t {
    kIdle = 0,
    kSearching = 1,
    kPointing = 2,
    kDecided = 3,
    kActionFirst = 4,
    kActionSecond = 5,
    kHidden = 6,
  };
  static constexpr int32_t kMarkers = 6;
  // The medals found at an object (its one-shot state while they show).
  static constexpr int32_t kSlotMedalGet = 9;

  AdvFieldHud(FlashSlots& flash, AdvFieldHudWorld& world);
  ~AdvFieldHud() { Release(); }
  AdvFieldHud(const AdvFieldHud&) = delete;
  AdvFieldHud& operator=(const AdvFieldHud&) = delete;

  // Releases every player and starts again, loading as a new HUD does.
  void SetLinks(FlashSlots& flash, AdvFieldHudWorld& world);

  // Once a logic frame: slot steps, the chapter-6 layer, the target, the
  // arrows, the map, then visibility by the exploring flag.
  void Update();
  void Release();
  int32_t IsAllLoaded() const;

  // ---- The pointer and its target (adv_field_hud_target.cpp)
  void SetTargetInfo(int32_t mode, float x, float y, int32_t focus, int32_t kind, int32_t id);
  void SetActionSpeed(float speed);
  void SetCameraArrows(int32_t shown, int32_t up, int32_t down, int32_t left, int32_t right);
  int32_t IsTargetBusy() const { return target_busy_; }
  int32_t IsActionHit() const { return action_hit_; }

  // ---- Medals and guide (adv_field_hud.cpp). ShowMedalGet returns the amount taken.
  int32_t ShowMedalGet(int32_t object, float x, float y);
  void ShowMedalTotal(int32_t count);
  void ShowGuide(int32_t on);

  // ---- The minimap (adv_field_hud_map.cpp)
  void SetMap(int32_t map_id);

  // ---- Chapter 6 (adv_field_hud_chapter6.cpp)
  void Chapter6Command(int32_t command);
  void SetFieldMarker(int32_t index, int32_t kind, float x, float y);
  void SetGunGauge(float value);
  void SetDamageEffect(int32_t on);
  void AddDamageLevel(int32_t delta);
  int32_t IsCutInEnded() const;

  // ---- What tests and the facade read
  int32_t GetSlotState(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? states_[slot] : kNone; }
  int32_t GetFlashSlot(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? flash_slots_[slot] : -1; }
  int32_t GetTargetMode() const { return target_mode_; }
  int32_t GetPointedKind() const { return pointed_kind_; }
  float GetActionAngle() const { return action_angle_; }
  int32_t GetMapMode() const { return map_mode_; }
  int32_t GetMapIndex() const { return map_index_; }
  int32_t IsHudShown() const { return hud_shown_; }
  int32_t GetPhase() const { return phase_; }
  int32_t GetDamageLevel() const { return damage_level_; }
  int32_t GetMarkerKind(int32_t index) const { return index >= 0 && index < kMarkers ? marker_kind_[index] : -1; }

 private:
  bool _Ready(int32_t slot) const { return states_[slot] >= kReady; }
  // Plays the label on the HUD slot when it has a player.
  void _Play(int32_t slot, const char* label);
  void _ReleaseSlot(int32_t slot);
  void _StepSlot(int32_t slot);
  void _SetUpLoaded(int32_t slot);
  void _PutDigits(int32_t slot, int32_t count);
  void _PutGuideTexts(int32_t slot);
  void _ApplyVisibility();
  // adv_field_hud_target.cpp
  void _UpdateTarget();
  void _UpdateTheme();
  void _UpdateArrows();
  void _PlacePointer(float x, float y, int32_t focus);
  void _ReportName();
  // adv_field_hud_map.cpp
  void _UpdateMap();
  void _MapIn();
  void _MapOut();
  void _DrawMap();
  void _DrawRooms();
  // adv_field_hud_chapter6.cpp
  void _UpdateChapter6();
  void _UpdateBond(AdvChapter6Values& values);
  void _UpdateTimeLimit(AdvChapter6Values& values);
  void _UpdateGun(AdvChapter6Values& values);
  void _PlayDamageLabel();
  void _ClearChapter6(AdvChapter6Values& values);

  FlashSlots* flash_;
  AdvFieldHudWorld* world_;
  int32_t flash_slots_[kSlotCount];
  int32_t states_[kSlotCount];
  char paths_[kSlotCount][kPathSize] = {};

  // Target.
  int32_t pointed_chara_ = -1, pointed_object_ = -1, target_mode_ = kIdle;
  float pointer_x_ = 0.0f, pointer_y_ = 0.0f;
  int32_t focus_ = 0, target_busy_ = 0, pointer_moving_ = 0;
  int32_t action_running_ = 0, action_hit_ = 0, action_hit_seen_ = 0, ok_played_ = 0;
  int32_t name_shown_ = 0, pointed_kind_ = 0, pointed_once_ = 0;
  float action_angle_ = 0.0f;
  int16_t theme_ = -1;
  char16_t name_[64] = {};
  // Camera arrows: shown, then up, down, left, right (1 = can turn).
  int32_t arrows_shown_ = 0, arrows_[4] = {1, 1, 1, 1};
  int32_t medal_count_ = 0, medal_total_ = 0;
  // Map.
  int32_t map_mode_ = 0, map_index_ = -1, hud_shown_ = 0, map_countdown_ = 0;
  AdvFieldHudDot dots_[AdvFieldHudWorld::kMaxDots];
  int32_t dot_count_ = 0;
  // Chapter 6.
  int32_t marker_kind_[kMarkers];
  float marker_x_[kMarkers] = {}, marker_y_[kMarkers] = {};
  int32_t minutes_seen_ = 0, limit_minutes_ = 0, phase_ = -1, bond_shown_level_ = -1;
  float gauge_ = 0.0f;
  int32_t gauge_full_ = 0, charge_shown_ = 0, bond_shown_ = 0, gun_shown_ = 0;
  int32_t damage_on_ = 0, damage_level_ = 0, zero_limit_logged_ = 0;
  // Guide lines kept for the flash dictionary until the next window frame.
  const char16_t* guide_[3] = {};
  // The last label asked of a slot while its package still loaded: played
  // once it is in, so that a slow load never leaves a part of the HUD out.
  static constexpr int32_t kLabelSize = 32;
  char pending_labels_[kSlotCount][kLabelSize] = {};
  void _KeepLabel(int32_t slot, const char* label);
  void _CatchUp(int32_t slot);
  // adv_field_hud_target.cpp: the name and the pointer's place, for a part that came in late.
  void _CatchUpTarget(int32_t slot);
};
