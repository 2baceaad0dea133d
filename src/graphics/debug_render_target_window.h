#pragma once
// The "RenderTarget Viewer": a texture viewer that shows one target of the
// global render-target list, picked by its position in the list with a
// "RenderTarget" selector (which shows position + 1). The target is looked up
// at every draw, so a target that goes away, or a depth target, shows nothing.
#include <cstdint>

#include "graphics/debug_texture_window.h"

class KtDebugWindowWidgetSelector;
struct KtRenderTarget;

class Kt2DebugRenderTargetWindow : public Kt2DebugTextureWindow {
 public:
  // Makes the selector over the targets listed now; the first target is selected.
  explicit Kt2DebugRenderTargetWindow(const char* title = "RenderTarget Viewer");
  ~Kt2DebugRenderTargetWindow() override;

  // Selects the target at `index` in the list and sets the selector to index + 1.
  void SetTarget(int32_t index);
  int32_t GetTarget() const { return selected_; }
  const KtDebugWindowWidgetSelector* GetSelector() const { return selector_; }
  // The selected target, or null when the list is shorter.
  KtRenderTarget* GetSelectedTarget() const;

  // The wheel pages through the list, one target a notch (wrapping round).
  void OnWheel(int32_t notches) override;

 protected:
  KtD3DResourceTexture2D* _ShownTexture() const override;

 private:
  int32_t selected_ = 0;
  KtDebugWindowWidgetSelector* selector_ = nullptr;
};
