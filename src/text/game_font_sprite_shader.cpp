#include "text/game_font_sprite_shader.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "files/package_manager.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "resource/builtin_shader.h"
#include "resource/builtin_shader_blocks.h"
#include "resource/pixel_shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"

// Written by shader_pack --game (shaders/game_shader_list.txt).
extern const int32_t kGamePixelShaderCount;
extern const KtBuiltinShaderBlock kGamePixelShaderBlocks[];
extern const char* const kGamePixelShaderNames[];

namespace {

std::atomic<Kt2PixelShader*> g_shader{nullptr};
const KtBuiltinShaderBlock* FindBlock(const char* name) {
  for (int32_t i = 0; i < kGamePixelShaderCount; ++i) {
    if (std::strcmp(kGamePixelShaderNames[i], name) == 0) return &kGamePixelShaderBlocks[i];
  }
  return nullptr;
}

Kt2PixelShader* Build() {
  char what[96];
  std::snprintf(what, sizeof(what), "the font sprite pixel shader \"%s\"", kFontSpritePixelShaderName);
  const KtBuiltinShaderBlock* block = FindBlock(kFontSpritePixelShaderName);
  if (block != nullptr) return KtMakeShaderFromBlock<Kt2PixelShader>(*block, what);
  KtLog(KtLogLevel::kError, "%s could not be made", what);
  return nullptr;
}

int32_t ParameterIndex(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }

}  // namespace

Kt2PixelShader* GetFontSpritePixelShader() {
  if (Kt2PixelShader* shader = g_shader.load(std::memory_order_acquire)) return shader;
  std::lock_guard<std::mutex> lock(KtResourceBuildLock());
  static bool failed = false;  // one log line, not one a frame
  if (g_shader.load() == nullptr && !failed) {
    Kt2PixelShader* shader = Build();
    failed = shader == nullptr;
    g_shader.store(shader, std::memory_order_release);
  }
  return g_shader.load();
}

void ReleaseFontSpritePixelShader() {
  std::lock_guard<std::mutex> lock(KtResourceBuildLock());
  delete g_shader.exchange(nullptr);
}

void FontSpriteCoverageChannel(const Kt2Texture* texture, float* out) {
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  const uint32_t format = texture != nullptr ? texture->GetFormatId() : 0;
  if (format == kKt2FormatR8 || format == kKt2FormatR8b || format == kKt2FormatBc4) {
    out[0] = 1.0f;
  } else if (format == kKt2FormatBc1) {
    out[1] = 1.0f;
  } else {
    out[3] = 1.0f;
  }
}

void FontSpriteSetTexture(KtEnv* env, const Kt2Texture* texture) {
  static const int32_t channel_index = ParameterIndex("_g_font_channel");
  float channel[4];
  FontSpriteCoverageChannel(texture, channel);
  env->SetTexture(0, texture);
  env->SetShaderFloat4(channel_index, channel[0], channel[1], channel[2], channel[3]);
}

void FontSpriteSetAlpha(KtEnv* env, float alpha) {
  static const int32_t alpha_index = ParameterIndex("_kt_alpha");
  env->SetConstantFloat(alpha_index, alpha);
}
