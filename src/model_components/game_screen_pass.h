#pragma once
// GameScreenPass: the render manager's two screen passes over one colour
// target the caller chooses: a clear of it to opaque black, and a combine of
// it with a second texture into another target (the second picture laid over
// the first by its alpha). The draw passes of the graphics core record them;
// window thread.
#include <cstdint>

#include "resource/render_target_textures.h"

class Kt2PixelShader;
class Kt2VertexShader;
struct KtEnv;
struct KtPassNode;
class Kt2Texture;
struct KtRenderTarget;

class GameScreenPass {
 public:
  // The shaders are set up from their embedded images under the resource
  // build lock; a shader that does not read is left null (logged) and the
  // combine then records nothing.
  GameScreenPass();
  ~GameScreenPass();
  GameScreenPass(const GameScreenPass&) = delete;
  GameScreenPass& operator=(const GameScreenPass&) = delete;

  // The colour target both passes use (null at creation; not owned).
  void SetColorTarget(KtRenderTarget* target) { color_target_ = target; }
  KtRenderTarget* GetColorTarget() const { return color_target_; }

  // The colour target cleared to 0xff000000 (no depth target bound) by one
  // command of `node` at `sort_key`; nothing without a colour target.
  void ClearTarget(KtEnv& env, KtPassNode* node, float sort_key);
  // Only while enabled and with both shaders: `target` := the colour target
  // with `second` (a texture item) over it, one quad without depth test,
  // depth write or blend, both textures point-sampled and clamped; 1. Else 0,
  // nothing recorded.
  int32_t CombineTextures(KtEnv& env, KtRenderTarget* target, const Kt2Texture* second, KtPassNode* node);

  bool HasShaders() const { return vertex_ != nullptr && pixel_[0] != nullptr && pixel_[1] != nullptr; }

  int32_t enabled = 1;

 private:
  Kt2VertexShader* vertex_ = nullptr;
  Kt2PixelShader* pixel_[2] = {nullptr, nullptr};
  KtRenderTarget* color_target_ = nullptr;
  KtRenderTargetTextures<2> textures_{KtRenderTargetTextureCache::WhenFull::kGiveUpOldest,
                                      KtRenderTargetTextureCache::Release::kDeferred};
};
