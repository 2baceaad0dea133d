#pragma once
// Draw execution: the video thread runs every recorded command through its
// pipeline's draw callback, which applies the pipeline snapshot to the GPU
// context (skipping what the previous command already set) and issues the
// draws of its draw table. The executor records into the graphic server's
// deferred context while the video thread plays a frame back (tests bind a
// context of their own).
//
// Apply filter: the last applied pipeline, targets block, texture table and
// fixed state are remembered; the same pipeline twice applies nothing, equal
// blocks compare by pointer first and by contents second. Fixed-function
// states, samplers and input layouts are kept by content in small caches of
// the executor (dropped when the device changes), so a change of state costs
// a lookup instead of a device object per draw.
//
// Shader items, textures and resource vertex and index buffers belong to the
// resource layer; the executor reaches them through KtDrawResourceHooks.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/draw_bound_state.h"
#include "graphics/render_state.h"
#include "platform/gpu/gpu_objects.h"

class KtDynamicPacket;

// One constant of a shader: where it goes in the constant buffer and its
// default value (null when the shader gives none).
struct KtDrawConstant {
  uint32_t offset;
  uint32_t size;
  const uint8_t* default_value;
};

// One level of a resource's index data (index source kind 1).
struct KtDrawIndexLevel {
  const void* data;  // the indices in memory, or null
  uint32_t count;    // indices of the level
  platform::GpuBuffer* buffer;
  uint32_t level_count;
  uint32_t bytes;  // what `data` (and the buffer) hold; a draw reads no further whatever its index format
};

// What the executor asks the resource layer. Any entry may be null (that
// object is then missing: no shader, no texture, nothing drawn from it).
struct KtDrawResourceHooks {
  // The device shader of a shader item; the vertex form also gives its byte code.
  platform::GpuVertexShader* (*vertex_shader)(const void* shader, const void** byte_code, size_t* size);
  platform::GpuPixelShader* (*pixel_shader)(const void* shader);
  // The CPU copy of the shader's constant buffer and its size in bytes; null without constants.
  uint8_t* (*constant_shadow)(const void* shader, uint32_t* size);
  uint32_t (*constant_count)(const void* shader);
  bool (*constant_at)(const void* shader, uint32_t index, KtDrawConstant* out);
  // A texture item's shader-resource view and mip level count.
  platform::GpuShaderResourceView* (*texture_view)(const void* texture, uint32_t* levels);
  // Vertex buffer `index` of a resource (stream kind 1) and its stride.
  platform::GpuBuffer* (*stream_buffer)(const void* resource, uint32_t index, uint32_t* stride);
  // Index level `level` of a resource (index source kind 1); false when it has none.
  bool (*index_level)(const void* resource, uint32_t level, KtDrawIndexLevel* out);
};
void KtDrawSetResourceHooks(const KtDrawResourceHooks* hooks);

class KtDrawExecutor {
 public:
  KtDrawExecutor();
  ~KtDrawExecutor();
  KtDrawExecutor(const KtDrawExecutor&) = delete;
  KtDrawExecutor& operator=(const KtDrawExecutor&) = delete;

  // Records into `context` with objects of `device`; temporary index data comes
  // from `packet`. Forgets everything applied before (a new device also empties
  // the caches).
  void Begin(platform::GpuDevice* device, platform::GpuContext* context, KtDynamicPacket* packet);
  void End();
  bool bound() const { return context_ != nullptr; }
  platform::GpuContext* context() const { return context_; }

  // The next command applies everything (every call is made again).
  void ForgetLastPipeline() {
    last_pipeline_ = nullptr;
    bound_.Forget();
  }
  // Forgets the four remembered values and what the context holds (start of a playback).
  void ForgetAll();
  // Forgets what the context holds, keeping the remembered pipeline: after a
  // callback that may have set state on the context itself.
  void ForgetBound() { bound_.Forget(); }

  void Apply(const KtRenderPipeline* pipeline);
  // Draws the pipeline's draw records (after Apply); the number of draw calls issued.
  int32_t Draw(const KtRenderPipeline* pipeline);
  // Clears the set colour targets of slots 0-3 with the clear colour.
  void ClearColor(const KtRenderPipeline* pipeline);
  // Clears the depth target (slot 4): kGpuClearDepth and/or kGpuClearStencil.
  void ClearDepthStencil(const KtRenderPipeline* pipeline, uint32_t flags);

  // Empties the caches (their objects belong to a device that is going away).
  void DropCaches();

  // Device objects made so far (cache misses), for tests and measurements.
  int64_t objects_made() const { return objects_made_; }

 private:
  struct Caches;

  void _ApplyTargets(const KtTargetBlock* targets, bool full, bool* pixel_change);
  void _SetViewportAndScissor(const KtTargetBlock* targets, bool viewport, bool scissor);
  void _ApplyFixed(const KtFixedState* fixed, const KtFixedState* last);
  void _ApplyTextures(KtTextureSlot* const* table, KtTextureSlot* const* last, bool all);
  void _BindTexture(int32_t slot, const KtTextureSlot* record);
  void _UploadConstants(int32_t stage, const void* shader, const KtConstantList* list);
  void _ApplyVertexInput(const KtRenderPipeline* pipeline, platform::GpuVertexShader* vs, const void* byte_code,
                         size_t byte_code_size);
  platform::GpuInputLayout* _InputLayout(const void* declaration, platform::GpuVertexShader* vs,
                                         const void* byte_code, size_t size);
  platform::GpuBuffer* _UploadVertices(const void* data, uint32_t size, uint32_t used_mask, uint32_t* upload_slot,
                                       platform::GpuPtr<platform::GpuBuffer>* temporary);
  platform::GpuSamplerState* _Sampler(const KtSamplerDesc& desc, uint32_t levels);
  // A buffer made once from `data` for this draw (the device must be there).
  platform::GpuPtr<platform::GpuBuffer> _ImmutableBuffer(const void* data, uint32_t bytes, uint32_t bind);
  platform::GpuPtr<platform::GpuBuffer> _IndexBuffer(const void* data, uint32_t bytes);
  bool _DrawRecord(const KtRenderPipeline* pipeline, const KtDrawRecord& record);

  platform::GpuDevice* device_ = nullptr;
  platform::GpuContext* context_ = nullptr;
  KtDynamicPacket* packet_ = nullptr;
  const void* cache_device_ = nullptr;
  std::unique_ptr<Caches> caches_;

  const KtRenderPipeline* last_pipeline_ = nullptr;
  const KtTargetBlock* last_targets_ = nullptr;
  KtTextureSlot* const* last_textures_ = nullptr;
  const KtFixedState* last_fixed_ = nullptr;
  // Bound shaders and constants, to skip re-setting what the context holds.
  const void* last_vs_item_ = nullptr;
  const KtConstantList* last_vs_constants_ = nullptr;
  const void* last_ps_item_ = nullptr;
  const KtConstantList* last_ps_constants_ = nullptr;
  bool ps_bound_ = false;
  // The last vertex input: skipped when the same streams meet the same shaders.
  const KtShaderSet* last_input_shaders_ = nullptr;
  KtVertexStream* const* last_input_streams_ = nullptr;
  // Vertices the bound memory streams hold (UINT32_MAX when unknown).
  uint32_t vertex_limit_ = 0xFFFFFFFFu;
  // What the context holds: calls that would set the same are skipped.
  KtDrawBoundState bound_;
  // The last cache lookups, tried before the caches (draws mostly repeat them).
  struct SamplerMemo {
    uint64_t words[2];
    uint32_t levels;
    platform::GpuSamplerState* sampler;
  };
  SamplerMemo sampler_memo_ = {};
  bool sampler_memo_valid_ = false;
  struct LayoutMemo {
    const void* declaration;
    uint32_t hash;
    const platform::GpuVertexShader* shader;
    platform::GpuInputLayout* layout;
  };
  LayoutMemo layout_memo_ = {};
  bool layout_memo_valid_ = false;
  int64_t objects_made_ = 0;
};

// The executor the engine's callbacks use (the video thread's).
KtDrawExecutor& KtDrawGetExecutor();

// True for the engine's own callbacks (render_state.h), which touch the
// context only through the engine executor; after any other callback the
// executor forgets what the context holds.
bool KtDrawIsEngineCallback(KtDrawCallback callback);

// Binds the engine executor to the graphic server's device and deferred
// context for one playback (nothing when a test bound one already, or without
// a server); true when this call bound it, and KtDrawEndPlayback must follow.
bool KtDrawBeginPlayback(KtDynamicPacket* packet);
void KtDrawEndPlayback(bool bound_here);
