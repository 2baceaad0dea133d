#pragma once
// The per-frame services that WaitNextFrame steps once its 60 Hz wait has
// ended, in a fixed order, so that the code after the call sees fresh input
// and updated managers. Each subsystem installs its service in its own slot;
// an empty slot is skipped.
#include <array>
#include <cstddef>
#include <cstdint>

// One service's per-frame step on the logic thread.
class LogicFrameService {
 public:
  virtual ~LogicFrameService() = default;
  virtual void StepLogicFrame() = 0;
};

// The slots in the order they are stepped.
enum class LogicFrameStep : int32_t {
  kPadServer = 0,          // KtPadServer::Update (the engine's update)
  kStatelessFrameObject,   // its per-frame hook (empty)
  kTrophyManager,          // TrophyManager::Step
  kResidentLoading,        // GameResidentManager's loading step; boot state 1 -> 2
  kLoadingScreen,          // the loading screen's step
  kWorldManagers,          // UpdateWorldManagers (nothing before boot state 3)
  kMenuWindow,             // MenuWindow's update
  kSaveLoadScreen,         // SaveLoadScreen's update
  k2DManagers,             // flash, sprites, font sprites, particles, screen manager
  kGameSoundManager,       // GameSoundManager's update
  kSoundOutput,            // an unpaced run's frame-driven mix: one logic frame of sound
  kCount
};

class LogicFrameServices {
 public:
  static constexpr int32_t kStepCount = static_cast<int32_t>(LogicFrameStep::kCount);

  // The program's list, which WaitNextFrame steps.
  static LogicFrameServices& Instance();

  // Null empties the slot. The service must outlive its installation.
  void Install(LogicFrameStep step, LogicFrameService* service);
  LogicFrameService* Installed(LogicFrameStep step) const;
  // Steps every installed service in slot order.
  void StepAll();

 private:
  std::array<LogicFrameService*, kStepCount> services_{};
};
