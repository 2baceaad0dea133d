#pragma once
// `KtPostprocessFadeCover`: the full-screen fade's pass over the finished
// frame (window thread). The frame is copied into a work buffer it keeps
// while a cover shows, and drawn back through the fade shader
// (shaders/postprocess_fade_pixel_shader.hlsl) mixed with the cover: the
// fade's colour, or the cross-fade's still with its tint. Nothing is drawn
// for a clear cover, and the buffer then goes back.
#include <memory>

#include "postprocess/fade_screen_manager.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
class KtPostprocessScreenPass;

class KtPostprocessFadeCover {
 public:
  KtPostprocessFadeCover();
  ~KtPostprocessFadeCover();
  KtPostprocessFadeCover(const KtPostprocessFadeCover&) = delete;
  KtPostprocessFadeCover& operator=(const KtPostprocessFadeCover&) = delete;

  // The values the fade shader takes for the cover: its colour and coverage,
  // the coverage negative when the still is under the tint.
  static void ShaderValues(const FadeScreenCover& cover, float values[4]);

  // Records at `node` (both draws at `sort_key`, in this order) the cover
  // over `frame`; `still` is the cross-fade's picture (a cover that asks for
  // a still without one draws nothing). False when nothing was recorded.
  bool Record(KtEnv* env, KtPassNode* node, KtRenderTarget* frame, KtRenderTarget* still,
              const FadeScreenCover& cover, float sort_key);
  void ReleaseWorkBuffer();
  KtRenderTarget* work_buffer() const { return work_; }

 private:
  std::unique_ptr<KtPostprocessScreenPass> pass_;
  KtRenderTarget* work_ = nullptr;
};
