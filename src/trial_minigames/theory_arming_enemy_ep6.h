#pragma once
// TheoryArmingEnemyEp6: the chapter-6 opponent, a character model of the
// courtroom, and the camera that frames it. Moves come from the "MOVE%03d"
// rows of "theory_move_pattern_ep6.dat": the model eases from where it was
// (a half sine), the camera follows linearly, a row's motion plays once and
// hands over to the standing motion; the intro camera swings in over the
// frames the trial gives. What it drives goes through a
// TheoryArmingOpponentModel (the model of a slot and camera 0 in the game;
// no model in the base, so nothing is placed).
#include <cstdint>

class TheoryArmingHost;
class TheoryMovePatternEp6Table;

struct TheoryArmingCamera {
  float position[3] = {};
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f, fov = 0.0f;
};

class TheoryArmingOpponentModel {
 public:
  virtual ~TheoryArmingOpponentModel() = default;
  virtual bool Exists(int32_t /*slot*/) { return false; }
  virtual void Place(int32_t /*slot*/, const float (& /*position*/)[3], const float (& /*angles*/)[3]) {}
  virtual void SetLight(int32_t /*slot*/, int32_t /*reflect*/, int32_t /*number*/) {}
  // The model's extra motion and whether it has ended (true when none plays).
  virtual void StartMotion(int32_t /*slot*/, int32_t /*motion*/) {}
  virtual bool IsMotionEnded(int32_t /*slot*/) { return true; }
  virtual void SetSpeed(int32_t /*slot*/, float /*speed*/) {}
  // Camera 0 takes these at once (0-frame tweens).
  virtual void SetCamera(const TheoryArmingCamera& /*camera*/) {}
  // The world position of a joint of the model (false: no model or no such
  // joint) and camera 0's position.
  virtual bool GetJointPosition(int32_t /*slot*/, const char* /*joint*/, float (& /*out*/)[3]) { return false; }
  virtual void GetCameraPosition(float (&out)[3]) { out[0] = out[1] = out[2] = 0.0f; }
};

class TheoryArmingEnemyEp6 {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kReady = 2, kShown = 3 };
  static constexpr int32_t kStandMotion = 4;
  static constexpr int32_t kBreakMotion = 11;
  static constexpr int32_t kFinalMotion = 12;
  static constexpr int32_t kMotionLimit = 120;

  TheoryArmingEnemyEp6(TheoryArmingHost& host, TheoryArmingOpponentModel& model) : host_(host), model_(model) {}
  virtual ~TheoryArmingEnemyEp6() = default;

  void SetModelSlot(int32_t slot) { slot_ = slot; }
  void Load() { state_ = kReady; }
  bool IsReady() const { return state_ == kReady; }
  void Show() { state_ = kShown; }
  // Row "MOVE000": from and to are the row's values; without a model only
  // its camera (the opponent stays at the origin).
  void Place(const TheoryMovePatternEp6Table& moves);
  // Row "MOVE%03d"; a row the table lacks leaves the opponent where it is.
  void StartMove(const TheoryMovePatternEp6Table& moves, int32_t move);
  void StartIntro(int32_t frames);
  void Break();
  void Final();
  void Update();
  bool IsMotionDone() const;

  const float* GetPosition() const { return position_; }
  const float* GetAngles() const { return angles_; }
  const TheoryArmingCamera& GetCamera() const { return camera_; }
  bool IsIntroRunning() const { return intro_running_ != 0; }

 private:
  struct Values {
    float position[3] = {};
    float angles[3] = {};
    TheoryArmingCamera camera;
  };
  void _StartMotion(int32_t motion, float speed);
  void _UpdateMove();

  TheoryArmingHost& host_;
  TheoryArmingOpponentModel& model_;
  int32_t state_ = kIdle;
  float position_[3] = {};
  float angles_[3] = {};
  int32_t move_frames_ = 0;
  Values from_, to_;
  int32_t motion_playing_ = 0;
  int32_t motion_frames_ = 0;
  int32_t move_frame_ = 0;
  int32_t slot_ = -1;
  TheoryArmingCamera camera_;
  int32_t intro_running_ = 0;
  int32_t intro_frames_ = 0;
  int32_t intro_frame_ = 0;
};
