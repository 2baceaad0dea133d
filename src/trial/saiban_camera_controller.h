#pragma once
// One courtroom camera: plays a camera pattern, a chain of up to ten rows of
// the camera table (each a move from a start pose to an end pose, around the
// ring from a character's seat or from the character's own body), and sets
// its game camera every frame. Made three times by SaibanCameraDirector,
// which steps it.
//
// Logic thread only.
#include <atomic>
#include <cstdint>

class SaibanCameraDirector;
class DataTableRow;
struct SaibanCharaView;

// One pose; the row values after conversion.
struct SaibanCameraPose {
  float target[3] = {};
  float eye[3] = {};
  float rot = 0.0f, rot_z = 0.0f, height = 0.0f, len = 0.0f, fovy = 0.0f, up = 0.0f, pos = 0.0f;
  int32_t dof = 0;
};

class SaibanCameraController {
 public:
  static constexpr int32_t kChainLength = 10;
  enum Interpolation : int32_t { kLinear = 0, kSineOut = 1 };
  enum Type : int32_t { kRingShot = 0, kCharacterShot = 1 };

  SaibanCameraController(SaibanCameraDirector& director, int32_t index);
  SaibanCameraController(const SaibanCameraController&) = delete;
  SaibanCameraController& operator=(const SaibanCameraController&) = delete;

  // Plays `pattern` and the rows it chains to; nothing while the director is
  // disabled, nor for a pattern without a row (logged). A negative character
  // keeps the one before.
  void Start(int32_t character, int32_t pattern, float speed, int32_t lead_in, int32_t interpolation,
             float lead_in_frames, int32_t follow);
  // A shake that fades out over the frames (frames of 0 or less: full
  // strength until replaced); RestartShake keeps the amplitude.
  void SetShake(int32_t frames, float amplitude);
  void RestartShake(int32_t frames);
  void SetTimeScale(float scale) { time_scale_ = scale; }

  // One frame: advance, re-aim, interpolate, shake, and set the game camera.
  void Update();
  // Every courtroom camera holds the first pose of what it plays and does not
  // shake (the game's "--still-stages": a picture of a trial scene is then the
  // same however many frames its packages took to load). Nothing in the trial
  // waits on a camera's move, so only the pictures change.
  static void SetMovesHeld(bool held) { moves_held_.store(held); }

  int32_t GetType() const { return type_; }
  int32_t IsActive() const { return active_; }
  int32_t IsFinished() const { return finished_; }
  int32_t IsLeadIn() const { return lead_in_; }
  int32_t IsLooping() const { return looping_; }
  int32_t GetInterpolation() const { return interpolation_; }
  int32_t GetCharacter() const { return character_; }
  int32_t GetChain(int32_t i) const { return i >= 0 && i < kChainLength ? chain_[i] : -1; }
  int32_t GetChainIndex() const { return chain_index_; }
  float GetCounter() const { return counter_; }
  float GetDuration() const { return duration_; }
  float GetShakeAmplitude() const { return shake_current_; }
  const SaibanCameraPose& GetCurrent() const { return current_; }
  const SaibanCameraPose& GetStartPose() const { return start_; }
  const SaibanCameraPose& GetEndPose() const { return end_; }

 private:
  bool _Character(SaibanCharaView* out) const;
  float _RingAngle() const;
  SaibanCameraPose _RowPose(const DataTableRow& row, bool end) const;
  void _Convert(SaibanCameraPose* pose);
  void _StartRow(int32_t pattern, int32_t character);
  void _StartLeadIn(float duration);
  void _SetSegment(const SaibanCameraPose& start, const SaibanCameraPose& end, float duration);
  void _Advance();
  // Past the chain's last row: hold it, or repeat it when it loops.
  void _EndChain();
  // Entry i names a pattern without a row: the chain ends before it (logged).
  void _EndChainBefore(int32_t i);
  void _Reaim();
  void _Interpolate();
  void _Shake();
  void _Apply();

  SaibanCameraDirector& director_;
  int32_t type_ = kRingShot;
  int32_t index_;
  int32_t active_ = 0;
  int32_t interpolation_ = kLinear;
  int32_t character_ = -1;
  int32_t position_number_ = -1;
  int32_t follow_ = 1;
  float reference_height_ = 0.0f;
  int32_t chain_[kChainLength] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t chain_index_ = 0;
  int32_t lead_in_ = 0;
  int32_t looping_ = 0;
  int32_t finished_ = 0;
  SaibanCameraPose current_, start_, end_;
  float counter_ = 0.0f, duration_ = 0.0f;
  float speed_ = 1.0f;
  float time_scale_ = 1.0f;
  float shake_remaining_ = 0.0f, shake_total_ = 0.0f, shake_current_ = 0.0f, shake_amplitude_ = 0.0f;
  static inline std::atomic<bool> moves_held_{false};
};
