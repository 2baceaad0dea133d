#pragma once
// BgTouchFilterLinks: what the touch-filter holder works on in the game: the
// switch runs on the window thread through the render command queue, and the
// fields go to the stage model (BgModel) while it exists; with the switch the
// postprocess step that reads the filter's target joins or leaves the views'
// 3D chains.
#include "postprocess/postprocess_touch_filter.h"

class GameServer;
class RenderCommandQueue;

class BgTouchFilterLinks final : public TouchFilterLinks {
 public:
  // `server`: whose views' 3D chains take the postprocess step (null: none).
  explicit BgTouchFilterLinks(RenderCommandQueue& queue, GameServer* server = nullptr)
      : queue_(queue), server_(server) {}
  // Each world's set-up hands over the game server of its run.
  void SetServer(GameServer* server) { server_ = server; }

  void PostToWindowThread(std::function<void()> work) override;
  bool HasStageModel() const override;
  void SetStageFilter(const TouchFilterModelFields& fields) override;
  void ClearStageFilterFlag() override;
  // The touch filter's step (one record of type 66, no data) at priority 1 of
  // the 3D chains of views 0-2, below the story's layers; removed when off.
  void SetPostprocessStep(int32_t on) override;

  static constexpr int32_t kStepPriority = 1;
  static constexpr int32_t kStepViews = 3;
  // The step's parameter block: two skipped bytes, the record, the end.
  static const uint8_t* StepBlock(size_t* size);

 private:
  RenderCommandQueue& queue_;
  GameServer* server_;
};
