#pragma once
// `KtPostprocessFXAA`: the anti-aliasing pass over the finished 3D picture.
// The game server makes one at start-up and gives it the "fxaa" setting of
// "config.txt"; each frame, at the FXAA pass node, it draws the frame target
// through the FXAA shader (shaders/postprocess_fxaa_pixel_shader.hlsl) into a
// work buffer, which is copied back.
#include <cstdint>

#include "resource/render_target_textures.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
struct KtDrawCommand;
class Kt2PixelShader;
class Kt2VertexDeclaration;
class Kt2VertexShader;

// One vertex of the full-screen quad (16 bytes).
struct KtPostprocessScreenVertex {
  float position[2];  // clip space
  float uv[2];
};
static_assert(sizeof(KtPostprocessScreenVertex) == 16);

class KtPostprocessFXAA {
 public:
  KtPostprocessFXAA() = default;
  // The work buffer goes back; the shaders and the declaration go to the deferred release.
  ~KtPostprocessFXAA();
  KtPostprocessFXAA(const KtPostprocessFXAA&) = delete;
  KtPostprocessFXAA& operator=(const KtPostprocessFXAA&) = delete;

  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  int32_t IsEnabled() const { return enabled_; }
  // The "fxaa" setting: 0 off, else on.
  void SetSetting(int32_t setting) { setting_ = setting; }
  int32_t GetSetting() const { return setting_; }
  // Enabled and switched on.
  bool IsActive() const { return enabled_ != 0 && setting_ != 0; }

  // Records at `node` a full-screen quad into `destination` (no depth, no
  // blending, no stencil) whose pixel shader reads `source` in texture slot 0.
  // Null when nothing could be recorded: no node, no targets, a target onto
  // itself, a source without a shader view, or shaders that could not be made.
  // The shaders are made at the first draw (window thread).
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, KtRenderTarget* source, KtRenderTarget* destination);

  // The frame's pass at `node`: `frame` drawn through the shader into the
  // work buffer, which is then copied back into `frame`. The work buffer is a
  // full-size buffer of the postprocess server, kept from frame to frame (a
  // buffer given back at once could be lent again within the frame and
  // overwritten at this node), taken anew when the frame's size changed.
  // False when nothing was recorded (no buffer free, no shaders ...).
  bool Record(KtEnv* env, KtPassNode* node, KtRenderTarget* frame);
  // Gives the work buffer back to the postprocess server (when switched off).
  void ReleaseWorkBuffer();
  KtRenderTarget* work_buffer() const { return work_; }

  // Makes the shaders and the declaration unless made; false (logged once)
  // when one of them could not be made.
  bool MakeShaders();
  Kt2VertexShader* vertex_shader() const { return vertex_shader_; }
  Kt2PixelShader* pixel_shader() const { return pixel_shader_; }
  Kt2VertexDeclaration* declaration() const { return declaration_; }

 private:
  int32_t enabled_ = 0;
  int32_t setting_ = 1;
  bool shaders_tried_ = false;
  Kt2VertexShader* vertex_shader_ = nullptr;
  Kt2PixelShader* pixel_shader_ = nullptr;
  Kt2VertexDeclaration* declaration_ = nullptr;
  KtRenderTargetTextures<4> textures_;
  KtRenderTarget* work_ = nullptr;
};
