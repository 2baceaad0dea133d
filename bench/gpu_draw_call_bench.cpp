// The GPU layer's per-call cost for drawing, on the null backend with its call
// record off: a frame of 2,000 textured draws (13 calls each: vertex and index
// buffers, input layout, two shaders, constant buffers, a texture and sampler,
// three states, a 64-byte constant update and the draw; the objects change
// from draw to draw as a sorted frame's would) made straight on the immediate
// context, and recorded on a deferred context then replayed and let go.
// Baseline, in the same iteration: the same calls on a context whose drawing
// calls do nothing (gpu_empty_drawing_context.h), i.e. the cost of the virtual
// calls alone. Counters: ns per call for each, and direct / baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "gpu_empty_drawing_context.h"
#include "platform/gpu/gpu_context.h"

namespace {

using namespace platform;

constexpr int kDraws = 2000;
constexpr int kCallsPerDraw = 13;
constexpr int kVariants = 4;  // objects of each kind the draws take turns with

// A context whose drawing calls do nothing.
class EmptyContext final : public q7bench::GpuEmptyDrawingContext {
 public:
  bool IsDeferred() const override { return false; }
  void ClearRenderTargetView(GpuRenderTargetView*, const float[4]) override {}
  void ClearDepthStencilView(GpuDepthStencilView*, uint32_t, float, uint8_t) override {}
  void CopyResource(GpuTexture2D*, GpuTexture2D*) override {}
  void BlitTexture(GpuTexture2D*, const GpuRect&, GpuTexture2D*, const GpuRect&, GpuFilter) override {}
  GpuPtr<GpuCommandList> FinishCommandList(bool) override { return nullptr; }
  void ExecuteCommandList(GpuCommandList*, bool) override {}
  bool MapSubresource(GpuTexture2D*, uint32_t, GpuMapMode, GpuMappedTexture*) override { return false; }
  void Unmap(GpuTexture2D*) override {}
  void PSSetShaderResources(uint32_t, uint32_t, GpuShaderResourceView* const*) override {}
  void PSSetSamplers(uint32_t, uint32_t, GpuSamplerState* const*) override {}
  GpuShaderResourceView* PSGetShaderResource(uint32_t) override { return nullptr; }
  GpuSamplerState* PSGetSampler(uint32_t) override { return nullptr; }
  void Flush() override {}
};

struct Scene {
  GpuPtr<GpuDevice> device;
  GpuPtr<GpuBuffer> vertices[kVariants], indices[kVariants], constants[kVariants];
  GpuPtr<GpuInputLayout> layouts[kVariants];
  GpuPtr<GpuVertexShader> vertex_shaders[kVariants];
  GpuPtr<GpuPixelShader> pixel_shaders[kVariants];
  GpuPtr<GpuTexture2D> textures[kVariants];
  GpuPtr<GpuShaderResourceView> views[kVariants];
  GpuPtr<GpuSamplerState> samplers[kVariants];
  GpuPtr<GpuBlendState> blends[kVariants];
  GpuPtr<GpuDepthStencilState> depths[kVariants];
  GpuPtr<GpuRasterizerState> rasterizers[kVariants];

  bool Make() {
    GpuDeviceOptions options;
    options.record_calls = false;
    device = CreateGpuDevice(GpuBackendKind::kNull, options, nullptr);
    if (!device) return false;
    // A SPIR-V header only: the layouts may be refused once shaders' inputs are
    // read; the draws then bind none, which costs the same.
    const uint32_t code[5] = {0x07230203u, 0x00010000u, 0, 1, 0};
    for (int i = 0; i < kVariants; ++i) {
      GpuBufferDesc desc;
      desc.size = 4096;
      desc.bind = kGpuBindVertexBuffer;
      vertices[i] = device->CreateBuffer(desc, nullptr);
      desc.bind = kGpuBindIndexBuffer;
      indices[i] = device->CreateBuffer(desc, nullptr);
      desc.size = 256;
      desc.bind = kGpuBindConstantBuffer;
      constants[i] = device->CreateBuffer(desc, nullptr);
      vertex_shaders[i] = device->CreateVertexShader(code, sizeof(code));
      pixel_shaders[i] = device->CreatePixelShader(code, sizeof(code));
      layouts[i] = device->CreateInputLayout(nullptr, 0, code, sizeof(code));
      GpuTextureDesc texture;
      texture.width = texture.height = 4;
      texture.bind = kGpuBindShaderResource;
      textures[i] = device->CreateTexture2D(texture, nullptr);
      views[i] = device->CreateShaderResourceView(textures[i].get(), nullptr);
      samplers[i] = device->CreateSamplerState(GpuSamplerDesc{});
      GpuBlendDesc blend;
      blend.target[0].enable = i % 2 == 1;
      blends[i] = device->CreateBlendState(blend);
      depths[i] = device->CreateDepthStencilState(GpuDepthStencilDesc{});
      rasterizers[i] = device->CreateRasterizerState(GpuRasterizerDesc{});
      if (!vertices[i] || !indices[i] || !constants[i] || !views[i] || !blends[i] || !depths[i] || !rasterizers[i])
        return false;
    }
    return true;
  }
};

void DrawFrame(GpuContext* context, const Scene& s) {
  float constants[16] = {};
  for (int d = 0; d < kDraws; ++d) {
    // Sorted frames change shaders seldom and buffers often.
    const int a = d % kVariants, b = (d / 16) % kVariants;
    GpuBuffer* vertex_buffer = s.vertices[a].get();
    const uint32_t stride = 24, offset = 0;
    GpuBuffer* constant_buffer = s.constants[a].get();
    GpuShaderResourceView* view = s.views[a].get();
    GpuSamplerState* sampler = s.samplers[b].get();
    constants[0] = float(d);
    context->IASetVertexBuffers(0, 1, &vertex_buffer, &stride, &offset);
    context->IASetIndexBuffer(s.indices[a].get(), GpuIndexFormat::kUint16, 0);
    context->IASetInputLayout(s.layouts[b].get());
    context->VSSetShader(s.vertex_shaders[b].get());
    context->PSSetShader(s.pixel_shaders[b].get());
    context->UpdateBuffer(constant_buffer, 0, sizeof(constants), constants);
    context->VSSetConstantBuffers(0, 1, &constant_buffer);
    context->PSSetShaderResources(0, 1, &view);
    context->PSSetSamplers(0, 1, &sampler);
    context->OMSetBlendState(s.blends[b].get(), nullptr, 0xffffffffu);
    context->OMSetDepthStencilState(s.depths[b].get(), 0);
    context->RSSetState(s.rasterizers[b].get());
    context->DrawIndexed(6, 0, 0);
  }
}

void BM_GpuDrawCalls(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no null device");
  GpuContext* immediate = scene.device->GetImmediateContext();
  GpuPtr<GpuContext> deferred = scene.device->CreateDeferredContext();
  auto empty = GpuPtr<GpuContext>::Adopt(new EmptyContext);
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  // A frame of each first: the chunk pool starts warm.
  DrawFrame(deferred.get(), scene);
  immediate->ExecuteCommandList(deferred->FinishCommandList(false).get(), false);

  double floor = 0, direct = 0, record = 0, replay = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    DrawFrame(empty.get(), scene);
    const auto t1 = Clock::now();
    DrawFrame(immediate, scene);
    const auto t2 = Clock::now();
    DrawFrame(deferred.get(), scene);
    GpuPtr<GpuCommandList> list = deferred->FinishCommandList(false);
    const auto t3 = Clock::now();
    immediate->ExecuteCommandList(list.get(), false);
    list.reset();
    const auto t4 = Clock::now();
    floor += seconds(t0, t1);
    direct += seconds(t1, t2);
    record += seconds(t2, t3);
    replay += seconds(t3, t4);
  }
  immediate->ClearState();
  const double calls = double(kDraws) * kCallsPerDraw * double(state.iterations()) / 1e9;
  state.counters["floor_ns"] = floor / calls;
  state.counters["direct_ns"] = direct / calls;
  state.counters["record_ns"] = record / calls;
  state.counters["replay_ns"] = replay / calls;
  state.counters["ratio"] = floor > 0 ? direct / floor : 0;
}
BENCHMARK(BM_GpuDrawCalls)->Unit(benchmark::kMillisecond);

}  // namespace
