#pragma once
// SaibanManager: the courtroom of the class trial, its stage and seating,
// the criminal's voice, and one SaibanCamera per view (0-2) that the story
// aims at a character's seat and shakes. Made on first use, never deleted
// by the game (tests Destroy it). Until the courtroom renders, the manager
// keeps what the story asked for it and for tests.
//
// Logic thread only.
#include <cstdint>

#include "kernel/lazy_singleton.h"

class SaibanCamera {
 public:
  // Aims the camera at the character's seat over the frames. The blend is
  // dropped when the seat value is not the seat the camera stands at.
  void SetTarget(int32_t chara, int32_t seat, int32_t frames, int32_t blend, int32_t a, float b, int32_t c);
  // A shake over the frames (-1 endless); StopShake lets it end over the frames (0 at once).
  void StartShake(int32_t frames, float amplitude);
  void StopShake(int32_t frames);

  struct Target {
    int32_t chara = -1, seat = -1, frames = 0, blend = 0, count = 0;
  };
  const Target& GetTarget() const { return target_; }
  float GetShakeAmplitude() const { return shake_amplitude_; }
  int32_t GetShakeFrames() const { return shake_frames_; }

 private:
  Target target_;
  float shake_amplitude_ = 0.0f;
  int32_t shake_frames_ = 0;
};

class SaibanManager : public KtLazySingleton<SaibanManager> {
 public:
  static constexpr int32_t kViews = 3;
  static constexpr const char* kSingletonName = "SaibanManager";

  // The courtroom camera of view 0-2; null outside.
  SaibanCamera* GetCamera(int32_t view);

  // The courtroom set-up off (0) or on (1), the seating cleared before it is
  // rebuilt, the seat display mode, the seats' models released when a trial
  // scene ends, the criminal-voice name (at most 20 characters; null clears).
  struct Stage {
    int32_t stage = 0, seat_mode = 0, seat_resets = 0, seat_models = 1;
    char criminal_voice[21] = {};
  };
  void SetStage(int32_t on) { stage_.stage = on; }
  void ResetSeats() { ++stage_.seat_resets; }
  void SetSeatMode(int32_t mode) { stage_.seat_mode = mode; }
  void ClearSeatModels() { stage_.seat_models = 0; }
  void SetCriminalVoice(const char* name);
  const Stage& GetStage() const { return stage_; }

 private:
  friend class KtLazySingleton<SaibanManager>;
  SaibanManager() = default;
  SaibanCamera cameras_[kViews];
  Stage stage_;
};
