// The debug viewer windows over the null GPU: the render-target viewer picks
// targets by their position in the global list (and shows position + 1 in
// its selector), a texture viewer records one picture command with its
// rectangle in clip space, and the "Hardware Layer" module's hard init writes
// the debug-draw defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/debug_draw_settings.h"
#include "graphics/debug_render_target_window.h"
#include "graphics/draw_command.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphics_install.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/module.h"
#include "platform/window.h"
#include "support/scoped_engine_globals.h"

namespace {

class DebugWindowTest : public ::testing::Test {
 protected:
  DebugWindowTest() : pool_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    platform::WindowDesc desc;
    desc.class_name = "DebugWindowTest";
    desc.client_width = 320;
    desc.client_height = 180;
    desc.vulkan = false;
    window_ = std::make_unique<platform::NullWindow>(desc);
    KtGraphicServerSettings settings;
    settings.size_index = 4;  // display 1920 x 1080
    settings.backend = platform::GpuBackendKind::kNull;
    server_ = std::make_unique<KtGraphicServer>(settings, window_.get());
    KtDebugDrawSettingsSetDefaults();
    env_.BeginFrame();
    env_.SetVirtualScreen(1920.0f, 1080.0f);
    env_.SetPassNode(env_.GetPassNode(kKtPassDebug));
  }
  void TearDown() override {
    env_.EndFrame();
    targets_.clear();
    KtDebugDrawSettingsSetDefaults();
    server_.reset();
  }

  KtRenderTarget* MakeTarget(const char* name, int32_t kind) {
    KtRenderTargetRecord record;
    record.name = name;
    record.kind = kind;
    record.width = record.height = record.pitch = 16;
    targets_.push_back(std::make_unique<KtRenderTarget>(record));
    return targets_.back().get();
  }
  static int32_t PositionOf(const KtRenderTarget* wanted) {
    int32_t index = 0;
    for (KtRenderTarget* target = KtRenderTarget::GetFirst(); target != nullptr; target = target->GetNext(), ++index)
      if (target == wanted) return index;
    return -1;
  }
  static KtD3DResourceTexture2D* MakeTexture() {
    platform::GpuTextureDesc desc;
    desc.width = desc.height = 4;
    return KtD3DResourceTexture2D::Create("debug window test", desc, nullptr, 0);
  }

  std::unique_ptr<platform::NullWindow> window_;
  std::unique_ptr<KtGraphicServer> server_;
  KtDynamicPacketServer pool_;
  KtDynamicPacket packet_;
  KtEnv env_;
  std::vector<std::unique_ptr<KtRenderTarget>> targets_;
};

TEST_F(DebugWindowTest, RenderTargetViewerSelectsByPositionInTheList) {
  MakeTarget("first", kKtRenderTargetKindColor);
  KtRenderTarget* depth = MakeTarget("depth", kKtRenderTargetKindDepth);
  KtRenderTarget* color = MakeTarget("color", kKtRenderTargetKindColor);
  Kt2DebugRenderTargetWindow window;
  const KtDebugWindowWidgetSelector* selector = window.GetSelector();
  ASSERT_NE(selector, nullptr);
  EXPECT_STREQ(selector->GetName(), "RenderTarget");
  EXPECT_EQ(selector->GetFirst(), 1);
  EXPECT_EQ(selector->GetStep(), 1);
  EXPECT_EQ(selector->GetCount(), KtRenderTarget::GetCount());
  EXPECT_EQ(window.GetTarget(), 0);
  EXPECT_EQ(selector->GetValue(), 1);
  EXPECT_EQ(window.GetSelectedTarget(), KtRenderTarget::GetFirst());

  // The third target of the list.
  window.SetTarget(2);
  EXPECT_EQ(window.GetTarget(), 2);
  EXPECT_EQ(selector->GetValue(), 3);
  EXPECT_EQ(window.GetSelectedTarget(), KtRenderTarget::GetFirst()->GetNext()->GetNext());

  // A colour target draws, a depth target and a position past the list do not.
  const int32_t before = env_.commands().count;
  window.SetTarget(PositionOf(color));
  EXPECT_TRUE(window.DrawTo(&env_));
  window.SetTarget(PositionOf(depth));
  EXPECT_FALSE(window.DrawTo(&env_));
  window.SetTarget(KtRenderTarget::GetCount());
  EXPECT_EQ(window.GetSelectedTarget(), nullptr);
  EXPECT_FALSE(window.DrawTo(&env_));
  EXPECT_EQ(env_.commands().count, before + 1);

  // The wheel pages through the list and wraps round.
  window.SetTarget(0);
  window.OnWheel(1);
  EXPECT_EQ(window.GetTarget(), KtRenderTarget::GetCount() - 1);
  window.OnWheel(-1);
  EXPECT_EQ(window.GetTarget(), 0);
}

TEST_F(DebugWindowTest, TextureViewerRecordsItsRectangleInClipSpace) {
  char title[64];
  EXPECT_STREQ(Kt2DebugTextureWindow::FormatTitle(title, sizeof(title), "chara_face"), "chara_face - Texture2 Viewer");
  Kt2DebugTextureWindow window(title);
  EXPECT_FALSE(window.DrawTo(&env_));  // no texture yet
  KtD3DResourceTexture2D* texture = MakeTexture();
  ASSERT_NE(texture, nullptr);
  window.SetTexture(texture);
  EXPECT_EQ(texture->GetRefCount(), 2);
  texture->Release();

  struct Case {
    const char* what;
    float rect[4];
    float scale;
    float clip[4];
  };
  const Case cases[] = {
      {"top-left quarter", {0, 0, 960, 540}, 1.0f, {-1, 1, 0, 0}},
      {"scaled from its corner", {480, 270, 960, 540}, 2.0f, {-0.5f, 0.5f, 0.5f, -0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.SetRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    KtDebugDrawSetScale(c.scale, c.scale);
    const KtRenderState* state = env_.state();
    ASSERT_TRUE(window.DrawTo(&env_));
    EXPECT_EQ(env_.state(), state);  // pushed and popped
    const KtDrawCommand* command = env_.commands().last;
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->node, env_.GetPassNode(kKtPassDebug));
    EXPECT_EQ(command->callback, &KtDebugPictureCallback);
    ASSERT_EQ(command->payload_size, sizeof(KtDebugPictureDraw));
    const auto* draw = static_cast<const KtDebugPictureDraw*>(command->payload());
    EXPECT_EQ(draw->texture, texture);
    EXPECT_EQ(draw->point_filter, 0);
    EXPECT_FLOAT_EQ(draw->left, c.clip[0]);
    EXPECT_FLOAT_EQ(draw->top, c.clip[1]);
    EXPECT_FLOAT_EQ(draw->right, c.clip[2]);
    EXPECT_FLOAT_EQ(draw->bottom, c.clip[3]);
  }

  // Moving keeps the size; closed windows and the switched-off setting draw nothing.
  window.OnMove(100, 50);
  float left, top, right, bottom;
  window.GetRect(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 100.0f);
  EXPECT_EQ(top, 50.0f);
  EXPECT_EQ(right, 580.0f);
  EXPECT_EQ(bottom, 320.0f);
  const int32_t count = env_.commands().count;
  window.Close();
  EXPECT_FALSE(window.DrawTo(&env_));
  window.Open();
  KtDebugDrawSetWindows(0);
  EXPECT_FALSE(window.DrawTo(&env_));
  EXPECT_EQ(env_.commands().count, count);
}

TEST(DebugDrawSettingsTest, HardwareLayerHardInitWritesTheDefaults) {
  ScopedEngineGlobals globals(/*clear=*/true);
  KtGraphicsInstall();
  KtDebugDrawSettings& settings = KtGetDebugDrawSettings();
  std::memset(&settings, 0xFF, sizeof(settings));
  const KtModule& module = KtGetHardwareLayerModules()[0];
  ASSERT_EQ(std::strncmp(module.name, "Hardware Layer", 14), 0);
  ASSERT_NE(module.HardInit, nullptr);
  module.HardInit();
  EXPECT_EQ(settings.draw_windows, 1);
  EXPECT_EQ(settings.point_filter, 0);
  EXPECT_EQ(settings.scale_x, 1.0f);
  EXPECT_EQ(settings.scale_y, 1.0f);
  EXPECT_EQ(std::memcmp(&settings.fixed, &KtDefaultFixedState(), sizeof(KtFixedState)), 0);
  EXPECT_EQ(std::memcmp(&settings.sampler, &KtDefaultSamplerDesc(), sizeof(KtSamplerDesc)), 0);
  // "EnvAttributePacket" is present with four hooks that do nothing.
  for (int32_t i = 0; i < kKtHardwareLayerModuleCount; ++i) {
    const KtModule& record = KtGetHardwareLayerModules()[i];
    if (std::strncmp(record.name, "EnvAttributePacket", 18) != 0) continue;
    for (KtModuleHook hook : {record.HardInit, record.HardFinal, record.SoftInit, record.SoftFinal})
      EXPECT_EQ(hook, &KtModuleEmptyHook);
  }
}

}  // namespace
