#pragma once
// A GPU context base whose drawing calls do nothing: the benchmarks' stand-ins
// (an empty context as the floor of a virtual call, a deferred context of
// another design) derive from it and write only the calls they compare.
#include "platform/gpu/gpu_context.h"

namespace q7bench {

class GpuEmptyDrawingContext : public platform::GpuContext {
 public:
  using GpuBuffer = platform::GpuBuffer;
  void ClearState() override {}
  void UpdateBuffer(GpuBuffer*, uint32_t, uint32_t, const void*) override {}
  void UpdateTexture(platform::GpuTexture2D*, uint32_t, const platform::GpuRect*, const void*, uint32_t) override {}
  bool MapBuffer(GpuBuffer*, platform::GpuMapMode, void**) override { return false; }
  void UnmapBuffer(GpuBuffer*) override {}
  void CopyBuffer(GpuBuffer*, GpuBuffer*) override {}
  void IASetInputLayout(platform::GpuInputLayout*) override {}
  void IASetVertexBuffers(uint32_t, uint32_t, GpuBuffer* const*, const uint32_t*, const uint32_t*) override {}
  void IASetIndexBuffer(GpuBuffer*, platform::GpuIndexFormat, uint32_t) override {}
  void IASetPrimitiveTopology(platform::GpuTopology) override {}
  void VSSetShader(platform::GpuVertexShader*) override {}
  void VSSetConstantBuffers(uint32_t, uint32_t, GpuBuffer* const*) override {}
  void VSSetShaderResources(uint32_t, uint32_t, platform::GpuShaderResourceView* const*) override {}
  void VSSetSamplers(uint32_t, uint32_t, platform::GpuSamplerState* const*) override {}
  void PSSetShader(platform::GpuPixelShader*) override {}
  void PSSetConstantBuffers(uint32_t, uint32_t, GpuBuffer* const*) override {}
  void RSSetState(platform::GpuRasterizerState*) override {}
  void RSSetViewports(uint32_t, const platform::GpuViewport*) override {}
  void RSSetScissorRects(uint32_t, const platform::GpuRect*) override {}
  void OMSetBlendState(platform::GpuBlendState*, const float[4], uint32_t) override {}
  void OMSetDepthStencilState(platform::GpuDepthStencilState*, uint32_t) override {}
  void OMSetRenderTargets(uint32_t, platform::GpuRenderTargetView* const*, platform::GpuDepthStencilView*) override {}
  void Draw(uint32_t, uint32_t) override {}
  void DrawIndexed(uint32_t, uint32_t, int32_t) override {}
  void DrawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void DrawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
  void CSSetShader(platform::GpuComputeShader*) override {}
  void CSSetConstantBuffers(uint32_t, uint32_t, GpuBuffer* const*) override {}
  void CSSetShaderResources(uint32_t, uint32_t, platform::GpuShaderResourceView* const*) override {}
  void CSSetUnorderedAccessViews(uint32_t, uint32_t, platform::GpuUnorderedAccessView* const*) override {}
  void Dispatch(uint32_t, uint32_t, uint32_t) override {}
  void End(platform::GpuQuery*) override {}
  bool GetQueryData(platform::GpuQuery*, bool*) override { return false; }
};

}  // namespace q7bench
