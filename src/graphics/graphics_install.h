#pragma once
// Connects the graphics core to the kernel: fills the engine bridge's graphics
// entries and the hooks of the "Env" module. Call once at start-up, before
// the engine's threads run.
#include <cstdint>

struct KtEnv;

void KtGraphicsInstall();

// The root task's default phase-3 drawing (also reached through the bridge):
// render targets, the "RENDER" pass node, and the clear command the flags ask for.
void KtGraphicsDrawRootPhase3(KtEnv* env, int32_t clear_color, int32_t clear_depth);
