#pragma once
// What draw execution has bound on its GPU context, so that a call setting
// what the context already holds is not made again. Sorted frames switch
// between a few shaders, states, samplers and shared buffers; without this
// each draw would repeat a dozen calls that change nothing, and each costs a
// record and a replay on the deferred context.
//
// Every value starts unknown (a sentinel no object has), so the first call of
// each kind goes through. Forget() makes everything unknown again; the
// executor calls it wherever the context may hold something it did not set:
// a new command list or context, a full apply, a callback of its own that may
// bind anything, and a lost device. Within one recording the context (or the
// deferred records) holds a reference on everything bound, so an address
// compared here cannot have been reused by a new object.
#include <cstdint>
#include <cstring>

#include "platform/gpu/gpu_context.h"

class KtDrawBoundState {
 public:
  static constexpr uint32_t kPixelSlots = 16;
  static constexpr uint32_t kVertexSlots = platform::kGpuVertexBufferSlots;

  void Bind(platform::GpuContext* context) {
    context_ = context;
    Forget();
  }

  void Forget() {
    vs_ = Unknown<platform::GpuVertexShader>();
    ps_ = Unknown<platform::GpuPixelShader>();
    layout_ = Unknown<platform::GpuInputLayout>();
    for (VertexSlot& slot : vertex_) slot = VertexSlot{Unknown<platform::GpuBuffer>(), 0, 0};
    index_buffer_ = Unknown<platform::GpuBuffer>();
    topology_ = kUnknownTopology;
    constants_[0] = constants_[1] = Unknown<platform::GpuBuffer>();
    rasterizer_ = Unknown<platform::GpuRasterizerState>();
    blend_ = Unknown<platform::GpuBlendState>();
    depth_ = Unknown<platform::GpuDepthStencilState>();
    for (uint32_t i = 0; i < kPixelSlots; ++i) {
      views_[i] = Unknown<platform::GpuShaderResourceView>();
      samplers_[i] = Unknown<platform::GpuSamplerState>();
    }
  }

  void VSSetShader(platform::GpuVertexShader* shader) {
    if (shader == vs_) return;
    vs_ = shader;
    context_->VSSetShader(shader);
  }
  void PSSetShader(platform::GpuPixelShader* shader) {
    if (shader == ps_) return;
    ps_ = shader;
    context_->PSSetShader(shader);
  }
  void IASetInputLayout(platform::GpuInputLayout* layout) {
    if (layout == layout_) return;
    layout_ = layout;
    context_->IASetInputLayout(layout);
  }
  void IASetVertexBuffer(uint32_t slot, platform::GpuBuffer* buffer, uint32_t stride, uint32_t offset) {
    if (slot < kVertexSlots) {
      VertexSlot& bound = vertex_[slot];
      if (bound.buffer == buffer && bound.stride == stride && bound.offset == offset) return;
      bound = VertexSlot{buffer, stride, offset};
    }
    context_->IASetVertexBuffers(slot, 1, &buffer, &stride, &offset);
  }
  void IASetIndexBuffer(platform::GpuBuffer* buffer, platform::GpuIndexFormat format, uint32_t offset) {
    if (buffer == index_buffer_ && format == index_format_ && offset == index_offset_) return;
    index_buffer_ = buffer;
    index_format_ = format;
    index_offset_ = offset;
    context_->IASetIndexBuffer(buffer, format, offset);
  }
  void IASetPrimitiveTopology(platform::GpuTopology topology) {
    if (static_cast<int32_t>(topology) == topology_) return;
    topology_ = static_cast<int32_t>(topology);
    context_->IASetPrimitiveTopology(topology);
  }
  // Constant buffer slot 0 of the vertex (0) or pixel (1) stage.
  void SetConstantBuffer(int32_t stage, platform::GpuBuffer* buffer) {
    if (buffer == constants_[stage]) return;
    constants_[stage] = buffer;
    if (stage == 0) {
      context_->VSSetConstantBuffers(0, 1, &buffer);
    } else {
      context_->PSSetConstantBuffers(0, 1, &buffer);
    }
  }
  void RSSetState(platform::GpuRasterizerState* state) {
    if (state == rasterizer_) return;
    rasterizer_ = state;
    context_->RSSetState(state);
  }
  void OMSetBlendState(platform::GpuBlendState* state, const float factor[4], uint32_t sample_mask) {
    if (state == blend_ && std::memcmp(factor, blend_factor_, sizeof(blend_factor_)) == 0 &&
        sample_mask == sample_mask_)
      return;
    blend_ = state;
    std::memcpy(blend_factor_, factor, sizeof(blend_factor_));
    sample_mask_ = sample_mask;
    context_->OMSetBlendState(state, factor, sample_mask);
  }
  void OMSetDepthStencilState(platform::GpuDepthStencilState* state, uint32_t stencil_ref) {
    if (state == depth_ && stencil_ref == stencil_ref_) return;
    depth_ = state;
    stencil_ref_ = stencil_ref;
    context_->OMSetDepthStencilState(state, stencil_ref);
  }
  // Pixel-stage slot `slot` (below kPixelSlots): its sampler, then its view.
  void PSSetSampler(uint32_t slot, platform::GpuSamplerState* sampler) {
    if (sampler == samplers_[slot]) return;
    samplers_[slot] = sampler;
    context_->PSSetSamplers(slot, 1, &sampler);
  }
  void PSSetShaderResource(uint32_t slot, platform::GpuShaderResourceView* view) {
    if (view == views_[slot]) return;
    views_[slot] = view;
    context_->PSSetShaderResources(slot, 1, &view);
  }
  // All pixel-stage views unbound in one call (nothing when none is bound).
  void PSUnbindShaderResources() {
    bool bound = false;
    for (uint32_t i = 0; i < kPixelSlots; ++i) bound = bound || views_[i] != nullptr;
    if (!bound) return;
    for (uint32_t i = 0; i < kPixelSlots; ++i) views_[i] = nullptr;
    context_->PSSetShaderResources(0, kPixelSlots, nullptr);
  }

 private:
  struct VertexSlot {
    platform::GpuBuffer* buffer;
    uint32_t stride;
    uint32_t offset;
  };
  static constexpr int32_t kUnknownTopology = -1;

  // An address no object of type T has: compares unequal to every real one and to null.
  template <class T>
  static T* Unknown() {
    return reinterpret_cast<T*>(const_cast<uint64_t*>(&unknown_));
  }
  static constexpr uint64_t unknown_ = 0;

  platform::GpuContext* context_ = nullptr;
  platform::GpuVertexShader* vs_ = nullptr;
  platform::GpuPixelShader* ps_ = nullptr;
  platform::GpuInputLayout* layout_ = nullptr;
  VertexSlot vertex_[kVertexSlots] = {};
  platform::GpuBuffer* index_buffer_ = nullptr;
  platform::GpuIndexFormat index_format_ = platform::GpuIndexFormat::kUint16;
  uint32_t index_offset_ = 0;
  int32_t topology_ = kUnknownTopology;
  platform::GpuBuffer* constants_[2] = {};
  platform::GpuRasterizerState* rasterizer_ = nullptr;
  platform::GpuBlendState* blend_ = nullptr;
  float blend_factor_[4] = {};
  uint32_t sample_mask_ = 0;
  platform::GpuDepthStencilState* depth_ = nullptr;
  uint32_t stencil_ref_ = 0;
  platform::GpuShaderResourceView* views_[kPixelSlots] = {};
  platform::GpuSamplerState* samplers_[kPixelSlots] = {};
};
