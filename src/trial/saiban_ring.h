#pragma once
// SaibanRing: the courtroom's ring model, which turns slowly about the
// vertical axis while the trial runs. On the logic thread it loads the ring
// package of the text language ("model/trial/model_trial_%s.ktc"), has the
// window thread make the model task (SaibanRingModelTask), shows and turns
// the model, and releases everything again. The trial controller drives it:
// Load, wait for IsReady, Show; at the end Release and wait for IsIdle.
//
// States: 0 idle, 1 load requested, 2 loading, 3 ready, 4 release requested,
// 5 releasing. The package is released only 5 window frames after the model
// (TickRelease counts them), so the window thread never draws from freed data.
// A package that can never load makes the ring ready with nothing to show
// (logged), so the trial is not held.
//
// Logic thread, except TickRelease and the task hand-over (window thread).
#include <atomic>
#include <cstdint>

#include "trial/saiban_court_part.h"
#include "trial/saiban_ring_host.h"

class SaibanRingModelTask;

class SaibanRing final : public SaibanCourtPart {
 public:
  enum State : int32_t {
    kIdle = 0,
    kLoadRequested = 1,
    kLoading = 2,
    kReady = 3,
    kReleaseRequested = 4,
    kReleasing = 5,
  };
  static constexpr int32_t kReleaseFrames = 5;
  static constexpr int32_t kPackageNameSize = 64;
  static constexpr int32_t kPackageCategory = 3;
  static constexpr float kTurnSpeed = 0.05f;  // degrees per logic frame
  static constexpr const char* kModelFile = "classTrial_ring.srd";
  static constexpr const char* kShaderFile = "classTrial_ring_shader.srd";

  explicit SaibanRing(SaibanRingHost& host) : host_(&host) {}
  ~SaibanRing() override = default;
  SaibanRing(const SaibanRing&) = delete;
  SaibanRing& operator=(const SaibanRing&) = delete;

  void Load() {
    if (state_ == kIdle) state_ = kLoadRequested;
  }
  bool IsReady() const { return state_ == kReady; }
  // Shows the ring (and lets it turn); the controller calls it once IsReady holds.
  void Show() { shown_ = 1; }
  void Release() {
    if (state_ == kReady) state_ = kReleaseRequested;
  }
  bool IsIdle() const { return state_ == kIdle; }
  void Update() override;

  // Window thread, once a frame: counts the release down.
  void TickRelease();
  // Window thread, from the ring's commands: the task made by the create
  // command; the release command takes it back and starts the countdown.
  void SetTask(SaibanRingModelTask* task) { task_.store(task); }
  SaibanRingModelTask* GetTask() const { return task_.load(); }
  SaibanRingModelTask* TakeTaskForRelease();

  // The look, as the trial may set it.
  void SetColour(float r, float g, float b, float a);
  void SetHeight(float height) { height_ = height; }
  void SetScale(float scale) { scale_ = scale; }
  // The turn: degrees a logic frame while shown, and where it stands (any
  // angle, brought into [0, 360) by the next turn).
  void SetTurnSpeed(float degrees) { turn_speed_ = degrees; }
  void SetAngle(float degrees) { angle_ = degrees; }

  int32_t GetState() const { return state_; }
  int32_t IsShown() const { return shown_; }
  float GetAngle() const { return angle_; }
  const char* GetPackageName() const { return package_name_; }
  // The last load failed; the ring was ready with nothing to show.
  bool HasFailed() const { return failed_; }
  bool HasTask() const { return task_.load() != nullptr; }

 private:
  void _RequestPackage();
  void _AwaitPackage();
  void _Turn();
  void _PostRelease();
  void _FinishRelease();
  // Ready without a model: a load that can never complete does not hold the trial.
  void _GiveUp(const char* why);

  SaibanRingHost* host_;
  // Written by the window thread's create command, read here.
  std::atomic<SaibanRingModelTask*> task_{nullptr};
  int32_t state_ = kIdle;
  // Set by the window thread when the countdown ends, polled here.
  std::atomic<int32_t> release_done_{0};
  // Window thread only: the release command starts it, TickRelease counts it.
  int32_t release_countdown_ = 0;
  int32_t shown_ = 0;
  float height_ = 1.5f;
  float scale_ = 1.5f;
  float colour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float turn_speed_ = kTurnSpeed;
  float angle_ = 0.0f;
  SaibanRingParams last_posted_;
  bool task_posted_ = false;  // a create command went out that no release has followed
  bool failed_ = false;
  char package_name_[kPackageNameSize] = {};
};
