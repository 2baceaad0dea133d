#pragma once
// DebateHud: the debates' effects and aiming aids over the courtroom: the
// aiming cursor and silencer charge, hit and miss effects, the bullet shot
// by weapon, noise hits, weak-spot markers, the lie gauge with its frame,
// the concentration look, the fast-forward mark, the panic debate's lines
// and word-off marks, and the rebuttal's pointer, position line, bombs and
// banners. 77 elements: 0-38 packages of their own, 39-76 named copies.
// Which load depends on the running debate's kind (Control mode 0).
//
// Every call checks its indexes and ignores what lies outside; an element
// that has not loaded (below state 5) is skipped.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"

class FlashSlots;

class DebateHud {
 public:
  static constexpr int32_t kElementCount = 77;
  static constexpr int32_t kPackages = 39;
  static constexpr int32_t kShots = 3;
  static constexpr int32_t kLabelCount = 52;
  enum Element : int32_t {
    kPointerLine = 0, kPointerIcon = 1, kPointerIconLarge = 2, kGuide = 3, kGuideLarge = 4, kGrenade = 5,
    kCursor = 6, kHit = 7, kConcentrate = 8, kVPoint = 9, kMiss = 10, kShot = 11, kHitNumber = 12,
    kShotgun = 13, kFastForward = 14, kNoiseMiss = 15, kNoiseHit = 16, kRefute = 17, kLieGauge = 18,
    kLieFrame = 19, kLieBack = 20, kPanicLine = 21, kWordOff = 22, kPositionLine = 23, kSlash = 24,
    kSlashLarge = 25, kBomb = 26, kBomb2 = 27, kFrame = 28, kBreak = 29, kRebuttalHit = 30, kRebuttalHitOk = 31,
    kRebuttalHitNg = 32, kCutIn = 33, kPush = 34,
  };
  // States beyond loading: 3/4 copy waiting and loading, 5 idle, 7 effect
  // requested, 8 playing once, 9 playing then released, 10 panic line shown,
  // 11 word-off shown, 12/13 playing out, 14 pointer shown, 15 push prompt
  // shown, 17 cursor waiting for the silencer's burst.
  enum State : int32_t { kIdle = 5, kRequested = 7, kOnce = 8, kOnceRelease = 9, kLineShown = 10, kWordShown = 11,
                         kOutBack = 12, kOutBackWord = 13, kPointerShown = 14, kPushShown = 15, kAfterGrenade = 17 };

  DebateHud(FlashSlots& flash, TrialHudStory& story);
  ~DebateHud() { ReleaseAll(); }
  DebateHud(const DebateHud&) = delete;
  DebateHud& operator=(const DebateHud&) = delete;

  void ReleaseAll();
  void Update();
  int32_t Control(int32_t mode);
  void PlayEvent(int32_t code);
  void PlayEffectAt(int32_t type, const float position[2], int32_t index);
  int32_t ShowHitNumber(const float position[2], int32_t value);
  void SetGrenadeCharge(float charge);
  void PlayLineLabel(int32_t n);
  void SetRebuttalGauge(float x);
  void SetPointer(int32_t type, float angle);
  void SetWordOff(int32_t index, int32_t layer, const char* label);
  void SetPanicLine(int32_t index, const float position[2], float angle, const char* label);
  void SetWeapon(int32_t weapon, float speed);
  void HideLieFrame();
  void SetLieGauge(float value);
  void SetLieMode(int32_t on);
  void ResetLieMode();
  void PlayLabelName(int32_t element, const char* label, int32_t play);
  int32_t IsReady() const;
  int32_t IsCutInFree(int32_t code) const;
  int32_t IsGrenadeIdle() const { return elements_[kCursor].state != kAfterGrenade ? 1 : 0; }
  // 1 when shot `index` (0-2) has no effect pending (also outside them).
  int32_t IsEffectDone(int32_t index) const;
  int32_t GetLineSide() const { return line_side_; }
  float GetLieGaugeValue() const { return lie_gauge_; }
  int32_t GetLieMode() const { return lie_; }

  int32_t GetState(int32_t e) const { return _In(e) ? elements_[e].state : -1; }
  int32_t GetSlot(int32_t e) const { return _In(e) ? elements_[e].slot : -1; }
  float GetRebuttalGauge() const { return gauge_; }
  // The shot's rotation for a point of the screen: towards the gun at its
  // right edge, quarter-turned; defined at x = 1920 too.
  static float ShotAngle(float x, float y);
  static const char* LabelName(int32_t n);

 private:
  static bool _In(int32_t e) { return e >= 0 && e < kElementCount; }
  void _Step(int32_t e);
  void _Loaded(int32_t e);
  void _Ended(int32_t e);
  void _PlayLabel(int32_t e, int32_t n);
  void _PlayName(int32_t e, const char* label);
  void _Trigger(int32_t e, const float position[2]);
  void _Colour(int32_t e, int32_t index);
  void _Place(int32_t e, float x, float y);
  bool _Ready(int32_t e) const { return _In(e) && elements_[e].state >= kIdle && elements_[e].slot >= 0; }
  void _ResetShared();
  void _LieGaugeDisplay();
  void _GrenadeDisplay();
  void _ShotImage(int32_t e);
  void _PushGlyphs(int32_t e);
  bool _Doutanuki() const { return story_->IsSkillEquipped("DOUTANUKI"); }

  FlashSlots* flash_;
  TrialHudStory* story_;
  TrialHudElement elements_[kElementCount];
  int32_t cursor_mode_ = 0;
  int32_t noise_hits_ = 0, noise_misses_ = 0, shotgun_ = 0;
  int32_t shot_pending_[kShots] = {};
  int32_t refute_label_ = 0;
  int32_t panic_shown_[2] = {};
  float panic_at_[2][2] = {};
  float panic_angle_[2] = {};
  int32_t word_layer_[2] = {};
  int32_t word_shown_[2] = {};
  int32_t hit_numbers_ = 0;
  int32_t lie_ = 0;
  float lie_gauge_ = -1.0f;
  float cursor_at_[2] = {};
  float shot_at_[2] = {};
  int32_t lie_frame_hidden_ = 1;
  float grenade_ = -1.0f;
  float pointer_angle_ = 0.0f;
  float gauge_ = 50.0f;
  int32_t rebuttal_hits_ = 0, rebuttal_hits_ok_ = 0;
  float pointer_height_ = 0.0f;
  int32_t line_side_ = 0;
  int32_t weapon_ = 0;
  float shot_speed_ = 1.0f;
  int32_t concentration_ = 0;
};
