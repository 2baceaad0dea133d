#include "text/text_outline_shader.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

#include "files/package_manager.h"
#include "graphics/vertex_declaration.h"
#include "kernel/log.h"
#include "resource/builtin_shader.h"
#include "resource/shader.h"
#include "text/text_queue.h"
#include "text/text_shader_blocks.h"

namespace {

struct Built {
  Kt2VertexShader* shader = nullptr;
  Kt2VertexDeclaration* declaration = nullptr;
};

std::atomic<bool> g_tried{false};
Built g_built;

Kt2VertexDeclaration* MakeDeclaration() {
  constexpr int32_t kFloat2 = 2, kFloat4 = 4, kPackedColor = 46;
  auto* declaration = new (std::nothrow) Kt2VertexDeclaration(5, 2);
  if (declaration == nullptr) return nullptr;
  declaration->SetStream(0, nullptr, sizeof(kKtTextOutlineCornerTable[0]), 0);
  declaration->SetStream(1, nullptr, sizeof(KtTextOutlineGlyph), 0);
  declaration->SetStreamPerInstance(1);
  declaration->AddElement(0, kKt2DeclUsageTexcoord, 1, 0, kFloat4);
  declaration->AddElement(1, kKt2DeclUsagePosition, 0, offsetof(KtTextOutlineGlyph, left), kFloat4);
  declaration->AddElement(1, kKt2DeclUsageTexcoord, 0, offsetof(KtTextOutlineGlyph, u0), kFloat4);
  declaration->AddElement(1, kKt2DeclUsageNormal, 0, offsetof(KtTextOutlineGlyph, offset_x), kFloat2);
  declaration->AddElement(1, kKt2DeclUsageColor, 0, offsetof(KtTextOutlineGlyph, color), kPackedColor);
  if (declaration->Finish() == 0) {
    delete declaration;
    return nullptr;
  }
  return declaration;
}

const Built& Build() {
  if (g_tried.load(std::memory_order_acquire)) return g_built;
  std::lock_guard<std::mutex> lock(KtResourceBuildLock());
  if (!g_tried.load(std::memory_order_relaxed)) {
    g_built.shader = KtMakeShaderFromBlock<Kt2VertexShader>(kTextVertexShaderBlocks[0], "the text outline vertex shader");
    g_built.declaration = g_built.shader != nullptr ? MakeDeclaration() : nullptr;
    if (g_built.shader != nullptr && g_built.declaration == nullptr) {
      KtLog(KtLogLevel::kError, "the text outline's vertex declaration could not be made");
      delete g_built.shader;
      g_built.shader = nullptr;
    }
    g_tried.store(true, std::memory_order_release);
  }
  return g_built;
}

}  // namespace

const float kKtTextOutlineCornerTable[kKtTextOutlineCorners][4] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 0, 1},
    {-1, 1, 0, 0}, {-1, 1, 1, 0}, {-1, 1, 1, 1}, {-1, 1, 0, 1},
    {1, -1, 0, 0}, {1, -1, 1, 0}, {1, -1, 1, 1}, {1, -1, 0, 1},
    {-1, -1, 0, 0}, {-1, -1, 1, 0}, {-1, -1, 1, 1}, {-1, -1, 0, 1},
    {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 1}, {1, 0, 0, 1},
    {-1, 0, 0, 0}, {-1, 0, 1, 0}, {-1, 0, 1, 1}, {-1, 0, 0, 1},
    {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}, {0, 1, 0, 1},
    {0, -1, 0, 0}, {0, -1, 1, 0}, {0, -1, 1, 1}, {0, -1, 0, 1},
};

Kt2VertexShader* KtTextOutlineVertexShader() { return Build().shader; }

Kt2VertexDeclaration* KtTextOutlineDeclaration() { return Build().declaration; }
