#include "resource/game_shader_set.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>

#include "files/package_manager.h"
#include "kernel/log.h"
#include "resource/builtin_shader.h"
#include "resource/game_shader_blocks.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

std::atomic<GameShaderSet*> g_set{nullptr};
template <class T>
T* Build(const KtBuiltinShaderBlock& block, const char* stage, int32_t n) {
  char what[40];
  std::snprintf(what, sizeof(what), "game %s shader %d", stage, static_cast<int>(n));
  return KtMakeShaderFromBlock<T>(block, what);
}

}  // namespace

GameShaderSet::~GameShaderSet() {
  for (Kt2VertexShader* shader : vertex_shaders_) delete shader;
  for (Kt2PixelShader* shader : pixel_shaders_) delete shader;
}

Kt2VertexShader* GameShaderSet::GetVertexShader(int32_t n) const {
  return n >= 0 && n < kVertexShaderCount ? vertex_shaders_[n] : nullptr;
}

Kt2PixelShader* GameShaderSet::GetPixelShader(int32_t n) const {
  return n >= 0 && n < kPixelShaderCount ? pixel_shaders_[n] : nullptr;
}

void CreateGameShaderSet() {
  if (g_set.load(std::memory_order_acquire) != nullptr) return;
  std::lock_guard<std::mutex> lock(KtResourceBuildLock());
  if (g_set.load(std::memory_order_relaxed) != nullptr) return;  // made by a racing caller
  auto* set = new (std::nothrow) GameShaderSet;
  if (set == nullptr) {
    KtLog(KtLogLevel::kError, "the game shader set could not be made");
    return;
  }
  for (int32_t n = 0; n < GameShaderSet::kVertexShaderCount; ++n)
    set->vertex_shaders_[n] = Build<Kt2VertexShader>(kGameShaderSetVertexBlocks[n], "vertex", n);
  for (int32_t n = 0; n < GameShaderSet::kPixelShaderCount; ++n)
    set->pixel_shaders_[n] = Build<Kt2PixelShader>(kGameShaderSetPixelBlocks[n], "pixel", n);
  g_set.store(set, std::memory_order_release);
}

GameShaderSet* GetGameShaderSet() { return g_set.load(std::memory_order_acquire); }

Kt2VertexShader* GetGameVertexShader(int32_t n) {
  const GameShaderSet* set = GetGameShaderSet();
  return set != nullptr ? set->GetVertexShader(n) : nullptr;
}

Kt2PixelShader* GetGamePixelShader(int32_t n) {
  const GameShaderSet* set = GetGameShaderSet();
  return set != nullptr ? set->GetPixelShader(n) : nullptr;
}

void ReleaseGameShaderSet() {
  std::lock_guard<std::mutex> lock(KtResourceBuildLock());
  delete g_set.exchange(nullptr);
}
