#pragma once
// The graphics core's side of the game server's calls: render environments and
// their frame steps, the thread tables, the display targets of the end of
// frame, the letterboxed back-buffer copy and the video thread's playback.
// KtGraphicsInstall puts these into the engine bridge.
#include <cstdint>

class KtDynamicPacket;
struct KtDrawCommand;
struct KtEnv;

// One corner of the letterbox rectangle: clip-space position and texture coordinate.
struct KtLetterboxVertex {
  float x, y, z, u, v;
};

// Payload of the letterbox draw command: the frame target as the texture of
// slot 0 and the rectangle's four corners.
struct KtLetterboxDraw {
  void* texture;
  void* reserved;
  KtLetterboxVertex vertices[4];
};
static_assert(sizeof(KtLetterboxDraw) % 16 == 0, "draw payloads keep 16-byte alignment");

void KtGraphicsInstallEnvBridge();

// End of frame: target 0 := `color`, targets 1-3 none, depth := `depth`, pass node "DEBUG".
void KtGraphicsBeginDisplayDrawing(KtEnv* env, void* color, void* depth);
// The frame target drawn into the display target with bars: a clear to black
// (alpha 0), then a rectangle from (c - 1, 1 - d) to (1 - c, d - 1) drawn by
// KtGraphicsLetterboxCallback, both recorded into "SYSTEM_TERM" with the
// environment's state saved and restored.
void KtGraphicsDrawLetterbox(KtEnv* env, void* frame, void* display, float c, float d);
// The callback of the letterbox rectangle: reads its KtLetterboxDraw payload.
// The render state has no texture, shader or vertex-stream pieces yet, so the
// command carries what it draws; there is no textured draw on the GPU side yet.
void KtGraphicsLetterboxCallback(const KtDrawCommand* command);
