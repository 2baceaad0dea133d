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
  // The display size changed (the graphic server resized its targets): the
  // server's own work buffers take the frame target's new size (shifted);
  // what they held is lost.
  void RefreshTargetSizes() override;
  // Records into `env`'s "SYSTEM_TERM" pass node a command that copies `source`
  // into `destination` when the frame is played back. Nothing is recorded
  // without both targets, for a target onto itself, or without a pass tree.
  void CopyTarget(KtEnv* env, KtRenderTarget* source, KtRenderTarget* destination) override;
  // The same copy recorded into `node` (the pass after which it takes the
  // picture) at `sort_key` among the node's commands; true when recorded.
  static bool CopyTargetAt(KtEnv* env, KtPassNode* node, KtRenderTarget* source, KtRenderTarget* destination,
                           float sort_key = 0.0f);

  // Work buffers for passes and captures that need a target of their own for
  // a while: a free buffer of the target's format whose size is the target's
  // shifted right by `shift` (0 full, 1 half, 2 quarter ...), never the
  // target itself; null when the pool has none.
  KtRenderTarget* AcquireWorkBufferLike(KtRenderTarget* target, int32_t shift);
  void ReleaseWorkBufferOf(KtRenderTarget* buffer, int32_t flags);
  // Puts a buffer someone else owns into the pool; false when the pool is full.
  bool AddWorkBuffer(KtRenderTarget* buffer);
  // Makes the server's own work buffers, colour targets like the graphic
  // server's frame target (the render size, which follows the display size):
  // for each set, `count` buffers at that size shifted right by `shift`.
  // RefreshTargetSizes keeps them at those sizes. The number made (the pool
  // may fill up first); 0 without a graphic server or a frame target.
  struct WorkBufferSet {
    int32_t shift;
    int32_t count;
  };
  int32_t CreateWorkBuffers(const WorkBufferSet* sets, int32_t set_count);
  int32_t busy_work_buffers() const;
  int32_t work_buffer_count() const;
  // The luminance targets of the bloom and tone effects, made like the frame
  // target: the high-luminance target at a quarter of its size (kept there by
  // RefreshTargetSizes) and the 1 x 1 average-luminance target. False without
  // a graphic server or a frame target; null until made.
  bool CreateLuminanceTargets();
  KtRenderTarget* GetHighLuminanceTarget() const { return high_luminance_; }
  KtRenderTarget* GetAverageLuminanceTarget() const { return average_luminance_; }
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
  bool _Add(KtRenderTarget* buffer, int32_t shift);
  const KtPostprocessTargetDesc* table_;
  int32_t count_;
  int32_t target_width_ = 0;
  int32_t target_height_ = 0;
  KtRenderTarget* captures_[kKtPostprocessCaptureCount] = {};
  KtRenderTarget* high_luminance_ = nullptr;
  KtRenderTarget* average_luminance_ = nullptr;
  static constexpr int32_t kWorkBufferCount = 20;
  KtRenderTarget* work_buffers_[kWorkBufferCount] = {};
  int32_t work_buffer_busy_[kWorkBufferCount] = {};
  // -1 for a buffer put in with AddWorkBuffer, else the shift of a buffer the server made (and owns).
  int32_t work_buffer_shift_[kWorkBufferCount] = {};
};
