#pragma once
// Connects the graphics core to the kernel: its render and video-resource
// services, the graphic server's factory and the hooks of the "Hardware Layer"
// (the debug-draw defaults), "Env" and "Prim" modules.
// Call once at start-up, before the engine's threads run.

void KtGraphicsInstall();
