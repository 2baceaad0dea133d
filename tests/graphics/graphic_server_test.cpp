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
#include "kernel/game_server.h"
#include "kernel/heap.h"
#include "platform/png.h"
#include "platform/window.h"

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
    settings_.size_index = 6;  // 1280 x 720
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
    EXPECT_EQ(target->width, width) << target->name;
    EXPECT_EQ(target->height, height) << target->name;
    ASSERT_TRUE(target->texture) << target->name;
    EXPECT_EQ(target->texture->desc().width, uint32_t(width)) << target->name;
    EXPECT_EQ(target->texture->desc().height, uint32_t(height)) << target->name;
  }
  // The first pixel of the presented picture.
  std::vector<uint8_t> FirstPixel() {
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(server_->ReadBackDisplay(&rgba, &w, &h));
    if (rgba.size() < 4) return {};
    return std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4);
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
}

TEST_F(GraphicServerTest, TargetsExistWithTheirSizes) {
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
  EXPECT_EQ(server_->GetDisplayColorTarget()->texture, server_->GetSwapChain()->GetBuffer());
  EXPECT_TRUE(server_->GetDisplayColorTarget()->color_view);
  EXPECT_TRUE(server_->GetDisplayDepthTarget()->depth_view);
  EXPECT_EQ(server_->GetDisplayDepthTarget()->format, GpuFormat::kD24UnormS8Uint);
  EXPECT_TRUE(server_->GetDeferredContext()->IsDeferred());
  int32_t width = 0, height = 0;
  server_->GetSwapChainBufferSize(&width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  server_->GetTargetSize(nullptr, &width, &height);
  EXPECT_EQ(width, 0);
}

TEST_F(GraphicServerTest, DisplaySizeResizesTheRenderTargets) {
  KtRenderTarget* display = server_->GetDisplayColorTarget();
  platform::GpuTexture2D* back_buffer = display->texture.get();
  server_->SetDisplaySize(640, 480);
  EXPECT_EQ(server_->GetDisplayWidth(), 640);
  EXPECT_EQ(server_->GetDisplayHeight(), 480);
  EXPECT_FLOAT_EQ(server_->GetWidthFactor(), 0.5f);
  EXPECT_FLOAT_EQ(server_->GetHeightFactor(), 480.0f / 720.0f);
  ExpectSize(server_->GetRenderColorTarget(), 640, 480);
  ExpectSize(server_->GetRenderDepthTarget(), 640, 480);
  // The back buffer is the swap chain's business.
  EXPECT_EQ(display->texture.get(), back_buffer);

  // Sizes of zero or less are ignored.
  server_->SetDisplaySize(0, 100);
  server_->SetDisplaySize(100, -1);
  EXPECT_EQ(server_->GetDisplayWidth(), 640);
  ExpectSize(server_->GetRenderColorTarget(), 640, 480);
}

TEST_F(GraphicServerTest, SwapChainBufferResize) {
  ASSERT_TRUE(server_->ResizeSwapChainBuffers(800, 600));
  ExpectSize(server_->GetDisplayColorTarget(), 800, 600);
  ExpectSize(server_->GetDisplayDepthTarget(), 800, 600);
  EXPECT_EQ(server_->GetDisplayColorTarget()->texture, server_->GetSwapChain()->GetBuffer());
  int32_t width = 0, height = 0;
  server_->GetSwapChainBufferSize(&width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  ExpectSize(server_->GetRenderColorTarget(), 1280, 720);

  // The same size again does nothing.
  const int resizes = CountPrefix("swapchain.ResizeBuffers");
  EXPECT_TRUE(server_->ResizeSwapChainBuffers(800, 600));
  EXPECT_EQ(CountPrefix("swapchain.ResizeBuffers"), resizes);
  // A size the GPU refuses fails and keeps the old buffer.
  EXPECT_FALSE(server_->ResizeSwapChainBuffers(100000, 600));
  ExpectSize(server_->GetDisplayColorTarget(), 800, 600);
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

  EXPECT_FALSE(server_->IsExclusiveFullScreen());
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
  EXPECT_EQ(server_->ChooseRestoreAdapter(), server_->GetCurrentAdapter());

  // Outside every output: no description, all zero.
  window_->SetPosition(-5000, -5000);
  EXPECT_FALSE(server_->GetContainingOutput(&output, &desc));
  EXPECT_EQ(output, -1);
  EXPECT_EQ(desc.right, 0);
  EXPECT_EQ(desc.attached, 0);
  EXPECT_EQ(server_->ChooseRestoreAdapter(), 0);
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
  KtRenderTarget* capture = server_->CreateRenderTarget("Capture", 320, 180, GpuFormat::kBgra8Unorm);
  ASSERT_NE(capture, nullptr);
  ASSERT_TRUE(server_->ResizeSwapChainBuffers(800, 600));
  server_->SetDisplaySize(960, 540);
  server_->EnumerateAdapters();
  ASSERT_GT(server_->GetAdapterCount(), 0);
  server_->GetDevice()->SimulateDeviceLost();
  ASSERT_EQ(server_->Present(1, 0), kKtPresentDeviceRemoved);

  ASSERT_TRUE(server_->RestoreD3DDevice(-1));
  EXPECT_FALSE(server_->GetDevice()->IsDeviceLost());
  EXPECT_EQ(Record().front().rfind("CreateDevice", 0), 0u);
  EXPECT_EQ(server_->Present(1, 0), kKtPresentOk);
  // Same targets (pointers the engine holds), same sizes, new GPU objects.
  ExpectSize(server_->GetDisplayColorTarget(), 800, 600);
  ExpectSize(server_->GetDisplayDepthTarget(), 800, 600);
  ExpectSize(server_->GetRenderColorTarget(), 960, 540);
  ExpectSize(server_->GetRenderDepthTarget(), 960, 540);
  ExpectSize(capture, 320, 180);
  EXPECT_EQ(capture->texture->desc().format, GpuFormat::kBgra8Unorm);
  EXPECT_TRUE(capture->color_view);
  EXPECT_EQ(server_->GetDisplayColorTarget()->texture, server_->GetSwapChain()->GetBuffer());
  EXPECT_EQ(server_->GetDisplayWidth(), 960);

  // An adapter index past the list means the default one.
  EXPECT_TRUE(server_->RestoreD3DDevice(99));
  EXPECT_EQ(server_->GetCurrentAdapter(), 0);
  server_->DestroyRenderTarget(capture);
  // The server's own targets are not destroyed on request.
  server_->DestroyRenderTarget(server_->GetRenderColorTarget());
  EXPECT_TRUE(server_->GetRenderColorTarget()->texture);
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
  KtRenderTarget* copy = server_->CreateRenderTarget("Copy", 1280, 720, GpuFormat::kRgba8Unorm);
  server_->CopyResource(copy, render);
  EXPECT_EQ(CountPrefix("immediate.CopyResource Copy RenderColor"), 1);
  server_->EndFrame();
  EXPECT_EQ(server_->frame_count(), 1);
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
  EXPECT_TRUE(server.GetDisplayColorTarget()->texture);
  EXPECT_TRUE(server.GetRenderDepthTarget()->depth_view);
  EXPECT_EQ(server.Present(1, 0), kKtPresentOk);
}

}  // namespace
