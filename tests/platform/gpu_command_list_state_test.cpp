// The state rules of command lists, as Direct3D 11 has them: a list runs from
// the default state; afterwards the immediate context has its state from
// before (restore_state) or the defaults; a deferred context that finishes a
// list with restore_state keeps its state for the next list, else it starts
// the next one at the defaults. On the null backend the call record shows
// what a list binds; on Vulkan (lavapipe; skipped without a driver) the
// pictures show which state a draw had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "color_ps.h"
#include "draw_vs.h"
#include "platform/gpu/gpu_context.h"
#include "support/vulkan_device_test.h"

namespace platform {
namespace {

class GpuCommandListStateNullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = CreateGpuDevice(GpuBackendKind::kNull, GpuDeviceOptions{}, nullptr);
    ASSERT_TRUE(device_);
    context_ = device_->GetImmediateContext();
    GpuTextureDesc desc;
    desc.name = "picture";
    desc.width = desc.height = 2;
    desc.bind = kGpuBindShaderResource | kGpuBindRenderTarget;
    picture_ = device_->CreateTexture2D(desc, nullptr);
    view_ = device_->CreateShaderResourceView(picture_.get(), nullptr);
    target_ = device_->CreateRenderTargetView(picture_.get());
    sampler_ = device_->CreateSamplerState(GpuSamplerDesc{});
    ASSERT_TRUE(view_ && target_ && sampler_);
  }

  // The replay lines of the immediate context, without the prefix, and the record emptied.
  std::vector<std::string> Ran() {
    std::vector<std::string> out;
    for (const std::string& line : device_->GetCallRecord())
      if (line.rfind("immediate.", 0) == 0) out.push_back(line.substr(10));
    device_->ClearCallRecord();
    return out;
  }

  GpuPtr<GpuDevice> device_;
  GpuContext* context_ = nullptr;
  GpuPtr<GpuTexture2D> picture_;
  GpuPtr<GpuShaderResourceView> view_;
  GpuPtr<GpuRenderTargetView> target_;
  GpuPtr<GpuSamplerState> sampler_;
};

TEST_F(GpuCommandListStateNullTest, TheImmediateContextGetsItsStateBackOrTheDefaults) {
  // The list binds a view in slot 0; the context has a sampler in slot 3 and a view in slot 5.
  auto deferred = device_->CreateDeferredContext();
  GpuShaderResourceView* list_view[1] = {view_.get()};
  deferred->PSSetShaderResources(0, 1, list_view);
  auto list = deferred->FinishCommandList(false);
  ASSERT_TRUE(list);
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore);
    GpuSamplerState* samplers[1] = {sampler_.get()};
    GpuShaderResourceView* views[1] = {view_.get()};
    context_->PSSetSamplers(3, 1, samplers);
    context_->PSSetShaderResources(5, 1, views);
    context_->ExecuteCommandList(list.get(), restore);
    EXPECT_EQ(context_->PSGetShaderResource(0), nullptr);  // never outlasts the list
    EXPECT_EQ(context_->PSGetSampler(3), restore ? sampler_.get() : nullptr);
    EXPECT_EQ(context_->PSGetShaderResource(5), restore ? view_.get() : nullptr);
  }
}

TEST_F(GpuCommandListStateNullTest, ADeferredContextKeepsItsStateForTheNextListOnlyWhenAsked) {
  auto deferred = device_->CreateDeferredContext();
  auto nested = device_->CreateDeferredContext();
  nested->PSSetShaderResources(0, 0, nullptr);
  auto inner = nested->FinishCommandList(false);
  struct Case {
    const char* name;
    bool has_nested, nested_restore;
    bool keep;
    std::vector<std::string> next_list;  // the bindings the next list runs before its own clear
  };
  const std::vector<std::string> kept = {"PSSetShaderResources 0 2 null picture", "PSSetSamplers 0 1 sampler",
                                         "IASetPrimitiveTopology triangle_strip", "OMSetRenderTargets 1 picture null"};
  const Case cases[] = {
      {"kept", false, false, true, kept},
      {"not kept", false, false, false, {}},
      {"kept past a nested list that restores", true, true, true, kept},
      {"cleared by a nested list that does not restore", true, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpuShaderResourceView* views[2] = {nullptr, view_.get()};
    GpuSamplerState* samplers[1] = {sampler_.get()};
    GpuRenderTargetView* targets[1] = {target_.get()};
    deferred->PSSetShaderResources(0, 2, views);
    deferred->PSSetSamplers(0, 1, samplers);
    deferred->IASetPrimitiveTopology(GpuTopology::kTriangleStrip);
    deferred->OMSetRenderTargets(1, targets, nullptr);
    if (c.has_nested) deferred->ExecuteCommandList(inner.get(), c.nested_restore);
    deferred->FinishCommandList(c.keep);
    const float black[4] = {0, 0, 0, 0};
    deferred->ClearRenderTargetView(target_.get(), black);
    auto next = deferred->FinishCommandList(false);
    Ran();
    context_->ExecuteCommandList(next.get(), false);
    std::vector<std::string> ran = Ran();
    ASSERT_GE(ran.size(), 2u);
    EXPECT_EQ(ran.back(), "ClearRenderTargetView picture 0 0 0 0");
    // Between the execute line and the clear: the bindings the list starts with.
    EXPECT_EQ(std::vector<std::string>(ran.begin() + 1, ran.end() - 1), c.next_list);
  }
}

// ---------------------------------------------------------------------------
// Vulkan: what a draw sees

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 0};

struct Vertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

class GpuCommandListStateVulkanTest : public q7test::VulkanDeviceTest {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenDevice(&error)) GTEST_SKIP() << "no Vulkan device: " << error;
    GpuTextureDesc desc;
    desc.width = desc.height = 4;
    desc.bind = kGpuBindRenderTarget | kGpuBindShaderResource;
    target_ = device_->CreateTexture2D(desc, nullptr);
    rtv_ = device_->CreateRenderTargetView(target_.get());
    vs_ = device_->CreateVertexShader(k_draw_vs, sizeof(k_draw_vs));
    ps_ = device_->CreatePixelShader(k_color_ps, sizeof(k_color_ps));
    const GpuInputElementDesc elements[] = {
        {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
        {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
        {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 0, 28},
    };
    layout_ = device_->CreateInputLayout(elements, 3, k_draw_vs, sizeof(k_draw_vs));
    // A red triangle over the whole target, clockwise.
    const Vertex vertices[3] = {
        {-1, -1, 0.5f, 1, 0, 0, 1, 0, 0}, {-1, 3, 0.5f, 1, 0, 0, 1, 0, 0}, {3, -1, 0.5f, 1, 0, 0, 1, 0, 0}};
    GpuBufferDesc buffer;
    buffer.size = sizeof(vertices);
    buffer.bind = kGpuBindVertexBuffer;
    const GpuInitialData initial{vertices, 0};
    vertices_ = device_->CreateBuffer(buffer, &initial);
    ASSERT_TRUE(target_ && rtv_ && vs_ && ps_ && layout_ && vertices_);
  }

  // Everything a draw of the red triangle into the target needs.
  void BindDrawState(GpuContext* context) {
    GpuRenderTargetView* rtv = rtv_.get();
    context->OMSetRenderTargets(1, &rtv, nullptr);
    context->IASetInputLayout(layout_.get());
    context->IASetPrimitiveTopology(GpuTopology::kTriangleList);
    GpuBuffer* buffer = vertices_.get();
    const uint32_t stride = sizeof(Vertex), offset = 0;
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->VSSetShader(vs_.get());
    context->PSSetShader(ps_.get());
  }
  void ClearTarget() {
    const float clear[4] = {0, 0, 0, 0};
    context_->ClearRenderTargetView(rtv_.get(), clear);
  }
  Rgba Pixel() {
    GpuTextureDesc desc = target_->desc();
    desc.usage = GpuUsage::kStaging;
    desc.bind = 0;
    GpuPtr<GpuTexture2D> staging = device_->CreateTexture2D(desc, nullptr);
    context_->CopyResource(staging.get(), target_.get());
    GpuMappedTexture mapped;
    Rgba out{1, 1, 1, 1};
    if (context_->Map(staging.get(), GpuMapMode::kRead, &mapped)) {
      std::memcpy(out.data(), static_cast<uint8_t*>(mapped.data) + mapped.row_pitch + 4, 4);  // pixel (1, 1)
      context_->Unmap(staging.get());
    }
    return out;
  }

  GpuPtr<GpuTexture2D> target_;
  GpuPtr<GpuRenderTargetView> rtv_;
  GpuPtr<GpuVertexShader> vs_;
  GpuPtr<GpuPixelShader> ps_;
  GpuPtr<GpuInputLayout> layout_;
  GpuPtr<GpuBuffer> vertices_;
};

TEST_F(GpuCommandListStateVulkanTest, AListDrawsWithItsOwnStateAndTheContextsComesBackWhenAsked) {
  // A list that only draws: it inherits nothing, so it draws nothing.
  auto deferred = device_->CreateDeferredContext();
  deferred->Draw(3, 0);
  auto draw_only = deferred->FinishCommandList(false);
  ASSERT_TRUE(draw_only);
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore);
    ClearTarget();
    BindDrawState(context_);
    context_->ExecuteCommandList(draw_only.get(), restore);
    EXPECT_EQ(Pixel(), kBlack);
    // The immediate context's own draw afterwards: its state is back, or gone.
    context_->Draw(3, 0);
    EXPECT_EQ(Pixel(), restore ? kRed : kBlack);
  }
  context_->ClearState();
}

TEST_F(GpuCommandListStateVulkanTest, ADeferredContextKeepsItsStateForTheNextListWhenAsked) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    auto deferred = device_->CreateDeferredContext();
    BindDrawState(deferred.get());
    auto bindings = deferred->FinishCommandList(keep);
    deferred->Draw(3, 0);
    auto draw = deferred->FinishCommandList(false);
    ClearTarget();
    context_->ExecuteCommandList(draw.get(), false);
    EXPECT_EQ(Pixel(), keep ? kRed : kBlack);
  }
}

}  // namespace
}  // namespace platform
