#include "resource/pixel_shader.h"

#include "graphics/d3d_resource.h"

Kt2PixelShader::Kt2PixelShader() : Kt2Shader(kKt2TypePixelShader) {}

Kt2PixelShader::~Kt2PixelShader() { KtD3DSafeRelease(shader_); }

void Kt2PixelShader::CreateDeviceShader(const uint8_t* blockData, const uint8_t* constantBuffers, uint32_t flags,
                                        const uint8_t* samplers, const uint8_t* textures) {
  (void)blockData;
  (void)constantBuffers;
  (void)samplers;
  (void)textures;
  // A second read of the same item replaces the shader it made before.
  KtD3DSafeRelease(shader_);
  shader_ = KtD3DResourcePixelShader::Create(GetName(), GetByteCode(), GetByteCodeSize());
  create_flag_ = static_cast<int32_t>(flags & 1);
}
