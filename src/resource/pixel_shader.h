#pragma once
// A pixel shader item ("$PSD"): the shader tables read by Kt2Shader and the
// device shader made from its byte code (SPIR-V, or DXBC the device translates).
#include <cstdint>

#include "resource/shader.h"

class KtD3DResourcePixelShader;

class Kt2PixelShader : public Kt2Shader {
 public:
  Kt2PixelShader();
  ~Kt2PixelShader() override;

  int32_t GetShaderKind() const { return kKt2TypePixelShader; }
  // Null without a device.
  KtD3DResourcePixelShader* GetDeviceShader() const { return shader_; }
  // Bit 0 of the descriptor's creation flags.
  int32_t GetCreateFlag() const { return create_flag_; }

  // Makes the device shader from the byte code, named after the item.
  void CreateDeviceObject(const uint8_t* descriptor, const uint8_t* extension, uint32_t creationFlags) override;

 private:
  KtD3DResourcePixelShader* shader_ = nullptr;
  int32_t create_flag_ = 0;
};
