#pragma once
// The service of the world's story commands that other parts of the story
// call: the map-point refresh (WRK of the scene place).
#include <cstdint>

class WrdScriptManager;

// Rebuilds bits 0-30 of the 1000 map-point words from the three map-point
// tables for the current scene, place and detail (works 0, 50, 51); 0 while
// the setting table is not loaded (the caller waits), else 1.
int32_t WrdRefreshMapPoints(WrdScriptManager* manager);
