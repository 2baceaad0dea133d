#pragma once
// `KtPostprocessScreenPass`: a full-screen quad through one of this folder's
// pixel shaders that reads up to five targets (texture slots 0-4) and takes
// four values per vertex instead of constants (the screen vertex shader with
// values, shaders/README.md), or a wide pass four rows of four (the wide
// screen vertex shader). The effects that draw for themselves keep one each;
// window thread.
#include <cstdint>
#include <span>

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
  static constexpr int32_t kMaxSources = 5;
  static constexpr int32_t kWideRows = 4;
  // `pixel_shader`: an index of kPostprocessPixelShaderBlocks; `what` names it
  // in the log; `wide`: the pass takes kWideRows rows of values.
  KtPostprocessScreenPass(int32_t pixel_shader, const char* what, bool wide = false)
      : pixel_index_(pixel_shader), what_(what), wide_(wide) {}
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
  // The same with 1 to kMaxSources targets in slots 0 on, those whose bit is
  // set in `point_slots` sampled without filtering (depth), and four values
  // (kWideRows x 4 for a wide pass). Null also for no or too many sources.
  KtDrawCommand* Record(KtEnv* env, KtPassNode* node, std::span<KtRenderTarget* const> sources,
                        KtRenderTarget* destination, const float* values, uint32_t point_slots = 0,
                        float sort_key = 0.0f);

  bool MakeShaders();
  // Bytes of one vertex: position, coordinate and the rows of values.
  int32_t VertexSize() const { return 16 + 16 * (wide_ ? kWideRows : 1); }
  Kt2PixelShader* pixel_shader() const { return pixel_shader_; }

 private:
  int32_t pixel_index_;
  const char* what_;
  bool wide_ = false;
  bool shaders_tried_ = false;
  Kt2VertexShader* vertex_shader_ = nullptr;
  Kt2PixelShader* pixel_shader_ = nullptr;
  Kt2VertexDeclaration* declaration_ = nullptr;
  // Room for a pass's sources and the lent work buffers of the frames before.
  KtRenderTargetTextures<8> textures_;
};
