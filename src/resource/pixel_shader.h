#pragma once
// A pixel shader item ("$PSD"): the byte code located by the shader base and the
// device shader made from it.
#include <cstdint>

#include "resource/shader.h"

class KtD3DResourcePixelShader;

class Kt2PixelShader : public Kt2Shader {
 public:
  Kt2PixelShader();
  ~Kt2PixelShader() override;

  int32_t GetShaderKind() const { return kKt2TypePixelShader; }
  KtD3DResourcePixelShader* GetDeviceShader() const { return shader_; }
  // Bit 0 of the shader block's flags word.
  int32_t GetCreateFlag() const { return create_flag_; }

  // Makes the device shader from the byte code, named after the item; the tables are not used.
  void CreateDeviceShader(const uint8_t* blockData, const uint8_t* constantBuffers, uint32_t flags,
                          const uint8_t* samplers, const uint8_t* textures) override;

 private:
  KtD3DResourcePixelShader* shader_ = nullptr;
  int32_t create_flag_ = 0;
};
