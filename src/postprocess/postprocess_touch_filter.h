#pragma once
// `TouchFilterTextures`: the holder of the touch filter's textures. Whatever
// paints the touch trail (the input side of a minigame) sets the current
// target; the touch filter effect in a view chain receives it. Window thread.
struct KtRenderTarget;

class TouchFilterTextures {
 public:
  static TouchFilterTextures* GetInstance();

  KtRenderTarget* GetCurrentTarget() const { return current_; }
  void SetCurrentTarget(KtRenderTarget* target) { current_ = target; }

 private:
  TouchFilterTextures() = default;
  KtRenderTarget* current_ = nullptr;
};
