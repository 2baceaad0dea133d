#pragma once
// `GameScreenManager`: the game's 2D screen. A task under the root task, it
// builds the frame's 2D draw list once per window frame and draws one layer of
// it into a pass node when the frame asks (layer 10 + n and 20 + n into view
// n's INIT and OPAQ passes, n into its DISP pass, -1 into INTEGRATE and -2 into
// DISPLAY). The 2D managers that fill the layers (flash players, sprites,
// particles, font sprites) come later; until then every layer is empty, and
// the manager keeps only what the frame asked of it. The same holds for the
// elements' 3D draws, which the draw entries reach through task phase 3:
// pass 2 into the current view's OPAQ node, pass 17 into its 3DUI node.
#include <cstdint>

#include "kernel/task.h"

struct KtPassNode;

class GameScreenManager : public KtTask {
 public:
  static constexpr int32_t kMaxLayerDrawsPerFrame = 32;

  // One layer the frame asked to draw, and where.
  struct LayerDraw {
    int32_t layer;
    KtPassNode* node;
  };

  // The one manager, a child of `parent` (the root task); later calls return it.
  static GameScreenManager* Create(KtTask* parent);
  static GameScreenManager* GetInstance();

  explicit GameScreenManager(KtTask* parent);
  ~GameScreenManager() override;

  // Window thread, once per frame before any layer is drawn.
  void BuildFrameDrawList();
  // Window thread: draws the layer's entries into `node` with the calling
  // thread's current render state. Nothing is drawn without a node.
  void DrawLayer(int32_t layer, KtPassNode* node);
  // Window thread, by the draw entries for each drawn view: the view and its
  // nodes for the 3D draws (null nodes: nothing is drawn).
  void SetCurrentView(int32_t view, KtPassNode* opaq, KtPassNode* ui);
  // Task phase 3 with a pass number: pass 2 draws the 3D elements of layer
  // 20 + view into the OPAQ node, pass 17 those of layer view into the 3DUI node.
  using KtTask::PrePhase3;
  void PrePhase3(int32_t pass) override;
  // Logic thread, with the other 2D managers' per-frame steps.
  void StepLogicFrame() { ++logic_frames_; }

  // What this frame asked for, in order (the first kMaxLayerDrawsPerFrame).
  int32_t layer_draw_count() const { return layer_draw_count_; }
  const LayerDraw& layer_draw(int32_t index) const { return layer_draws_[index]; }
  // The same for the 3D draws of passes 2 and 17.
  int32_t draw3d_count() const { return draw3d_count_; }
  const LayerDraw& draw3d(int32_t index) const { return draw3d_[index]; }
  int32_t built_frames() const { return built_frames_; }
  int32_t logic_frames() const { return logic_frames_; }

 private:
  LayerDraw layer_draws_[kMaxLayerDrawsPerFrame] = {};
  int32_t layer_draw_count_ = 0;
  LayerDraw draw3d_[kMaxLayerDrawsPerFrame] = {};
  int32_t draw3d_count_ = 0;
  int32_t current_view_ = 0;
  KtPassNode* current_opaq_ = nullptr;
  KtPassNode* current_ui_ = nullptr;
  int32_t built_frames_ = 0;
  int32_t logic_frames_ = 0;
};
