#pragma once
// BgTouchFilterLinks: what the touch-filter holder works on in the game: the
// switch runs on the window thread through the render command queue, and the
// fields go to the stage model (BgModel) while it exists.
#include "postprocess/postprocess_touch_filter.h"

class RenderCommandQueue;

class BgTouchFilterLinks final : public TouchFilterLinks {
 public:
  explicit BgTouchFilterLinks(RenderCommandQueue& queue) : queue_(queue) {}

  void PostToWindowThread(std::function<void()> work) override;
  bool HasStageModel() const override;
  void SetStageFilter(const TouchFilterModelFields& fields) override;
  void ClearStageFilterFlag() override;

 private:
  RenderCommandQueue& queue_;
};
