#pragma once
// A window-thread environment on the null GPU with the built-in and flash
// shaders made, a 960 x 540 render size under the 1920 x 1080 virtual screen,
// and readers of what the recorded commands hold.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flash/flash_shader_set.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "support/render_engine.h"

class FlashDrawFixture : public testing::Test {
 protected:
  FlashDrawFixture() : pool_(1 << 22), packet_("main", 0x40000), env_("main", &packet_) {}

  void SetUp() override {
    ASSERT_TRUE(engine_.Start("FlashDraw", platform::GpuBackendKind::kNull, {.graphics = false}));
    ASSERT_TRUE(CreateFlashShaders());
    env_.BeginFrame();
    KtRenderState* state = env_.InitRenderState();
    ASSERT_NE(state, nullptr);
    state->SetScreenSize(960, 540);
    state->SetVirtualScreen(1920, 1080);
    state->SetPassNode(env_.GetPassNode(kKtPassRender));
    KtGraphicBindThread(&env_, &packet_, 0);
  }

  void TearDown() override {
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    env_.EndFrame();
    textures_.clear();
    ReleaseFlashShaders();
    engine_.Stop();
  }

  // A 2 x 2 opaque texture of one colour.
  Kt2Texture* MakeTexture(uint32_t rgba) {
    auto texture = std::make_unique<Kt2Texture>();
    uint32_t pixels[4] = {rgba, rgba, rgba, rgba};
    EXPECT_TRUE(texture->CreateFromImage("flash test texture", kKt2FormatRgba8, pixels, sizeof(pixels), 2, 2, 0, 1));
    textures_.push_back(std::move(texture));
    return textures_.back().get();
  }

  std::vector<const KtDrawCommand*> Commands() const {
    std::vector<const KtDrawCommand*> out;
    for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next) out.push_back(c);
    return out;
  }

  static const Kt2Shader* VertexShader(const KtDrawCommand* c) {
    return static_cast<const Kt2Shader*>(c->pipeline->shaders->vertex_shader);
  }
  static const Kt2Shader* PixelShader(const KtDrawCommand* c) {
    return static_cast<const Kt2Shader*>(c->pipeline->shaders->pixel_shader);
  }
  static uint8_t FixedByte(const KtDrawCommand* c, int i) { return c->pipeline->fixed->bytes[i]; }
  static int WriteMask(const KtDrawCommand* c) { return FixedByte(c, 12) & 0xF; }
  static bool BlendOn(const KtDrawCommand* c) { return (FixedByte(c, 0) & 0x10) != 0; }

  // The value of a constant the command's shader declares; null when unset or undeclared.
  static const float* Constant(const KtDrawCommand* c, const char* name, bool pixel) {
    const Kt2Shader* shader = pixel ? PixelShader(c) : VertexShader(c);
    const KtConstantList* list = pixel ? c->pipeline->pixel_constants : c->pipeline->vertex_constants;
    if (shader == nullptr || list == nullptr) return nullptr;
    for (uint32_t i = 0; i < shader->GetConstantCount() && i < list->count; ++i) {
      const char* n = shader->GetConstants()[i].name;
      if (n != nullptr && std::strcmp(n, name) == 0) return list->entries[i] ? list->entries[i]->values : nullptr;
    }
    return nullptr;
  }

  // Vertex v of the command's stream 0 as floats.
  static std::vector<float> Vertex(const KtDrawCommand* c, int v) {
    const KtVertexStream* s = c->pipeline->streams[0];
    std::vector<float> out(s->stride / 4);
    std::memcpy(out.data(), static_cast<const uint8_t*>(s->data) + size_t(v) * s->stride, s->stride);
    return out;
  }
  static uint32_t VertexColor(const KtDrawCommand* c, int v, int at) {
    uint32_t packed;
    std::memcpy(&packed, &Vertex(c, v)[size_t(at)], 4);
    return packed;
  }

  q7test::RenderEngine engine_;
  KtDynamicPacketServer pool_;
  KtDynamicPacket packet_;
  KtEnv env_;
  std::vector<std::unique_ptr<Kt2Texture>> textures_;
};
