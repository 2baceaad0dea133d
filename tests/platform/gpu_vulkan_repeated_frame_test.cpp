// Frames the Vulkan backend leaves out because they repeat the last one: a
// command list equal to the last executed one, over inputs nobody changed, is
// not run again; any input that changed (constants, a texture, a target the
// last frame drew and this one samples, an output written in between) makes
// it run, and the pixels are those it draws. Skipped when no driver starts.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "draw_vs.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"
#include "support/vulkan_device_test.h"
#include "support/gpu_read_back.h"
#include "support/pixel_grid.h"
#include "texture_ps.h"
#include "tint_ps.h"

namespace platform {
// Named so that the file can share a chunk with the folder's other test files.
namespace gpu_vulkan_repeated_frame_test {
namespace {

constexpr uint32_t kSize = 8;
using q7test::Rgba;

struct Vertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

class GpuVulkanRepeatedFrameTest : public q7test::VulkanDeviceTest {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenDevice(&error)) GTEST_SKIP() << "no Vulkan device: " << error;
    immediate_ = static_cast<VulkanContext*>(context_);
    deferred_ = device_->CreateDeferredContext();
    GpuTextureDesc desc;
    desc.width = desc.height = kSize;
    desc.bind = kGpuBindRenderTarget | kGpuBindShaderResource;
    target_ = device_->CreateTexture2D(desc, nullptr);
    feedback_ = device_->CreateTexture2D(desc, nullptr);
    rtv_ = device_->CreateRenderTargetView(target_.get());
    feedback_view_ = device_->CreateShaderResourceView(feedback_.get(), nullptr);
    desc.width = desc.height = 2;
    desc.bind = kGpuBindShaderResource;
    const std::array<uint8_t, 16> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    GpuInitialData initial{red.data(), 8};
    picture_ = device_->CreateTexture2D(desc, &initial);
    picture_view_ = device_->CreateShaderResourceView(picture_.get(), nullptr);
    vs_ = device_->CreateVertexShader(k_draw_vs, sizeof(k_draw_vs));
    tint_ps_ = device_->CreatePixelShader(k_tint_ps, sizeof(k_tint_ps));
    texture_ps_ = device_->CreatePixelShader(k_texture_ps, sizeof(k_texture_ps));
    const GpuInputElementDesc elements[] = {
        {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
        {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
        {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 0, 28},
    };
    layout_ = device_->CreateInputLayout(elements, 3, k_draw_vs, sizeof(k_draw_vs));
    // One triangle over the whole target.
    const Vertex cover[] = {{-1, -1, 0.5f, 0, 0, 0, 1, 0, 1}, {-1, 3, 0.5f, 0, 0, 0, 1, 0, -1},
                            {3, -1, 0.5f, 0, 0, 0, 1, 2, 1}};
    GpuBufferDesc buffer;
    buffer.size = sizeof cover;
    buffer.bind = kGpuBindVertexBuffer;
    GpuInitialData vertices{cover, 0};
    vertices_ = device_->CreateBuffer(buffer, &vertices);
    buffer.size = 16;
    buffer.bind = kGpuBindConstantBuffer;
    const float blue[4] = {0, 0, 1, 1};
    GpuInitialData tint{blue, 0};
    tint_ = device_->CreateBuffer(buffer, &tint);
    GpuSamplerDesc point;
    point.min_filter = point.mag_filter = point.mip_filter = GpuFilter::kPoint;
    sampler_ = device_->CreateSamplerState(point);
    GpuBlendDesc add;
    add.target[0] = {true,           GpuBlend::kOne,  GpuBlend::kOne,    GpuBlendOp::kAdd,
                     GpuBlend::kOne, GpuBlend::kOne, GpuBlendOp::kAdd, kGpuColorWriteAll};
    add_ = device_->CreateBlendState(add);
    ASSERT_TRUE(deferred_ && rtv_ && feedback_view_ && picture_view_ && vs_ && tint_ps_ && texture_ps_ && layout_ &&
                vertices_ && tint_ && sampler_ && add_);
  }

  // What a frame draws into the target after clearing it to dark red.
  enum class Kind { kTint, kPicture, kFeedback };

  // Records one frame on the deferred context and runs it on the immediate one.
  void Frame(Kind kind) {
    GpuContext* d = deferred_.get();
    const float dark_red[4] = {0.25f, 0, 0, 0};
    GpuRenderTargetView* rtv = rtv_.get();
    d->ClearRenderTargetView(rtv, dark_red);
    d->OMSetRenderTargets(1, &rtv, nullptr);
    d->IASetInputLayout(layout_.get());
    d->IASetPrimitiveTopology(GpuTopology::kTriangleList);
    GpuBuffer* vertices = vertices_.get();
    const uint32_t stride = sizeof(Vertex), offset = 0;
    d->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    d->VSSetShader(vs_.get());
    if (kind == Kind::kTint) {
      GpuBuffer* tint = tint_.get();
      d->PSSetShader(tint_ps_.get());
      d->PSSetConstantBuffers(0, 1, &tint);
    } else {
      // The picture, or the last frame's target (copied back below) added to the clear.
      GpuShaderResourceView* view = kind == Kind::kPicture ? picture_view_.get() : feedback_view_.get();
      GpuSamplerState* sampler = sampler_.get();
      d->PSSetShader(texture_ps_.get());
      d->PSSetShaderResources(0, 1, &view);
      d->PSSetSamplers(0, 1, &sampler);
      if (kind == Kind::kFeedback) d->OMSetBlendState(add_.get(), nullptr, 0xffffffffu);
    }
    d->Draw(3, 0);
    if (kind == Kind::kFeedback) d->CopyResource(feedback_.get(), target_.get());
    GpuPtr<GpuCommandList> list = d->FinishCommandList(false);
    ASSERT_TRUE(list);
    context_->ExecuteCommandList(list.get(), false);
  }

  // The pixel at (3, 3).
  Rgba Pixel() { return q7test::PixelGrid{kSize}.At(q7test::ReadBackTexture(device_.get(), target_.get()), 3, 3); }

  VulkanContext* immediate_ = nullptr;
  GpuPtr<GpuContext> deferred_;
  GpuPtr<GpuTexture2D> target_, feedback_, picture_;
  GpuPtr<GpuRenderTargetView> rtv_;
  GpuPtr<GpuShaderResourceView> feedback_view_, picture_view_;
  GpuPtr<GpuVertexShader> vs_;
  GpuPtr<GpuPixelShader> tint_ps_, texture_ps_;
  GpuPtr<GpuInputLayout> layout_;
  GpuPtr<GpuBuffer> vertices_, tint_;
  GpuPtr<GpuSamplerState> sampler_;
  GpuPtr<GpuBlendState> add_;
};

TEST_F(GpuVulkanRepeatedFrameTest, AnUnchangedFrameIsLeftOutAndAChangedInputRunsIt) {
  const float green[4] = {0, 1, 0, 1}, white[4] = {1, 1, 1, 1};
  const std::array<uint8_t, 16> yellow = {255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255};
  struct Case {
    const char* what;
    Kind kind;
    Rgba before;                        // the picture of the unchanged frames
    std::function<void()> change;       // between two frames, on the immediate context
    Rgba after;                         // the picture of the frame after the change
  } cases[] = {
      {"constants", Kind::kTint, {0, 0, 255, 255}, [&] { context_->UpdateBuffer(tint_.get(), 0, 16, green); },
       {0, 255, 0, 255}},
      {"texture", Kind::kPicture, {255, 0, 0, 255},
       [&] { context_->UpdateTexture(picture_.get(), 0, nullptr, yellow.data(), 8); }, {255, 255, 0, 255}},
      {"target written after the frame", Kind::kTint, {0, 255, 0, 255},
       [&] {
         context_->ClearRenderTargetView(rtv_.get(), white);
         EXPECT_EQ(Pixel(), (Rgba{255, 255, 255, 255}));
       },
       {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame(c.kind);
    const uint64_t repeated = immediate_->repeated_lists();
    Frame(c.kind);
    EXPECT_EQ(immediate_->repeated_lists(), repeated + 1);
    EXPECT_EQ(Pixel(), c.before);
    c.change();
    Frame(c.kind);
    EXPECT_EQ(immediate_->repeated_lists(), repeated + 1);
    EXPECT_EQ(Pixel(), c.after);
    Frame(c.kind);  // unchanged again
    EXPECT_EQ(immediate_->repeated_lists(), repeated + 2);
    EXPECT_EQ(Pixel(), c.after);
  }
}

// A frame that samples what the frame before drew (copied back into the
// texture it reads) never repeats: each one adds the dark red clear once more.
TEST_F(GpuVulkanRepeatedFrameTest, ATargetFedBackFromTheLastFrameRunsEveryFrame) {
  const uint64_t repeated = immediate_->repeated_lists();
  int32_t red = 0;
  for (int32_t frame = 1; frame <= 3; ++frame) {
    Frame(Kind::kFeedback);
    const Rgba pixel = Pixel();
    EXPECT_NEAR(pixel[0], 64 * frame, 2) << frame;
    EXPECT_GT(pixel[0], red);
    red = pixel[0];
  }
  EXPECT_EQ(immediate_->repeated_lists(), repeated);
}

// Constants written in part of a larger buffer, as the draw code fills its
// constant blocks: a frame that writes the same bytes again is left out, one
// that writes others runs; a frame that writes the buffer twice over ranges of
// two lengths is left out once the buffer holds again what it held when the
// last frame began.
TEST_F(GpuVulkanRepeatedFrameTest, ConstantsWrittenInPartRepeatWhenTheirBytesDo) {
  GpuBufferDesc desc;
  desc.size = 64;
  desc.bind = kGpuBindConstantBuffer;
  GpuPtr<GpuBuffer> constants = device_->CreateBuffer(desc, nullptr);
  ASSERT_TRUE(constants);
  auto frame = [&](const float rgba[4], bool twice) {
    GpuContext* d = deferred_.get();
    const float dark_red[4] = {0.25f, 0, 0, 0};
    GpuRenderTargetView* rtv = rtv_.get();
    d->ClearRenderTargetView(rtv, dark_red);
    d->UpdateBuffer(constants.get(), 0, 16, rgba);
    d->OMSetRenderTargets(1, &rtv, nullptr);
    d->IASetInputLayout(layout_.get());
    d->IASetPrimitiveTopology(GpuTopology::kTriangleList);
    GpuBuffer* vertices = vertices_.get();
    const uint32_t stride = sizeof(Vertex), offset = 0;
    d->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    d->VSSetShader(vs_.get());
    GpuBuffer* bound = constants.get();
    d->PSSetShader(tint_ps_.get());
    d->PSSetConstantBuffers(0, 1, &bound);
    d->Draw(3, 0);
    if (twice) {
      float longer[8] = {rgba[0], rgba[1], rgba[2], rgba[3], 0.5f, 0.5f, 0.5f, 0.5f};
      d->UpdateBuffer(constants.get(), 0, 32, longer);
      d->Draw(3, 0);
    }
    GpuPtr<GpuCommandList> list = d->FinishCommandList(false);
    ASSERT_TRUE(list);
    context_->ExecuteCommandList(list.get(), false);
  };
  const float blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
  struct Step {
    const float* rgba;
    bool twice;
    bool repeats;
    Rgba pixel;
  } steps[] = {
      {blue, false, false, {0, 0, 255, 255}},  {blue, false, true, {0, 0, 255, 255}},
      {green, false, false, {0, 255, 0, 255}}, {green, false, true, {0, 255, 0, 255}},
      {blue, true, false, {0, 0, 255, 255}},   {blue, true, false, {0, 0, 255, 255}},
      {blue, true, true, {0, 0, 255, 255}},    {green, true, false, {0, 255, 0, 255}},
  };
  int32_t index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    const uint64_t repeated = immediate_->repeated_lists();
    frame(step.rgba, step.twice);
    EXPECT_EQ(immediate_->repeated_lists(), repeated + (step.repeats ? 1 : 0));
    EXPECT_EQ(Pixel(), step.pixel);
  }
}

}  // namespace
}  // namespace gpu_vulkan_repeated_frame_test
}  // namespace platform
