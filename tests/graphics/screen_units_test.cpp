// Screen units: virtual, real and clip conversions on the calling thread's
// render state, and the margins on a thread without an environment.
#include "graphics/screen_units.h"

#include <gtest/gtest.h>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"

namespace {

class ScreenUnits : public testing::Test {
 protected:
  ScreenUnits() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    ASSERT_EQ(KtDynamicPacketServer::GetInstance(), &server_);
    env_.BeginFrame();
    KtRenderState* state = env_.InitRenderState();
    ASSERT_NE(state, nullptr);
    KtGraphicBindThread(&env_, &packet_, 0);
  }
  void TearDown() override { KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot); }
  void Screen(float width, float height, float virtualWidth, float virtualHeight) {
    env_.current_state()->SetScreenSize(width, height);
    env_.current_state()->SetVirtualScreen(virtualWidth, virtualHeight);
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
};

TEST_F(ScreenUnits, ConvertWithTheCurrentStatesScreen) {
  Screen(1280, 720, 1920, 1080);
  const struct {
    const char* what;
    float got, expected;
  } cases[] = {
      {"VirtualToRealX 960", VirtualToRealX(960), 640},
      {"VirtualToRealY 1080", VirtualToRealY(1080), 720},
      {"RealToVirtualX 1280", RealToVirtualX(1280), 1920},
      {"RealToVirtualY 360", RealToVirtualY(360), 540},
      {"virtual to real scale x", GetVirtualToRealScaleX(), 1280.0f / 1920.0f},
      {"virtual to real scale y", GetVirtualToRealScaleY(), 720.0f / 1080.0f},
      {"real to virtual scale x", GetRealToVirtualScaleX(), 1.5f},
      {"real to virtual scale y", GetRealToVirtualScaleY(), 1.5f},
      {"VirtualToClipX 0", VirtualToClipX(0), -1},
      {"VirtualToClipX 1440", VirtualToClipX(1440), 0.5f},
      {"VirtualToClipY 0", VirtualToClipY(0), 1},
      {"VirtualToClipY 810", VirtualToClipY(810), -0.5f},
      {"no clamping", VirtualToClipX(3840), 3},
      {"screen safe margin x", GetScreenSafeMarginX(), 0.045f * 640},
      {"screen safe margin y", GetScreenSafeMarginY(), 0.04f * 360},
      {"virtual safe margin x", GetVirtualSafeMarginX(), 0.045f * 960},
      {"virtual safe margin y", GetVirtualSafeMarginY(), 0.04f * 540},
      {"screen border x", GetScreenBorderX(), 0.09f * 1280},
      {"screen border y", GetScreenBorderY(), 0.09f * 720},
      {"virtual border x", GetVirtualBorderX(), 0.09f * 1920},
      {"virtual border y", GetVirtualBorderY(), 97.2f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.expected) << c.what;

  const struct {
    float x, y, cx, cy;
  } corners[] = {{960, 540, 0, 0}, {0, 0, -1, 1}, {1920, 1080, 1, -1}, {480, 810, -0.5f, -0.5f}};
  for (const auto& c : corners) {
    float cx = 9, cy = 9;
    EXPECT_FLOAT_EQ(ScreenToClip(c.x, c.y, &cx, &cy), c.cy);
    EXPECT_FLOAT_EQ(cx, c.cx) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(cy, c.cy) << c.x << ", " << c.y;
  }
}

TEST_F(ScreenUnits, FollowTheStateAsItChanges) {
  Screen(1920, 1080, 1920, 1080);
  EXPECT_FLOAT_EQ(GetScreenSafeMarginX(), 43.2f);
  EXPECT_FLOAT_EQ(VirtualToRealX(100), 100);
  env_.PushState();
  Screen(960, 540, 1920, 1080);
  EXPECT_FLOAT_EQ(VirtualToRealX(100), 50);
  env_.PopState();
  EXPECT_FLOAT_EQ(VirtualToRealX(100), 100);
}

TEST(ScreenUnitsWithoutEnvironment, MarginsUseTheDisplaySize) {
  ScopedEngineGlobals globals;
  FakeGraphicServer graphic;
  graphic.display_width = 1280;
  graphic.display_height = 720;
  KtGetEngineServers().graphic = &graphic;
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  EXPECT_FLOAT_EQ(GetScreenSafeMarginX(), 0.045f * 1280 * 0.5f);
  EXPECT_FLOAT_EQ(GetScreenSafeMarginY(), 0.04f * 720 * 0.5f);
  EXPECT_FLOAT_EQ(VirtualToRealX(77), 77);  // both screens are the display
}

}  // namespace
