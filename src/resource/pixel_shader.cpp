#include "resource/pixel_shader.h"

#include "graphics/d3d_resource.h"

Kt2PixelShader::Kt2PixelShader() : Kt2Shader(kKt2TypePixelShader) {}

Kt2PixelShader::~Kt2PixelShader() { KtD3DSafeRelease(shader_); }

void Kt2PixelShader::CreateDeviceObject(const uint8_t* descriptor, const uint8_t* extension, uint32_t creationFlags) {
  (void)descriptor;
  (void)extension;
  // A second read of the same item replaces the shader it made before.
  KtD3DSafeRelease(shader_);
  create_flag_ = static_cast<int32_t>(creationFlags & 1);
  shader_ = KtD3DResourcePixelShader::Create(GetName(), GetByteCode(), GetByteCodeSize());
}
