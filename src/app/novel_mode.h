#pragma once
// Mode 6, the novel test mode: an empty screen the developers leave with the
// pad's decide, cancel or START (0x400000) button, back to the debug main menu.
class KtPad;

inline constexpr unsigned kNovelModeExitButton = 0x400000u;

// Decide, cancel or START triggered on the pad this frame (false without a pad).
bool IsNovelModeExit(const KtPad* pad);
