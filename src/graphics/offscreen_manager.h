#pragma once
// Colour picking for the 3D exploration: while the manager is active the draw
// entries run the offscreen pass (pass 11) for view 0, which clears a small
// colour target and lets the pickable models draw themselves into it in flat
// identifying colours. After each executed command list the target is copied
// into one of four CPU-readable textures, and at the end of the frame the
// pixel under the requested position is read back; the exploration code turns
// the colour into the object it belongs to.
//
// The logic thread calls SetActive, SetFrozen, RequestUpdate, RequestPick and
// GetPickResult; the activity itself changes on the window thread through a
// posted command, and the pass, the copy and the read run there too. The ints
// the two threads share are atomics and the pick position and result sit
// behind one small lock, so that a result is never read half-written.
//
// Owned by the game render manager. A manager whose targets or read-back
// textures could not be made says so once in the log and stays inactive.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "kernel/task.h"

class Kt2RenderBuffer;
class KtD3DResourceTexture2D;
class KtDrawEntryHost;
struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;

class OffscreenManager : public KtTask {
 public:
  static constexpr int32_t kSize = 256;  // width and height of the targets
  static constexpr int32_t kReadBackCount = 4;
  static constexpr int32_t kPass = 11;
  static constexpr int32_t kWarmUpFrames = 3;
  static constexpr int32_t kCountdownFrames = 2;
  static constexpr float kScreenWidth = 1920.0f;  // pick positions are virtual-screen units
  static constexpr float kScreenHeight = 1080.0f;

  enum : int32_t { kTargetColor = 0, kTargetColor2 = 1, kTargetDepth = 2, kTargetCount = 3 };

  // Window thread (render targets are made there). `parent` may be null.
  explicit OffscreenManager(KtTask* parent);
  ~OffscreenManager() override;

  using KtTask::PrePhase2;
  void PrePhase2() override {}

  // False when a target or read-back texture could not be made: the manager
  // then never becomes active and every pick answers colour 0.
  bool IsUsable() const { return usable_; }

  // ---- Logic thread.
  // Asks for the activity; it takes effect when the posted command runs on the
  // window thread (copies start after the warm-up). Clears the pick and result.
  void SetActive(int32_t active);
  // The next offscreen pass draws the models (nothing while frozen).
  void RequestUpdate(int32_t update);
  // Frozen: the pass keeps clearing the target without drawing the models
  // until the countdown ends, and update requests are ignored.
  void SetFrozen(int32_t frozen);
  // The position to read, in virtual-screen units (1920 x 1080).
  void RequestPick(float x, float y);
  // The last result: colour (four floats) and the position it was read at.
  // False (nothing written) without a colour destination.
  bool GetPickResult(float* color, float* position) const;

  // Update requested while active, else 0.
  int32_t IsUpdating() const;
  // 0 the current colour target, 1 "Offscreen Color2", 2 "Offscreen Depth"; null otherwise.
  KtRenderTarget* GetTarget(int32_t index) const;

  // ---- Window thread.
  // The offscreen pass: the "Offscreen" node under the environment's RENDER
  // node, a clear of the targets and, when updating, task phase 3 with pass 11
  // through the host.
  void DrawPass(KtEnv* env, KtDrawEntryHost* host);
  // After the frame's command list was executed: a copy of the colour target
  // into the next read-back texture, once active and warmed up.
  void CopyTarget();
  // After the engine's end of frame: the pixel under the pick position from
  // this frame's copy; colour 0 when there was none or it cannot be read.
  void ReadResult();

  // State, for tests and the debug display.
  int32_t GetRequested() const { return requested_.load(std::memory_order_relaxed); }
  int32_t GetActive() const { return active_.load(std::memory_order_relaxed); }
  int32_t GetWarmUp() const { return warm_up_; }
  int32_t GetUpdateRequested() const { return update_requested_.load(std::memory_order_relaxed); }
  int32_t GetFrozen() const { return frozen_.load(std::memory_order_relaxed); }
  int32_t GetCountdown() const { return countdown_.load(std::memory_order_relaxed); }
  int32_t GetCopyIndex() const { return copy_index_; }
  int32_t GetReadIndex() const { return read_index_; }
  int32_t GetCopiedThisFrame() const { return copied_; }
  KtPassNode* GetPassNode() const { return node_; }
  KtD3DResourceTexture2D* GetReadBackTexture(int32_t index) const;

 private:
  struct ActivateCommand {
    OffscreenManager* manager;
    int32_t active;
  };
  static void _ApplyActive(void* payload);
  // The pixel at (column, row) of the read-back texture to read; false when
  // there is none, it cannot be mapped or its rows are not the target's.
  bool _ReadPixel(int32_t column, int32_t row, float color[4]);
  // A display-size change resizes displayable targets; the picture must stay
  // the read-back textures' size, so the targets are set back.
  bool _TargetsKeepTheirSize();

  KtRenderTarget* targets_[kTargetCount] = {};
  Kt2RenderBuffer* buffers_[kTargetCount] = {};
  KtPassNode* node_ = nullptr;
  std::atomic<int32_t> requested_{0};
  std::atomic<int32_t> active_{0};
  int32_t warm_up_ = 0;
  std::atomic<int32_t> update_requested_{0};
  std::atomic<int32_t> frozen_{0};
  mutable std::mutex pick_lock_;  // pick position and result
  float pick_[2] = {0.0f, 0.0f};
  float result_color_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float result_position_[2] = {0.0f, 0.0f};
  int32_t color_index_ = 0;
  int32_t color_index_twin_ = 1;
  std::atomic<int32_t> countdown_{0};
  KtD3DResourceTexture2D* read_back_[kReadBackCount] = {};
  int32_t copy_index_ = 0;
  int32_t read_index_ = -1;
  int32_t copied_ = 0;
  bool usable_ = false;
};
