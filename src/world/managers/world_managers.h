#pragma once
// The world managers as one group: made once the resident data has loaded (on
// the window thread, while the logic thread already steps) and updated once
// per logic frame from WaitNextFrame.
#include <cstdint>

// The game server's boot state once the late initialisation has run; the
// world is not updated before it.
inline constexpr int32_t kWorldBootStateInitialised = 3;

// Makes the world managers (the pad motors, the character models and the
// program world; the cameras come earlier with the start-up, the stage
// pieces on first use); a second call does nothing.
void CreateWorldManagers();
bool AreWorldManagersCreated();
// A game's tear-down, on the window thread while the device lives and its
// packages are still held: the touch filter gives up its display-size target,
// and the world's managers go (the stage, its pieces, the objects, the points
// and flares, the program world, the character models and the pad motors).
// Each is a singleton of the process; left behind, it would carry the
// torn-down game's target, or models over the game's freed package data, into
// the next game. The world's pause ends with them.
void DestroyWorldManagers();

// Per logic frame, given the game server's boot state: nothing before the game
// is initialised or before CreateWorldManagers.
void UpdateWorldManagers(int32_t boot_state);

// The world pause: while set, the world update skips most managers (the
// story's pause menu sets it).
bool IsWorldPaused();
void SetWorldPaused(bool on);
