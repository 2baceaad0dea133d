#pragma once
// Connects the postprocess server to the kernel: the factory through which the
// game server creates it and the hooks of the "Postprocess" module. Call once
// at start-up.
#include <cstdint>

// Entries of the game's postprocess table.
constexpr int32_t kKtPostprocessTableCount = 5;

void KtPostprocessInstall();
