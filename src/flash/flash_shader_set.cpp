#include "flash/flash_shader_set.h"

#include <cstdio>
#include <new>

#include "flash/flash_shader_blocks.h"
#include "graphics/vertex_declaration.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

Kt2VertexShader* g_vertex[kFlashVertexShaderCount] = {};
Kt2PixelShader* g_pixel[kFlashPixelShaderCount] = {};
Kt2VertexDeclaration* g_particle_declaration = nullptr;

constexpr const char* kVertexNames[kFlashVertexShaderCount] = {
    "game_flash_vertex_shader_n_c_ct_1_binary_aa.vcg",
    "game_flash_vertex_shader_n_c_ct_1_at_mask.vcg",
    "game_flash_vertex_shader_particle.vcg",
};

constexpr const char* kPixelNames[kFlashPixelShaderCount] = {
    "game_flash_pixel_shader_n_c_c_1.pcg",
    "game_flash_pixel_shader_n_c_ct_1.pcg",
    "game_flash_pixel_shader_n_c_ct_1_gray_scale.pcg",
    "game_flash_pixel_shader_n_c_ct_1_at.pcg",
    "game_flash_pixel_shader_n_c_ct_1_gray_scale_at.pcg",
    "game_flash_pixel_shader_n_c_ct_1_atr.pcg",
    "game_flash_pixel_shader_n_c_ct_1_gray_scale_atr.pcg",
    "game_flash_pixel_shader_n_c_ct_1_at_mask.pcg",
    "game_flash_pixel_shader_n_c_ct_1_binary_aa.pcg",
    "game_flash_pixel_shader_n_c_ct_1_binary_aa_atr.pcg",
    "game_flash_pixel_shader_n_c_ct_1_binary_aa_mul.pcg",
    "game_flash_pixel_shader_n_c_ct_1_binary_aa_atr_mul.pcg",
};

template <class T>
T* Build(const KtBuiltinShaderBlock& block, const char* name) {
  char what[96];
  std::snprintf(what, sizeof(what), "flash shader %s", name);
  return KtMakeShaderFromBlock<T>(block, what);
}

Kt2VertexDeclaration* MakeParticleDeclaration() {
  constexpr int32_t kFloat2 = 2, kFloat3 = 3, kFloat1 = 1, kPackedColor = 46;
  auto* declaration = new (std::nothrow) Kt2VertexDeclaration(5, 2);
  if (declaration == nullptr) return nullptr;
  declaration->SetStream(0, nullptr, 20, 0);
  declaration->SetStream(1, nullptr, 20, 0);
  declaration->SetStreamPerInstance(1);
  declaration->AddElement(0, kKt2DeclUsageNormal, 0, 0, kFloat3);
  declaration->AddElement(0, kKt2DeclUsageTexcoord, 0, 12, kFloat2);
  declaration->AddElement(1, kKt2DeclUsagePosition, 0, 0, kFloat3);
  declaration->AddElement(1, kKt2DeclUsagePsize, 0, 12, kFloat1);
  declaration->AddElement(1, kKt2DeclUsageColor, 0, 16, kPackedColor);
  if (declaration->Finish() == 0) {
    delete declaration;
    return nullptr;
  }
  return declaration;
}

}  // namespace

bool CreateFlashShaders() {
  ReleaseFlashShaders();
  bool all = true;
  for (int32_t n = 0; n < kFlashVertexShaderCount; ++n) {
    g_vertex[n] = Build<Kt2VertexShader>(kFlashVertexShaderBlocks[n], kVertexNames[n]);
    all = all && g_vertex[n] != nullptr;
  }
  for (int32_t n = 0; n < kFlashPixelShaderCount; ++n) {
    g_pixel[n] = Build<Kt2PixelShader>(kFlashPixelShaderBlocks[n], kPixelNames[n]);
    all = all && g_pixel[n] != nullptr;
  }
  g_particle_declaration = MakeParticleDeclaration();
  return all && g_particle_declaration != nullptr;
}

void ReleaseFlashShaders() {
  delete g_particle_declaration;
  g_particle_declaration = nullptr;
  for (Kt2VertexShader*& shader : g_vertex) {
    delete shader;
    shader = nullptr;
  }
  for (Kt2PixelShader*& shader : g_pixel) {
    delete shader;
    shader = nullptr;
  }
}

Kt2VertexShader* GetFlashVertexShader(int32_t n) {
  return n >= 0 && n < kFlashVertexShaderCount ? g_vertex[n] : nullptr;
}

Kt2PixelShader* GetFlashPixelShader(int32_t n) {
  return n >= 0 && n < kFlashPixelShaderCount ? g_pixel[n] : nullptr;
}

const char* GetFlashVertexShaderName(int32_t n) {
  return n >= 0 && n < kFlashVertexShaderCount ? kVertexNames[n] : nullptr;
}

const char* GetFlashPixelShaderName(int32_t n) {
  return n >= 0 && n < kFlashPixelShaderCount ? kPixelNames[n] : nullptr;
}

Kt2VertexDeclaration* GetFlashParticleDeclaration() { return g_particle_declaration; }
