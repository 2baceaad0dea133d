#pragma once
// CharaMotion: the pose and motion controller of a character model (its
// "AI"): the idle and battle motions it plays, the modes the story switches
// it into (stop, move, search, the two route modes) with their values, a
// queue of up to ten steps (stand and wait, or walk to a place) that it runs
// in a loop once started, a pause and the dead animation. The motions
// themselves come with the model renderer's motion files: the controller
// keeps what it was told so a later renderer can play it and tests can read
// it.
#include <cstdint>

class CharaModel;

class CharaMotion {
 public:
  static constexpr int32_t kStepCount = 10;
  static constexpr int32_t kValueCount = 8;
  // A y of this or below keeps the character where it stands.
  static constexpr float kKeepPlaceY = -1000.0f;

  enum Mode : int32_t { kModeNone = 0, kModeStop = 1, kModeMove = 2, kModeSearch = 3, kModeRoute = 4 };
  enum StepKind : int32_t { kStepNone = 0, kStepWait = 1, kStepMove = 2 };

  struct Step {
    int32_t kind = kStepNone;
    int32_t motion = 0;
    int32_t time = 0;  // frames to wait (kStepWait)
    float position[3] = {};
    bool keep_place = false;
  };

  explicit CharaMotion(CharaModel* owner) : owner_(owner) {}

  // The step queue (a step above 9 is ignored; a point the stage lacks too).
  void QueueWaitStep(int32_t step, int32_t motion, int32_t time, float x, float y, float z);
  void QueueWaitStepAtKey(int32_t step, int32_t motion, int32_t time, int32_t point);
  void QueueMoveStep(int32_t step, int32_t motion, float x, float y, float z);
  void QueueMoveStepToKey(int32_t step, int32_t motion, int32_t point);
  // Runs the stored steps from step 0, starting again after the last; 0 when
  // none is stored.
  int32_t StartQueue();
  const Step& GetStep(int32_t step) const;
  bool IsQueueRunning() const { return queue_running_; }

  // Modes with the values they are passed.
  void SetStop(int32_t value);
  void SetMove(int32_t a, int32_t b);
  void SetSearch(int32_t a, int32_t b, int32_t c);
  void SetWalk(const int32_t (&values)[kValueCount]);
  void SetRun(const int32_t (&values)[kValueCount]);
  int32_t GetMode() const { return mode_; }
  // Mode 4: 1 walking the route, 2 running it.
  int32_t GetRouteKind() const { return route_kind_; }
  const int32_t* GetModeValues() const { return mode_values_; }

  // Idle motion n; a speed of 0 or more also sets the playback speed.
  void SetIdle(int32_t motion, float speed);
  // Takes the position and heading of the stage's point (-1 or a missing
  // point: the place stays) and plays the motion there.
  void SetAnim(int32_t motion, int32_t point);
  // The same, the motion played by the model's alternative controller.
  void SetRobotAnim(int32_t motion, int32_t point);
  int32_t GetMotion() const { return motion_; }
  float GetSpeed() const { return speed_; }

  // Pauses (1) or resumes (0); ignored when unchanged.
  void SetPause(int32_t on);
  int32_t IsPaused() const { return paused_; }
  // The manager's hold during a movie.
  void SetHold(int32_t value) { hold_ = value; }
  int32_t GetHold() const { return hold_; }

  // The dead animation; without motion data it has finished once started.
  void StartDeadAnim() { dead_anim_ = 1; }
  bool IsDeadAnimDone() const { return dead_anim_ != 0; }
  int32_t HasStartedDeadAnim() const { return dead_anim_; }

 private:
  Step* _Step(int32_t step) { return step >= 0 && step < kStepCount ? &steps_[step] : nullptr; }

  CharaModel* owner_;
  Step steps_[kStepCount];
  bool queue_running_ = false;
  int32_t mode_ = kModeNone;
  int32_t route_kind_ = 0;
  int32_t mode_values_[kValueCount] = {};
  int32_t motion_ = -1;
  float speed_ = 1.0f;
  int32_t paused_ = 0;
  int32_t hold_ = 0;
  int32_t dead_anim_ = 0;
};
