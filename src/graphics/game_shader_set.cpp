#include "graphics/game_shader_set.h"

namespace {
GameShaderSet* g_instance = nullptr;
}

GameShaderSet* GameShaderSet::Create() {
  if (g_instance == nullptr) g_instance = new GameShaderSet();
  return g_instance;
}

GameShaderSet* GameShaderSet::GetInstance() { return g_instance; }

void GameShaderSet::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

Kt2VertexShader* GameShaderSet::GetVertexShader(int32_t i) const {
  return i >= 0 && i < kVertexShaderCount ? vertex_shaders_[i] : nullptr;
}

Kt2PixelShader* GameShaderSet::GetPixelShader(int32_t i) const {
  return i >= 0 && i < kPixelShaderCount ? pixel_shaders_[i] : nullptr;
}
