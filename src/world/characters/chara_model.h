#pragma once
// CharaModel: one character model of the 3D stages, owned by a slot of
// CharaModelManager. It loads its parts and its animations (an animation is
// a costume or expression set of the character), shows them with display
// animations and fades, stands where the stage's position points say, and
// carries the fields the story writes directly (position, rotation, shown,
// selectable, the three model flags, the tint and the colour factor).
//
// The model renderer that draws it comes later: the model reports loaded
// (at once, or on the manager's next frame while the manager holds its
// background work) and keeps its state for that renderer and for tests.
#include <cstdint>

#include "world/characters/chara_model_extra_motion.h"
#include "world/characters/chara_motion.h"
#include "world/characters/chara_reaction.h"

class CharaModel {
 public:
  // Display animations play for this many frames at speed 1.
  static constexpr int32_t kAnimTypeFrames = 10;
  static constexpr int32_t kTintPartCount = 3;
  enum Fade : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeOut = 2 };

  CharaModel(int32_t chara, int32_t animation);
  CharaModel(const CharaModel&) = delete;
  CharaModel& operator=(const CharaModel&) = delete;
  ~CharaModel();

  int32_t GetCharaId() const { return chara_; }
  // Differs between any two models made in a run, so a slot's new model is
  // told from the one before even at the same address.
  uint32_t GetIdentity() const { return identity_; }

  // Loading: the parts, then animations on request.
  bool IsLoaded() const { return loaded_; }
  bool IsFailed() const { return failed_; }
  // Starts loading another animation (the flag is the game's 0); the model
  // keeps showing the applied one until ApplyAnimation.
  void LoadAnimation(int32_t chara, int32_t animation, int32_t flag);
  // True when no animation load is pending.
  bool IsAnimationLoaded() const { return pending_animation_ < 0 || pending_loaded_; }
  // Shows the loaded animation (the one asked for; another is ignored).
  void ApplyAnimation(int32_t chara, int32_t animation);
  // Drops a pending animation load.
  void CancelAnimationLoad(int32_t flag);
  int32_t GetAnimation() const { return animation_; }
  int32_t GetPendingAnimation() const { return pending_animation_; }
  // Loaded with no animation load pending.
  bool IsReady() const { return loaded_ && IsAnimationLoaded(); }

  // Display animations: type with speed (the story passes 1.0) and offset;
  // ignored while the model is being released.
  void StartAnimType(int32_t type, float speed, float offset);
  // Ends the display animation and restores the default display values.
  void ResetAnimType();
  bool IsAnimTypeDone() const { return anim_type_frames_ <= 0; }
  int32_t GetAnimType() const { return anim_type_; }

  // Fades: ignored while one runs; kind 1 in, 2 (or 3) out; the speed is in
  // sixtieths of the full fade per frame, and 0 or less ends it at once. The
  // fade waits `delay` sixtieths (delay / speed frames) before it moves.
  void StartFade(int32_t kind, float speed, float delay);
  bool IsFadeDone() const { return fade_ == kFadeNone; }
  int32_t GetFade() const { return fade_; }
  float GetAlpha() const { return alpha_; }

  // Reactions (chara_reaction.h): ignored once the model is being released;
  // starting one ends a running fade and shows the model fully.
  void StartReaction(int32_t kind, float speed, float delay);
  void StopReaction() { reaction_.Stop(); }
  bool IsReactionDone() const { return reaction_.IsDone(); }
  void SetReactionSpeed(float speed) { reaction_.SetSpeed(speed); }
  const CharaReaction& GetReaction() const { return reaction_; }

  // Plays the motion unless it is already the current one.
  void PlayMotion(int32_t motion, float speed, int32_t flag);
  int32_t GetPlayedMotion() const { return played_motion_; }
  float GetPlayedMotionSpeed() const { return played_motion_speed_; }

  // Which of the three views show the model (bit v: view v; all at first).
  // The cut-in screen leaves each panel's character alone in its view.
  static constexpr uint32_t kAllViews = 7u;
  void SetViewVisible(int32_t view, int32_t on) {
    if (view < 0 || view > 2) return;
    view_mask_ = on != 0 ? view_mask_ | (1u << view) : view_mask_ & ~(1u << view);
  }
  bool IsViewVisible(int32_t view) const { return view >= 0 && view <= 2 && (view_mask_ & (1u << view)) != 0; }
  void ShowInAllViews() { view_mask_ = kAllViews; }

  // Sets or clears bit 0-2 of the effect mask; bit -1 all three.
  void SetEffectBits(int32_t on, int32_t bit);
  uint32_t GetEffectBits() const { return effect_bits_; }

  // Position, rotation and the billboard flag from the stage's point table;
  // 0 (nothing changed) when the point is missing.
  int32_t SetPositionPoint(int32_t point);

  // The controllers: pose and motion (motion-file set 0, effect set 1 for a
  // battle, else 0), the robot's alternative one (motion set 1, effect set
  // 2), the costume-change overlay.
  void SetUpAiControl(int32_t battle);
  void SetUpRobotControl();
  void SetUpCostumeOverlay();
  CharaMotion* GetMotion() { return motion_; }
  CharaModelExtraMotion* GetExtraMotion() { return extra_motion_; }
  int32_t GetMotionSet() const { return motion_set_; }
  int32_t GetEffectSet() const { return effect_set_; }
  bool HasCostumeOverlay() const { return costume_overlay_; }

  // The speed of the pose controller; characters 35-39 also take the y
  // rotation as the controller's heading.
  void SetMoveSpeed(float x, float y, float z);
  const float* GetMoveSpeed() const { return move_speed_; }
  // The pose controller's heading (degrees).
  void SetHeading(float degrees) { heading_ = degrees; }
  float GetHeading() const { return heading_; }

  // Tint parts 0-2.
  void SelectTintPart(int32_t part, bool selected) {
    if (part >= 0 && part < kTintPartCount) tint_part_selected[part] = selected ? 1 : 0;
  }

  // One world frame: fades, reactions and display animations run on.
  void Frame();

  // The manager's side.
  void FinishLoads();
  void MarkFailed() { failed_ = true; }
  void BeginRelease() { releasing_ = true; }
  bool IsReleasing() const { return releasing_; }

  // Fields the story writes directly.
  float position[3] = {};
  float rotation[3] = {};  // degrees
  int32_t shown = 0;
  int32_t parts_shown[3] = {1, 1, 1};
  int32_t selectable = 1;
  int32_t model_flag = 0;      // "swUnnonFlg"
  int32_t hide_flag = 0;
  int32_t billboard_flag = 0;
  int32_t switch_flag = 0;     // set for an animation switch the player may not skip
  int32_t tint_flag = 0;
  float tint_color[4] = {};
  int32_t tint_part_selected[kTintPartCount] = {};
  float color_factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t costume_state = 0;  // "flgEmberlainCosplay"
  int32_t stand_object = -1;   // object id of the courtroom stand the character stands on

 private:
  uint32_t identity_;
  uint32_t view_mask_ = kAllViews;
  int32_t chara_;
  int32_t animation_;
  int32_t pending_animation_ = -1;
  bool pending_loaded_ = false;
  bool loaded_ = false;
  bool failed_ = false;
  bool releasing_ = false;
  int32_t anim_type_ = -1;
  int32_t anim_type_frames_ = 0;
  int32_t fade_ = kFadeNone;
  float fade_speed_ = 0.0f;
  float fade_progress_ = 0.0f;  // 0-60 units; negative while the delay runs
  float alpha_ = 1.0f;
  CharaReaction reaction_;
  int32_t played_motion_ = -1;
  float played_motion_speed_ = 1.0f;
  uint32_t effect_bits_ = 0;
  CharaMotion* motion_ = nullptr;
  CharaModelExtraMotion* extra_motion_ = nullptr;
  int32_t motion_set_ = -1;
  int32_t effect_set_ = -1;
  bool costume_overlay_ = false;
  float move_speed_[3] = {};
  float heading_ = 0.0f;
};
