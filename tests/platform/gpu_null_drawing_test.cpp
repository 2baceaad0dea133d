// The null backend's drawing surface: the trace line of every context call,
// the same calls recorded on a deferred context and replayed, buffers' bytes
// after updates, maps and copies, what Direct3D refuses, input layouts
// matched against a real vertex shader, and the references recordings hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layout_test_vs.h"
#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_shader_module.h"
#include "platform/gpu/gpu_trace_line.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// The lines of one context ("immediate.", "deferred.") without that prefix.
std::vector<std::string> LinesOf(const std::vector<std::string>& lines, const std::string& context) {
  std::vector<std::string> out;
  const std::string prefix = context + ".";
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

GpuInputElementDesc Element(const char* semantic, uint32_t index, GpuVertexType type, uint8_t components,
                            uint32_t offset) {
  GpuInputElementDesc e;
  e.semantic = semantic;
  e.semantic_index = index;
  e.type = type;
  e.components = components;
  e.offset = offset;
  return e;
}

class GpuNullDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = CreateGpuDevice(GpuBackendKind::kNull, GpuDeviceOptions{}, nullptr);
    ASSERT_TRUE(device_);
    context_ = device_->GetImmediateContext();
    const Bytes counting = Count(64);
    quad_ = MakeBuffer("quad", 64, GpuUsage::kDefault, kGpuBindVertexBuffer, counting.data());
    quad_copy_ = MakeBuffer("quad_copy", 64, GpuUsage::kDefault, kGpuBindVertexBuffer);
    indices_ = MakeBuffer("indices", 16, GpuUsage::kDefault, kGpuBindIndexBuffer);
    camera_ = MakeBuffer("camera", 64, GpuUsage::kDefault, kGpuBindConstantBuffer);
    upload_ = MakeBuffer("upload", 32, GpuUsage::kDynamic, kGpuBindVertexBuffer);
    fixed_ = MakeBuffer("fixed", 16, GpuUsage::kImmutable, kGpuBindVertexBuffer, counting.data());
    GpuBufferDesc particles;
    particles.name = "particles";
    particles.size = 256;
    particles.bind = kGpuBindUnorderedAccess | kGpuBindShaderResource;
    particles.misc = kGpuMiscBufferStructured;
    particles.stride = 16;
    particles_ = device_->CreateBuffer(particles, nullptr);
    ASSERT_TRUE(quad_ && quad_copy_ && indices_ && camera_ && upload_ && fixed_ && particles_);
    uav_ = device_->CreateUnorderedAccessView(particles_.get(), GpuUnorderedAccessViewDesc{});

    scene_ = MakeTexture("scene", GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
    depth_ = MakeTexture("depth", GpuFormat::kD24UnormS8Uint, kGpuBindDepthStencil);
    picture_ = MakeTexture("picture", GpuFormat::kRgba8Unorm, kGpuBindShaderResource);
    rtv_ = device_->CreateRenderTargetView(scene_.get());
    dsv_ = device_->CreateDepthStencilView(depth_.get());
    srv_ = device_->CreateShaderResourceView(picture_.get(), nullptr);
    sampler_ = device_->CreateSamplerState(GpuSamplerDesc{});
    const uint8_t code[4] = {1, 2, 3, 4};
    vs_ = device_->CreateVertexShader(kLayoutTestVs, sizeof(kLayoutTestVs));
    ps_ = device_->CreatePixelShader(code, sizeof(code));
    cs_ = device_->CreateComputeShader(code, sizeof(code));
    layout_ = device_->CreateInputLayout(full_layout_.data(), uint32_t(full_layout_.size()), kLayoutTestVs,
                                         sizeof(kLayoutTestVs));
    GpuBlendDesc blend;
    blend.target[0].enable = true;
    blend.target[0].src = GpuBlend::kSrcAlpha;
    blend.target[0].dest = GpuBlend::kInvSrcAlpha;
    blend_ = device_->CreateBlendState(blend);
    depth_state_ = device_->CreateDepthStencilState(GpuDepthStencilDesc{});
    raster_ = device_->CreateRasterizerState(GpuRasterizerDesc{});
    query_ = device_->CreateQuery(GpuQueryType::kEvent);
    ASSERT_TRUE(uav_ && rtv_ && dsv_ && srv_ && sampler_ && vs_ && ps_ && cs_ && layout_ && blend_ && depth_state_ &&
                raster_ && query_);
    device_->ClearCallRecord();
  }

  static Bytes Count(size_t n, uint8_t from = 0) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(from + i);
    return bytes;
  }

  GpuPtr<GpuBuffer> MakeBuffer(const char* name, uint32_t size, GpuUsage usage, uint32_t bind,
                               const void* data = nullptr) {
    GpuBufferDesc desc;
    desc.name = name;
    desc.size = size;
    desc.usage = usage;
    desc.bind = bind;
    GpuInitialData initial{data, 0};
    return device_->CreateBuffer(desc, data ? &initial : nullptr);
  }

  GpuPtr<GpuTexture2D> MakeTexture(const char* name, GpuFormat format, uint32_t bind,
                                   GpuUsage usage = GpuUsage::kDefault) {
    GpuTextureDesc desc;
    desc.name = name;
    desc.width = 4;
    desc.height = 2;
    desc.format = format;
    desc.bind = bind;
    desc.usage = usage;
    return device_->CreateTexture2D(desc, nullptr);
  }

  // A buffer's bytes, read back through a staging copy.
  Bytes ReadBack(GpuBuffer* buffer) {
    auto staging = MakeBuffer("readback", buffer->desc().size, GpuUsage::kStaging, 0);
    context_->CopyBuffer(staging.get(), buffer);
    void* data = nullptr;
    if (!context_->MapBuffer(staging.get(), GpuMapMode::kRead, &data)) return {};
    Bytes bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + buffer->desc().size);
    context_->UnmapBuffer(staging.get());
    return bytes;
  }

  // The top-left 4 x 2 pixels of a texture, read back through a staging copy.
  Bytes ReadBack(GpuTexture2D* texture) {
    auto staging = MakeTexture("readback", texture->desc().format, 0, GpuUsage::kStaging);
    context_->CopyResource(staging.get(), texture);
    GpuMappedTexture mapped;
    if (!context_->Map(staging.get(), GpuMapMode::kRead, &mapped)) return {};
    Bytes bytes(static_cast<uint8_t*>(mapped.data), static_cast<uint8_t*>(mapped.data) + 32);
    context_->Unmap(staging.get());
    return bytes;
  }

  std::vector<std::string> Take(const std::string& context) {
    std::vector<std::string> lines = LinesOf(device_->GetCallRecord(), context);
    device_->ClearCallRecord();
    return lines;
  }

  std::vector<GpuInputElementDesc> full_layout_ = {
      Element("POSITION", 0, GpuVertexType::kFloat32, 3, 0),
      Element("COLOR", 0, GpuVertexType::kUnorm8, 4, 12),
      Element("TEXCOORD", 1, GpuVertexType::kFloat32, 2, 16),
  };
  GpuPtr<GpuDevice> device_;
  GpuContext* context_ = nullptr;
  GpuPtr<GpuBuffer> quad_, quad_copy_, indices_, camera_, upload_, fixed_, particles_;
  GpuPtr<GpuUnorderedAccessView> uav_;
  GpuPtr<GpuTexture2D> scene_, depth_, picture_;
  GpuPtr<GpuRenderTargetView> rtv_;
  GpuPtr<GpuDepthStencilView> dsv_;
  GpuPtr<GpuShaderResourceView> srv_;
  GpuPtr<GpuSamplerState> sampler_;
  GpuPtr<GpuVertexShader> vs_;
  GpuPtr<GpuPixelShader> ps_;
  GpuPtr<GpuComputeShader> cs_;
  GpuPtr<GpuInputLayout> layout_;
  GpuPtr<GpuBlendState> blend_;
  GpuPtr<GpuDepthStencilState> depth_state_;
  GpuPtr<GpuRasterizerState> raster_;
  GpuPtr<GpuQuery> query_;
};

struct CallCase {
  std::function<void(GpuContext*)> call;
  std::vector<std::string> lines;  // what the immediate context records for it
};

TEST_F(GpuNullDrawingTest, EveryCallTracesItsArgumentsAndReplaysTheSame) {
  const Bytes eight = Count(8, 100);
  const uint8_t pixels[2][16] = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
  const GpuRect half{0, 0, 2, 2};
  const GpuViewport viewport{0, 0, 640, 480, 0, 1};
  const GpuRect scissors[2] = {{0, 0, 8, 8}, {1, 2, 3, 4}};
  const float factor[4] = {0.5f, 0.25f, 0, 1};
  GpuBuffer* vertex_buffers[2] = {quad_.get(), nullptr};
  const uint32_t strides[2] = {20, 0};
  const uint32_t offsets[2] = {4, 0};
  GpuBuffer* camera = camera_.get();
  GpuShaderResourceView* srv = srv_.get();
  GpuSamplerState* samplers[2] = {sampler_.get(), nullptr};
  GpuRenderTargetView* rtv = rtv_.get();
  GpuUnorderedAccessView* uav = uav_.get();
  const std::string vs = GpuTraceName(vs_.get()), ps = GpuTraceName(ps_.get()), cs = GpuTraceName(cs_.get());
  // The stream-output path: a geometry shader made from vertex-shader code and a target buffer.
  GpuStreamOutputEntry position;
  position.semantic = "SV_POSITION";
  auto gs = device_->CreateGeometryShaderWithStreamOutput(kLayoutTestVs, sizeof(kLayoutTestVs), &position, 1,
                                                          nullptr, 0, 0);
  auto skinned = MakeBuffer("skinned", 64, GpuUsage::kDefault, kGpuBindVertexBuffer | kGpuBindStreamOutput);
  auto particle_view = device_->CreateBufferShaderResourceView(particles_.get(), GpuBufferViewDesc{});
  ASSERT_TRUE(gs && skinned && particle_view);
  GpuBuffer* stream_target = skinned.get();
  const uint32_t stream_offset = 16;
  GpuShaderResourceView* buffer_view = particle_view.get();
  EXPECT_EQ(vs, "vs1");
  EXPECT_EQ(GpuTraceName(layout_.get()), "il1");

  const std::vector<CallCase> cases = {
      {[&](GpuContext* c) { c->ClearState(); }, {"ClearState"}},
      {[&](GpuContext* c) { c->UpdateBuffer(quad_.get(), 4, 8, eight.data()); }, {"UpdateBuffer quad 4 8"}},
      {[&](GpuContext* c) { c->UpdateTexture(picture_.get(), 0, &half, pixels, 16); },
       {"UpdateTexture picture 0 0 0 2 2"}},
      {[&](GpuContext* c) { c->UpdateTexture(picture_.get(), 0, nullptr, pixels, 16); },
       {"UpdateTexture picture 0 all"}},
      {[&](GpuContext* c) {
         void* data = nullptr;
         if (c->MapBuffer(upload_.get(), GpuMapMode::kWriteDiscard, &data)) c->UnmapBuffer(upload_.get());
       },
       {"MapBuffer upload write_discard", "UnmapBuffer upload"}},
      {[&](GpuContext* c) { c->CopyBuffer(quad_copy_.get(), quad_.get()); }, {"CopyBuffer quad_copy quad"}},
      {[&](GpuContext* c) { c->IASetInputLayout(layout_.get()); }, {"IASetInputLayout il1"}},
      {[&](GpuContext* c) { c->IASetInputLayout(nullptr); }, {"IASetInputLayout null"}},
      {[&](GpuContext* c) { c->IASetVertexBuffers(3, 2, vertex_buffers, strides, offsets); },
       {"IASetVertexBuffers 3 2 quad/20/4 null/0/0"}},
      {[&](GpuContext* c) { c->IASetVertexBuffers(0, 1, nullptr, nullptr, nullptr); },
       {"IASetVertexBuffers 0 1 null/0/0"}},
      {[&](GpuContext* c) { c->IASetIndexBuffer(indices_.get(), GpuIndexFormat::kUint32, 6); },
       {"IASetIndexBuffer indices uint32 6"}},
      {[&](GpuContext* c) { c->IASetPrimitiveTopology(GpuTopology::kTriangleStrip); },
       {"IASetPrimitiveTopology triangle_strip"}},
      {[&](GpuContext* c) { c->VSSetShader(vs_.get()); }, {"VSSetShader " + vs}},
      {[&](GpuContext* c) { c->VSSetConstantBuffers(1, 1, &camera); }, {"VSSetConstantBuffers 1 1 camera"}},
      {[&](GpuContext* c) { c->VSSetShaderResources(2, 1, &srv); }, {"VSSetShaderResources 2 1 picture"}},
      {[&](GpuContext* c) { c->VSSetSamplers(0, 2, samplers); }, {"VSSetSamplers 0 2 sampler null"}},
      {[&](GpuContext* c) { c->PSSetShader(ps_.get()); }, {"PSSetShader " + ps}},
      {[&](GpuContext* c) { c->PSSetShader(nullptr); }, {"PSSetShader null"}},
      {[&](GpuContext* c) { c->PSSetConstantBuffers(0, 1, &camera); }, {"PSSetConstantBuffers 0 1 camera"}},
      {[&](GpuContext* c) { c->RSSetState(raster_.get()); }, {"RSSetState raster1"}},
      {[&](GpuContext* c) { c->RSSetViewports(1, &viewport); }, {"RSSetViewports 1 0 0 640 480 0 1"}},
      {[&](GpuContext* c) { c->RSSetScissorRects(2, scissors); }, {"RSSetScissorRects 2 0 0 8 8 1 2 3 4"}},
      {[&](GpuContext* c) { c->OMSetBlendState(blend_.get(), factor, 0xff); },
       {"OMSetBlendState blend1 0.5 0.25 0 1 ff"}},
      {[&](GpuContext* c) { c->OMSetBlendState(nullptr, nullptr, 0xffffffffu); },
       {"OMSetBlendState null 1 1 1 1 ffffffff"}},
      {[&](GpuContext* c) { c->OMSetDepthStencilState(depth_state_.get(), 3); }, {"OMSetDepthStencilState depth1 3"}},
      {[&](GpuContext* c) { c->OMSetRenderTargets(1, &rtv, dsv_.get()); }, {"OMSetRenderTargets 1 scene depth"}},
      {[&](GpuContext* c) { c->OMSetRenderTargets(0, nullptr, nullptr); }, {"OMSetRenderTargets 0 null"}},
      {[&](GpuContext* c) { c->Draw(6, 2); }, {"Draw 6 2"}},
      {[&](GpuContext* c) { c->DrawIndexed(36, 3, -4); }, {"DrawIndexed 36 3 -4"}},
      {[&](GpuContext* c) { c->DrawInstanced(4, 10, 1, 5); }, {"DrawInstanced 4 10 1 5"}},
      {[&](GpuContext* c) { c->DrawIndexedInstanced(6, 2, 12, -1, 3); }, {"DrawIndexedInstanced 6 2 12 -1 3"}},
      {[&](GpuContext* c) { c->CSSetShader(cs_.get()); }, {"CSSetShader " + cs}},
      {[&](GpuContext* c) { c->CSSetConstantBuffers(13, 1, &camera); }, {"CSSetConstantBuffers 13 1 camera"}},
      {[&](GpuContext* c) { c->CSSetShaderResources(0, 1, &srv); }, {"CSSetShaderResources 0 1 picture"}},
      {[&](GpuContext* c) { c->CSSetUnorderedAccessViews(1, 1, &uav); }, {"CSSetUnorderedAccessViews 1 1 particles"}},
      {[&](GpuContext* c) { c->Dispatch(4, 2, 1); }, {"Dispatch 4 2 1"}},
      {[&](GpuContext* c) { c->CSSetShaderResources(1, 1, &buffer_view); }, {"CSSetShaderResources 1 1 particles"}},
      {[&](GpuContext* c) { c->GSSetShader(gs.get()); }, {"GSSetShader gs1"}},
      {[&](GpuContext* c) { c->SOSetTargets(1, &stream_target, &stream_offset); }, {"SOSetTargets 1 skinned/16"}},
      {[&](GpuContext* c) { c->SOSetTargets(0, nullptr, nullptr); }, {"SOSetTargets 0"}},
      {[&](GpuContext* c) { c->GSSetShader(nullptr); }, {"GSSetShader null"}},
      {[&](GpuContext* c) { c->End(query_.get()); }, {"End query1"}},
  };

  // Made directly, one at a time; and all of them recorded into one list,
  // which traces each call as it is recorded and replays the same lines.
  std::vector<std::string> all;
  for (const CallCase& c : cases) {
    c.call(context_);
    EXPECT_EQ(Take("immediate"), c.lines);
    all.insert(all.end(), c.lines.begin(), c.lines.end());
  }
  auto deferred = device_->CreateDeferredContext();
  for (const CallCase& c : cases) c.call(deferred.get());
  auto list = deferred->FinishCommandList(false);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->OperationCount(), cases.size());
  std::vector<std::string> recorded = Take("deferred");
  ASSERT_EQ(recorded.back(), "FinishCommandList " + std::to_string(cases.size()));
  recorded.pop_back();
  EXPECT_EQ(recorded, all);
  context_->ExecuteCommandList(list.get(), false);
  std::vector<std::string> replayed = Take("immediate");
  ASSERT_FALSE(replayed.empty());
  EXPECT_EQ(replayed.front(), "ExecuteCommandList " + std::to_string(cases.size()));
  replayed.erase(replayed.begin());
  EXPECT_EQ(replayed, all);
}

TEST_F(GpuNullDrawingTest, BuffersKeepTheirBytesThroughUpdatesMapsAndCopies) {
  EXPECT_EQ(ReadBack(quad_.get()), Count(64));
  EXPECT_EQ(ReadBack(fixed_.get()), Count(16));
  EXPECT_EQ(ReadBack(camera_.get()), Bytes(64, 0));  // no initial data: zeroes

  const Bytes four = {0xa0, 0xa1, 0xa2, 0xa3};
  context_->UpdateBuffer(quad_.get(), 60, 4, four.data());  // the last bytes
  Bytes expected = Count(64);
  std::copy(four.begin(), four.end(), expected.begin() + 60);
  EXPECT_EQ(ReadBack(quad_.get()), expected);
  context_->CopyBuffer(quad_copy_.get(), quad_.get());
  EXPECT_EQ(ReadBack(quad_copy_.get()), expected);

  // A dynamic buffer: a discard rewrites it, a no-overwrite map adds to it.
  void* data = nullptr;
  ASSERT_TRUE(context_->MapBuffer(upload_.get(), GpuMapMode::kWriteDiscard, &data));
  std::fill_n(static_cast<uint8_t*>(data), 32, 0x11);
  context_->UnmapBuffer(upload_.get());
  ASSERT_TRUE(context_->MapBuffer(upload_.get(), GpuMapMode::kWriteNoOverwrite, &data));
  std::fill_n(static_cast<uint8_t*>(data) + 16, 16, 0x22);
  context_->UnmapBuffer(upload_.get());
  Bytes dynamic(32, 0x11);
  std::fill(dynamic.begin() + 16, dynamic.end(), 0x22);
  EXPECT_EQ(ReadBack(upload_.get()), dynamic);

  // A staging buffer written by the CPU and copied into a default one.
  auto staging = MakeBuffer("staging", 64, GpuUsage::kStaging, 0);
  ASSERT_TRUE(context_->MapBuffer(staging.get(), GpuMapMode::kWrite, &data));
  std::fill_n(static_cast<uint8_t*>(data), 64, 0x5a);
  context_->UnmapBuffer(staging.get());
  context_->CopyBuffer(quad_.get(), staging.get());
  EXPECT_EQ(ReadBack(quad_.get()), Bytes(64, 0x5a));

  // Textures are updated in place through a rectangle of rows `row_pitch` apart.
  const uint8_t rows[2][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}, {9, 10, 11, 12, 13, 14, 15, 16}};
  const GpuRect rect{1, 0, 3, 2};
  context_->UpdateTexture(picture_.get(), 0, &rect, rows, 12);
  Bytes picture(32, 0);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 8; ++i) picture[y * 16 + 4 + i] = rows[y][i];
  EXPECT_EQ(ReadBack(picture_.get()), picture);
}

TEST_F(GpuNullDrawingTest, RefusedWritesAreRecordedAndChangeNothing) {
  const Bytes eight(8, 0xee);
  GpuBuffer* vertex_buffer = quad_.get();
  void* data = reinterpret_cast<void*>(1);
  auto staging = MakeBuffer("staging", 32, GpuUsage::kStaging, 0);
  const GpuRect outside{2, 0, 5, 2};
  const uint8_t pixels[64] = {};
  struct Case {
    std::function<bool()> call;  // false when the call said it was refused
    std::string line;
  } cases[] = {
      {[&] {
         context_->UpdateBuffer(fixed_.get(), 0, 8, eight.data());
         return false;
       },
       "UpdateBuffer fixed 0 8 refused"},
      {[&] {
         context_->UpdateBuffer(quad_.get(), 60, 8, eight.data());
         return false;
       },
       "UpdateBuffer quad 60 8 refused"},
      {[&] {
         context_->UpdateBuffer(quad_.get(), 0xfffffff8u, 16, eight.data());
         return false;
       },
       "UpdateBuffer quad 4294967288 16 refused"},
      {[&] {
         context_->UpdateBuffer(upload_.get(), 0, 8, eight.data());
         return false;
       },
       "UpdateBuffer upload 0 8 refused"},
      {[&] {
         context_->UpdateTexture(picture_.get(), 0, &outside, pixels, 16);
         return false;
       },
       "UpdateTexture picture 0 2 0 5 2 refused"},
      {[&] {
         context_->UpdateTexture(picture_.get(), 1, nullptr, pixels, 16);
         return false;
       },
       "UpdateTexture picture 1 all refused"},
      {[&] {
         context_->UpdateTexture(depth_.get(), 0, nullptr, pixels, 16);
         return false;
       },
       "UpdateTexture depth 0 all refused"},
      {[&] { return context_->MapBuffer(quad_.get(), GpuMapMode::kWriteDiscard, &data); },
       "MapBuffer quad write_discard refused"},
      {[&] { return context_->MapBuffer(fixed_.get(), GpuMapMode::kRead, &data); }, "MapBuffer fixed read refused"},
      {[&] { return context_->MapBuffer(upload_.get(), GpuMapMode::kRead, &data); }, "MapBuffer upload read refused"},
      {[&] { return context_->MapBuffer(upload_.get(), GpuMapMode::kWrite, &data); }, "MapBuffer upload write refused"},
      {[&] { return context_->MapBuffer(staging.get(), GpuMapMode::kWriteDiscard, &data); },
       "MapBuffer staging write_discard refused"},
      {[&] {
         context_->UnmapBuffer(staging.get());
         return false;
       },
       "UnmapBuffer staging refused"},
      {[&] {
         context_->CopyBuffer(fixed_.get(), quad_.get());
         return false;
       },
       "CopyBuffer fixed quad refused"},
      {[&] {
         context_->CopyBuffer(quad_.get(), fixed_.get());
         return false;
       },
       "CopyBuffer quad fixed refused"},
      {[&] {
         context_->CopyBuffer(quad_.get(), quad_.get());
         return false;
       },
       "CopyBuffer quad quad refused"},
      // Buffers bound where their bind flags do not allow are bound as null.
      {[&] {
         context_->VSSetConstantBuffers(0, 1, &vertex_buffer);
         return false;
       },
       "VSSetConstantBuffers 0 1 quad refused"},
      {[&] {
         context_->IASetIndexBuffer(quad_.get(), GpuIndexFormat::kUint16, 0);
         return false;
       },
       "IASetIndexBuffer quad uint16 0 refused"},
      {[&] { return context_->GetQueryData(query_.get(), nullptr); }, "GetQueryData query1 refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(Take("immediate"), std::vector<std::string>{c.line});
  }
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(ReadBack(quad_.get()), Count(64));
  EXPECT_EQ(ReadBack(fixed_.get()), Count(16));
  EXPECT_EQ(ReadBack(picture_.get()), Bytes(32, 0));
  device_->ClearCallRecord();

  // A staging buffer is mapped once at a time.
  ASSERT_TRUE(context_->MapBuffer(staging.get(), GpuMapMode::kReadWrite, &data));
  EXPECT_FALSE(context_->MapBuffer(staging.get(), GpuMapMode::kRead, &data));
  context_->UnmapBuffer(staging.get());
  EXPECT_EQ(Take("immediate"), (std::vector<std::string>{"MapBuffer staging read_write",
                                                         "MapBuffer staging read refused", "UnmapBuffer staging"}));
}

TEST_F(GpuNullDrawingTest, ObjectsDirect3DWouldNotMakeAreRefused) {
  struct BufferCase {
    GpuBufferDesc desc;
    bool data;
    std::string line;
  };
  auto desc = [](uint32_t size, GpuUsage usage, uint32_t bind, uint32_t misc = 0, uint32_t stride = 0) {
    GpuBufferDesc d;
    d.name = "b";
    d.size = size;
    d.usage = usage;
    d.bind = bind;
    d.misc = misc;
    d.stride = stride;
    return d;
  };
  const BufferCase buffers[] = {
      {desc(0, GpuUsage::kDefault, kGpuBindVertexBuffer), false, "CreateBuffer b 0 refused: size"},
      {desc(16, GpuUsage::kImmutable, kGpuBindVertexBuffer), false,
       "CreateBuffer b 16 refused: immutable without data"},
      {desc(16, GpuUsage::kStaging, kGpuBindVertexBuffer), false,
       "CreateBuffer b 16 refused: staging buffers bind nothing"},
      {desc(20, GpuUsage::kDynamic, kGpuBindConstantBuffer), false, "CreateBuffer b 20 refused: constant buffer size"},
      {desc(16, GpuUsage::kDefault, kGpuBindConstantBuffer | kGpuBindVertexBuffer), false,
       "CreateBuffer b 16 refused: a constant buffer binds nothing else"},
      {desc(64, GpuUsage::kDynamic, kGpuBindUnorderedAccess, kGpuMiscBufferStructured, 16), false,
       "CreateBuffer b 64 refused: the GPU cannot write a dynamic or immutable buffer"},
      {desc(64, GpuUsage::kDefault, kGpuBindShaderResource, kGpuMiscBufferStructured, 0), false,
       "CreateBuffer b 64 refused: structure stride"},
      {desc(64, GpuUsage::kDefault, kGpuBindVertexBuffer, kGpuMiscBufferAllowRawViews), false,
       "CreateBuffer b 64 refused: raw views of an unviewed buffer"},
      {desc(48, GpuUsage::kImmutable, kGpuBindConstantBuffer), true, "CreateBuffer b 48 immutable cb data"},
      {desc(64, GpuUsage::kDefault, kGpuBindShaderResource | kGpuBindUnorderedAccess, kGpuMiscBufferStructured, 16),
       false, "CreateBuffer b 64 default sr uav structured 16"},
  };
  const Bytes zeros(64, 0);
  for (const BufferCase& c : buffers) {
    SCOPED_TRACE(c.line);
    GpuInitialData initial{zeros.data(), 0};
    auto buffer = device_->CreateBuffer(c.desc, c.data ? &initial : nullptr);
    EXPECT_EQ(bool(buffer), c.line.find("refused") == std::string::npos);
    EXPECT_EQ(device_->GetCallRecord(), std::vector<std::string>{c.line});
    device_->ClearCallRecord();
  }

  GpuUnorderedAccessViewDesc raw;
  raw.raw = true;
  EXPECT_FALSE(device_->CreateUnorderedAccessView(particles_.get(), raw));
  EXPECT_FALSE(device_->CreateUnorderedAccessView(quad_.get(), GpuUnorderedAccessViewDesc{}));
  GpuUnorderedAccessViewDesc tail{12, 0, false};
  EXPECT_TRUE(device_->CreateUnorderedAccessView(particles_.get(), tail));
  EXPECT_EQ(device_->GetCallRecord(),
            (std::vector<std::string>{"CreateUnorderedAccessView particles refused: the buffer allows no raw views",
                                      "CreateUnorderedAccessView quad refused: not an unordered-access buffer",
                                      "CreateUnorderedAccessView particles 12 4"}));
  device_->ClearCallRecord();

  GpuBlendDesc blend;
  blend.target[0].src_alpha = GpuBlend::kSrcColor;
  EXPECT_FALSE(device_->CreateBlendState(blend));
  EXPECT_FALSE(device_->CreateQuery(static_cast<GpuQueryType>(7)));
  EXPECT_EQ(device_->GetCallRecord(), (std::vector<std::string>{"CreateBlendState refused: a colour factor for alpha",
                                                                "CreateQuery refused: type 7"}));
}

// Buffer views and stream-output shaders are checked as Direct3D checks them.
TEST_F(GpuNullDrawingTest, BufferViewsAndStreamOutputShadersAreChecked) {
  device_->ClearCallRecord();
  GpuBufferViewDesc raw;
  raw.raw = true;
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(particles_.get(), raw));
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(quad_.get(), GpuBufferViewDesc{}));
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(particles_.get(), GpuBufferViewDesc{16, 0, false}));
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(particles_.get(), GpuBufferViewDesc{10, 7, false}));
  EXPECT_FALSE(device_->CreateBufferShaderResourceView(nullptr, GpuBufferViewDesc{}));
  auto view = device_->CreateBufferShaderResourceView(particles_.get(), GpuBufferViewDesc{4, 8, false});
  ASSERT_TRUE(view);
  EXPECT_EQ(view->buffer(), particles_.get());
  EXPECT_EQ(view->texture(), nullptr);
  EXPECT_EQ(device_->GetCallRecord(),
            (std::vector<std::string>{
                "CreateBufferShaderResourceView particles refused: the buffer allows no raw views",
                "CreateBufferShaderResourceView quad refused: not a shader-resource buffer",
                "CreateBufferShaderResourceView particles refused: first element",
                "CreateBufferShaderResourceView particles refused: element count",
                "CreateBufferShaderResourceView null refused: buffer",
                "CreateBufferShaderResourceView particles 4 8"}));
  device_->ClearCallRecord();

  struct EntryCase {
    std::vector<GpuStreamOutputEntry> entries;
    const char* line;
  };
  auto entry = [](const char* semantic, uint32_t index, uint8_t start, uint8_t count, uint8_t slot = 0) {
    GpuStreamOutputEntry e;
    e.semantic = semantic;
    e.semantic_index = index;
    e.start_component = start;
    e.component_count = count;
    e.slot = slot;
    return e;
  };
  GpuStreamOutputEntry other_stream = entry("NORMAL", 0, 0, 4);
  other_stream.stream = 1;
  const std::vector<EntryCase> cases = {
      {{}, "CreateGeometryShaderWithStreamOutput refused: no entries"},
      {{entry("", 0, 0, 4)}, "CreateGeometryShaderWithStreamOutput refused: no semantic"},
      {{entry("NORMAL", 0, 1, 4)}, "CreateGeometryShaderWithStreamOutput refused: components"},
      {{entry("NORMAL", 0, 0, 0)}, "CreateGeometryShaderWithStreamOutput refused: components"},
      {{entry("NORMAL", 0, 0, 4, 4)}, "CreateGeometryShaderWithStreamOutput refused: slot"},
      {{other_stream}, "CreateGeometryShaderWithStreamOutput refused: stream"},
      {{entry("TANGENT", 0, 0, 4), entry("tangent", 0, 3, 1)},
       "CreateGeometryShaderWithStreamOutput refused: an output written twice"},
      {{entry("SV_POSITION", 0, 0, 4), entry("TANGENT", 0, 0, 4), entry("TANGENT", 1, 0, 4)},
       "CreateGeometryShaderWithStreamOutput gs1 4 bytes SV_POSITION0 TANGENT0 TANGENT1"},
  };
  const uint8_t code[4] = {1, 2, 3, 4};
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.line);
    auto gs = device_->CreateGeometryShaderWithStreamOutput(code, sizeof(code), c.entries.data(),
                                                            uint32_t(c.entries.size()), nullptr, 0, 0);
    EXPECT_EQ(bool(gs), std::string(c.line).find("refused") == std::string::npos);
    if (gs) {
      EXPECT_EQ(gs->entries().size(), c.entries.size());
    }
    EXPECT_EQ(device_->GetCallRecord(), std::vector<std::string>{c.line});
    device_->ClearCallRecord();
  }
  EXPECT_TRUE(device_->SupportsStreamOutput());
  // A target that was not made for stream output is refused and unbound.
  GpuBuffer* quad = quad_.get();
  context_->SOSetTargets(1, &quad, nullptr);
  EXPECT_EQ(device_->GetCallRecord(), std::vector<std::string>{"immediate.SOSetTargets 1 quad/0 refused"});
}

TEST_F(GpuNullDrawingTest, BadInputElementsAreRefused) {
  auto with = [](GpuInputElementDesc e, const std::function<void(GpuInputElementDesc&)>& change) {
    change(e);
    return e;
  };
  const GpuInputElementDesc base = Element("TEXCOORD", 0, GpuVertexType::kFloat32, 2, 0);
  struct Case {
    GpuInputElementDesc element;
    std::string problem;
  } cases[] = {
      {with(base, [](auto& e) { e.components = 0; }), "TEXCOORD0:float32x0@0+0: components"},
      {with(base, [](auto& e) { e.components = 5; }), "TEXCOORD0:float32x5@0+0: components"},
      {with(base, [](auto& e) { e.type = GpuVertexType::kFloat16, e.components = 3; }),
       "TEXCOORD0:float16x3@0+0: three components of a type narrower than 32 bits"},
      {with(base, [](auto& e) { e.type = GpuVertexType::kUnorm8, e.components = 3; }),
       "TEXCOORD0:unorm8x3@0+0: three components of a type narrower than 32 bits"},
      {with(base, [](auto& e) { e.bgra = true, e.components = 4; }),
       "TEXCOORD0:float32x4:bgra@0+0: bgra takes four unorm8"},
      {with(base, [](auto& e) { e.bgra = true, e.type = GpuVertexType::kUnorm8; }),
       "TEXCOORD0:unorm8x2:bgra@0+0: bgra takes four unorm8"},
      {with(base, [](auto& e) { e.slot = 16; }), "TEXCOORD0:float32x2@16+0: slot"},
      {with(base, [](auto& e) { e.offset = 2; }), "TEXCOORD0:float32x2@0+2: offset alignment"},
      {with(base, [](auto& e) { e.instance_step = 1; }), "TEXCOORD0:float32x2@0+0: instance step of per-vertex data"},
      {with(base, [](auto& e) { e.semantic = ""; }), "0:float32x2@0+0: no semantic"},
      {with(base, [](auto& e) { e.semantic = "POSITION"; }), "POSITION0:float32x2@0+0: semantic given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // The bad element comes second, after a good one.
    const GpuInputElementDesc elements[2] = {full_layout_[0], c.element};
    EXPECT_FALSE(device_->CreateInputLayout(elements, 2, kLayoutTestVs, sizeof(kLayoutTestVs)));
    EXPECT_EQ(device_->GetCallRecord(), std::vector<std::string>{"CreateInputLayout refused: element 1 " + c.problem});
    device_->ClearCallRecord();
  }
  // Colours stored blue first, and offsets aligned to a component (not to the element).
  std::vector<GpuInputElementDesc> elements = full_layout_;
  elements[1].bgra = true;
  elements.push_back(Element("NORMAL", 0, GpuVertexType::kSnorm8, 4, 25));
  EXPECT_TRUE(device_->CreateInputLayout(elements.data(), 4, kLayoutTestVs, sizeof(kLayoutTestVs)));
  elements[3] = Element("NORMAL", 0, GpuVertexType::kFloat16, 2, 25);
  EXPECT_FALSE(device_->CreateInputLayout(elements.data(), 4, kLayoutTestVs, sizeof(kLayoutTestVs)));
  const uint8_t not_a_shader[8] = {};
  EXPECT_FALSE(device_->CreateInputLayout(full_layout_.data(), 3, not_a_shader, sizeof(not_a_shader)));
  const std::vector<std::string> lines = device_->GetCallRecord();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "CreateInputLayout il2 POSITION0:float32x3@0+0 COLOR0:unorm8x4:bgra@0+12 TEXCOORD1:float32x2@0+16 "
            "NORMAL0:snorm8x4@0+25");
  EXPECT_EQ(lines[1], "CreateInputLayout refused: element 3 NORMAL0:float16x2@0+25: offset alignment");
  EXPECT_EQ(lines[2].rfind("CreateInputLayout refused: shader: ", 0), 0u) << lines[2];
}

TEST_F(GpuNullDrawingTest, InputLayoutsAreMatchedAgainstTheShadersInputs) {
  std::vector<GpuShaderInput> inputs;
  ASSERT_TRUE(GpuReadShaderInputs(kLayoutTestVs, sizeof(kLayoutTestVs), &inputs, nullptr));
  ASSERT_EQ(inputs.size(), 3u);  // POSITION0, COLOR0, TEXCOORD1

  GpuInputElementDesc lower_case = full_layout_[0];
  lower_case.semantic = "position";
  struct Case {
    std::vector<GpuInputElementDesc> elements;
    std::string refusal;  // empty: made
  } cases[] = {
      {full_layout_, ""},
      {{full_layout_[2], full_layout_[0], full_layout_[1]}, ""},  // any order
      {{lower_case, full_layout_[1], full_layout_[2]}, ""},       // semantics without case
      {{full_layout_[0], full_layout_[1], full_layout_[2], Element("NORMAL", 0, GpuVertexType::kFloat32, 3, 24)},
       ""},  // more than the shader reads
      {{full_layout_[0], full_layout_[1]}, "the shader reads TEXCOORD1 and no element gives it"},
      {{full_layout_[0], full_layout_[1], Element("TEXCOORD", 0, GpuVertexType::kFloat32, 2, 16)},
       "the shader reads TEXCOORD1 and no element gives it"},
      {{full_layout_[1], full_layout_[2]}, "the shader reads POSITION0 and no element gives it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    auto layout = device_->CreateInputLayout(c.elements.data(), uint32_t(c.elements.size()), kLayoutTestVs,
                                             sizeof(kLayoutTestVs));
    EXPECT_EQ(bool(layout), c.refusal.empty());
    const std::vector<std::string> lines = device_->GetCallRecord();
    ASSERT_EQ(lines.size(), 1u);
    if (c.refusal.empty()) {
      EXPECT_EQ(lines[0].rfind("CreateInputLayout il", 0), 0u) << lines[0];
    } else {
      EXPECT_EQ(lines[0], "CreateInputLayout refused: " + c.refusal);
    }
    device_->ClearCallRecord();
  }
}

TEST_F(GpuNullDrawingTest, DeferredCopiesTheDataWhenTheCallIsRecorded) {
  auto deferred = device_->CreateDeferredContext();
  Bytes update = {1, 2, 3, 4};
  deferred->UpdateBuffer(quad_.get(), 8, 4, update.data());
  uint8_t rows[2][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 99, 99, 99, 99}, {9, 10, 11, 12, 13, 14, 15, 16}};
  const GpuRect rect{2, 0, 4, 2};
  deferred->UpdateTexture(picture_.get(), 0, &rect, rows, 12);
  // A discard gives memory in the recording; a no-overwrite map after it gives the same memory.
  void* discard = nullptr;
  void* more = nullptr;
  ASSERT_TRUE(deferred->MapBuffer(upload_.get(), GpuMapMode::kWriteDiscard, &discard));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(discard) % 16, 0u);
  std::fill_n(static_cast<uint8_t*>(discard), 16, 0x33);
  deferred->UnmapBuffer(upload_.get());
  deferred->Draw(3, 0);
  ASSERT_TRUE(deferred->MapBuffer(upload_.get(), GpuMapMode::kWriteNoOverwrite, &more));
  EXPECT_EQ(more, discard);
  std::fill_n(static_cast<uint8_t*>(more) + 16, 16, 0x44);
  deferred->UnmapBuffer(upload_.get());
  auto list = deferred->FinishCommandList(false);
  ASSERT_TRUE(list);
  // What the caller's memory says afterwards does not matter, and nothing ran yet.
  update.assign(4, 0);
  rows[0][0] = rows[1][7] = 0;
  EXPECT_EQ(ReadBack(quad_.get()), Count(64));
  EXPECT_EQ(ReadBack(upload_.get()), Bytes(32, 0));
  device_->ClearCallRecord();

  for (int run = 0; run < 2; ++run) {
    context_->ExecuteCommandList(list.get(), false);
    Bytes quad = Count(64);
    for (int i = 0; i < 4; ++i) quad[8 + i] = uint8_t(1 + i);
    EXPECT_EQ(ReadBack(quad_.get()), quad);
    Bytes upload(32, 0x33);
    std::fill(upload.begin() + 16, upload.end(), 0x44);
    EXPECT_EQ(ReadBack(upload_.get()), upload);
    Bytes picture(32, 0);
    for (int y = 0; y < 2; ++y)
      for (int i = 0; i < 8; ++i) picture[y * 16 + 8 + i] = uint8_t(1 + y * 8 + i);
    EXPECT_EQ(ReadBack(picture_.get()), picture);
  }
  const std::vector<std::string> ran = Take("immediate");
  const std::vector<std::string> head(ran.begin(), ran.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"ExecuteCommandList 5", "UpdateBuffer quad 8 4",
                                            "UpdateTexture picture 0 2 0 4 2", "MapBuffer upload write_discard",
                                            "UnmapBuffer upload", "Draw 3 0", "MapBuffer upload write_no_overwrite",
                                            "UnmapBuffer upload"}));
}

TEST_F(GpuNullDrawingTest, DeferredRefusesWhatOnlyTheImmediateContextCanDo) {
  auto deferred = device_->CreateDeferredContext();
  auto staging = MakeBuffer("staging", 32, GpuUsage::kStaging, 0);
  auto second = MakeBuffer("second", 32, GpuUsage::kDynamic, kGpuBindVertexBuffer);
  const Bytes bytes(8, 1);
  void* data = reinterpret_cast<void*>(1);
  bool done = true;
  device_->ClearCallRecord();
  EXPECT_FALSE(deferred->MapBuffer(staging.get(), GpuMapMode::kRead, &data));
  EXPECT_FALSE(deferred->MapBuffer(quad_.get(), GpuMapMode::kWriteDiscard, &data));
  EXPECT_FALSE(deferred->MapBuffer(upload_.get(), GpuMapMode::kWrite, &data));
  // No-overwrite needs a discard of the same buffer earlier in the same recording.
  EXPECT_FALSE(deferred->MapBuffer(upload_.get(), GpuMapMode::kWriteNoOverwrite, &data));
  ASSERT_TRUE(deferred->MapBuffer(upload_.get(), GpuMapMode::kWriteDiscard, &data));
  EXPECT_FALSE(deferred->MapBuffer(second.get(), GpuMapMode::kWriteNoOverwrite, &data));
  deferred->FinishCommandList(false);
  EXPECT_FALSE(deferred->MapBuffer(upload_.get(), GpuMapMode::kWriteNoOverwrite, &data));
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(deferred->GetQueryData(query_.get(), &done));
  EXPECT_FALSE(done);
  deferred->UpdateBuffer(quad_.get(), 60, 8, bytes.data());
  EXPECT_EQ(Take("deferred"), (std::vector<std::string>{
                                  "MapBuffer staging read refused",
                                  "MapBuffer quad write_discard refused",
                                  "MapBuffer upload write refused",
                                  "MapBuffer upload write_no_overwrite refused",
                                  "MapBuffer upload write_discard",
                                  "MapBuffer second write_no_overwrite refused",
                                  "FinishCommandList 1",
                                  "MapBuffer upload write_no_overwrite refused",
                                  "GetQueryData query1 refused",
                                  "UpdateBuffer quad 60 8 refused",
                              }));
  EXPECT_EQ(deferred->FinishCommandList(false)->OperationCount(), 0u);
}

TEST_F(GpuNullDrawingTest, QueriesAreDoneOnceTheirEndHasRun) {
  bool done = true;
  EXPECT_FALSE(context_->GetQueryData(query_.get(), &done));
  EXPECT_FALSE(done);
  auto deferred = device_->CreateDeferredContext();
  deferred->End(query_.get());
  auto list = deferred->FinishCommandList(false);
  EXPECT_FALSE(context_->GetQueryData(query_.get(), &done));
  context_->ExecuteCommandList(list.get(), false);
  EXPECT_TRUE(context_->GetQueryData(query_.get(), &done));
  EXPECT_TRUE(done);
}

// Objects of another making that count their destruction: the recordings'
// references are the backend's business, not the null device's.
template <class T>
class Counted final : public T {
 public:
  template <class... Args>
  explicit Counted(int* destroyed, Args&&... args) : T(std::forward<Args>(args)...), destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

class CountedBuffer final : public GpuBuffer {
 public:
  CountedBuffer(int* destroyed, const GpuBufferDesc& desc) : GpuBuffer(desc, nullptr), destroyed_(destroyed) {}
  ~CountedBuffer() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

class CountedLayout final : public GpuInputLayout {
 public:
  explicit CountedLayout(int* destroyed) : GpuInputLayout({}), destroyed_(destroyed) {}
  ~CountedLayout() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

class CountedUav final : public GpuUnorderedAccessView {
 public:
  CountedUav(int* destroyed, GpuBuffer* buffer) : GpuUnorderedAccessView(buffer, {}), destroyed_(destroyed) {}
  ~CountedUav() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST_F(GpuNullDrawingTest, RecordingsHoldWhatTheyNameUntilTheListIsGone) {
  GpuBufferDesc dynamic_desc;
  dynamic_desc.size = 16;
  dynamic_desc.usage = GpuUsage::kDynamic;
  const uint8_t code[4] = {1, 2, 3, 4};
  const uint8_t bytes[16] = {};
  struct Case {
    const char* what;
    std::function<GpuObject*(int*)> make;
    std::function<void(GpuContext*, GpuObject*)> record;
  } cases[] = {
      {"update", [&](int* d) { return new CountedBuffer(d, dynamic_desc); },
       [&](GpuContext* c, GpuObject* o) { c->UpdateBuffer(static_cast<GpuBuffer*>(o), 0, 16, bytes); }},
      {"map", [&](int* d) { return new CountedBuffer(d, dynamic_desc); },
       [&](GpuContext* c, GpuObject* o) {
         void* data = nullptr;
         c->MapBuffer(static_cast<GpuBuffer*>(o), GpuMapMode::kWriteDiscard, &data);
         c->UnmapBuffer(static_cast<GpuBuffer*>(o));
       }},
      {"copy", [&](int* d) { return new CountedBuffer(d, dynamic_desc); },
       [&](GpuContext* c, GpuObject* o) { c->CopyBuffer(quad_.get(), static_cast<GpuBuffer*>(o)); }},
      {"vertex buffer", [&](int* d) { return new CountedBuffer(d, dynamic_desc); },
       [&](GpuContext* c, GpuObject* o) {
         GpuBuffer* b = static_cast<GpuBuffer*>(o);
         c->IASetVertexBuffers(0, 1, &b, nullptr, nullptr);
       }},
      {"index buffer", [&](int* d) { return new CountedBuffer(d, dynamic_desc); },
       [&](GpuContext* c, GpuObject* o) {
         c->IASetIndexBuffer(static_cast<GpuBuffer*>(o), GpuIndexFormat::kUint16, 0);
       }},
      {"constant buffers", [&](int* d) { return new CountedBuffer(d, dynamic_desc); },
       [&](GpuContext* c, GpuObject* o) {
         GpuBuffer* b = static_cast<GpuBuffer*>(o);
         c->VSSetConstantBuffers(0, 1, &b);
         c->PSSetConstantBuffers(0, 1, &b);
         c->CSSetConstantBuffers(0, 1, &b);
       }},
      {"input layout", [&](int* d) { return new CountedLayout(d); },
       [&](GpuContext* c, GpuObject* o) { c->IASetInputLayout(static_cast<GpuInputLayout*>(o)); }},
      {"vertex shader", [&](int* d) { return new Counted<GpuVertexShader>(d, code, 4, nullptr); },
       [&](GpuContext* c, GpuObject* o) { c->VSSetShader(static_cast<GpuVertexShader*>(o)); }},
      {"pixel shader", [&](int* d) { return new Counted<GpuPixelShader>(d, code, 4, nullptr); },
       [&](GpuContext* c, GpuObject* o) { c->PSSetShader(static_cast<GpuPixelShader*>(o)); }},
      {"compute shader", [&](int* d) { return new Counted<GpuComputeShader>(d, code, 4, nullptr); },
       [&](GpuContext* c, GpuObject* o) { c->CSSetShader(static_cast<GpuComputeShader*>(o)); }},
      {"vertex samplers", [&](int* d) { return new Counted<GpuSamplerState>(d, GpuSamplerDesc{}); },
       [&](GpuContext* c, GpuObject* o) {
         GpuSamplerState* s = static_cast<GpuSamplerState*>(o);
         c->VSSetSamplers(0, 1, &s);
       }},
      {"render target", [&](int* d) { return new Counted<GpuRenderTargetView>(d, scene_.get()); },
       [&](GpuContext* c, GpuObject* o) {
         GpuRenderTargetView* v = static_cast<GpuRenderTargetView*>(o);
         c->OMSetRenderTargets(1, &v, nullptr);
       }},
      {"depth target", [&](int* d) { return new Counted<GpuDepthStencilView>(d, depth_.get()); },
       [&](GpuContext* c, GpuObject* o) { c->OMSetRenderTargets(0, nullptr, static_cast<GpuDepthStencilView*>(o)); }},
      {"rasterizer", [&](int* d) { return new Counted<GpuRasterizerState>(d, GpuRasterizerDesc{}); },
       [&](GpuContext* c, GpuObject* o) { c->RSSetState(static_cast<GpuRasterizerState*>(o)); }},
      {"blend", [&](int* d) { return new Counted<GpuBlendState>(d, GpuBlendDesc{}); },
       [&](GpuContext* c, GpuObject* o) { c->OMSetBlendState(static_cast<GpuBlendState*>(o), nullptr, ~0u); }},
      {"depth stencil", [&](int* d) { return new Counted<GpuDepthStencilState>(d, GpuDepthStencilDesc{}); },
       [&](GpuContext* c, GpuObject* o) { c->OMSetDepthStencilState(static_cast<GpuDepthStencilState*>(o), 0); }},
      {"unordered access", [&](int* d) { return new CountedUav(d, particles_.get()); },
       [&](GpuContext* c, GpuObject* o) {
         GpuUnorderedAccessView* v = static_cast<GpuUnorderedAccessView*>(o);
         c->CSSetUnorderedAccessViews(0, 1, &v);
       }},
      {"query", [&](int* d) { return new Counted<GpuQuery>(d, GpuQueryType::kEvent); },
       [&](GpuContext* c, GpuObject* o) { c->End(static_cast<GpuQuery*>(o)); }},
  };
  auto deferred = device_->CreateDeferredContext();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int destroyed = 0;
    GpuObject* object = c.make(&destroyed);
    c.record(deferred.get(), object);
    object->Release();  // the owner lets go after recording
    auto list = deferred->FinishCommandList(false);
    EXPECT_EQ(destroyed, 0);
    context_->ExecuteCommandList(list.get(), false);
    context_->ClearState();  // the immediate context lets go of what the replay bound
    EXPECT_EQ(destroyed, 0);
    list.reset();
    EXPECT_EQ(destroyed, 1);
  }
}

TEST_F(GpuNullDrawingTest, ImmediateContextHoldsWhatIsBoundUntilClearState) {
  int destroyed = 0;
  auto* blend = new Counted<GpuBlendState>(&destroyed, GpuBlendDesc{});
  auto* raster = new Counted<GpuRasterizerState>(&destroyed, GpuRasterizerDesc{});
  context_->OMSetBlendState(blend, nullptr, ~0u);
  context_->RSSetState(raster);
  blend->Release();
  raster->Release();
  EXPECT_EQ(destroyed, 0);
  context_->RSSetState(nullptr);
  EXPECT_EQ(destroyed, 1);
  context_->ClearState();
  EXPECT_EQ(destroyed, 2);
}

TEST(GpuNullDrawingRecordOff, WorkIsDoneWithoutARecord) {
  GpuDeviceOptions options;
  options.record_calls = false;
  auto device = CreateGpuDevice(GpuBackendKind::kNull, options, nullptr);
  GpuBufferDesc desc;
  desc.size = 16;
  desc.usage = GpuUsage::kDynamic;
  desc.bind = kGpuBindVertexBuffer;
  auto dynamic = device->CreateBuffer(desc, nullptr);
  desc.usage = GpuUsage::kStaging;
  desc.bind = 0;
  auto staging = device->CreateBuffer(desc, nullptr);
  auto deferred = device->CreateDeferredContext();
  void* data = nullptr;
  ASSERT_TRUE(deferred->MapBuffer(dynamic.get(), GpuMapMode::kWriteDiscard, &data));
  std::fill_n(static_cast<uint8_t*>(data), 16, 7);
  deferred->UnmapBuffer(dynamic.get());
  deferred->CopyBuffer(staging.get(), dynamic.get());
  auto list = deferred->FinishCommandList(false);
  GpuContext* context = device->GetImmediateContext();
  context->ExecuteCommandList(list.get(), false);
  ASSERT_TRUE(context->MapBuffer(staging.get(), GpuMapMode::kRead, &data));
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 16), Bytes(16, 7));
  context->UnmapBuffer(staging.get());
  EXPECT_TRUE(device->GetCallRecord().empty());
}

// Without a record a list runs only what changes resources or queries; what
// it binds is never seen, and afterwards the context holds what the state
// rule says: its own bindings again, or none. A nested list's rule does not
// reach past the outer list.
TEST(GpuNullDrawingRecordOff, AListChangesItsResourcesAndTheStateRuleHolds) {
  GpuDeviceOptions options;
  options.record_calls = false;
  auto device = CreateGpuDevice(GpuBackendKind::kNull, options, nullptr);
  ASSERT_TRUE(device);
  GpuBufferDesc desc;
  desc.size = 16;
  desc.bind = kGpuBindVertexBuffer;
  auto outer_target = device->CreateBuffer(desc, nullptr);
  auto inner_target = device->CreateBuffer(desc, nullptr);
  desc.usage = GpuUsage::kStaging;
  desc.bind = 0;
  auto outer_staging = device->CreateBuffer(desc, nullptr);
  auto inner_staging = device->CreateBuffer(desc, nullptr);
  GpuTextureDesc picture;
  picture.width = 4;
  picture.height = 2;
  picture.format = GpuFormat::kRgba8Unorm;
  picture.bind = kGpuBindShaderResource;
  auto texture = device->CreateTexture2D(picture, nullptr);
  auto own_view = device->CreateShaderResourceView(texture.get(), nullptr);
  auto list_view = device->CreateShaderResourceView(texture.get(), nullptr);
  ASSERT_TRUE(outer_target && inner_target && outer_staging && inner_staging && own_view && list_view);
  GpuContext* context = device->GetImmediateContext();
  const auto read = [&](GpuBuffer* staging) {
    void* data = nullptr;
    if (!context->MapBuffer(staging, GpuMapMode::kRead, &data)) return Bytes{};
    Bytes bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 16);
    context->UnmapBuffer(staging);
    return bytes;
  };
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "defaults");
    auto query = device->CreateQuery(GpuQueryType::kEvent);
    GpuShaderResourceView* own[1] = {own_view.get()};
    context->PSSetShaderResources(0, 1, own);
    auto inner = device->CreateDeferredContext();
    const Bytes threes(16, 3), sevens(16, restore ? 7 : 8);
    inner->UpdateBuffer(inner_target.get(), 0, 16, threes.data());
    inner->CopyBuffer(inner_staging.get(), inner_target.get());
    inner->End(query.get());
    auto inner_list = inner->FinishCommandList(false);
    auto outer = device->CreateDeferredContext();
    GpuShaderResourceView* bound[1] = {list_view.get()};
    outer->PSSetShaderResources(0, 1, bound);
    outer->UpdateBuffer(outer_target.get(), 0, 16, sevens.data());
    outer->ClearState();
    outer->ExecuteCommandList(inner_list.get(), false);
    outer->PSSetShaderResources(0, 1, bound);
    outer->CopyBuffer(outer_staging.get(), outer_target.get());
    auto outer_list = outer->FinishCommandList(false);
    context->ExecuteCommandList(outer_list.get(), restore);
    EXPECT_EQ(read(outer_staging.get()), sevens);
    EXPECT_EQ(read(inner_staging.get()), threes);
    bool done = false;
    EXPECT_TRUE(context->GetQueryData(query.get(), &done));
    EXPECT_EQ(context->PSGetShaderResource(0), restore ? own_view.get() : nullptr);
    context->ClearState();
  }
  EXPECT_TRUE(device->GetCallRecord().empty());
}

}  // namespace
}  // namespace platform
