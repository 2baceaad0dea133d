#pragma once
// A draw-entry host of one drawn view with no camera, nodes or targets of its
// own: tests and benchmarks derive from it and fill in only task phase 3.
#include <cstdint>

#include "graphics/draw_entries.h"

namespace q7test {

class SingleViewDrawHost : public KtDrawEntryHost {
 public:
  int32_t GetViewCount() override { return 1; }
  bool IsViewDrawn(int32_t) override { return true; }
  void SetCurrentView(int32_t, int32_t) override {}
  void GetViewStencil(int32_t, int32_t* enable, int32_t* reference) override { *enable = *reference = 0; }
  void GetViewProjection(int32_t, float*, float*, float*) override {}
  bool GetViewMatrices(int32_t, KtMatrix*, KtMatrix*) override { return false; }
  KtPassNode* GetViewNode(int32_t, KtDrawEntryNode) override { return nullptr; }
  void* GetViewOutputTarget(int32_t) override { return nullptr; }
  void* GetRenderColorTarget() override { return nullptr; }
  void* GetRenderDepthTarget() override { return nullptr; }
};

}  // namespace q7test
