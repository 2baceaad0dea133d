#pragma once
// The graphics core's render service (kernel/engine_services.h): render
// environments and their frame steps, the thread tables, the display targets of
// the end of frame, the letterboxed back-buffer copy and the video thread's
// playback. KtGraphicsInstall installs it.
#include <cstdint>

#include "kernel/engine_services.h"

class KtDynamicPacket;
struct KtDrawCommand;
struct KtRenderPipeline;
struct KtEnv;

class KtGraphicsRenderService final : public KtIRenderService {
 public:
  KtEnv* CurrentEnv() override;
  void PushState(KtEnv* env) override;
  void PopState(KtEnv* env) override;
  KtRenderState* SnapshotRenderState() override;
  KtRenderState* ExchangeRenderState(KtRenderState* state) override;
  void DrawRootPhase3(KtEnv* env, int32_t clear_color, int32_t clear_depth) override;

  void OnThreadHook(int32_t hook_type, int32_t phase) override;
  KtEnv* CreateEnv(const char* name, KtDynamicPacket* packet) override;
  void DestroyEnv(KtEnv* env) override;
  void SetThreadEnvironments(KtEnv* main_env, KtDynamicPacket* main_packet, KtDynamicPacket* video_packet,
                             KtEnv* const* worker_envs, KtDynamicPacket* const* worker_packets,
                             int32_t worker_count) override;
  void BindThread(KtEnv* env, KtDynamicPacket* packet, int32_t slot) override;
  void BeginEnvFrame(KtEnv* env) override;
  void AttachWorker(KtEnv* worker, KtEnv* main_env) override;
  void InitRenderState(KtEnv* env) override;
  void EndEnvFrame(KtEnv* env) override;
  KtPassNode* EnvRoot(KtEnv* env) override;
  void EnvCommands(KtEnv* env, KtDrawCommandList* out) override;
  void BeginDisplayDrawing(KtEnv* env, KtRenderTarget* color, KtRenderTarget* depth) override;
  void DrawLetterbox(KtEnv* env, KtRenderTarget* frame, KtRenderTarget* display, float c, float d) override;

  void GatherCommands(KtPassNode* root, const KtDrawCommandList* lists, int32_t count) override;
  void ExecuteNodes(KtPassNode* root) override;
};

// The root task's default phase-3 drawing: render targets, the "RENDER" pass
// node, and the clear command the flags ask for.
void KtGraphicsDrawRootPhase3(KtEnv* env, int32_t clear_color, int32_t clear_depth);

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
int32_t KtGraphicsLetterboxCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
