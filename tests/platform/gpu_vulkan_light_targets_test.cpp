// What the light pass and the shadow maps ask of the Vulkan backend, on
// lavapipe (skipped when no Vulkan device starts): two colour targets written
// by one draw, a volume's marking and lighting stencil operations, a
// 2048 x 2048 depth target read back through a comparison sampler with a
// border, and a depth target tested read-only while the draw samples it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "compare_ps.h"
#include "draw_vs.h"
#include "color_ps.h"
#include "platform/gpu/gpu_context.h"
#include "support/pixel_grid.h"
#include "support/vulkan_device_test.h"
#include "targets2_ps.h"
#include "texture_ps.h"

namespace platform {
// Named so that the file can share a chunk with the folder's other test files.
namespace gpu_vulkan_light_targets_test {
namespace {

constexpr uint32_t kSize = 8;

struct Vertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

using q7test::Rgba;

// A triangle covering the whole target (clockwise: facing the viewer), uv 0..1 over it.
std::vector<Vertex> LightTargetsCover(float z, float r, float g, float b, bool facing = true) {
  Vertex v0{-1, -1, z, r, g, b, 1, 0, 1}, v1{-1, 3, z, r, g, b, 1, 0, -1}, v2{3, -1, z, r, g, b, 1, 2, 1};
  if (facing) return {v0, v1, v2};
  return {v0, v2, v1};
}

class GpuVulkanLightTargetsTest : public q7test::VulkanDeviceTest {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenDevice(&error)) GTEST_SKIP() << "no Vulkan device: " << error;
    vs_ = device_->CreateVertexShader(k_draw_vs, sizeof(k_draw_vs));
    const GpuInputElementDesc elements[] = {
        {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
        {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
        {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 0, 28},
    };
    layout_ = device_->CreateInputLayout(elements, 3, k_draw_vs, sizeof(k_draw_vs));
    ASSERT_TRUE(vs_ && layout_);
    context_->IASetInputLayout(layout_.get());
    context_->IASetPrimitiveTopology(GpuTopology::kTriangleList);
    context_->VSSetShader(vs_.get());
  }

  GpuPtr<GpuTexture2D> Target(GpuFormat format, uint32_t size, uint32_t bind) {
    GpuTextureDesc desc;
    desc.width = desc.height = size;
    desc.format = format;
    desc.bind = bind;
    return device_->CreateTexture2D(desc, nullptr);
  }

  void Vertices(const std::vector<Vertex>& vertices) {
    GpuBufferDesc desc;
    desc.size = uint32_t(vertices.size() * sizeof(Vertex));
    desc.bind = kGpuBindVertexBuffer;
    GpuInitialData initial{vertices.data(), 0};
    vertex_buffer_ = device_->CreateBuffer(desc, &initial);
    GpuBuffer* buffer = vertex_buffer_.get();
    const uint32_t stride = sizeof(Vertex), offset = 0;
    context_->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  }

  Rgba Pixel(GpuTexture2D* texture, uint32_t x, uint32_t y) {
    GpuTextureDesc desc = texture->desc();
    desc.usage = GpuUsage::kStaging;
    desc.bind = 0;
    GpuPtr<GpuTexture2D> staging = device_->CreateTexture2D(desc, nullptr);
    context_->CopyResource(staging.get(), texture);
    GpuMappedTexture mapped;
    EXPECT_TRUE(context_->Map(staging.get(), GpuMapMode::kRead, &mapped));
    Rgba out{};
    if (mapped.data != nullptr)
      std::memcpy(out.data(), static_cast<uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch + x * 4, 4);
    context_->Unmap(staging.get());
    return out;
  }

  GpuPtr<GpuVertexShader> vs_;
  GpuPtr<GpuInputLayout> layout_;
  GpuPtr<GpuBuffer> vertex_buffer_;
};

// One draw writes both targets; an additive blend adds to each.
TEST_F(GpuVulkanLightTargetsTest, TwoColourTargetsInOneDraw) {
  auto first = Target(GpuFormat::kRgba8Unorm, kSize, kGpuBindRenderTarget);
  auto second = Target(GpuFormat::kRgba8Unorm, kSize, kGpuBindRenderTarget);
  auto rtv0 = device_->CreateRenderTargetView(first.get());
  auto rtv1 = device_->CreateRenderTargetView(second.get());
  auto ps = device_->CreatePixelShader(k_targets2_ps, sizeof(k_targets2_ps));
  ASSERT_TRUE(rtv0 && rtv1 && ps);
  const float zero[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv0.get(), zero);
  context_->ClearRenderTargetView(rtv1.get(), zero);
  GpuRenderTargetView* views[] = {rtv0.get(), rtv1.get()};
  context_->OMSetRenderTargets(2, views, nullptr);
  GpuBlendDesc add;
  add.independent_blend = true;
  for (int i = 0; i < 2; ++i) {
    add.target[i].enable = true;
    add.target[i].src = add.target[i].dest = GpuBlend::kOne;
    add.target[i].src_alpha = add.target[i].dest_alpha = GpuBlend::kOne;
  }
  auto blend = device_->CreateBlendState(add);
  ASSERT_TRUE(blend);
  const float factor[4] = {0, 0, 0, 0};
  context_->OMSetBlendState(blend.get(), factor, 0xFFFFFFFFu);
  context_->PSSetShader(ps.get());
  Vertices(LightTargetsCover(0.5f, 0.2f, 0.4f, 0.6f));
  context_->Draw(3, 0);
  context_->Draw(3, 0);
  // Twice: (0.4, 0.8, 1.2 -> 1) in the first, (1.6, 1.2, 0.8) clamped in the second.
  const Rgba a = Pixel(first.get(), 3, 3), b = Pixel(second.get(), 3, 3);
  EXPECT_NEAR(a[0], 102, 1);
  EXPECT_NEAR(a[1], 204, 1);
  EXPECT_EQ(a[2], 255);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(b[1], 255);
  EXPECT_NEAR(b[2], 204, 1);
}

// The volume pass's stencil: marking (always 255, replace on pass) where the
// scene lies in front of the back faces; lighting (equal 255) where it lies
// behind the front faces, zero on pass and on depth fail, so nothing stays
// marked under the front faces.
TEST_F(GpuVulkanLightTargetsTest, VolumeStencilMarksLightsAndClears) {
  auto colour = Target(GpuFormat::kRgba8Unorm, kSize, kGpuBindRenderTarget);
  auto depth = Target(GpuFormat::kD24UnormS8Uint, kSize, kGpuBindDepthStencil);
  auto rtv = device_->CreateRenderTargetView(colour.get());
  auto dsv = device_->CreateDepthStencilView(depth.get());
  auto ps = device_->CreatePixelShader(k_color_ps, sizeof(k_color_ps));
  ASSERT_TRUE(rtv && dsv && ps);
  const float zero[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv.get(), zero);
  context_->ClearDepthStencilView(dsv.get(), kGpuClearDepth | kGpuClearStencil, 0.5f, 0);  // the scene at 0.5
  GpuRenderTargetView* view = rtv.get();
  context_->OMSetRenderTargets(1, &view, dsv.get());

  GpuDepthStencilDesc mark;
  mark.depth_enable = true;
  mark.depth_write = false;
  mark.depth_func = GpuComparison::kGreaterEqual;
  mark.stencil_enable = true;
  mark.front.func = GpuComparison::kAlways;
  mark.front.pass = GpuStencilOp::kReplace;
  mark.back = mark.front;
  GpuDepthStencilDesc light = mark;
  light.depth_func = GpuComparison::kLessEqual;
  light.front.func = GpuComparison::kEqual;
  light.front.pass = GpuStencilOp::kZero;
  light.front.depth_fail = GpuStencilOp::kZero;
  light.back = light.front;
  GpuDepthStencilDesc test = light;
  test.depth_enable = false;
  test.front.pass = test.front.depth_fail = GpuStencilOp::kKeep;
  test.back = test.front;
  auto mark_state = device_->CreateDepthStencilState(mark);
  auto light_state = device_->CreateDepthStencilState(light);
  auto test_state = device_->CreateDepthStencilState(test);
  GpuRasterizerDesc front_culled, back_culled;
  front_culled.cull = GpuCullMode::kFront;
  back_culled.cull = GpuCullMode::kBack;
  auto cull_front = device_->CreateRasterizerState(front_culled);
  auto cull_back = device_->CreateRasterizerState(back_culled);
  ASSERT_TRUE(mark_state && light_state && test_state && cull_front && cull_back);
  context_->PSSetShader(nullptr);

  // Marking: the volume's back face at 0.75 over the left half (0.75 >= 0.5),
  // at 0.25 over the right half (fails: the scene lies behind the volume).
  context_->RSSetState(cull_front.get());
  context_->OMSetDepthStencilState(mark_state.get(), 255);
  GpuViewport left{0, 0, 4, 8, 0, 1}, right{4, 0, 4, 8, 0, 1}, top_left{0, 0, 4, 4, 0, 1};
  Vertices(LightTargetsCover(0.75f, 0, 0, 0, false));
  context_->RSSetViewports(1, &left);
  context_->Draw(3, 0);
  Vertices(LightTargetsCover(0.25f, 0, 0, 0, false));
  context_->RSSetViewports(1, &right);
  context_->Draw(3, 0);

  // Lighting: the front face at 0.25 over the top left (lit), at 0.9 over the
  // bottom left (depth fails: not lit, but the mark is cleared).
  context_->RSSetState(cull_back.get());
  context_->PSSetShader(ps.get());
  context_->OMSetDepthStencilState(light_state.get(), 255);
  Vertices(LightTargetsCover(0.25f, 0, 1, 0));
  context_->RSSetViewports(1, &top_left);
  context_->Draw(3, 0);
  GpuViewport bottom_left{0, 4, 4, 4, 0, 1};
  Vertices(LightTargetsCover(0.9f, 0, 1, 0));
  context_->RSSetViewports(1, &bottom_left);
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(colour.get(), 1, 1), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(colour.get(), 1, 6), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(colour.get(), 6, 1), (Rgba{0, 0, 0, 0}));

  // Nothing is left marked: a draw passing only on 255 shows nowhere.
  context_->ClearRenderTargetView(rtv.get(), zero);
  context_->RSSetState(nullptr);
  context_->RSSetViewports(0, nullptr);
  context_->OMSetDepthStencilState(test_state.get(), 255);
  Vertices(LightTargetsCover(0.5f, 1, 0, 0));
  context_->Draw(3, 0);
  for (uint32_t y : {1u, 6u})
    for (uint32_t x : {1u, 6u}) EXPECT_EQ(Pixel(colour.get(), x, y), (Rgba{0, 0, 0, 0})) << x << " " << y;
}

// A 2048 x 2048 depth target (the shadow maps' size), half of it drawn
// nearer, read through a less-or-equal comparison sampler: white where the
// reference is not beyond the stored depth; past the edge the white border
// (depth 1) passes every reference.
TEST_F(GpuVulkanLightTargetsTest, DepthTargetSampledWithComparison) {
  constexpr uint32_t kMap = 2048;
  auto map = Target(GpuFormat::kD24UnormS8Uint, kMap, kGpuBindDepthStencil | kGpuBindShaderResource);
  ASSERT_TRUE(map);
  auto dsv = device_->CreateDepthStencilView(map.get());
  auto srv = device_->CreateShaderResourceView(map.get(), nullptr);  // the depth
  ASSERT_TRUE(dsv && srv);
  // The map: 0.5 everywhere, 0.25 over its left half (a depth-only draw).
  context_->ClearDepthStencilView(dsv.get(), kGpuClearDepth, 0.5f, 0);
  context_->OMSetRenderTargets(0, nullptr, dsv.get());
  GpuDepthStencilDesc write;
  write.depth_func = GpuComparison::kAlways;
  auto write_state = device_->CreateDepthStencilState(write);
  context_->OMSetDepthStencilState(write_state.get(), 0);
  context_->PSSetShader(nullptr);
  GpuViewport half{0, 0, kMap / 2.0f, float(kMap), 0, 1};
  context_->RSSetViewports(1, &half);
  Vertices(LightTargetsCover(0.25f, 0, 0, 0));
  context_->Draw(3, 0);

  auto colour = Target(GpuFormat::kRgba8Unorm, kSize, kGpuBindRenderTarget);
  auto rtv = device_->CreateRenderTargetView(colour.get());
  auto ps = device_->CreatePixelShader(k_compare_ps, sizeof(k_compare_ps));
  GpuSamplerDesc compare;
  compare.min_filter = compare.mag_filter = compare.mip_filter = GpuFilter::kPoint;
  compare.address_u = compare.address_v = GpuAddressMode::kBorder;
  compare.comparison = GpuComparison::kLessEqual;
  auto sampler = device_->CreateSamplerState(compare);
  ASSERT_TRUE(rtv && ps && sampler);
  GpuRenderTargetView* view = rtv.get();
  context_->OMSetRenderTargets(1, &view, nullptr);
  context_->RSSetViewports(0, nullptr);
  context_->OMSetDepthStencilState(nullptr, 0);
  context_->PSSetShader(ps.get());
  GpuShaderResourceView* views[] = {srv.get()};
  GpuSamplerState* samplers[] = {sampler.get()};
  context_->PSSetShaderResources(0, 1, views);
  context_->PSSetSamplers(0, 1, samplers);
  GpuBufferDesc desc;
  desc.size = 16;
  desc.bind = kGpuBindConstantBuffer;
  struct Case {
    float shift, reference;
    Rgba left, right;
  } cases[] = {
      {0.0f, 0.4f, {0, 0, 0, 255}, {255, 255, 255, 255}},        // 0.4 <= 0.25 fails, <= 0.5 passes
      {0.0f, 0.2f, {255, 255, 255, 255}, {255, 255, 255, 255}},  // nearer than both
      {0.0f, 0.6f, {0, 0, 0, 255}, {0, 0, 0, 255}},              // beyond both
      {1.5f, 0.9f, {255, 255, 255, 255}, {255, 255, 255, 255}},  // past the edge: the border
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const float params[4] = {c.shift, c.reference, 0, 0};
    GpuInitialData initial{params, 0};
    auto constants = device_->CreateBuffer(desc, &initial);
    GpuBuffer* buffers[] = {constants.get()};
    context_->PSSetConstantBuffers(0, 1, buffers);
    Vertices(LightTargetsCover(0.5f, 0, 0, 0));
    context_->Draw(3, 0);
    EXPECT_EQ(Pixel(colour.get(), 1, 4), c.left);
    EXPECT_EQ(Pixel(colour.get(), 6, 4), c.right);
  }
}

// A read-only depth target: draws test against it while their shader samples
// the same texture, and nothing is written to it, whatever the state asks.
// The scene's depth is 0.25 over the left half and 1 (nothing) elsewhere; a
// quad at the far plane tested "greater" runs only over the left half, and
// writes the depth it samples there.
TEST_F(GpuVulkanLightTargetsTest, ReadOnlyDepthTestedWhileSampled) {
  auto depth = Target(GpuFormat::kD24UnormS8Uint, kSize, kGpuBindDepthStencil | kGpuBindShaderResource);
  auto colour = Target(GpuFormat::kRgba8Unorm, kSize, kGpuBindRenderTarget);
  ASSERT_TRUE(depth && colour);
  auto dsv = device_->CreateDepthStencilView(depth.get());
  auto read_only = device_->CreateReadOnlyDepthStencilView(depth.get());
  auto srv = device_->CreateShaderResourceView(depth.get(), nullptr);
  auto rtv = device_->CreateRenderTargetView(colour.get());
  auto texture_ps = device_->CreatePixelShader(k_texture_ps, sizeof(k_texture_ps));
  auto color_ps = device_->CreatePixelShader(k_color_ps, sizeof(k_color_ps));
  GpuSamplerDesc point;
  point.min_filter = point.mag_filter = point.mip_filter = GpuFilter::kPoint;
  auto sampler = device_->CreateSamplerState(point);
  ASSERT_TRUE(dsv && read_only && srv && rtv && texture_ps && color_ps && sampler);
  EXPECT_TRUE(read_only->read_only());
  EXPECT_FALSE(dsv->read_only());
  EXPECT_FALSE(device_->CreateReadOnlyDepthStencilView(colour.get())) << "a colour texture";

  context_->ClearDepthStencilView(dsv.get(), kGpuClearDepth | kGpuClearStencil, 1.0f, 0);
  const float zero[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv.get(), zero);
  GpuDepthStencilDesc write;
  write.depth_func = GpuComparison::kAlways;
  auto write_state = device_->CreateDepthStencilState(write);
  // Asks for depth and stencil writes where it passes.
  GpuDepthStencilDesc greater;
  greater.depth_func = GpuComparison::kGreater;
  greater.depth_write = true;
  greater.stencil_enable = true;
  greater.front.func = GpuComparison::kAlways;
  greater.front.pass = GpuStencilOp::kReplace;
  greater.back = greater.front;
  auto greater_state = device_->CreateDepthStencilState(greater);
  ASSERT_TRUE(write_state && greater_state);
  context_->OMSetRenderTargets(0, nullptr, dsv.get());
  context_->OMSetDepthStencilState(write_state.get(), 0);
  context_->PSSetShader(nullptr);
  GpuViewport left{0, 0, kSize / 2.0f, float(kSize), 0, 1};
  context_->RSSetViewports(1, &left);
  Vertices(LightTargetsCover(0.25f, 0, 0, 0));
  context_->Draw(3, 0);

  GpuRenderTargetView* view = rtv.get();
  context_->OMSetRenderTargets(1, &view, read_only.get());
  context_->RSSetViewports(0, nullptr);
  context_->OMSetDepthStencilState(greater_state.get(), 7);
  context_->PSSetShader(texture_ps.get());
  GpuShaderResourceView* views[] = {srv.get()};
  GpuSamplerState* samplers[] = {sampler.get()};
  context_->PSSetShaderResources(0, 1, views);
  context_->PSSetSamplers(0, 1, samplers);
  Vertices(LightTargetsCover(1.0f, 0, 0, 0));
  context_->Draw(3, 0);
  EXPECT_NEAR(Pixel(colour.get(), 1, 4)[0], 64, 1);  // 0.25, sampled where it is tested
  EXPECT_EQ(Pixel(colour.get(), 6, 4), (Rgba{0, 0, 0, 0}));  // nothing lies there: not drawn

  // Neither the depth nor the stencil moved: with the depth writable again, a
  // quad at 0.5 tested "less" passes only where nothing lies, and one tested
  // for stencil 0 alone passes everywhere.
  context_->PSSetShaderResources(0, 0, nullptr);
  context_->ClearRenderTargetView(rtv.get(), zero);
  GpuDepthStencilDesc less;
  less.depth_func = GpuComparison::kLess;
  less.depth_write = false;
  GpuDepthStencilDesc unmarked;
  unmarked.depth_enable = false;
  unmarked.stencil_enable = true;
  unmarked.front.func = GpuComparison::kEqual;
  unmarked.back = unmarked.front;
  auto less_state = device_->CreateDepthStencilState(less);
  auto unmarked_state = device_->CreateDepthStencilState(unmarked);
  ASSERT_TRUE(less_state && unmarked_state);
  context_->OMSetRenderTargets(1, &view, dsv.get());
  context_->PSSetShader(color_ps.get());
  context_->OMSetDepthStencilState(less_state.get(), 0);
  Vertices(LightTargetsCover(0.5f, 0, 1, 0));
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(colour.get(), 1, 4), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(colour.get(), 6, 4), (Rgba{0, 255, 0, 255}));
  context_->ClearRenderTargetView(rtv.get(), zero);
  context_->OMSetDepthStencilState(unmarked_state.get(), 0);
  Vertices(LightTargetsCover(0.5f, 1, 0, 0));
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(colour.get(), 1, 4), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(colour.get(), 6, 4), (Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace gpu_vulkan_light_targets_test
}  // namespace platform
