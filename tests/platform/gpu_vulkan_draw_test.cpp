// Drawing on the Vulkan backend (lavapipe where there is no GPU; skipped when
// no driver starts): tiny shaders draw into an 8x8 target that is read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "color_ps.h"
#include "draw_vs.h"
#include "fill_cs.h"
#include "instanced_vs.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"
#include "support/vulkan_device_test.h"
#include "support/pixel_grid.h"
#include "texture_ps.h"
#include "vertices_cs.h"
#include "tint_ps.h"
#include "viewport_vs.h"

namespace platform {
// Named so that the file can share a chunk with the folder's other test files.
namespace gpu_vulkan_draw_test {
namespace {

constexpr uint32_t kSize = 8;

struct Vertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

using q7test::Rgba;
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 0};

// A triangle covering the whole target, clockwise as the screen shows it.
std::vector<Vertex> DrawCover(float z, Rgba c, bool clockwise = true) {
  const float r = c[0] / 255.0f, g = c[1] / 255.0f, b = c[2] / 255.0f, a = c[3] / 255.0f;
  Vertex v0{-1, -1, z, r, g, b, a, 0, 2}, v1{-1, 3, z, r, g, b, a, 0, -2}, v2{3, -1, z, r, g, b, a, 2, 2};
  if (clockwise) return {v0, v1, v2};
  return {v0, v2, v1};
}

class GpuVulkanDrawTest : public q7test::VulkanDeviceTest {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenDevice(&error)) GTEST_SKIP() << "no Vulkan device: " << error;
    GpuTextureDesc desc;
    desc.width = desc.height = kSize;
    desc.bind = kGpuBindRenderTarget | kGpuBindShaderResource;
    target_ = device_->CreateTexture2D(desc, nullptr);
    desc.format = GpuFormat::kD24UnormS8Uint;
    desc.bind = kGpuBindDepthStencil;
    depth_ = device_->CreateTexture2D(desc, nullptr);
    rtv_ = device_->CreateRenderTargetView(target_.get());
    dsv_ = device_->CreateDepthStencilView(depth_.get());
    vs_ = device_->CreateVertexShader(k_draw_vs, sizeof(k_draw_vs));
    color_ps_ = device_->CreatePixelShader(k_color_ps, sizeof(k_color_ps));
    const GpuInputElementDesc elements[] = {
        {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
        {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
        {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 0, 28},
    };
    layout_ = device_->CreateInputLayout(elements, 3, k_draw_vs, sizeof(k_draw_vs));
    ASSERT_TRUE(target_ && depth_ && rtv_ && dsv_ && vs_ && color_ps_ && layout_);
    const float clear[4] = {0, 0, 0, 0};
    context_->ClearRenderTargetView(rtv_.get(), clear);
    context_->ClearDepthStencilView(dsv_.get(), kGpuClearDepth | kGpuClearStencil, 1.0f, 0);
    GpuRenderTargetView* rtv = rtv_.get();
    context_->OMSetRenderTargets(1, &rtv, dsv_.get());
    context_->IASetInputLayout(layout_.get());
    context_->IASetPrimitiveTopology(GpuTopology::kTriangleList);
    context_->VSSetShader(vs_.get());
    context_->PSSetShader(color_ps_.get());
    // Most cases draw over and over at one depth: no depth test unless a case asks.
    GpuDepthStencilDesc no_depth;
    no_depth.depth_enable = false;
    no_depth_ = device_->CreateDepthStencilState(no_depth);
    context_->OMSetDepthStencilState(no_depth_.get(), 0);
  }

  GpuPtr<GpuBuffer> Buffer(const void* data, uint32_t size, uint32_t bind, GpuUsage usage = GpuUsage::kDefault) {
    GpuBufferDesc desc;
    desc.size = size;
    desc.bind = bind;
    desc.usage = usage;
    GpuInitialData initial{data, 0};
    return device_->CreateBuffer(desc, data ? &initial : nullptr);
  }

  // Binds the vertices at slot 0 and keeps the buffer alive.
  void Vertices(const std::vector<Vertex>& vertices) {
    vertex_buffer_ = Buffer(vertices.data(), uint32_t(vertices.size() * sizeof(Vertex)), kGpuBindVertexBuffer);
    GpuBuffer* buffer = vertex_buffer_.get();
    const uint32_t stride = sizeof(Vertex), offset = 0;
    context_->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  }

  std::vector<uint8_t> ReadBack(GpuTexture2D* texture) {
    GpuTextureDesc desc = texture->desc();
    desc.usage = GpuUsage::kStaging;
    desc.bind = 0;
    GpuPtr<GpuTexture2D> staging = device_->CreateTexture2D(desc, nullptr);
    context_->CopyResource(staging.get(), texture);
    GpuMappedTexture mapped;
    EXPECT_TRUE(context_->Map(staging.get(), GpuMapMode::kRead, &mapped));
    std::vector<uint8_t> out(size_t{desc.width} * desc.height * 4);
    for (uint32_t y = 0; y < desc.height && mapped.data; ++y)
      std::memcpy(&out[size_t{y} * desc.width * 4], static_cast<uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch,
                  desc.width * 4);
    context_->Unmap(staging.get());
    return out;
  }

  Rgba Pixel(uint32_t x, uint32_t y) {
    if (pixels_.empty()) pixels_ = ReadBack(target_.get());
    return q7test::PixelGrid{kSize}.At(pixels_, x, y);
  }
  void Redraw() { pixels_.clear(); }

  GpuPtr<GpuTexture2D> target_, depth_;
  GpuPtr<GpuRenderTargetView> rtv_;
  GpuPtr<GpuDepthStencilView> dsv_;
  GpuPtr<GpuVertexShader> vs_;
  GpuPtr<GpuPixelShader> color_ps_;
  GpuPtr<GpuInputLayout> layout_;
  GpuPtr<GpuDepthStencilState> no_depth_;
  GpuPtr<GpuBuffer> vertex_buffer_;
  std::vector<uint8_t> pixels_;
};

// Clockwise triangles face the viewer (Direct3D's default), whatever the cull mode keeps.
TEST_F(GpuVulkanDrawTest, WindingAndCulling) {
  struct Case {
    bool clockwise;
    bool use_default_state;
    GpuCullMode cull;
    bool counter_clockwise_front;
    bool drawn;
  } cases[] = {
      {true, true, GpuCullMode::kBack, false, true},   {false, true, GpuCullMode::kBack, false, false},
      {true, false, GpuCullMode::kFront, false, false}, {false, false, GpuCullMode::kFront, false, true},
      {false, false, GpuCullMode::kNone, false, true},  {false, false, GpuCullMode::kBack, true, true},
  };
  for (const Case& c : cases) {
    const float clear[4] = {0, 0, 0, 0};
    context_->ClearRenderTargetView(rtv_.get(), clear);
    GpuRasterizerDesc desc;
    desc.cull = c.cull;
    desc.front_counter_clockwise = c.counter_clockwise_front;
    auto state = device_->CreateRasterizerState(desc);
    context_->RSSetState(c.use_default_state ? nullptr : state.get());
    Vertices(DrawCover(0.5f, kRed, c.clockwise));
    context_->Draw(3, 0);
    Redraw();
    EXPECT_EQ(Pixel(3, 3), c.drawn ? kRed : kBlack) << c.clockwise << " " << int(c.cull);
  }
}

// NDC y points up, viewports count pixels down from the top, like Direct3D.
TEST_F(GpuVulkanDrawTest, ViewportsAndScissorsAreDirect3DShaped) {
  // The top half of NDC (y > 0) is red, the bottom green.
  std::vector<Vertex> v = DrawCover(0.5f, kGreen);
  for (Vertex& top : DrawCover(0.5f, kRed)) {
    top.y = top.y < 0 ? 0 : top.y;
    v.push_back(top);
  }
  v[3] = {-1, 0, 0.5f, 1, 0, 0, 1, 0, 0};
  v[4] = {-1, 3, 0.5f, 1, 0, 0, 1, 0, 0};
  v[5] = {3, 0, 0.5f, 1, 0, 0, 1, 0, 0};
  Vertices(v);
  context_->Draw(6, 0);
  EXPECT_EQ(Pixel(2, 0), kRed);
  EXPECT_EQ(Pixel(2, 7), kGreen);

  // A viewport over the right half; then a scissor over the top-left quarter.
  const float clear[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv_.get(), clear);
  GpuViewport viewport{4, 0, 4, 8, 0, 1};
  context_->RSSetViewports(1, &viewport);
  Vertices(DrawCover(0.5f, kBlue));
  context_->Draw(3, 0);
  Redraw();
  EXPECT_EQ(Pixel(1, 4), kBlack);
  EXPECT_EQ(Pixel(6, 4), kBlue);

  context_->ClearRenderTargetView(rtv_.get(), clear);
  context_->RSSetViewports(0, nullptr);
  GpuRasterizerDesc scissor_on;
  scissor_on.scissor = true;
  auto raster = device_->CreateRasterizerState(scissor_on);
  context_->RSSetState(raster.get());
  GpuRect rect{0, 0, 4, 4};
  context_->RSSetScissorRects(1, &rect);
  context_->Draw(3, 0);
  Redraw();
  EXPECT_EQ(Pixel(1, 1), kBlue);
  EXPECT_EQ(Pixel(6, 1), kBlack);
  EXPECT_EQ(Pixel(1, 6), kBlack);
}

TEST_F(GpuVulkanDrawTest, IndexedDrawsUseTheBaseVertex) {
  std::vector<Vertex> v = DrawCover(0.5f, kRed);
  for (const Vertex& g : DrawCover(0.5f, kGreen)) v.push_back(g);
  Vertices(v);
  const uint16_t small[] = {0, 1, 2};
  const uint32_t wide[] = {0, 1, 2};
  for (GpuIndexFormat format : {GpuIndexFormat::kUint16, GpuIndexFormat::kUint32}) {
    const bool is16 = format == GpuIndexFormat::kUint16;
    auto indices = Buffer(is16 ? static_cast<const void*>(small) : wide, is16 ? 6 : 12, kGpuBindIndexBuffer,
                          GpuUsage::kImmutable);
    context_->IASetIndexBuffer(indices.get(), format, 0);
    context_->DrawIndexed(3, 0, 0);
    Redraw();
    EXPECT_EQ(Pixel(4, 4), kRed);
    context_->DrawIndexed(3, 0, 3);
    Redraw();
    EXPECT_EQ(Pixel(4, 4), kGreen);
  }
}

TEST_F(GpuVulkanDrawTest, InstancesTakeTheirOffsets) {
  auto vs = device_->CreateVertexShader(k_instanced_vs, sizeof(k_instanced_vs));
  const GpuInputElementDesc elements[] = {
      {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
      {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
      {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 1, 0, true, 1},
  };
  auto layout = device_->CreateInputLayout(elements, 3, k_instanced_vs, sizeof(k_instanced_vs));
  ASSERT_TRUE(vs && layout);
  // A quad over the left quarter (x -1..-0.5); the second instance moves it right by a full unit.
  const std::vector<Vertex> quad = {{-1, -1, 0.5f, 1, 0, 0, 1, 0, 0}, {-1, 1, 0.5f, 1, 0, 0, 1, 0, 0},
                                    {-0.5f, -1, 0.5f, 1, 0, 0, 1, 0, 0}, {-0.5f, 1, 0.5f, 1, 0, 0, 1, 0, 0}};
  const float offsets[] = {0, 0, 1, 0};
  auto vertices = Buffer(quad.data(), uint32_t(quad.size() * sizeof(Vertex)), kGpuBindVertexBuffer);
  auto instances = Buffer(offsets, sizeof(offsets), kGpuBindVertexBuffer);
  GpuBuffer* buffers[] = {vertices.get(), instances.get()};
  const uint32_t strides[] = {sizeof(Vertex), 8}, zero[] = {0, 0};
  context_->IASetVertexBuffers(0, 2, buffers, strides, zero);
  context_->IASetInputLayout(layout.get());
  context_->VSSetShader(vs.get());
  context_->IASetPrimitiveTopology(GpuTopology::kTriangleStrip);
  context_->DrawInstanced(4, 2, 0, 0);
  EXPECT_EQ(Pixel(0, 4), kRed);
  EXPECT_EQ(Pixel(2, 4), kBlack);
  EXPECT_EQ(Pixel(4, 4), kRed);
  EXPECT_EQ(Pixel(7, 4), kBlack);
}

TEST_F(GpuVulkanDrawTest, BlendingWithAlphaAndFactor) {
  const float blue[4] = {0, 0, 1, 1};
  GpuBlendDesc alpha;
  alpha.target[0] = {true, GpuBlend::kSrcAlpha, GpuBlend::kInvSrcAlpha, GpuBlendOp::kAdd,
                     GpuBlend::kOne, GpuBlend::kZero, GpuBlendOp::kAdd, kGpuColorWriteAll};
  GpuBlendDesc factor = alpha;
  factor.target[0].src = GpuBlend::kBlendFactor;
  factor.target[0].dest = GpuBlend::kInvBlendFactor;
  const float quarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  struct Case {
    const GpuBlendDesc* desc;
    const float* factor;
    Rgba expected;
  } cases[] = {{&alpha, nullptr, {128, 0, 127, 128}}, {&factor, quarter, {64, 0, 191, 128}}};
  Vertices(DrawCover(0.5f, {255, 0, 0, 128}));
  for (const Case& c : cases) {
    context_->ClearRenderTargetView(rtv_.get(), blue);
    auto state = device_->CreateBlendState(*c.desc);
    context_->OMSetBlendState(state.get(), c.factor, 0xffffffff);
    context_->Draw(3, 0);
    Redraw();
    const Rgba p = Pixel(4, 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], c.expected[i], 2) << i;
  }
}

TEST_F(GpuVulkanDrawTest, DepthAndStencilTests) {
  // Depth: the nearer triangle wins whatever the order (the default: LESS; cleared to 1).
  context_->OMSetDepthStencilState(nullptr, 0);
  Vertices(DrawCover(0.25f, kRed));
  context_->Draw(3, 0);
  Vertices(DrawCover(0.75f, kGreen));
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(4, 4), kRed);

  // Stencil: the left half is marked with 1; a later draw passes only there.
  const float clear[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv_.get(), clear);
  context_->ClearDepthStencilView(dsv_.get(), kGpuClearDepth | kGpuClearStencil, 1.0f, 0);
  GpuDepthStencilDesc mark;
  mark.depth_enable = false;
  mark.stencil_enable = true;
  mark.front.pass = mark.back.pass = GpuStencilOp::kReplace;
  GpuDepthStencilDesc test = mark;
  test.front = test.back = GpuStencilFaceDesc{};
  test.front.func = test.back.func = GpuComparison::kEqual;
  auto mark_state = device_->CreateDepthStencilState(mark);
  auto test_state = device_->CreateDepthStencilState(test);
  GpuViewport left{0, 0, 4, 8, 0, 1};
  context_->RSSetViewports(1, &left);
  context_->OMSetDepthStencilState(mark_state.get(), 1);
  context_->Draw(3, 0);  // still green at 0.75: the mark pass colours too
  context_->ClearRenderTargetView(rtv_.get(), clear);
  context_->RSSetViewports(0, nullptr);
  context_->OMSetDepthStencilState(test_state.get(), 1);
  Vertices(DrawCover(0.5f, kBlue));
  context_->Draw(3, 0);
  Redraw();
  EXPECT_EQ(Pixel(1, 4), kBlue);
  EXPECT_EQ(Pixel(6, 4), kBlack);
}

TEST_F(GpuVulkanDrawTest, TexturesAndSamplers) {
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GpuTextureDesc desc;
  desc.width = desc.height = 2;
  desc.bind = kGpuBindShaderResource;
  GpuInitialData initial{texels, 8};
  auto texture = device_->CreateTexture2D(desc, &initial);
  auto view = device_->CreateShaderResourceView(texture.get(), nullptr);
  GpuSamplerDesc point;
  point.min_filter = point.mag_filter = point.mip_filter = GpuFilter::kPoint;
  auto sampler = device_->CreateSamplerState(point);
  auto ps = device_->CreatePixelShader(k_texture_ps, sizeof(k_texture_ps));
  ASSERT_TRUE(view && sampler && ps);
  GpuShaderResourceView* views[] = {view.get()};
  GpuSamplerState* samplers[] = {sampler.get()};
  context_->PSSetShader(ps.get());
  context_->PSSetShaderResources(0, 1, views);
  context_->PSSetSamplers(0, 1, samplers);
  // uv (0,0) at the top left: texel rows follow the picture's rows.
  Vertices(DrawCover(0.5f, kBlack));
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(6, 1), kGreen);
  EXPECT_EQ(Pixel(1, 6), kBlue);
  EXPECT_EQ(Pixel(6, 6), (Rgba{255, 255, 255, 255}));

  // UpdateTexture rewrites one texel; the next draw sees it.
  const uint8_t black[] = {0, 0, 0, 255};
  GpuRect one{1, 1, 2, 2};
  context_->UpdateTexture(texture.get(), 0, &one, black, 4);
  context_->Draw(3, 0);
  Redraw();
  EXPECT_EQ(Pixel(6, 6), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(1, 1), kRed);

  // A bound texture drawn into (here: cleared) between draws is read as it is now.
  desc.bind = kGpuBindShaderResource | kGpuBindRenderTarget;
  auto drawn = device_->CreateTexture2D(desc, nullptr);
  auto drawn_view = device_->CreateShaderResourceView(drawn.get(), nullptr);
  auto drawn_target = device_->CreateRenderTargetView(drawn.get());
  views[0] = drawn_view.get();
  context_->PSSetShaderResources(0, 1, views);
  context_->Draw(3, 0);
  const float green[4] = {0, 1, 0, 1};
  context_->ClearRenderTargetView(drawn_target.get(), green);
  context_->Draw(3, 0);
  Redraw();
  EXPECT_EQ(Pixel(3, 3), kGreen);
}

// Constants rewritten between two draws of one pass reach the draw after (renaming).
TEST_F(GpuVulkanDrawTest, ConstantsChangeBetweenDraws) {
  auto ps = device_->CreatePixelShader(k_tint_ps, sizeof(k_tint_ps));
  ASSERT_TRUE(ps);
  context_->PSSetShader(ps.get());
  // Two draws: the left half, then the right half (the vertex shader's move constant).
  std::vector<Vertex> left = {{-1, -1, 0.5f, 0, 0, 0, 1, 0, 0}, {-1, 1, 0.5f, 0, 0, 0, 1, 0, 0},
                              {0, -1, 0.5f, 0, 0, 0, 1, 0, 0},  {0, -1, 0.5f, 0, 0, 0, 1, 0, 0},
                              {-1, 1, 0.5f, 0, 0, 0, 1, 0, 0},  {0, 1, 0.5f, 0, 0, 0, 1, 0, 0}};
  Vertices(left);
  for (GpuUsage usage : {GpuUsage::kDefault, GpuUsage::kDynamic}) {
    const float clear[4] = {0, 0, 0, 0};
    context_->ClearRenderTargetView(rtv_.get(), clear);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, here[4] = {0, 0, 0, 0}, right[4] = {1, 0, 0, 0};
    auto tint = Buffer(nullptr, 16, kGpuBindConstantBuffer, usage);
    auto move = Buffer(nullptr, 16, kGpuBindConstantBuffer, usage);
    GpuBuffer* tint_buffer = tint.get();
    GpuBuffer* move_buffer = move.get();
    context_->PSSetConstantBuffers(0, 1, &tint_buffer);
    context_->VSSetConstantBuffers(0, 1, &move_buffer);
    auto write = [&](GpuBuffer* buffer, const float* value) {
      if (usage == GpuUsage::kDefault) {
        context_->UpdateBuffer(buffer, 0, 16, value);
        return;
      }
      void* data = nullptr;
      ASSERT_TRUE(context_->MapBuffer(buffer, GpuMapMode::kWriteDiscard, &data));
      std::memcpy(data, value, 16);
      context_->UnmapBuffer(buffer);
    };
    write(tint_buffer, red);
    write(move_buffer, here);
    context_->Draw(6, 0);
    write(tint_buffer, green);
    write(move_buffer, right);
    context_->Draw(6, 0);
    Redraw();
    EXPECT_EQ(Pixel(1, 4), kRed) << int(usage);
    EXPECT_EQ(Pixel(6, 4), kGreen) << int(usage);
    // The last contents stay in the buffer for the frames after.
    context_->Flush();
    context_->ClearRenderTargetView(rtv_.get(), clear);
    context_->Draw(6, 0);
    Redraw();
    EXPECT_EQ(Pixel(1, 4), kBlack) << int(usage);
    EXPECT_EQ(Pixel(6, 4), kGreen) << int(usage);
  }
}

// Vertex buffers rewritten between draws: a small default one (renamed), and a
// large dynamic one (discard hands out fresh memory, no-overwrite appends).
TEST_F(GpuVulkanDrawTest, VertexBuffersChangeBetweenDraws) {
  const std::vector<Vertex> left = {{-1, -1, 0.5f, 1, 0, 0, 1, 0, 0}, {-1, 1, 0.5f, 1, 0, 0, 1, 0, 0},
                                    {0, -1, 0.5f, 1, 0, 0, 1, 0, 0},  {0, 1, 0.5f, 1, 0, 0, 1, 0, 0}};
  auto moved = [&](float dx, Rgba c) {
    std::vector<Vertex> out = left;
    for (Vertex& v : out) {
      v.x += dx;
      v.r = c[0] / 255.0f, v.g = c[1] / 255.0f, v.b = c[2] / 255.0f;
    }
    return out;
  };
  const uint32_t quad = uint32_t(left.size() * sizeof(Vertex));
  context_->IASetPrimitiveTopology(GpuTopology::kTriangleStrip);
  const uint32_t stride = sizeof(Vertex), zero = 0;

  auto small = Buffer(left.data(), quad, kGpuBindVertexBuffer);
  GpuBuffer* buffer = small.get();
  context_->IASetVertexBuffers(0, 1, &buffer, &stride, &zero);
  context_->Draw(4, 0);
  const std::vector<Vertex> right = moved(1, kGreen);
  context_->UpdateBuffer(buffer, 0, quad, right.data());
  context_->Draw(4, 0);
  EXPECT_EQ(Pixel(1, 4), kRed);
  EXPECT_EQ(Pixel(6, 4), kGreen);

  const float clear[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv_.get(), clear);
  auto large = Buffer(nullptr, 100000, kGpuBindVertexBuffer, GpuUsage::kDynamic);
  buffer = large.get();
  context_->IASetVertexBuffers(0, 1, &buffer, &stride, &zero);
  void* data = nullptr;
  for (int frame = 0; frame < 4; ++frame) {  // more discards than frames in flight
    ASSERT_TRUE(context_->MapBuffer(buffer, GpuMapMode::kWriteDiscard, &data));
    const std::vector<Vertex> blue = moved(0, frame == 3 ? kBlue : kGreen);
    std::memcpy(data, blue.data(), quad);
    context_->UnmapBuffer(buffer);
    context_->Draw(4, 0);
    ASSERT_TRUE(context_->MapBuffer(buffer, GpuMapMode::kWriteNoOverwrite, &data));
    std::memcpy(static_cast<uint8_t*>(data) + quad, right.data(), quad);
    context_->UnmapBuffer(buffer);
    context_->Draw(4, 4);
    context_->Flush();
  }
  Redraw();
  EXPECT_EQ(Pixel(1, 4), kBlue);
  EXPECT_EQ(Pixel(6, 4), kGreen);
}

// Small vertex uploads draw after draw in one pass: each draw sees its own
// vertices (the slices follow each other in the ring and the draws may reach
// them through their vertex offset), with a first vertex or base vertex of
// their own on top.
TEST_F(GpuVulkanDrawTest, SmallVertexUploadsInOnePass) {
  const Rgba colours[4] = {kRed, kGreen, kBlue, Rgba{255, 255, 255, 255}};
  auto column = [&](int i) {
    // Vertices 0-3 lie off the target; 4-7 are a strip over column i (2 pixels wide).
    std::vector<Vertex> out;
    const Rgba c = colours[i];
    const float r = c[0] / 255.0f, g = c[1] / 255.0f, b = c[2] / 255.0f;
    for (int k = 0; k < 4; ++k) out.push_back({5, 5, 0.5f, 0, 0, 0, 1, 0, 0});
    const float x0 = -1 + 0.5f * i, x1 = x0 + 0.5f;
    out.push_back({x0, -1, 0.5f, r, g, b, 1, 0, 0});
    out.push_back({x0, 1, 0.5f, r, g, b, 1, 0, 0});
    out.push_back({x1, -1, 0.5f, r, g, b, 1, 0, 0});
    out.push_back({x1, 1, 0.5f, r, g, b, 1, 0, 0});
    return out;
  };
  const uint32_t bytes = 8 * sizeof(Vertex);
  auto upload = Buffer(nullptr, bytes, kGpuBindVertexBuffer);
  const uint16_t strip[] = {0, 1, 2, 3};
  auto indices = Buffer(strip, sizeof(strip), kGpuBindIndexBuffer, GpuUsage::kImmutable);
  GpuBuffer* buffer = upload.get();
  const uint32_t stride = sizeof(Vertex), zero = 0;
  context_->IASetVertexBuffers(0, 1, &buffer, &stride, &zero);
  context_->IASetIndexBuffer(indices.get(), GpuIndexFormat::kUint16, 0);
  context_->IASetPrimitiveTopology(GpuTopology::kTriangleStrip);
  for (int round = 0; round < 2; ++round) {  // the second round starts with all bound
    for (int i = 0; i < 4; ++i) {
      const std::vector<Vertex> v = column(round == 0 ? i : 3 - i);
      context_->UpdateBuffer(buffer, 0, bytes, v.data());
      if (i % 2 == 0)
        context_->Draw(4, 4);
      else
        context_->DrawIndexed(4, 0, 4);
    }
    Redraw();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(2 * i, 4), colours[i]) << "round " << round << " column " << i;
  }
}

TEST_F(GpuVulkanDrawTest, ComputeWritesABufferThatIsReadBack) {
  auto cs = device_->CreateComputeShader(k_fill_cs, sizeof(k_fill_cs));
  GpuBufferDesc desc;
  desc.size = 16 * 4;
  desc.bind = kGpuBindUnorderedAccess;
  desc.misc = kGpuMiscBufferAllowRawViews;
  auto output = device_->CreateBuffer(desc, nullptr);
  GpuUnorderedAccessViewDesc raw;
  raw.raw = true;
  auto uav = device_->CreateUnorderedAccessView(output.get(), raw);
  const uint32_t base[4] = {100, 0, 0, 0};
  auto constants = Buffer(base, 16, kGpuBindConstantBuffer, GpuUsage::kImmutable);
  desc.bind = 0;
  desc.misc = 0;
  desc.usage = GpuUsage::kStaging;
  auto staging = device_->CreateBuffer(desc, nullptr);
  ASSERT_TRUE(cs && output && uav && constants && staging);
  GpuUnorderedAccessView* uavs[] = {uav.get()};
  GpuBuffer* cbs[] = {constants.get()};
  context_->CSSetShader(cs.get());
  context_->CSSetUnorderedAccessViews(0, 1, uavs);
  context_->CSSetConstantBuffers(0, 1, cbs);
  context_->Dispatch(4, 1, 1);
  context_->CopyBuffer(staging.get(), output.get());
  void* data = nullptr;
  ASSERT_TRUE(context_->MapBuffer(staging.get(), GpuMapMode::kRead, &data));
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<const uint32_t*>(data)[i], i * i + 100) << i;
  context_->UnmapBuffer(staging.get());
}

// The skinning path: a compute shader reads a structured and a raw buffer
// through shader-resource views and writes a vertex buffer through a raw
// unordered-access view; the bytes read back, and a draw from that buffer
// shows the colour it wrote.
TEST_F(GpuVulkanDrawTest, ComputeWritesAVertexBufferThroughAnUnorderedAccessView) {
  auto cs = device_->CreateComputeShader(k_vertices_cs, sizeof(k_vertices_cs));
  const float corners[3][4] = {{-1, -1, 0.5f, 1}, {-1, 3, 0.5f, 1}, {3, -1, 0.5f, 1}};
  GpuBufferDesc desc;
  desc.size = sizeof(corners);
  desc.bind = kGpuBindShaderResource;
  desc.misc = kGpuMiscBufferStructured;
  desc.stride = 16;
  GpuInitialData initial{corners, 0};
  auto corner_buffer = device_->CreateBuffer(desc, &initial);
  const float green[4] = {0, 1, 0, 1};
  desc.size = 16;
  desc.misc = kGpuMiscBufferAllowRawViews;
  desc.stride = 0;
  initial.data = green;
  auto color_buffer = device_->CreateBuffer(desc, &initial);
  desc.size = 3 * sizeof(Vertex);
  desc.bind = kGpuBindVertexBuffer | kGpuBindUnorderedAccess;
  auto vertices = device_->CreateBuffer(desc, nullptr);
  GpuBufferViewDesc structured, raw;
  raw.raw = true;
  auto corner_view = device_->CreateBufferShaderResourceView(corner_buffer.get(), structured);
  auto color_view = device_->CreateBufferShaderResourceView(color_buffer.get(), raw);
  auto uav = device_->CreateUnorderedAccessView(vertices.get(), raw);
  ASSERT_TRUE(cs && corner_buffer && color_buffer && vertices && corner_view && color_view && uav);
  EXPECT_EQ(corner_view->buffer(), corner_buffer.get());
  EXPECT_EQ(corner_view->texture(), nullptr);
  // A buffer that is no shader resource, and a raw view of a structured one, are refused.
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(vertices.get(), raw));
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(corner_buffer.get(), raw));

  GpuShaderResourceView* views[] = {corner_view.get(), color_view.get()};
  GpuUnorderedAccessView* uavs[] = {uav.get()};
  context_->CSSetShader(cs.get());
  context_->CSSetShaderResources(0, 2, views);
  context_->CSSetUnorderedAccessViews(0, 1, uavs);
  context_->Dispatch(1, 1, 1);
  GpuUnorderedAccessView* none[] = {nullptr};
  context_->CSSetUnorderedAccessViews(0, 1, none);

  desc.bind = 0;
  desc.misc = 0;
  desc.usage = GpuUsage::kStaging;
  auto staging = device_->CreateBuffer(desc, nullptr);
  ASSERT_TRUE(staging);
  context_->CopyBuffer(staging.get(), vertices.get());
  void* data = nullptr;
  ASSERT_TRUE(context_->MapBuffer(staging.get(), GpuMapMode::kRead, &data));
  const auto* written = static_cast<const Vertex*>(data);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(written[i].x, corners[i][0]) << i;
    EXPECT_EQ(written[i].y, corners[i][1]) << i;
    EXPECT_EQ(written[i].z, corners[i][2]) << i;
    EXPECT_EQ(written[i].g, 1.0f) << i;
    EXPECT_EQ(written[i].r, 0.0f) << i;
  }
  context_->UnmapBuffer(staging.get());

  GpuBuffer* buffer = vertices.get();
  const uint32_t stride = sizeof(Vertex), offset = 0;
  context_->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(4, 4), kGreen);
  EXPECT_EQ(Pixel(0, 7), kGreen);
}

// Without a geometry stage the device makes no stream-output shaders, and
// the stream-output calls change nothing.
TEST_F(GpuVulkanDrawTest, StreamOutputIsNotOffered) {
  EXPECT_FALSE(device_->SupportsStreamOutput());
  GpuStreamOutputEntry entry;
  entry.semantic = "SV_POSITION";
  EXPECT_FALSE(device_->CreateGeometryShaderWithStreamOutput(k_draw_vs, sizeof(k_draw_vs), &entry, 1, nullptr, 0, 0));
  context_->GSSetShader(nullptr);
  context_->SOSetTargets(0, nullptr, nullptr);
  Vertices(DrawCover(0.5f, kRed));
  context_->Draw(3, 0);
  EXPECT_EQ(Pixel(4, 4), kRed);
}

TEST_F(GpuVulkanDrawTest, EventQueriesPass) {
  auto query = device_->CreateQuery(GpuQueryType::kEvent);
  Vertices(DrawCover(0.5f, kRed));
  context_->Draw(3, 0);
  context_->End(query.get());
  bool done = true;
  EXPECT_TRUE(context_->GetQueryData(query.get(), &done));
  // Reading the picture back waits for the GPU: the query has passed by then.
  EXPECT_EQ(Pixel(4, 4), kRed);
  done = false;
  EXPECT_TRUE(context_->GetQueryData(query.get(), &done));
  EXPECT_TRUE(done);
  auto never_ended = device_->CreateQuery(GpuQueryType::kEvent);
  EXPECT_FALSE(context_->GetQueryData(never_ended.get(), &done));
}

// Each distinct state is compiled once; equal state objects share pipelines;
// the driver's cache reaches the next device through its file.
TEST_F(GpuVulkanDrawTest, PipelinesAreCompiledOnceAndCached) {
  Vertices(DrawCover(0.5f, kRed));
  const uint64_t before = device_->GetPipelineCompileCount();
  context_->Draw(3, 0);
  context_->Draw(3, 0);
  EXPECT_EQ(device_->GetPipelineCompileCount(), before + 1);
  GpuBlendDesc add;
  add.target[0].enable = true;
  auto one = device_->CreateBlendState(add);
  auto same = device_->CreateBlendState(add);
  context_->OMSetBlendState(one.get(), nullptr, 0xffffffff);
  context_->Draw(3, 0);
  context_->OMSetBlendState(same.get(), nullptr, 0xffffffff);
  context_->Draw(3, 0);
  context_->OMSetBlendState(nullptr, nullptr, 0xffffffff);
  context_->Draw(3, 0);
  context_->Flush();
  EXPECT_EQ(device_->GetPipelineCompileCount(), before + 2);

  const std::string file = static_cast<VulkanDevice*>(device_.get())->pipelines().file();
  context_ = nullptr;
  device_.reset();
  ASSERT_TRUE(std::filesystem::exists(file));
  std::string error;
  device_ = CreateGpuDevice(GpuBackendKind::kVulkan, GpuDeviceOptions{}, &error);
  ASSERT_TRUE(device_);
  EXPECT_GT(static_cast<VulkanDevice*>(device_.get())->pipelines().loaded_bytes(), 0u);
  EXPECT_EQ(device_->GetPipelineCompileCount(), 0u);
}

TEST_F(GpuVulkanDrawTest, ForeignOrDamagedCacheFilesAreRefused) {
  const VulkanCore& core = *static_cast<VulkanDevice*>(device_.get())->core();
  const std::string data = "driver cache bytes";
  const std::string good = VulkanMakeCacheFile(data.data(), data.size(), core);
  std::string out;
  ASSERT_TRUE(VulkanCheckCacheFile(good, core, &out));
  EXPECT_EQ(out, data);
  std::string foreign_device = good, other_uuid = good, damaged = good;
  foreign_device[12] ^= 1;
  other_uuid[16] ^= 1;
  damaged.back() ^= 1;
  for (const std::string& bad :
       {good.substr(0, good.size() - 1), good.substr(0, 20), foreign_device, other_uuid, damaged, std::string()})
    EXPECT_FALSE(VulkanCheckCacheFile(bad, core, &out)) << bad.size();
}

// A lost device drops the work; every call stays safe and objects go away cleanly.
// Several viewports and scissors: the vertex shader picks one per instance.
// Without the multiViewport feature only the first is used.
TEST_F(GpuVulkanDrawTest, SeveralViewportsAndScissors) {
  auto vs = device_->CreateVertexShader(k_viewport_vs, sizeof(k_viewport_vs));
  const GpuInputElementDesc elements[] = {
      {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
      {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
      {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 0, 28},
  };
  auto layout = device_->CreateInputLayout(elements, 3, k_viewport_vs, sizeof(k_viewport_vs));
  ASSERT_TRUE(vs && layout);
  const bool several = static_cast<VulkanDevice*>(device_.get())->core()->max_viewports > 1;
  context_->VSSetShader(vs.get());
  context_->IASetInputLayout(layout.get());
  GpuRasterizerDesc scissor_on;
  scissor_on.scissor = true;
  auto raster = device_->CreateRasterizerState(scissor_on);
  context_->RSSetState(raster.get());
  // Viewport 0 the left half, viewport 1 the right half; scissor 0 the top half,
  // scissor 1 the bottom half.
  const GpuViewport viewports[] = {{0, 0, 4, 8, 0, 1}, {4, 0, 4, 8, 0, 1}};
  const GpuRect rects[] = {{0, 0, 8, 4}, {0, 4, 8, 8}};
  context_->RSSetViewports(2, viewports);
  context_->RSSetScissorRects(2, rects);
  Vertices(DrawCover(0.5f, kRed));
  context_->DrawInstanced(3, 2, 0, 0);
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(1, 6), kBlack);
  EXPECT_EQ(Pixel(6, 1), kBlack);
  EXPECT_EQ(Pixel(6, 6), several ? kRed : kBlack);

  // Fewer scissors than viewports: the viewport without one shows nothing.
  const float clear[4] = {0, 0, 0, 0};
  context_->ClearRenderTargetView(rtv_.get(), clear);
  const GpuRect whole{0, 0, 8, 8};
  context_->RSSetScissorRects(1, &whole);
  context_->DrawInstanced(3, 2, 0, 0);
  Redraw();
  EXPECT_EQ(Pixel(1, 6), kRed);
  EXPECT_EQ(Pixel(6, 6), kBlack);
}

// The blend state's sample mask: with one sample per pixel, bit 0 decides.
TEST_F(GpuVulkanDrawTest, SampleMaskBitZeroDecides) {
  Vertices(DrawCover(0.5f, kRed));
  const struct {
    uint32_t mask;
    Rgba expected;
  } cases[] = {{0, kBlack}, {0xFFFFFFFEu, kBlack}, {1, kRed}, {0xFFFFFFFFu, kRed}};
  const float clear[4] = {0, 0, 0, 0};
  for (const auto& c : cases) {
    context_->ClearRenderTargetView(rtv_.get(), clear);
    context_->OMSetBlendState(nullptr, nullptr, c.mask);
    context_->Draw(3, 0);
    Redraw();
    EXPECT_EQ(Pixel(4, 4), c.expected) << std::hex << c.mask;
  }
}

// Per-instance data stepping by other than one instance: drawn with the
// device's divisor, or the layout is refused (never drawn with a step of one).
TEST_F(GpuVulkanDrawTest, InstanceStepRates) {
  auto vs = device_->CreateVertexShader(k_instanced_vs, sizeof(k_instanced_vs));
  ASSERT_TRUE(vs);
  VulkanCore* core = static_cast<VulkanDevice*>(device_.get())->core();
  // A quad over the left quarter; offsets move instances 1, 2, 3 right by a quarter of the target each.
  const std::vector<Vertex> quad = {{-1, -1, 0.5f, 1, 0, 0, 1, 0, 0}, {-1, 1, 0.5f, 1, 0, 0, 1, 0, 0},
                                    {-0.5f, -1, 0.5f, 1, 0, 0, 1, 0, 0}, {-0.5f, 1, 0.5f, 1, 0, 0, 1, 0, 0}};
  const float offsets[] = {0, 0, 0.5f, 0, 1, 0, 1.5f, 0};
  auto vertices = Buffer(quad.data(), uint32_t(quad.size() * sizeof(Vertex)), kGpuBindVertexBuffer);
  auto instances = Buffer(offsets, sizeof(offsets), kGpuBindVertexBuffer);
  GpuBuffer* buffers[] = {vertices.get(), instances.get()};
  const uint32_t strides[] = {sizeof(Vertex), 8}, zero[] = {0, 0};
  context_->IASetVertexBuffers(0, 2, buffers, strides, zero);
  context_->VSSetShader(vs.get());
  context_->IASetPrimitiveTopology(GpuTopology::kTriangleStrip);
  // Four instances; offset n puts the quad at pixel 2n. A step of 2 gives
  // instances 0 and 1 offset 0, 2 and 3 offset 1; a step of 0 gives them all offset 0.
  const struct {
    uint32_t step;
    bool supported;
    Rgba at[4];
  } cases[] = {
      {1, true, {kRed, kRed, kRed, kRed}},
      {2, core->max_instance_step >= 2, {kRed, kRed, kBlack, kBlack}},
      {0, core->zero_instance_step, {kRed, kBlack, kBlack, kBlack}},
  };
  const float clear[4] = {0, 0, 0, 0};
  for (const auto& c : cases) {
    const GpuInputElementDesc elements[] = {
        {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
        {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 0, 12},
        {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 1, 0, true, c.step},
    };
    auto layout = device_->CreateInputLayout(elements, 3, k_instanced_vs, sizeof(k_instanced_vs));
    ASSERT_EQ(layout != nullptr, c.supported) << "step " << c.step;
    if (!layout) continue;
    context_->ClearRenderTargetView(rtv_.get(), clear);
    context_->IASetInputLayout(layout.get());
    context_->DrawInstanced(4, 4, 0, 0);
    Redraw();
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Pixel(2 * i, 4), c.at[i]) << "step " << c.step << " instance " << i;
  }
  // Two elements of one slot that step differently cannot be one Vulkan binding.
  const GpuInputElementDesc mixed[] = {
      {"POSITION", 0, GpuVertexType::kFloat32, 3, false, 0, 0},
      {"COLOR", 0, GpuVertexType::kFloat32, 4, false, 1, 0, true, 1},
      {"TEXCOORD", 0, GpuVertexType::kFloat32, 2, false, 1, 0, true, 2},
  };
  EXPECT_EQ(device_->CreateInputLayout(mixed, 3, k_instanced_vs, sizeof(k_instanced_vs)), nullptr);
}

// The command pools' arena: what the driver frees comes back at a reset;
// what it keeps (the command buffer itself, anything still live) never does.
TEST(VulkanCommandArenaTest, RewindTakesBackOnlyWhatWasFreed) {
  VulkanCommandArena arena;
  const VkAllocationCallbacks* cb = arena.callbacks();
  auto allocate = [&](size_t size, size_t alignment) {
    return cb->pfnAllocation(cb->pUserData, size, alignment, VK_SYSTEM_ALLOCATION_SCOPE_OBJECT);
  };
  auto* buffer = static_cast<char*>(allocate(64, 8));
  std::memset(buffer, 'b', 64);
  arena.Pin();

  auto* first = static_cast<char*>(allocate(100, 64));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
  std::memcpy(first, "recorded", 9);
  auto* grown = static_cast<char*>(cb->pfnReallocation(cb->pUserData, first, 5000, 16, VK_SYSTEM_ALLOCATION_SCOPE_OBJECT));
  EXPECT_STREQ(grown, "recorded");
  void* large = allocate(size_t{1} << 20, 16);  // past the chunk size: from the heap
  ASSERT_NE(large, nullptr);
  cb->pfnFree(cb->pUserData, large);
  cb->pfnFree(cb->pUserData, grown);
  arena.Rewind();
  EXPECT_FALSE(arena.heap_only());
  auto* again = static_cast<char*>(allocate(100, 64));
  EXPECT_EQ(again, first);  // the same memory, recorded over

  // Still live at the reset: not handed out again, and the arena stops rewinding.
  std::memcpy(again, "kept", 5);
  arena.Rewind();
  EXPECT_TRUE(arena.heap_only());
  auto* other = static_cast<char*>(allocate(100, 64));
  std::memset(other, 'x', 100);
  EXPECT_STREQ(again, "kept");
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(buffer[63], 'b');
  cb->pfnFree(cb->pUserData, other);
  cb->pfnFree(cb->pUserData, again);
  cb->pfnFree(cb->pUserData, buffer);
}

TEST_F(GpuVulkanDrawTest, DeviceLossDropsDrawing) {
  auto constants = Buffer(nullptr, 16, kGpuBindConstantBuffer, GpuUsage::kDynamic);
  GpuBuffer* cb = constants.get();
  context_->VSSetConstantBuffers(0, 1, &cb);
  Vertices(DrawCover(0.5f, kRed));
  context_->Draw(3, 0);
  device_->SimulateDeviceLost();
  void* data = nullptr;
  if (context_->MapBuffer(cb, GpuMapMode::kWriteDiscard, &data)) {
    std::memset(data, 0, 16);
    context_->UnmapBuffer(cb);
  }
  const float zero[4] = {0, 0, 0, 0};
  context_->UpdateBuffer(vertex_buffer_.get(), 0, 16, zero);
  context_->Draw(3, 0);
  context_->Dispatch(1, 1, 1);
  context_->Flush();
  EXPECT_TRUE(device_->IsDeviceLost());
  context_->ClearState();
}

}  // namespace
}  // namespace gpu_vulkan_draw_test
}  // namespace platform
