// Render targets over the null GPU: sizes that follow the display at the
// ratio of their creation, the views of each kind, the aspect ratio, the list
// of live targets and the device objects made again after a device loss.
#include "graphics/render_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/graphic_server.h"
#include "graphics/video_resource_manager.h"
#include "platform/gpu/gpu_context.h"
#include "platform/window.h"

namespace {

using platform::GpuFormat;

class RenderTargetTest : public ::testing::Test {
 protected:
  void Start(int32_t displayMode) {
    platform::WindowDesc desc;
    desc.class_name = "RenderTargetTest";
    desc.client_width = 320;
    desc.client_height = 180;
    desc.vulkan = false;
    window_ = std::make_unique<platform::NullWindow>(desc);
    KtGraphicServerSettings settings;
    settings.size_index = 4;   // display 1920 x 1080
    settings.settings[0] = 1;  // render 1920 x 1080
    settings.settings[3] = displayMode;
    settings.backend = platform::GpuBackendKind::kNull;
    server_ = std::make_unique<KtGraphicServer>(settings, window_.get());
  }
  void SetUp() override { Start(0); }
  void TearDown() override { server_.reset(); }

  static std::unique_ptr<KtRenderTarget> Make(const char* name, int32_t kind, uint32_t flags, int32_t width,
                                              int32_t height) {
    KtRenderTargetRecord record;
    record.name = name;
    record.kind = kind;
    record.flags = flags;
    record.width = width;
    record.height = height;
    record.pitch = (width * 4 + 255) & ~255;  // as a render buffer passes it
    record.image_size = uint64_t(record.pitch) * uint32_t(height);
    return std::make_unique<KtRenderTarget>(record);
  }

  std::unique_ptr<platform::NullWindow> window_;
  std::unique_ptr<KtGraphicServer> server_;
};

TEST_F(RenderTargetTest, TargetsThatFollowTheDisplayKeepTheirScales) {
  auto half = Make("half", kKtRenderTargetKindColor, kKtRenderTargetFollowsDisplay, 960, 540);
  auto fixed = Make("fixed", kKtRenderTargetKindColor, 0, 960, 540);
  auto depth = Make("half depth", kKtRenderTargetKindDepth, kKtRenderTargetDisplayable, 960, 540);
  EXPECT_EQ(half->GetWidthScale(), 0.5f);
  EXPECT_EQ(half->GetHeightScale(), 0.5f);
  EXPECT_EQ(half->GetPitch(), 3840);
  server_->SetDisplaySize(1280, 720);
  for (KtRenderTarget* target : {half.get(), depth.get()}) {
    EXPECT_EQ(target->width, 640) << target->GetName();
    EXPECT_EQ(target->height, 360) << target->GetName();
    EXPECT_EQ(target->GetPitch(), 640) << target->GetName();
    ASSERT_NE(target->GetTexture(), nullptr) << target->GetName();
    EXPECT_EQ(target->GetTexture()->desc().width, 640u) << target->GetName();
    EXPECT_EQ(target->GetShaderResourceView()->texture(), target->GetTexture()) << target->GetName();
  }
  EXPECT_EQ(half->GetColorView()->texture(), half->GetTexture());
  EXPECT_EQ(depth->GetDepthView()->texture(), depth->GetTexture());
  // A target with flags 0 keeps its size; the scales stay those of creation.
  EXPECT_EQ(fixed->width, 960);
  EXPECT_EQ(fixed->GetTexture()->desc().width, 960u);
  EXPECT_EQ(half->GetWidthScale(), 0.5f);
  server_->SetDisplaySize(1920, 1080);
  EXPECT_EQ(half->width, 960);
  EXPECT_EQ(half->height, 540);
}

TEST_F(RenderTargetTest, EachKindHasItsViews) {
  auto color = Make("color", kKtRenderTargetKindColor, 0, 64, 32);
  auto depth = Make("depth", kKtRenderTargetKindDepth, 0, 64, 32);
  auto other = Make("other", 3, 0, 64, 32);
  EXPECT_NE(color->GetColorView(), nullptr);
  EXPECT_EQ(color->GetDepthView(), nullptr);
  EXPECT_EQ(color->GetTexture()->desc().format, GpuFormat::kRgba8Unorm);
  EXPECT_EQ(depth->GetColorView(), nullptr);
  EXPECT_NE(depth->GetDepthView(), nullptr);
  EXPECT_EQ(depth->GetTexture()->desc().format, KtRenderTargetFormat(kKtRenderTargetKindDepth));
  EXPECT_NE(color->GetShaderResourceView(), nullptr);
  EXPECT_NE(depth->GetShaderResourceView(), nullptr);
  EXPECT_EQ(other->GetTexture(), nullptr);  // only colour and depth targets are made
  // The swap-chain target draws and is never read.
  KtRenderTarget* back = server_->GetBackBufferTarget();
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->GetColorView(), nullptr);
  EXPECT_EQ(back->GetShaderResourceView(), nullptr);
  EXPECT_EQ(back->GetPitch(), back->width);

  struct Case {
    int32_t kind;
    uint32_t bytes;
  } cases[] = {{kKtRenderTargetKindColor, 4}, {kKtRenderTargetKindDepth, 4}, {0, 0}, {2, 0}, {7, 0}};
  for (const Case& c : cases) EXPECT_EQ(KtRenderTarget::BytesPerPixel(c.kind), c.bytes) << c.kind;
}

TEST_F(RenderTargetTest, AspectRatioOfDisplayableTargetsIsTheDisplays) {
  struct Case {
    int32_t display_mode;
    uint32_t flags;
    float aspect;
  } cases[] = {
      {2, kKtRenderTargetDisplayable, 0.5625f}, {1, kKtRenderTargetDisplayable, 0.75f},
      {0, kKtRenderTargetDisplayable, 0.5625f},  // the display size's: 1080 / 1920
      {2, 0, 0.5f},                              {2, kKtRenderTargetFollowsDisplay, 0.5f},
  };
  for (const Case& c : cases) {
    server_.reset();
    Start(c.display_mode);
    auto target = Make("aspect", kKtRenderTargetKindColor, c.flags, 512, 256);
    EXPECT_FLOAT_EQ(target->GetAspectRatio(), c.aspect) << c.display_mode << " flags " << c.flags;
    // What a render state takes when the target is bound.
    EXPECT_FLOAT_EQ(server_->GetTargetAspect(target.get()), c.aspect) << c.display_mode << " flags " << c.flags;
    EXPECT_EQ(target->GetPixelAspect(), 1.0f);
  }
  // Display mode 0 follows the display size.
  server_.reset();
  Start(0);
  server_->SetDisplaySize(1600, 1200);
  auto displayable = Make("4:3", kKtRenderTargetKindColor, kKtRenderTargetDisplayable, 512, 256);
  EXPECT_FLOAT_EQ(displayable->GetAspectRatio(), 0.75f);
}

TEST_F(RenderTargetTest, TheListHoldsEveryLiveTarget) {
  const int32_t base = KtRenderTarget::GetCount();
  std::vector<std::unique_ptr<KtRenderTarget>> targets;
  for (int i = 0; i < 5; ++i) targets.push_back(Make("listed", kKtRenderTargetKindColor, 0, 16, 16));
  EXPECT_EQ(KtRenderTarget::GetCount(), base + 5);
  for (int index : {3, 0, 4}) targets[size_t(index)].reset();
  EXPECT_EQ(KtRenderTarget::GetCount(), base + 2);
  int32_t walked = 0;
  bool last_seen = false;
  for (KtRenderTarget* t = KtRenderTarget::GetFirst(); t != nullptr; t = t->GetNext()) {
    ++walked;
    last_seen = last_seen || t == targets[2].get();
  }
  EXPECT_EQ(walked, base + 2);
  EXPECT_TRUE(last_seen);
  targets.push_back(Make("listed", kKtRenderTargetKindColor, 0, 16, 16));
  targets.clear();
  EXPECT_EQ(KtRenderTarget::GetCount(), base);

  // Given up through the deferred release: listed until the frame it waits for.
  KtVideoResourceManager* manager = KtVideoResourceManager::GetInstance();
  manager->EnableDeferral();
  KtReleaseRenderTarget(Make("deferred", kKtRenderTargetKindColor, 0, 16, 16).release());
  EXPECT_EQ(KtRenderTarget::GetCount(), base + 1);
  manager->DrainAll();
  EXPECT_EQ(KtRenderTarget::GetCount(), base);
}

TEST_F(RenderTargetTest, DeviceObjectsAreMadeAgainAfterALoss) {
  auto color = Make("lost color", kKtRenderTargetKindColor, kKtRenderTargetDisplayable, 128, 64);
  auto depth = Make("lost depth", kKtRenderTargetKindDepth, 0, 128, 64);
  const platform::GpuTexture2D* old_color = color->GetTexture();
  server_->GetDevice()->SimulateDeviceLost();
  ASSERT_TRUE(server_->RestoreD3DDevice(-1));
  ASSERT_NE(color->GetTexture(), nullptr);
  EXPECT_NE(color->GetTexture(), old_color);
  EXPECT_EQ(color->GetColorView()->texture(), color->GetTexture());
  EXPECT_EQ(color->GetShaderResourceView()->texture(), color->GetTexture());
  EXPECT_EQ(depth->GetDepthView()->texture(), depth->GetTexture());
  // Released at once: nothing is left to draw into until the next resize.
  color->ReleaseDeviceObjects();
  EXPECT_EQ(color->GetTexture(), nullptr);
  EXPECT_EQ(color->GetColorView(), nullptr);
  color->Resize(1920, 1080);
  EXPECT_NE(color->GetColorView(), nullptr);
  EXPECT_EQ(color->width, 128);
}

}  // namespace
