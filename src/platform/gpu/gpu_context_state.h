#pragma once
// The bindings of a Direct3D-11-shaped context as one value, for the rules of
// command lists: a list runs from the default state, and restore_state says
// whether the context gets its state back afterwards (ExecuteCommandList) or
// a deferred context keeps its state for the next list (FinishCommandList).
// Not for code outside the GPU layer.
#include <cstdint>

#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/gpu_objects.h"

namespace platform {

struct GpuStageState {
  GpuPtr<GpuBuffer> constant_buffers[kGpuConstantBufferSlots];
  GpuPtr<GpuShaderResourceView> views[kGpuShaderResourceSlots];
  GpuPtr<GpuSamplerState> samplers[kGpuSamplerSlots];  // the compute stage has none
};

// Every field's default is the context's state after ClearState.
struct GpuContextState {
  GpuStageState vs, ps, cs;
  GpuPtr<GpuVertexShader> vertex_shader;
  GpuPtr<GpuPixelShader> pixel_shader;
  GpuPtr<GpuComputeShader> compute_shader;
  GpuPtr<GpuGeometryShader> geometry_shader;
  GpuPtr<GpuBuffer> stream_targets[kGpuStreamOutputSlots];
  uint32_t stream_offsets[kGpuStreamOutputSlots] = {};
  GpuPtr<GpuUnorderedAccessView> unordered_access_views[kGpuUnorderedAccessSlots];
  GpuPtr<GpuInputLayout> input_layout;
  GpuPtr<GpuBuffer> vertex_buffers[kGpuVertexBufferSlots];
  uint32_t strides[kGpuVertexBufferSlots] = {};
  uint32_t offsets[kGpuVertexBufferSlots] = {};
  GpuPtr<GpuBuffer> index_buffer;
  GpuIndexFormat index_format = GpuIndexFormat::kUint16;
  uint32_t index_offset = 0;
  GpuTopology topology = GpuTopology::kUndefined;
  GpuPtr<GpuRasterizerState> rasterizer;
  GpuViewport viewports[kGpuViewportSlots];
  uint32_t viewport_count = 0;
  GpuRect scissors[kGpuViewportSlots];
  uint32_t scissor_count = 0;
  GpuPtr<GpuBlendState> blend;
  float blend_factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t sample_mask = 0xffffffffu;
  GpuPtr<GpuDepthStencilState> depth_stencil;
  uint32_t stencil_ref = 0;
  GpuPtr<GpuRenderTargetView> render_targets[kGpuRenderTargetSlots];
  GpuPtr<GpuDepthStencilView> depth_target;

  // Binds this state on `context`, which holds the defaults (after
  // ClearState): only what differs from them is set.
  void ApplyTo(GpuContext* context) const;
};

// The state `list` leaves when it runs from the defaults (a nested list
// leaves the state as Direct3D 11 does: restored, or cleared). The defaults
// for a list this layer's deferred contexts did not make.
GpuContextState GpuStateAfterCommandList(GpuCommandList* list);

}  // namespace platform
