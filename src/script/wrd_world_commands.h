#pragma once
// The services of the world's story commands that other parts of the story
// call: the map-point refresh (WRK of the scene place), and the resets of
// the recorded objects and stage objects when a scene is cleared.
#include <cstdint>

class WrdScriptManager;
struct WrdScriptState;

// Rebuilds bits 0-30 of the 1000 map-point words from the three map-point
// tables for the current scene, place and detail (works 0, 50, 51); 0 while
// the setting table is not loaded (the caller waits), else 1.
int32_t WrdRefreshMapPoints(WrdScriptManager* manager);

// The 100 recorded objects back to none (kind, values and the program
// world's object animations 0).
void WrdResetObjectRecords(WrdScriptState* state);
// The 20 recorded stage objects back to not shown, no animation (255).
void WrdResetStageObjectRecords(WrdScriptState* state);
