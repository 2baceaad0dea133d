#pragma once
// The postprocess server: owns the targets of the screen effects, the final
// target the frame ends in and a ring of four capture textures that the game
// server refreshes every frame. The game server reaches it through
// KtIPostprocessServer.
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"

struct KtDrawCommand;
struct KtRenderPipeline;
struct KtPassNode;

// One entry of the start-up record's postprocess table (read by the effects).
struct KtPostprocessTargetDesc;

constexpr int32_t kKtPostprocessCaptureCount = 4;

// Payload of the command that CopyTarget records.
struct KtPostprocessCopy {
  KtRenderTarget* source;
  KtRenderTarget* destination;
};

class KtPostprocessServer : public KtInterfaceWeakSingleton<KtPostprocessServer>, public KtIPostprocessServer {
 public:
  // The table is not copied; it must outlive the server.
  KtPostprocessServer(const KtPostprocessTargetDesc* table, int32_t count);
  ~KtPostprocessServer() override;

  void BeginFrame() override {}
  void EndFrame() override {}
  // The display size changed: the server's targets follow it.
  void RefreshTargetSizes() override;
  // Records into `env`'s "SYSTEM_TERM" pass node a command that copies `source`
  // into `destination` when the frame is played back. Nothing is recorded
  // without both targets, for a target onto itself, or without a pass tree.
  void CopyTarget(KtEnv* env, KtRenderTarget* source, KtRenderTarget* destination) override;
  // The same copy recorded into `node` (the pass after which it takes the
  // picture) at `sort_key` among the node's commands; true when recorded.
  static bool CopyTargetAt(KtEnv* env, KtPassNode* node, KtRenderTarget* source, KtRenderTarget* destination,
                           float sort_key = 0.0f);

  // Work buffers for passes that need a target of their own for a while. A
  // free buffer of the target's size shifted right by `shift` (0 full, 1 half,
  // ...), or null. The graphic server cannot make textures yet, so the pool
  // holds only the buffers put in with AddWorkBuffer (the display size, and
  // smaller ones for shifted requests).
  KtRenderTarget* AcquireWorkBufferLike(KtRenderTarget* target, int32_t shift);
  void ReleaseWorkBufferOf(KtRenderTarget* buffer, int32_t flags);
  // False when the pool is full.
  bool AddWorkBuffer(KtRenderTarget* buffer);
  int32_t busy_work_buffers() const;
  // The graphic server's frame target (null without a graphic server).
  KtRenderTarget* GetFinalTarget() override;
  // Capture texture `index` modulo 4. The graphic server cannot make textures
  // yet, so the ring holds none and every slot reads null.
  KtRenderTarget* GetCaptureTexture(int32_t index) override;

  const KtPostprocessTargetDesc* table() const { return table_; }
  int32_t count() const { return count_; }
  int32_t target_width() const { return target_width_; }
  int32_t target_height() const { return target_height_; }

  // The callback of the copy command.
  static int32_t CopyCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);

 private:
  const KtPostprocessTargetDesc* table_;
  int32_t count_;
  int32_t target_width_ = 0;
  int32_t target_height_ = 0;
  KtRenderTarget* captures_[kKtPostprocessCaptureCount] = {};
  static constexpr int32_t kWorkBufferCount = 8;
  KtRenderTarget* work_buffers_[kWorkBufferCount] = {};
  int32_t work_buffer_busy_[kWorkBufferCount] = {};
};
