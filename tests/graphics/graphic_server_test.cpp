// The graphic server over the null GPU and a null window (and once over Vulkan,
// offscreen, when a driver starts).
#include "graphics/graphic_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/render_target.h"
#include "kernel/error_report.h"
#include "kernel/game_server.h"
#include "kernel/heap.h"
#include "kernel/string_hash.h"
#include "platform/gpu/gpu_context.h"
#include "platform/png.h"
#include "platform/window.h"
#include "support/log_capture.h"

namespace {

using platform::GpuFormat;

platform::WindowDesc WindowOf(int32_t width, int32_t height) {
  platform::WindowDesc desc;
  desc.class_name = "GraphicServerTest";
  desc.client_width = width;
  desc.client_height = height;
  desc.vulkan = false;
  return desc;
}

class GraphicServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<platform::NullWindow>(WindowOf(640, 360));
    settings_.size_index = 6;      // display 1280 x 720
    settings_.settings[0] = 5;     // render 1280 x 720
    settings_.backend = platform::GpuBackendKind::kNull;
    server_ = std::make_unique<KtGraphicServer>(settings_, window_.get());
  }
  void TearDown() override { server_.reset(); }

  std::vector<std::string> Record() { return server_->GetDevice()->GetCallRecord(); }
  int CountPrefix(const std::string& prefix) {
    auto lines = Record();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  static void ExpectSize(KtRenderTarget* target, int32_t width, int32_t height) {
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, width) << target->GetName();
    EXPECT_EQ(target->height, height) << target->GetName();
    ASSERT_NE(target->GetTexture(), nullptr) << target->GetName();
    EXPECT_EQ(target->GetTexture()->desc().width, uint32_t(width)) << target->GetName();
    EXPECT_EQ(target->GetTexture()->desc().height, uint32_t(height)) << target->GetName();
  }
  // The first pixel of the presented picture.
  std::vector<uint8_t> FirstPixel() {
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(server_->ReadBackDisplay(&rgba, &w, &h));
    if (rgba.size() < 4) return {};
    return std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4);
  }
  // A colour target of the server's kind, owned by the test.
  static std::unique_ptr<KtRenderTarget> MakeTarget(const char* name, int32_t width, int32_t height,
                                                    GpuFormat format = GpuFormat::kUnknown) {
    KtRenderTargetRecord record;
    record.name = name;
    record.width = record.pitch = width;
    record.height = height;
    record.format = format;
    return std::make_unique<KtRenderTarget>(record);
  }

  KtGraphicServerSettings settings_;
  std::unique_ptr<platform::NullWindow> window_;
  std::unique_ptr<KtGraphicServer> server_;
};

TEST(GraphicServerDisplaySizeTest, SizeIndexChoosesTheDisplaySize) {
  platform::NullWindow window(WindowOf(800, 500));
  struct Case {
    int32_t index, custom_width, custom_height;
    platform::Window* window;
    int32_t width, height;
  } cases[] = {
      {1, 0, 0, &window, 3840, 2160},
      {2, 0, 0, &window, 2880, 1620},
      {3, 0, 0, &window, 2560, 1440},
      {4, 0, 0, &window, 1920, 1080},
      {5, 0, 0, &window, 1600, 900},
      {6, 0, 0, &window, 1280, 720},
      {0, 1024, 768, &window, 1024, 768},
      // No usable size named: the window's client size, else 1920 x 1080.
      {0, 0, 0, &window, 800, 500},
      {7, 0, 0, &window, 800, 500},
      {-1, 0, 0, nullptr, 1920, 1080},
      {0, -5, 600, &window, 800, 500},
  };
  for (const Case& c : cases) {
    KtGraphicServerSettings settings;
    settings.size_index = c.index;
    settings.custom_width = c.custom_width;
    settings.custom_height = c.custom_height;
    int32_t width = 0, height = 0;
    KtGraphicServerDisplaySize(settings, c.window, &width, &height);
    EXPECT_EQ(width, c.width) << c.index;
    EXPECT_EQ(height, c.height) << c.index;
  }
  struct RenderCase {
    int32_t preset, custom_width, custom_height;
    bool ok;
    int32_t width, height;
  } render[] = {
      {1, 0, 0, true, 1920, 1080}, {2, 0, 0, true, 1760, 990}, {3, 0, 0, true, 1600, 900},
      {4, 0, 0, true, 1440, 810},  {5, 0, 0, true, 1280, 720}, {0, 640, 480, true, 640, 480},
      {0, 0, 480, false, 0, 0},    {6, 0, 0, false, 0, 0},     {-1, 0, 0, false, 0, 0},
  };
  for (const RenderCase& c : render) {
    int32_t width = 0, height = 0;
    EXPECT_EQ(KtGraphicServerRenderSize(c.preset, c.custom_width, c.custom_height, &width, &height), c.ok) << c.preset;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.width, c.height)) << c.preset;
    }
  }
}

TEST_F(GraphicServerTest, TargetsExistWithTheirSizesKindsAndViews) {
  EXPECT_EQ(KtGraphicServer::GetInstance(), server_.get());
  EXPECT_EQ(server_->GetBackendKind(), platform::GpuBackendKind::kNull);
  EXPECT_EQ(server_->GetDisplayWidth(), 1280);
  EXPECT_EQ(server_->GetDisplayHeight(), 720);
  EXPECT_EQ(server_->GetWidthFactor(), 1.0f);
  EXPECT_EQ(server_->GetHeightFactor(), 1.0f);
  // The back buffer and its depth follow the window; the render targets the display size.
  ExpectSize(server_->GetDisplayColorTarget(), 640, 360);
  ExpectSize(server_->GetDisplayDepthTarget(), 640, 360);
  ExpectSize(server_->GetRenderColorTarget(), 1280, 720);
  ExpectSize(server_->GetRenderDepthTarget(), 1280, 720);
  EXPECT_EQ(server_->GetFrameTarget(), server_->GetRenderColorTarget());

  struct Expected {
    KtRenderTarget* target;
    const char* name;
    int32_t kind;
    uint32_t flags;
    bool color_view, depth_view, shader_view;
    int32_t pitch;  // the swap chain's width; a render buffer's 256-byte rows
  } expected[] = {
      {server_->GetDisplayColorTarget(), "swap chain back buffer", kKtRenderTargetKindColor, 0, true, false, false,
       640},
      {server_->GetDisplayDepthTarget(), "display depth", kKtRenderTargetKindDepth, 0, false, true, true, 2560},
      {server_->GetRenderColorTarget(), "render color", kKtRenderTargetKindColor, kKtRenderTargetDisplayable, true,
       false, true, 5120},
      {server_->GetRenderDepthTarget(), "render depth", kKtRenderTargetKindDepth, kKtRenderTargetDisplayable, false,
       true, true, 5120},
  };
  for (const Expected& e : expected) {
    ASSERT_NE(e.target, nullptr) << e.name;
    EXPECT_STREQ(e.target->GetName(), e.name);
    EXPECT_EQ(e.target->GetKind(), e.kind) << e.name;
    EXPECT_EQ(e.target->GetFlags(), e.flags) << e.name;
    EXPECT_EQ(e.target->GetColorView() != nullptr, e.color_view) << e.name;
    EXPECT_EQ(e.target->GetDepthView() != nullptr, e.depth_view) << e.name;
    EXPECT_EQ(e.target->GetShaderResourceView() != nullptr, e.shader_view) << e.name;
    EXPECT_EQ(e.target->GetPitch(), e.pitch) << e.name;
  }
  EXPECT_EQ(server_->GetDisplayColorTarget()->GetTexture(), server_->GetSwapChain()->GetBuffer().get());
  EXPECT_EQ(server_->GetDisplayDepthTarget()->format, GpuFormat::kD24UnormS8Uint);
  EXPECT_EQ(server_->GetCurrentDisplayColorTarget(), server_->GetBackBufferTarget());
  EXPECT_EQ(server_->GetPreviousDisplayColorTarget(), server_->GetBackBufferTarget());
  EXPECT_TRUE(server_->GetDeferredContext()->IsDeferred());
  int32_t width = 0, height = 0;
  server_->GetSwapChainBufferSize(&width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  server_->GetTargetSize(nullptr, &width, &height);
  EXPECT_EQ(width, 0);
}

TEST(GraphicServerRenderRatioTest, DisplaySizeMovesTheRenderSizeAtTheRatioOfCreation) {
  platform::NullWindow window(WindowOf(320, 180));
  KtGraphicServerSettings settings;
  settings.backend = platform::GpuBackendKind::kNull;
  settings.size_index = 4;   // 1920 x 1080
  settings.settings[0] = 1;  // 1920 x 1080
  KtGraphicServer server(settings, &window);
  EXPECT_EQ(server.GetRenderWidth(), 1920);
  EXPECT_EQ(server.GetRenderRatioX(), 1.0f);
  EXPECT_EQ(server.GetRenderRatioY(), 1.0f);
  KtRenderTarget* back_buffer = server.GetDisplayColorTarget();
  server.SetDisplaySize(1280, 720);
  EXPECT_EQ(server.GetRenderWidth(), 1280);
  EXPECT_EQ(server.GetRenderHeight(), 720);
  EXPECT_NEAR(server.GetWidthFactor(), 0.6667f, 1e-4f);
  EXPECT_NEAR(server.GetHeightFactor(), 0.6667f, 1e-4f);
  for (KtRenderTarget* target : {server.GetRenderColorTarget(), server.GetRenderDepthTarget()}) {
    EXPECT_EQ(target->width, 1280) << target->GetName();
    EXPECT_EQ(target->GetTexture()->desc().height, 720u) << target->GetName();
  }
  // The back buffer follows the window, not the display.
  EXPECT_EQ(server.GetDisplayColorTarget(), back_buffer);
  EXPECT_EQ(back_buffer->width, 320);
}

TEST_F(GraphicServerTest, DisplaySizeResizesTheTargetsThatFollowIt) {
  KtRenderTarget* display = server_->GetDisplayColorTarget();
  platform::GpuTexture2D* back_buffer = display->GetTexture();
  server_->SetDisplaySize(640, 480);
  EXPECT_EQ(server_->GetDisplayWidth(), 640);
  EXPECT_EQ(server_->GetDisplayHeight(), 480);
  EXPECT_FLOAT_EQ(server_->GetWidthFactor(), 0.5f);
  EXPECT_FLOAT_EQ(server_->GetHeightFactor(), 480.0f / 720.0f);
  ExpectSize(server_->GetRenderColorTarget(), 640, 480);
  ExpectSize(server_->GetRenderDepthTarget(), 640, 480);
  EXPECT_EQ(server_->GetRenderColorTarget()->GetPitch(), 640);
  // The back buffer is the swap chain's business.
  EXPECT_EQ(server_->GetDisplayColorTarget(), display);
  EXPECT_EQ(display->GetTexture(), back_buffer);

  // The same size again, and sizes of zero or less, change nothing.
  const int made = CountPrefix("CreateTexture2D");
  server_->SetDisplaySize(640, 480);
  server_->SetDisplaySize(0, 100);
  server_->SetDisplaySize(100, -1);
  EXPECT_EQ(CountPrefix("CreateTexture2D"), made);
  EXPECT_EQ(server_->GetDisplayWidth(), 640);
  ExpectSize(server_->GetRenderColorTarget(), 640, 480);
}

TEST_F(GraphicServerTest, SwapChainBufferResizeReplacesTheBackBufferTarget) {
  const int32_t targets = KtRenderTarget::GetCount();
  ASSERT_TRUE(server_->ResizeSwapChainBuffers(800, 600));
  KtRenderTarget* after = server_->GetDisplayColorTarget();
  // A new target around the new buffer (a pointer comparison with the old
  // target would not tell: its memory may be reused).
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetTexture(), server_->GetSwapChain()->GetBuffer().get());
  EXPECT_EQ(server_->GetCurrentDisplayColorTarget(), after);
  EXPECT_EQ(KtRenderTarget::GetCount(), targets);  // the old one is gone (no deferral in this test)
  ExpectSize(after, 800, 600);
  ExpectSize(server_->GetDisplayDepthTarget(), 800, 600);
  EXPECT_EQ(after->GetTexture(), server_->GetSwapChain()->GetBuffer().get());
  int32_t width = 0, height = 0;
  server_->GetSwapChainBufferSize(&width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  ExpectSize(server_->GetRenderColorTarget(), 1280, 720);

  // The same size again keeps the target and resizes nothing.
  const int resizes = CountPrefix("swapchain.ResizeBuffers");
  EXPECT_TRUE(server_->ResizeSwapChainBuffers(800, 600));
  EXPECT_EQ(CountPrefix("swapchain.ResizeBuffers"), resizes);
  EXPECT_EQ(server_->GetDisplayColorTarget(), after);
  // A size the GPU refuses fails; the old buffer is drawn into again.
  EXPECT_FALSE(server_->ResizeSwapChainBuffers(100000, 600));
  ExpectSize(server_->GetDisplayColorTarget(), 800, 600);
  EXPECT_NE(server_->GetDisplayColorTarget()->GetColorView(), nullptr);
  EXPECT_FALSE(server_->ResizeSwapChainBuffers(-1, 600));
  // Zero asks for the window's client size.
  EXPECT_TRUE(server_->ResizeSwapChainBuffers(0, 0));
  ExpectSize(server_->GetDisplayColorTarget(), 640, 360);
}

TEST_F(GraphicServerTest, SwapChainTargetAndFullScreenGoThroughTheWindow) {
  window_->calls.clear();
  EXPECT_TRUE(server_->ResizeSwapChainTarget(1024, 576));
  EXPECT_EQ(window_->GetClientRect().Width(), 1024);
  EXPECT_FALSE(server_->ResizeSwapChainTarget(0, 576));
  // The buffers' own size asks the window for nothing.
  window_->calls.clear();
  EXPECT_TRUE(server_->ResizeSwapChainTarget(640, 360));
  EXPECT_TRUE(window_->calls.empty());

  EXPECT_FALSE(server_->IsExclusiveFullScreen());
  EXPECT_TRUE(server_->SetExclusiveFullScreen(true, 0));
  EXPECT_TRUE(server_->IsExclusiveFullScreen());
  // Entering again keeps full screen.
  EXPECT_TRUE(server_->SetExclusiveFullScreen(true, 0));
  EXPECT_TRUE(server_->IsExclusiveFullScreen());
  EXPECT_TRUE(server_->SetExclusiveFullScreen(false, -1));
  EXPECT_FALSE(server_->IsExclusiveFullScreen());
  window_->refuse_exclusive = true;
  EXPECT_FALSE(server_->SetExclusiveFullScreen(true, 0));
  EXPECT_FALSE(server_->IsExclusiveFullScreen());
}

TEST_F(GraphicServerTest, ContainingOutputComesFromTheWindow) {
  window_->outputs = {platform::Rect{0, 0, 1920, 1080}, platform::Rect{1920, 0, 3840, 1440}};
  window_->SetPosition(2000, 100);
  int32_t output = -2;
  KtOutputDesc desc{};
  ASSERT_TRUE(server_->GetContainingOutput(&output, &desc));
  EXPECT_EQ(output, 1);
  EXPECT_EQ(desc.left, 1920);
  EXPECT_EQ(desc.right, 3840);
  EXPECT_EQ(desc.bottom, 1440);
  EXPECT_EQ(desc.attached, 1);
  EXPECT_TRUE(server_->HasContainingOutput());
  EXPECT_EQ(server_->ChooseRestoreAdapter(), server_->GetCurrentAdapter());
  KtOutputDesc outputs[4];
  EXPECT_EQ(server_->GetOutputs(nullptr, 0, -1), 2);
  ASSERT_EQ(server_->GetOutputs(outputs, 4, 0), 2);
  EXPECT_EQ(outputs[1].left, 1920);
  EXPECT_EQ(outputs[2].attached, 0);  // zeroed past the count
  EXPECT_EQ(server_->GetOutputs(outputs, 4, server_->GetAdapterCount()), 0);

  // Outside every output: no description, all zero, adapter 0.
  window_->SetPosition(-5000, -5000);
  EXPECT_FALSE(server_->GetContainingOutput(&output, &desc));
  EXPECT_EQ(output, -1);
  EXPECT_EQ(desc.right, 0);
  EXPECT_EQ(desc.attached, 0);
  bool found = true;
  server_->GetContainingOutputDesc(&desc, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(server_->FindAdapterForWindow(), 0);
  EXPECT_EQ(server_->ChooseRestoreAdapter(), 0);
}

TEST(GraphicServerModeTest, DisplayModesKeepOneUnscaledSixtyHertzModePerSize) {
  using platform::DisplayMode;
  struct Case {
    const char* what;
    std::vector<DisplayMode> list;
    std::vector<std::pair<int32_t, int32_t>> sizes;  // kept, in order
    std::vector<uint32_t> numerators;
  } cases[] = {
      {"59.94, 60 and 75 Hz: one entry at 60",
       {{1920, 1080, 59940, 1000}, {1920, 1080, 60, 1}, {1920, 1080, 75, 1}},
       {{1920, 1080}},
       {60}},
      {"only 75 Hz: none", {{1920, 1080, 75, 1}}, {}, {}},
      {"a later mode no closer is dropped",
       {{1280, 720, 60, 1}, {1280, 720, 59940, 1000}, {1920, 1080, 60, 1}},
       {{1280, 720}, {1920, 1080}},
       {60, 60}},
      {"scaled modes and modes without a rate are left out",
       {{800, 600, 60, 1, true}, {1024, 768, 0, 0}, {640, 480, 60, 1}},
       {{640, 480}},
       {60}},
      {"order of first appearance", {{640, 480, 75, 1}, {800, 600, 60, 1}, {640, 480, 60, 1}}, {{800, 600}, {640, 480}},
       {60, 60}},
  };
  for (const Case& c : cases) {
    KtDisplayMode modes[8];
    const int32_t count = KtFilterDisplayModes(c.list, GpuFormat::kRgba8Unorm, modes, 8);
    EXPECT_EQ(KtFilterDisplayModes(c.list, GpuFormat::kRgba8Unorm, nullptr, 0), count) << c.what;
    ASSERT_EQ(count, static_cast<int32_t>(c.sizes.size())) << c.what;
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(std::make_pair(modes[i].width, modes[i].height), c.sizes[size_t(i)]) << c.what;
      EXPECT_EQ(modes[i].refresh_numerator, c.numerators[size_t(i)]) << c.what;
      EXPECT_EQ(modes[i].format, GpuFormat::kRgba8Unorm) << c.what;
    }
  }
  // The maximum bounds what is written.
  KtDisplayMode one[1];
  EXPECT_EQ(KtFilterDisplayModes(cases[2].list, GpuFormat::kRgba8Unorm, one, 1), 1);
}

TEST_F(GraphicServerTest, FindDisplayModeAsksTheOutputThenTheListThenSixtyHertz) {
  using platform::DisplayMode;
  window_->outputs = {platform::Rect{0, 0, 1920, 1080}, platform::Rect{1920, 0, 4480, 1440}};
  window_->display_modes = {
      {{1920, 1080, 59940, 1000}, {1920, 1080, 60, 1}, {1280, 720, 60, 1}},
      {{2560, 1440, 144, 1}, {2560, 1440, 60, 1}, {1600, 900, 75, 1}},
  };
  // The window on output 1: its closest mode, with the size asked for.
  window_->SetPosition(2000, 100);
  bool found = false;
  KtDisplayMode mode = server_->FindDisplayMode(2560, 1440, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(mode.refresh_numerator, 60u);
  mode = server_->FindDisplayMode(1700, 950, &found);
  EXPECT_EQ(std::make_pair(mode.width, mode.height), std::make_pair(1700, 950));
  EXPECT_EQ(mode.refresh_numerator, 75u);  // 1600 x 900 is the nearest size
  KtDisplayMode modes[4];
  EXPECT_EQ(server_->GetDisplayModes(modes, 4, -1), 1);  // 2560 x 1440 at 60
  EXPECT_EQ(modes[0].width, 2560);

  // Off every output: the first output's listed mode of that size.
  window_->SetPosition(-5000, -5000);
  EXPECT_EQ(server_->GetDisplayModes(modes, 4, -1), 0);
  mode = server_->FindDisplayMode(1920, 1080, &found);
  EXPECT_EQ(mode.refresh_numerator, 60u);
  EXPECT_EQ(mode.refresh_denominator, 1u);
  // A size it does not list: that size at 60 Hz.
  mode = server_->FindDisplayMode(1000, 500, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(mode, (KtDisplayMode{1000, 500, 60000, 1000, server_->GetBackBufferFormat(), 0, 0}));
}

TEST(GraphicServerPointTest, ConvertPointLetterboxesTheDisplayIntoTheWindow) {
  KtRenderTargetRecord record;
  record.width = 1920;
  record.height = 1200;
  KtRenderTarget window_target(record);
  record.height = 1080;
  KtRenderTarget display(record);
  record.width = 1440;
  KtRenderTarget narrow(record);  // 1440 x 1080 in 1920 x 1200: bars left and right
  struct Case {
    const KtRenderTarget* display;
    int32_t direction, x, y, out_x, out_y;
  } cases[] = {
      {&display, 0, 960, 60, 960, 0},       {&display, 0, 960, 1140, 960, 1080}, {&display, 1, 960, 0, 960, 60},
      {&display, 1, 0, 1080, 0, 1140},      {&narrow, 0, 960, 600, 720, 540},    {&narrow, 0, 160, 0, 0, 0},
      {&narrow, 1, 720, 540, 960, 600},   {&narrow, 0, 1760, 1200, 1440, 1080},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    KtGraphicServer::ConvertPoint(c.x, c.y, &window_target, c.display, c.direction, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.out_x, c.out_y))
        << c.display->width << " dir " << c.direction << " (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(GraphicServerTest, PresentResults) {
  EXPECT_EQ(server_->Present(1, 0), kKtPresentOk);
  EXPECT_EQ(server_->Present(0, kKtPresentTest), kKtPresentOk);
  window_->minimized = true;
  EXPECT_EQ(server_->Present(1, 0), kKtPresentOccluded);
  EXPECT_EQ(server_->Present(1, kKtPresentTest), kKtPresentOccluded);
  window_->minimized = false;
  EXPECT_EQ(server_->Present(1, kKtPresentTest), kKtPresentOk);
  server_->GetDevice()->SimulateDeviceLost();
  EXPECT_EQ(server_->Present(1, 0), kKtPresentDeviceRemoved);
  EXPECT_EQ(server_->Present(0, 0), kKtPresentDeviceRemoved);
}

TEST_F(GraphicServerTest, RestoreRebuildsTheDeviceAndEveryTarget) {
  std::unique_ptr<KtRenderTarget> capture = MakeTarget("Capture", 320, 180, GpuFormat::kBgra8Unorm);
  ASSERT_TRUE(server_->ResizeSwapChainBuffers(800, 600));
  server_->SetDisplaySize(960, 540);
  server_->EnumerateAdapters();
  ASSERT_GT(server_->GetAdapterCount(), 0);
  platform::GpuTexture2D* old_render = server_->GetRenderColorTarget()->GetTexture();
  server_->GetDevice()->SimulateDeviceLost();
  ASSERT_EQ(server_->Present(1, 0), kKtPresentDeviceRemoved);

  ASSERT_TRUE(server_->RestoreD3DDevice(-1));
  EXPECT_FALSE(server_->GetDevice()->IsDeviceLost());
  EXPECT_EQ(Record().front().rfind("CreateDevice", 0), 0u);
  EXPECT_EQ(server_->Present(1, 0), kKtPresentOk);
  // Same targets (pointers the engine holds) but a new back-buffer target,
  // same sizes, new GPU objects.
  EXPECT_EQ(server_->GetDisplayColorTarget()->GetTexture(), server_->GetSwapChain()->GetBuffer().get());
  ExpectSize(server_->GetDisplayColorTarget(), 800, 600);
  ExpectSize(server_->GetDisplayDepthTarget(), 800, 600);
  ExpectSize(server_->GetRenderColorTarget(), 960, 540);
  ExpectSize(server_->GetRenderDepthTarget(), 960, 540);
  EXPECT_NE(server_->GetRenderColorTarget()->GetTexture(), old_render);
  EXPECT_EQ(server_->GetRenderColorTarget()->GetColorView()->texture(), server_->GetRenderColorTarget()->GetTexture());
  ExpectSize(capture.get(), 320, 180);
  EXPECT_EQ(capture->GetTexture()->desc().format, GpuFormat::kBgra8Unorm);
  EXPECT_NE(capture->GetColorView(), nullptr);
  EXPECT_EQ(server_->GetDisplayColorTarget()->GetTexture(), server_->GetSwapChain()->GetBuffer().get());
  EXPECT_EQ(server_->GetDisplayWidth(), 960);

  // A slot past the adapter list holds no adapter: the default one is used.
  const int32_t count = server_->GetAdapterCount();
  EXPECT_TRUE(server_->RestoreD3DDevice(count + 4));
  EXPECT_EQ(server_->GetCurrentAdapter(), count);
  EXPECT_TRUE(server_->RestoreD3DDevice(99));
  EXPECT_EQ(server_->GetCurrentAdapter(), std::min(count, 7));
  // A new enumeration finds no adapter like the slot's: back to 0.
  server_->EnumerateAdapters();
  EXPECT_EQ(server_->GetCurrentAdapter(), 0);
  EXPECT_TRUE(server_->RestoreD3DDevice(-1));
  EXPECT_EQ(server_->GetCurrentAdapter(), 0);
  server_->EnumerateAdapters();
  EXPECT_EQ(server_->GetCurrentAdapter(), 0);
}

// The fatal reports of the device set-up, caught instead of ending the process.
struct CaughtReport {
  uint64_t code = 0;
  std::string category, message, detail, function;
};
std::vector<CaughtReport>& Caught() {
  static std::vector<CaughtReport> caught;
  return caught;
}

TEST(GraphicServerFatalTest, ADeviceThatCannotBeMadeIsReported) {
  Caught().clear();
  const KtFatalErrorHandler saved = KtGetFatalErrorHandler();
  KtSetFatalErrorHandler([](KtErrorReport* report) {
    Caught().push_back(CaughtReport{report->GetCode(), report->category()->name, report->message(), report->detail(),
                                    report->function()});
  });
  platform::NullWindow window(WindowOf(160, 90));
  KtGraphicServerSettings settings;
  settings.backend = platform::GpuBackendKind::kNull;
  settings.create_device = [](const platform::GpuDeviceOptions&) { return platform::GpuPtr<platform::GpuDevice>(); };
  {
    KtGraphicServer server(settings, &window);
    EXPECT_EQ(server.GetDevice(), nullptr);
    EXPECT_EQ(server.GetDisplayColorTarget(), nullptr);
    EXPECT_EQ(server.Present(0, 0), kKtPresentDeviceRemoved);
  }
  KtSetFatalErrorHandler(saved);
  ASSERT_EQ(Caught().size(), 1u);
  const CaughtReport& report = Caught()[0];
  EXPECT_EQ(report.category, "D3D11CreateDeviceAndSwapChain()");
  EXPECT_EQ(report.message, "Failed to initialize ID3D11Device.");
  EXPECT_EQ(report.detail, "D3D11CreateDeviceAndSwapChain() failed. [hr=80004005]");
  EXPECT_EQ(report.function, "KtGraphicServer::RestoreD3DDevice");
  EXPECT_EQ(report.code, (uint64_t{KtStringHash("D3D11CreateDeviceAndSwapChain()")} << 32) | 0x80004005u);
}

// A window larger than any picture the GPU makes (a hand-edited config.txt)
// opens at the default size, kept within its display, with one warning; the
// game goes on.
TEST(GraphicServerFatalTest, AWindowTooLargeForTheGpuTakesTheDefaultSize) {
  struct Case {
    platform::Rect output;
    int32_t width, height;
  } cases[] = {
      {{0, 0, 2560, 1440}, 1920, 1080},
      {{0, 0, 1280, 800}, 1280, 800},
  };
  for (const Case& c : cases) {
    Caught().clear();
    const KtFatalErrorHandler saved = KtGetFatalErrorHandler();
    KtSetFatalErrorHandler([](KtErrorReport* report) {
      Caught().push_back(CaughtReport{report->GetCode(), report->category()->name, report->message(),
                                      report->detail(), report->function()});
    });
    platform::NullWindow window(WindowOf(20000, 20000));
    window.outputs = {c.output};
    KtGraphicServerSettings settings;
    settings.size_index = 4;
    settings.backend = platform::GpuBackendKind::kNull;
    std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      KtGraphicServer server(settings, &window);
      ASSERT_NE(server.GetBackBufferTarget(), nullptr);
      ASSERT_NE(server.GetBackBufferTarget()->GetTexture(), nullptr);
      EXPECT_EQ(server.GetBackBufferTarget()->GetTexture()->desc().width, uint32_t(c.width));
      EXPECT_EQ(server.GetBackBufferTarget()->GetTexture()->desc().height, uint32_t(c.height));
    });
    KtSetFatalErrorHandler(saved);
    EXPECT_TRUE(Caught().empty()) << c.width;
    EXPECT_EQ(window.GetClientRect().Width(), c.width);
    EXPECT_EQ(window.GetClientRect().Height(), c.height);
    EXPECT_NE(log.find("20000x20000"), std::string::npos) << log;
    EXPECT_NE(log.find("config.txt"), std::string::npos) << log;
  }
}

TEST_F(GraphicServerTest, CommandListRunsOnlyWhenExecuted) {
  const float red[4] = {1, 0, 0, 1};
  const float blue[4] = {0, 0, 1, 1};
  KtRenderTarget* render = server_->GetRenderColorTarget();
  KtRenderTarget* display = server_->GetDisplayColorTarget();
  // The video thread records a clear and the copy to the back buffer (a stretch:
  // the sizes differ).
  server_->VideoBegin();
  EXPECT_TRUE(server_->in_video());
  server_->ClearTarget(render, red);
  server_->CopyTarget(display, render);
  server_->VideoEnd();
  EXPECT_FALSE(server_->in_video());
  EXPECT_EQ(FirstPixel(), (std::vector<uint8_t>{0, 0, 0, 0}));
  // A dropped list (a window change was pending) leaves the picture alone.
  EXPECT_TRUE(server_->FinishAndExecuteCommandList(false));
  EXPECT_EQ(FirstPixel(), (std::vector<uint8_t>{0, 0, 0, 0}));

  server_->ClearTarget(render, blue);
  server_->CopyTarget(display, render);
  EXPECT_TRUE(server_->FinishAndExecuteCommandList(true));
  EXPECT_EQ(FirstPixel(), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(CountPrefix("deferred.BlitTexture back_buffer"), 2);

  // CopyResource goes straight to the immediate context.
  std::unique_ptr<KtRenderTarget> copy = MakeTarget("Copy", 1280, 720);
  server_->CopyResource(copy.get(), render);
  EXPECT_EQ(CountPrefix("immediate.CopyResource Copy render color"), 1);
  server_->EndFrame();
  EXPECT_EQ(server_->frame_count(), 1);
  EXPECT_EQ(CountPrefix("immediate.ClearState"), 1);
  EXPECT_EQ(server_->GetCurrentDisplayColorTarget(), display);
  EXPECT_EQ(server_->GetPreviousDisplayColorTarget(), display);
}

TEST_F(GraphicServerTest, ScreenshotIsThePresentedPicture) {
  // Half alpha, as the game clears: the screen and the picture show it opaque.
  const float color[4] = {0.25f, 1.0f, 0.0f, 0.5f};
  server_->ClearTarget(server_->GetDisplayColorTarget(), color);
  ASSERT_TRUE(server_->FinishAndExecuteCommandList(true));
  ASSERT_EQ(server_->Present(1, 0), kKtPresentOk);
  const std::string path = ::testing::TempDir() + "graphic_server_shot_" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(server_->WriteScreenshot(path, &error)) << error;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(platform::ReadPng(path, &width, &height, &pixels, &error)) << error;
  std::remove(path.c_str());
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 360u);
  ASSERT_EQ(pixels.size(), 640u * 360u * 4u);
  EXPECT_EQ(pixels[0], 64);
  EXPECT_EQ(pixels[1], 255);
  EXPECT_EQ(pixels[pixels.size() - 4], 64);
  EXPECT_EQ(pixels[pixels.size() - 1], 255);
}

TEST_F(GraphicServerTest, ReadBackGivesColourTargetsAsRgbaAndRefusesOthers) {
  const float color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
  std::unique_ptr<KtRenderTarget> rgba_target = MakeTarget("Rgba", 3, 2);
  std::unique_ptr<KtRenderTarget> bgra_target = MakeTarget("Bgra", 3, 2, GpuFormat::kBgra8Unorm);
  server_->ClearTarget(rgba_target.get(), color);
  server_->ClearTarget(bgra_target.get(), color);
  ASSERT_TRUE(server_->FinishAndExecuteCommandList(true));
  for (KtRenderTarget* target : {rgba_target.get(), bgra_target.get()}) {
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(server_->ReadBackTarget(target, &rgba, &width, &height)) << target->GetName();
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(rgba.end() - 4, rgba.end()), (std::vector<uint8_t>{255, 128, 0, 64}))
        << target->GetName();
  }
  KtRenderTargetRecord depth;
  depth.name = "Depth";
  depth.kind = kKtRenderTargetKindDepth;
  depth.width = depth.pitch = depth.height = 2;
  KtRenderTarget depth_target(depth);
  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  EXPECT_FALSE(server_->ReadBackTarget(&depth_target, &rgba, &width, &height));
  EXPECT_FALSE(server_->ReadBackTarget(nullptr, &rgba, &width, &height));
}

TEST(GraphicServerHeapTest, HeapsTwoAndThreeLiveWithTheServer) {
  platform::NullWindow window(WindowOf(320, 240));
  KtGraphicServerSettings settings;
  settings.backend = platform::GpuBackendKind::kNull;
  const KtHeapTableBudget* budget = KtHeap::GetBudget();
  void* ioram_base = nullptr;
  {
    KtGraphicServer server(settings, &window);
    EXPECT_EQ(KtHeapGetSize(kKtHeapIoram), budget->ioram);
    EXPECT_EQ(KtHeapGetSize(kKtHeapVram), budget->vram);
    EXPECT_STREQ(KtHeapGetName(kKtHeapIoram), "Ioram");
    EXPECT_STREQ(KtHeapGetName(kKtHeapVram), "Vram");
    ioram_base = KtHeapGetBase(kKtHeapIoram);
    void* block = KtHeapAlloc(kKtHeapIoram, 4096, 16, kKtHeapBack);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(KtHeapFindIndex(block), kKtHeapIoram);
    KtHeapFree(block);
    void* vram_block = KtHeapAlloc(kKtHeapVram, 1 << 20, 256, kKtHeapFront);
    ASSERT_NE(vram_block, nullptr);
    EXPECT_EQ(KtHeapGetBlockHeapIndex(vram_block), kKtHeapVram);
    KtHeapFree(vram_block);

    // A second server leaves the first one's heaps alone.
    {
      KtGraphicServer second(settings, &window);
      EXPECT_EQ(KtHeapGetBase(kKtHeapIoram), ioram_base);
    }
    EXPECT_EQ(KtHeapGetSize(kKtHeapIoram), budget->ioram);
    EXPECT_EQ(KtHeapGetBase(kKtHeapIoram), ioram_base);
  }
  for (int32_t heap : {kKtHeapIoram, kKtHeapVram}) {
    EXPECT_EQ(KtHeapGetSize(heap), 0);
    EXPECT_EQ(KtHeapGetBase(heap), nullptr);
    EXPECT_STREQ(KtHeapGetName(heap), "");
    EXPECT_EQ(KtHeapAlloc(heap, 64, 16, kKtHeapFront), nullptr);
    EXPECT_EQ(KtHeap::GetHeapTable()[heap].free_index, nullptr) << "its index went with the heap's memory";
  }
  EXPECT_EQ(KtHeapFindIndex(ioram_base), kKtHeapNone);
  EXPECT_STREQ(KtHeapGetNameOf(ioram_base), "");

  // A new server lays them out again.
  KtGraphicServer again(settings, &window);
  EXPECT_EQ(KtHeapGetSize(kKtHeapIoram), budget->ioram);
}

TEST(GraphicServerFactoryTest, FactoryTakesTheParametersAndTheChosenBackend) {
  platform::NullWindow window(WindowOf(320, 240));
  const platform::GpuBackendKind saved = KtGraphicsGetBackend();
  KtGraphicsSetBackend(platform::GpuBackendKind::kNull);
  KtGameServerParameters parameters;
  parameters.size_index = 5;
  parameters.graphics_settings[1] = 7;
  parameters.graphics_setting = 3;
  std::unique_ptr<KtIGraphicServer> server(KtCreateGraphicServer(parameters, &window));
  KtGraphicsSetBackend(saved);
  ASSERT_NE(server, nullptr);
  auto* graphic = static_cast<KtGraphicServer*>(server.get());
  EXPECT_EQ(graphic->GetBackendKind(), platform::GpuBackendKind::kNull);
  EXPECT_EQ(graphic->GetDisplayWidth(), 1600);
  EXPECT_EQ(graphic->GetDisplayHeight(), 900);
  EXPECT_EQ(graphic->settings().settings[1], 7);
  EXPECT_EQ(graphic->settings().graphics_setting, 3);
  EXPECT_EQ(graphic->settings().value, 1);
}

TEST(GraphicServerVulkanTest, OffscreenFramesOverVulkan) {
  platform::NullWindow window(WindowOf(160, 90));
  KtGraphicServerSettings settings;
  settings.size_index = 0;
  settings.custom_width = 320;
  settings.custom_height = 180;
  settings.backend = platform::GpuBackendKind::kVulkan;
  KtGraphicServer server(settings, &window);
  if (server.GetBackendKind() != platform::GpuBackendKind::kVulkan) GTEST_SKIP() << "Vulkan did not start";
  EXPECT_FALSE(server.GetSwapChain()->HasSurface());
  const float color[4] = {0.0f, 0.25f, 1.0f, 1.0f};
  for (int frame = 0; frame < 3; ++frame) {
    server.ClearTarget(server.GetRenderColorTarget(), color);
    server.CopyTarget(server.GetDisplayColorTarget(), server.GetRenderColorTarget());
    ASSERT_TRUE(server.FinishAndExecuteCommandList(true));
    EXPECT_EQ(server.Present(1, 0), kKtPresentOk);
  }
  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(server.ReadBackDisplay(&rgba, &width, &height));
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 90);
  EXPECT_EQ(rgba[0], 0);
  EXPECT_EQ(rgba[1], 64);
  EXPECT_EQ(rgba[2], 255);
  ASSERT_TRUE(server.RestoreD3DDevice(-1));
  EXPECT_EQ(server.Present(0, 0), kKtPresentOk);
}

}  // namespace

namespace {

// Points the Vulkan loader at no driver for the life of the object.
class NoVulkanDriver {
 public:
  NoVulkanDriver() {
    for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) {
      const char* value = getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      setenv(name, "/nonexistent/q7_no_driver.json", 1);
    }
  }
  ~NoVulkanDriver() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(GraphicServerVulkanTest, FallsBackToTheNullGpuWhenVulkanCannotStart) {
  platform::NullWindow window(WindowOf(160, 90));
  KtGraphicServerSettings settings;
  settings.backend = platform::GpuBackendKind::kVulkan;
  NoVulkanDriver no_driver;
  KtGraphicServer server(settings, &window);
  EXPECT_EQ(server.GetBackendKind(), platform::GpuBackendKind::kNull);
  ASSERT_NE(server.GetDevice(), nullptr);
  EXPECT_NE(server.GetDisplayColorTarget()->GetTexture(), nullptr);
  EXPECT_NE(server.GetRenderDepthTarget()->GetDepthView(), nullptr);
  EXPECT_EQ(server.Present(1, 0), kKtPresentOk);
}

}  // namespace
