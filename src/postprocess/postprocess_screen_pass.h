#pragma once
// `KtPostprocessScreenPass`: a full-screen quad through one of this folder's
// pixel shaders that reads up to two targets (texture slots 0 and 1) and
// takes four values per vertex instead of constants (the screen vertex
// shader with values, shaders/README.md). The effects that draw for
// themselves keep one each; window thread.
#include <cstdint>

#include "resource/render_target_textures.h"

struct KtDrawCommand;
struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
class Kt2PixelShader;
class Kt2VertexDeclaration;
class Kt2VertexShader;

// One vertex of the quad with the pass's values (32 bytes).
struct KtPostprocessParamVertex {
  float position[2];  // clip space
  float uv[2];
  float values[4];
};
static_assert(sizeof(KtPostprocessParamVertex) == 32);

class KtPostprocessScreenPass {
 public:
  // `pixel_shader`: an index of kPostprocessPixelShaderBlocks; `what` names it in the log.
  KtPostprocessScreenPass(int32_t pixel_shader, const char* what) : pixel_index_(pixel_shader), what_(what) {}
  // The shaders and the declaration go to the deferred release (frames being
  // played may still read them).
  ~KtPostprocessScreenPass();
  KtPostprocessScreenPass(const KtPostprocessScreenPass&) = delete;
  KtPostprocessScreenPass& operator=(const KtPostprocessScreenPass&) = delete;

  // Records at `node` the quad into `destination` (no depth, blending or
  // stencil) with `first` in slot 0 and `second` in slot 1 (both linear,
  // clamped). Null when nothing could be recorded: no env or node, a missing
  // target, a destination read as a texture, a target without a shader
  // view, or shaders that could not be made (made at the first draw).
  // `sort_key` places the quad among the node's other draws.
  KtDrawCommand* Record(KtEnv* env, KtPassNode* node, KtRenderTarget* first, KtRenderTarget* second,
                        KtRenderTarget* destination, const float values[4], float sort_key = 0.0f);

  bool MakeShaders();
  Kt2PixelShader* pixel_shader() const { return pixel_shader_; }

 private:
  int32_t pixel_index_;
  const char* what_;
  bool shaders_tried_ = false;
  Kt2VertexShader* vertex_shader_ = nullptr;
  Kt2PixelShader* pixel_shader_ = nullptr;
  Kt2VertexDeclaration* declaration_ = nullptr;
  KtRenderTargetTextures<4> textures_;
};
