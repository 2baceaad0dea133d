#pragma once
// Connects the postprocess server to the kernel: the factory through which the
// game server creates it and the hooks of the "Postprocess" module. Call once
// at start-up.
#include <cstdint>

class KtIPostprocessServer;
struct KtGameServerParameters;

// Entries of the game's postprocess table.
constexpr int32_t kKtPostprocessTableCount = 5;

void KtPostprocessInstall();

// The factory KtPostprocessInstall registers: makes the server, puts it in
// force and makes its work buffers like the graphic server's frame target
// (the graphic server exists by then): eight full-size ones (view targets,
// the screen and per-view captures, the FXAA pass), two half-size ones (the
// half-size capture, the NDR bloom), three at a quarter (depth of field) and
// one each at an eighth and a sixteenth (the NDR bloom); and its luminance
// targets. A failed allocation leaves the slot null.
KtIPostprocessServer* KtCreatePostprocessServer(const KtGameServerParameters& parameters);
