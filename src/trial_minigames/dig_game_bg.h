#pragma once
// The dig kit's background: one picture of the game's folder shown over the
// whole screen behind the grid, drawn in view 0 (behind the 2D layer) by a
// DigGameBgTask that the holder reaches only through posted commands.
//
// States: 0 idle, 1 set up, 2 loading the package, 3 creating the task,
// 4 first show frame, 5 shown, 6 finishing. A package still loading keeps the
// holder in state 2; one that failed to load is released and leaves it idle
// and failed, so the game ends on broken data rather than waiting for ever.
// The task pointer lives in a MinigameTaskSlot, whose cell on the heap the
// holder's end hands to a command behind those still queued (a creation writes
// into it after the holder may be gone).
#include <cstdint>
#include <string>

#include "kernel/task.h"
#include "trial_minigames/dig_kit_commands.h"
#include "trial_minigames/dig_kit_host.h"
#include "trial_minigames/minigame_task_slot.h"

class Kt2ResourceFile;

class DigGameBgTask : public KtTask {
 public:
  DigGameBgTask(KtTask* parent, DigKitHost* host) : KtTask(parent, "DigGameBgTask"), host_(host) {}
  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  void SetResource(Kt2ResourceFile* resource) { resource_ = resource; }
  int32_t GetEnabled() const { return enabled_; }
  Kt2ResourceFile* GetResource() const { return resource_; }
  // Draws nothing until enabled, nor while view 0 is not drawn.
  void PrePhase3() override;
  // The quad in virtual pixels (TL, TR, BL, BR): 4 beyond the top and bottom.
  static constexpr float kQuad[4][2] = {{0.0f, -4.0f}, {1920.0f, -4.0f}, {0.0f, 1084.0f}, {1920.0f, 1084.0f}};

 private:
  DigKitHost* host_;
  int32_t enabled_ = 0;
  Kt2ResourceFile* resource_ = nullptr;
};

class DigGameBg {
 public:
  enum State : int32_t { kIdle = 0, kSetUp = 1, kLoading = 2, kCreating = 3, kShowing = 4, kShown = 5, kFinishing = 6 };

  explicit DigGameBg(DigKitHost& host) : host_(host) {}
  ~DigGameBg();
  DigGameBg(const DigGameBg&) = delete;
  DigGameBg& operator=(const DigGameBg&) = delete;

  // "minigame/<folder>/<name>.KTC" with "<name>.srd" in it.
  void Setup(const char* folder, const char* name);
  void Step();
  void SetDt(float dt) { dt_ = dt; }  // the picture does not change with it
  void Show();
  void Finish();
  bool IsIdle() const { return state_ == kIdle; }
  bool HasFailed() const { return failed_; }

  int32_t GetState() const { return state_; }
  DigGameBgTask* GetTask() const { return task_.Get(); }
  const std::string& GetPackage() const { return package_; }

 private:
  DigKitHost& host_;
  MinigameTaskSlot<DigGameBgTask> task_;  // written by the creation and kill commands
  int32_t state_ = kIdle;
  std::string package_;
  std::string resource_name_;
  bool requested_ = false;
  bool failed_ = false;
  float dt_ = 0.0f;
};
