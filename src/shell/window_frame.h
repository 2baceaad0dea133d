#pragma once
// The window thread's frame after the start-up: the engine's frame start, the
// frame's pass-node tree for the three game cameras and the screen, the task
// tree's phases 1 to 4 between the pass steps, and the engine's frame end.
#include <cstdint>

class GameServer;

// One window-thread frame (what Game::Frame runs once the boot state is
// settled): BeginFrame, the four steps below, EndFrame with the present interval.
void RunWindowFrame(GameServer& server);

// Render targets, projection reset, the frame's pass nodes, task phase 1.
void SetupFrameCameras(GameServer& server);
// Each view's 3D and post postprocess chains, the FXAA pass, task phase 2.
void RecordViewPostprocessPasses(GameServer& server);
// The 2D draw list, the 3D views (the draw entries, boot state 3 only), each view's 2D layers,
// the INTEGRATE and DISPLAY layers, the fade's cover, task phase 3.
void DrawFramePasses(GameServer& server);
// The captures, task phase 4.
void RecordScreenCaptures(GameServer& server);

// Task phase 3 with a pass number (the 3D views' drawing calls it for each pass).
void RunTaskPhase3(int32_t pass);
// The FXAA pass: when the effect is on, it draws the frame target (the 3D
// picture, before the screen's 2D layers) through the FXAA shader into its
// work buffer under the FXAA node, and the buffer is copied back under the
// same node. When it is off its work buffer goes back to the postprocess
// server. False when nothing was recorded.
bool RecordFxaaPass(GameServer& server);
// The full-screen fade's cover the logic frame handed over (FadeScreenManager),
// laid over the frame target at the end of the DISPLAY node: after the
// screen's 2D layers and a displayed capture, before the capture of the
// screen as displayed. The cross-fade's still is the screen channel's
// capture. False when nothing was recorded (a clear cover among others).
bool RecordFadeCoverPass(GameServer& server);
