#pragma once
// The logic thread's side of the catch kit's tasks. A holder never touches
// its task: it posts commands (kernel/window_command_poster.h) that run on the
// window thread in posting order, and reads only its task pointer, which the
// creation command writes and the release command clears. The pointer lives
// in a MinigameTaskSlot: commands still queued when the holder goes write into
// its cell on the heap, which a command posted behind them frees.
//
// Holder states: 0 idle, 1 creation requested, 2 creating (the creation
// command posted), 3 waiting for the task, 4 start requested, 5 running (one
// command a frame), 6 releasing (waiting for the pointer to clear).
#include <cstdint>

#include "trial_minigames/catch_kit_host.h"
#include "trial_minigames/catch_kit_tasks.h"
#include "trial_minigames/minigame_task_slot.h"

template <class Task>
class CatchTaskHolder {
 public:
  enum State : int32_t {
    kIdle = 0,
    kRequested = 1,
    kCreating = 2,
    kWaiting = 3,
    kStartRequested = 4,
    kRunning = 5,
    kReleasing = 6,
  };

  CatchTaskHolder() = default;
  CatchTaskHolder(const CatchTaskHolder&) = delete;
  CatchTaskHolder& operator=(const CatchTaskHolder&) = delete;
  // The slot's end is posted: a task that a queued creation still makes is killed.
  virtual ~CatchTaskHolder() = default;

  void Request() { state_ = kRequested; }
  // One step of the state machine; every logic frame, whether or not it has work.
  void Step(CatchKitHost& host);
  bool IsIdle() const { return state_ == kIdle; }
  // Posts the kill; the state goes idle once the pointer is cleared.
  void Release();
  // The game context's end: kill a task still held (or still being made) and
  // forget it at once; the holder is idle with an empty slot.
  void Destroy();

  int32_t GetState() const { return state_; }
  Task* GetTask() const { return slot_.Get(); }

 protected:
  // The start command (first) or the per-frame one (later) of the kind.
  virtual void _PostFrame(bool first) = 0;
  int32_t state_ = kIdle;

 private:
  // Written by the creation and release commands on the window thread, read
  // on the logic thread.
  MinigameTaskSlot<Task> slot_;
};

class CatchCameraHolder final : public CatchTaskHolder<CatchCameraTask> {
 public:
  // From the next step on the camera is enabled every frame.
  void Start() { state_ = kStartRequested; }

 private:
  void _PostFrame(bool first) override;
};

class CatchBgHolder final : public CatchTaskHolder<CatchGameBgTask> {
 public:
  // Start requested; a posted command parses the key table image (which must
  // outlive the task) and sets the pictures.
  void SetData(const void* table_image, size_t table_size, Kt2ResourceFile* pictures);
  // Seconds the background's time gains each frame (1/60, or 1/120 at half speed).
  void SetTimeStep(float seconds) { time_step_ = seconds; }
  float GetTimeStep() const { return time_step_; }

 private:
  void _PostFrame(bool first) override;
  float time_step_ = 0.0f;
};

class CatchSpotHolder final : public CatchTaskHolder<CatchGameSpotTask> {
 public:
  enum SpotState : int32_t { kNotSet = 0, kClosed = 1, kOpening = 2, kClosing = 3 };

  void Request(float min_radius, float max_radius, float initial_speed, float shrink_speed);
  // Start requested, the spot closed; a posted command sets the picture.
  void SetTexture(Kt2ResourceFile* picture);
  // Restarts from the minimum radius.
  void Open();
  void Close() { spot_state_ = kClosing; }
  // Once per logic frame; the spot moves by a fixed 1/60 s whatever the step.
  void Update(float time_step);

  int32_t GetSpotState() const { return spot_state_; }
  float GetRadius() const { return radius_; }
  bool IsShown() const { return spot_state_ == kOpening || spot_state_ == kClosing; }

 private:
  void _PostFrame(bool first) override;
  int32_t spot_state_ = kNotSet;
  float grow_time_ = 0.0f;
  float radius_ = 0.0f;
  float min_radius_ = 0.0f, max_radius_ = 0.0f;
  float initial_speed_ = 0.0f, shrink_speed_ = 0.0f;
};

class CatchWaveHolder final : public CatchTaskHolder<CatchGameWaveTask> {
 public:
  enum WaveState : int32_t { kStopped = 0, kWaiting = 1, kSweeping = 2 };
  static constexpr float kStartPosition = -1472.0f;
  static constexpr float kSpeed = 1024.0f;  // pixels a second
  static constexpr const char* kCue = "Q7_SE_382";

  void Request();
  void SetTexture(Kt2ResourceFile* picture);
  // The first sweep starts at once; the interval runs from one start to the next.
  void Start(CatchKitHost& host, float interval);
  // A sweep in progress vanishes at once.
  void Stop() { wave_state_ = kStopped; }
  void Update(CatchKitHost& host, float time_step);

  int32_t GetWaveState() const { return wave_state_; }
  float GetPosition() const { return position_; }
  float GetIntervalTimer() const { return interval_timer_; }

 private:
  void _PostFrame(bool first) override;
  void _BeginSweep(CatchKitHost& host);
  int32_t wave_state_ = kStopped;
  float interval_ = 99999.0f;
  float interval_timer_ = 0.0f;
  float sweep_time_ = 0.0f;
  float position_ = 0.0f;
};
