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
// resource layer; the executor reaches them through KtIDrawResourceService.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

class Kt2ResourceItem;  // resource layer: a "$VTX" item behind resource streams and index sources
class Kt2Shader;        // resource layer: the items of a shader set
class Kt2Texture;       // resource layer: the items of texture slots

// What the executor asks the resource layer, which installs it at start-up.
// Not installed, the defaults find nothing: no shader, no texture, nothing
// drawn from a resource.
class KtIDrawResourceService {
 public:
  virtual ~KtIDrawResourceService() = default;
  // The device shader of a shader item; the vertex form also gives its byte code.
  virtual platform::GpuVertexShader* VertexShader(const Kt2Shader* /*shader*/, const uint8_t** /*byte_code*/,
                                                  size_t* /*size*/) {
    return nullptr;
  }
  virtual platform::GpuPixelShader* PixelShader(const Kt2Shader* /*shader*/) { return nullptr; }
  // The CPU copy of the shader's constant buffer and its size in bytes; null without constants.
  virtual uint8_t* ConstantShadow(const Kt2Shader* /*shader*/, uint32_t* /*size*/) { return nullptr; }
  virtual uint32_t ConstantCount(const Kt2Shader* /*shader*/) { return 0; }
  virtual bool ConstantAt(const Kt2Shader* /*shader*/, uint32_t /*index*/, KtDrawConstant* /*out*/) { return false; }
  // A texture item's shader-resource view and mip level count.
  virtual platform::GpuShaderResourceView* TextureView(const Kt2Texture* /*texture*/, uint32_t* /*levels*/) {
    return nullptr;
  }
  // Vertex buffer `index` of a resource (stream kind 1) and its stride.
  virtual platform::GpuBuffer* StreamBuffer(const Kt2ResourceItem* /*resource*/, uint32_t /*index*/,
                                            uint32_t* /*stride*/) {
    return nullptr;
  }
  // Index level `level` of a resource (index source kind 1); false when it has none.
  virtual bool IndexLevel(const Kt2ResourceItem* /*resource*/, uint32_t /*level*/, KtDrawIndexLevel* /*out*/) {
    return false;
  }
  // Asks for the lines of `resource` that StreamBuffer and IndexLevel read
  // first, a draw or so before they do; reads nothing of it.
  virtual void PrefetchStreamResource(const Kt2ResourceItem* /*resource*/) {}
};
// Null: back to the default. The service in force; never null.
void KtDrawSetResourceService(KtIDrawResourceService* service);
KtIDrawResourceService& KtDrawGetResourceService();
// Start-up: logs (as a warning) a draw resource service nobody installed; returns 1 then, else 0.
int32_t KtDrawLogMissingResourceService();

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

  // The next command applies everything (every call is made again). What the
  // resource layer gave for this playback's items is kept: it does not depend
  // on what the context holds, and a skinning pass forgets the pipeline
  // before every skinned draw it precedes.
  void ForgetLastPipeline() {
    last_pipeline_ = nullptr;
    bound_.Forget();
  }
  // Forgets the four remembered values and what the context holds (start of a playback).
  void ForgetAll();
  // Moves on at every ForgetAll (so at least once a playback): what a draw
  // remembers of work it put in the context counts for one value only.
  uint64_t playback_serial() const { return playback_serial_; }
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
  platform::GpuInputLayout* last_input_layout_ = nullptr;  // the layout of last_input_shaders_
  // What the resource layer gives for the shader items of this playback,
  // asked once per item while the playback lasts (forgotten with the rest: a
  // new playback may have a new device). Sorted draws switch between a few
  // shaders from draw to draw; asking again at every switch cost calls into
  // the resource layer and a rebuilt constant list each time.
  static constexpr int32_t kResolvedShaders = 8;
  struct ResolvedVertexShader {
    const void* item = nullptr;
    platform::GpuVertexShader* shader = nullptr;
    const uint8_t* byte_code = nullptr;
    size_t size = 0;
  };
  struct ResolvedPixelShader {
    const void* item = nullptr;
    platform::GpuPixelShader* shader = nullptr;
  };
  ResolvedVertexShader resolved_vs_[kResolvedShaders];
  ResolvedPixelShader resolved_ps_[kResolvedShaders];
  const ResolvedVertexShader* current_vs_ = nullptr;  // the last one looked up
  int32_t next_vs_ = 0, next_ps_ = 0;                 // the entry the next new item takes
  const ResolvedVertexShader& _ResolveVertexShader(const void* item);
  platform::GpuPixelShader* _ResolvePixelShader(const void* item);
  // The constant layout of a shader item of each stage: the constants that
  // have a place, in the shader's order.
  struct ResolvedConstant {
    uint32_t index;
    KtDrawConstant constant;
  };
  struct ResolvedConstants {
    const void* item = nullptr;
    uint8_t* shadow = nullptr;
    uint32_t size = 0;
    // The stage's constant buffer of the shadow's size (null: written to the
    // shadow, not uploaded); false when nothing is written at all.
    bool usable = false;
    platform::GpuBuffer* buffer = nullptr;
    std::vector<ResolvedConstant> constants;
  };
  ResolvedConstants resolved_constants_[2][kResolvedShaders];
  const ResolvedConstants* current_constants_[2] = {};
  int32_t next_constants_[2] = {};
  const ResolvedConstants& _ResolveConstants(int32_t stage, const void* shader);
  // What each texture slot bound last in this playback, by the record's contents.
  struct TextureMemo {
    const void* texture;
    const void* sampler_object;
    uint64_t words[2];  // the sampler description
    platform::GpuShaderResourceView* view;
    platform::GpuSamplerState* sampler;
  };
  TextureMemo texture_memo_[kKtTextureSlots] = {};
  // What the resource layer answered for the items this playback's draws
  // name, by the item and what else the answer depends on. The memo above
  // keeps one texture a slot, and the resolved shaders a few items; a sorted
  // frame comes back to a few dozen textures and vertex buffers again and
  // again (each mesh in the shadow pass and in the colour pass), and each
  // answer read the item, its arrays and its device wrappers, cold. Entries
  // of an earlier playback count as empty: like the resolved shaders, an
  // answer holds while one playback lasts (a new one may have a new device).
  template <class Key, class Value, uint32_t kSlotBits>
  struct PlaybackTable {
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    static constexpr uint32_t kProbes = 8;   // slots looked at from the first; full: the first is replaced
    struct Entry {
      uint64_t serial = ~uint64_t{0};
      Key key{};
      Value value{};
    };
    Entry entries[kSlots];
    static uint32_t Home(const void* item, uint64_t more) {
      const uint64_t mixed = (reinterpret_cast<uintptr_t>(item) >> 3) ^ (more * 0xFF51AFD7ED558CCDull);
      return static_cast<uint32_t>((mixed * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    // Entries are only added or replaced while a playback lasts, each in the
    // first empty slot from its home: an empty slot ends the search.
    const Value* Find(uint32_t home, const Key& key, uint64_t serial) const {
      for (uint32_t i = 0; i < kProbes; ++i) {
        const Entry& e = entries[(home + i) & (kSlots - 1)];
        if (e.serial != serial) return nullptr;
        if (e.key == key) return &e.value;
      }
      return nullptr;
    }
    void Keep(uint32_t home, const Key& key, uint64_t serial, const Value& value) {
      Entry* slot = &entries[home];
      for (uint32_t i = 0; i < kProbes; ++i) {
        Entry& e = entries[(home + i) & (kSlots - 1)];
        if (e.serial != serial) {
          slot = &e;
          break;
        }
      }
      *slot = Entry{serial, key, value};
    }
    // The value this playback keeps for `key` (`item` and `more` place it),
    // else `make()`'s, kept for the rest of the playback.
    template <class Make>
    Value Get(const void* item, uint64_t more, const Key& key, uint64_t serial, Make&& make) {
      const uint32_t home = Home(item, more);
      if (const Value* known = Find(home, key, serial)) return *known;
      const Value value = make();
      Keep(home, key, serial, value);
      return value;
    }
  };
  struct TextureKey {
    const void* texture;
    const void* sampler_object;
    uint64_t words[2];  // the sampler description
    bool operator==(const TextureKey&) const = default;
  };
  struct TextureAnswer {
    platform::GpuShaderResourceView* view;
    platform::GpuSamplerState* sampler;
  };
  struct StreamKey {
    const void* resource;
    uint32_t index;
    uint32_t stride;  // the declaration's, which the answer keeps when the resource gives none
    bool operator==(const StreamKey&) const = default;
  };
  struct StreamAnswer {
    platform::GpuBuffer* buffer;
    uint32_t stride;
    uint32_t buffer_size;  // the buffer's bytes (a buffer's description never changes)
  };
  struct IndexKey {
    const void* resource;
    uint32_t level;  // as the record asks for it
    bool operator==(const IndexKey&) const = default;
  };
  struct IndexAnswer {
    bool found;
    KtDrawIndexLevel level;
  };
  // Room for about twice what a lit story scene asks for (45 textures, 81
  // streams, 45 index levels), so probes stay short.
  PlaybackTable<TextureKey, TextureAnswer, 7> texture_answers_;
  PlaybackTable<StreamKey, StreamAnswer, 8> stream_answers_;
  PlaybackTable<IndexKey, IndexAnswer, 7> index_answers_;
  StreamAnswer _StreamAnswer(const void* resource, uint32_t index, uint32_t stride);
  IndexAnswer _IndexAnswer(const void* resource, uint32_t level);
  // The upload buffers' device buffers for this playback, looked up at the
  // first memory stream (null entries: that size has none).
  platform::GpuBuffer* upload_buffers_[16] = {};
  bool upload_buffers_known_ = false;
  void _ResolveUploadBuffers();
  void _ForgetResolved() {
    upload_buffers_known_ = false;
    for (TextureMemo& memo : texture_memo_) memo.texture = nullptr;
    for (ResolvedVertexShader& r : resolved_vs_) r.item = nullptr;
    for (ResolvedPixelShader& r : resolved_ps_) r.item = nullptr;
    for (auto& stage : resolved_constants_)
      for (ResolvedConstants& r : stage) r.item = nullptr;
    current_vs_ = nullptr;
    current_constants_[0] = current_constants_[1] = nullptr;
  }
  // Vertices the bound memory streams hold (UINT32_MAX when unknown).
  uint32_t vertex_limit_ = 0xFFFFFFFFu;
  uint32_t instance_limit_ = 0xFFFFFFFFu;  // records the per-instance streams hold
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
  // The fixed-function states last found by key (the caches hold them), a few
  // per kind: the passes of a frame switch between a handful of them (a lit
  // story scene between more than four depth and blend states, each miss a
  // look in the cache's hash map).
  template <class State>
  struct StateMemo {
    static constexpr uint32_t kEntries = 8;
    uint64_t keys[kEntries] = {};
    State* states[kEntries] = {};
    uint32_t next = 0;
    State* Find(uint64_t key) const {
      for (uint32_t i = 0; i < kEntries; ++i)
        if (states[i] != nullptr && keys[i] == key) return states[i];
      return nullptr;
    }
    void Keep(uint64_t key, State* state) {
      keys[next] = key;
      states[next] = state;
      next = (next + 1) % kEntries;
    }
  };
  StateMemo<platform::GpuRasterizerState> rasterizer_memo_;
  StateMemo<platform::GpuBlendState> blend_memo_;
  StateMemo<platform::GpuDepthStencilState> depth_memo_;
  // With the caches: the memos name their objects.
  void _ForgetStateMemos() {
    rasterizer_memo_ = {};
    blend_memo_ = {};
    depth_memo_ = {};
  }
  template <class State, class Map, class Make>
  State* _FixedState(StateMemo<State>& memo, Map& cache, uint64_t key, Make&& make);
  // The last layouts looked up, one per shader the draws switch between (the
  // cache keeps each layout's shader, so an address here is not reused).
  struct LayoutMemo {
    const void* declaration;
    uint32_t hash;
    const platform::GpuVertexShader* shader;
    platform::GpuInputLayout* layout;
  };
  static constexpr int32_t kLayoutMemos = 8;
  LayoutMemo layout_memo_[kLayoutMemos] = {};
  int32_t next_layout_memo_ = 0;
  bool layout_memo_valid_ = false;
  int64_t objects_made_ = 0;
  uint64_t playback_serial_ = 0;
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
