#pragma once
// The world managers as one group: made once the resident data has loaded (on
// the window thread, in boot state 2), stepped once per logic frame from
// WaitNextFrame and once per window frame from the root task's phase 2, the
// two steps acting only in boot state 3.
//
// The managers of the layers below (the pads, the fades and screen effects)
// are made and stepped here with the world's own; the courtroom, above the
// world, joins through the trial hook its layer installs.
#include <cstdint>

// The game server's boot state once the late initialisation has run; the
// world is not stepped before it.
inline constexpr int32_t kWorldBootStateInitialised = 3;

// The courtroom's place among the world managers: made at its step of the
// creation, stepped after exploration (not while the world is paused) and on
// the window thread, and destroyed with the world. The default does nothing.
class WorldTrialHook {
 public:
  virtual ~WorldTrialHook() = default;
  virtual void Create() {}
  virtual void Update() {}
  virtual void Prepare() {}
  virtual void Destroy() {}
};
// Null: the do-nothing hook. The hook must outlive its installation.
void SetWorldTrialHook(WorldTrialHook* hook);
WorldTrialHook& GetWorldTrialHook();

// The start-up's singletons: the pad input manager, then the camera manager.
void CreateInputAndCameraManagers();

// Makes the world managers in their order; a manager that exists is kept, and
// a second call does nothing.
void CreateWorldManagers();
bool AreWorldManagersCreated();
// A game's tear-down, on the window thread while the device lives and its
// packages are still held: the touch filter gives up its display-size target,
// and the world's managers go. Each is a singleton of the process; left
// behind, it would carry the torn-down game's target, or models over the
// game's freed package data, into the next game. The world's pause ends with
// them. The input and camera managers stay: the start-up's singletons
// remove them.
void DestroyWorldManagers();

// Per logic frame, given the game server's boot state: nothing before the game
// is initialised or before CreateWorldManagers. The fades, the screen break,
// the map change, the pads' motors and the pad input step always; the world's
// simulations only while the world is not paused.
void UpdateWorldManagers(int32_t boot_state);
// Per window frame, from the root task's phase 2 before its children, given
// the game server's boot state: the window-thread steps, paused or not.
void PrepareWorldManagers(int32_t boot_state);

// The world pause: while set, the world's simulations stand still (menus,
// help screens, minigames and story commands set and clear it in pairs). A
// change also pauses or resumes the 2D elements on the screen manager's
// layers 0-9 (one posted command per layer that changes).
int32_t IsWorldPaused();
void SetWorldPaused(int32_t paused);
