#include "graphics/draw_execution.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "graphics/d3d_resource.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_state_tables.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "kernel/service_slot.h"

using platform::GpuBuffer;
using platform::GpuPtr;

namespace {

// Installed at start-up and read on the video thread.
KtServiceSlot<KtIDrawResourceService> g_resources;

// The records keep the resource layer's items untyped; these are what they hold.
const Kt2Shader* AsShader(const void* item) { return static_cast<const Kt2Shader*>(item); }
const Kt2ResourceItem* AsResource(const void* item) { return static_cast<const Kt2ResourceItem*>(item); }

constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
constexpr uint32_t kPixelSlots = kKtTextureSlots;

struct PairHash {
  size_t operator()(const std::pair<uint64_t, uint64_t>& key) const {
    return std::hash<uint64_t>()(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
  }
};

struct LayoutKey {
  const void* declaration;
  uint32_t hash;
  const platform::GpuVertexShader* shader;
  bool operator==(const LayoutKey&) const = default;
};
struct LayoutKeyHash {
  size_t operator()(const LayoutKey& key) const {
    return std::hash<const void*>()(key.declaration) ^ (size_t(key.hash) << 1) ^
           std::hash<const void*>()(key.shader) * 31;
  }
};
struct LayoutEntry {
  GpuPtr<platform::GpuInputLayout> layout;
  GpuPtr<platform::GpuVertexShader> shader;  // keeps the key's address from being reused
};

KtRenderTarget* Target(const KtTargetBlock* block, int32_t slot) {
  return block != nullptr ? static_cast<KtRenderTarget*>(block->targets[slot]) : nullptr;
}

// Lists with the same entries upload the same values: snapshots rebuild their
// lists after every constant change, so equal contents are common.
bool SameList(const KtConstantList* a, const KtConstantList* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->count != b->count) return false;
  // A few entries a shader: compared in place rather than by a call.
  for (uint32_t i = 0; i < a->count; ++i)
    if (a->entries[i] != b->entries[i]) return false;
  return true;
}

bool ZeroArea(const float rect[4]) { return (rect[2] - rect[0]) * (rect[3] - rect[1]) == 0.0f; }

// Bytes of index `i` of 16- or 32-bit index data, as a 16-bit index.
uint16_t IndexAt(const void* data, bool wide, uint32_t i) {
  if (wide) {
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + size_t(i) * 4, 4);
    return static_cast<uint16_t>(value);
  }
  uint16_t value;
  std::memcpy(&value, static_cast<const uint8_t*>(data) + size_t(i) * 2, 2);
  return value;
}

}  // namespace

struct KtDrawExecutor::Caches {
  std::unordered_map<uint64_t, GpuPtr<platform::GpuRasterizerState>> rasterizer;
  std::unordered_map<uint64_t, GpuPtr<platform::GpuBlendState>> blend;
  std::unordered_map<uint64_t, GpuPtr<platform::GpuDepthStencilState>> depth;
  std::unordered_map<std::pair<uint64_t, uint64_t>, GpuPtr<platform::GpuSamplerState>, PairHash> samplers;
  std::unordered_map<LayoutKey, LayoutEntry, LayoutKeyHash> layouts;
};

void KtDrawSetResourceService(KtIDrawResourceService* service) { g_resources.Install(service); }

KtIDrawResourceService& KtDrawGetResourceService() { return g_resources.Get(); }

int32_t KtDrawLogMissingResourceService() { return g_resources.LogIfMissing("draw resources"); }

KtDrawExecutor::KtDrawExecutor() : caches_(std::make_unique<Caches>()) {}
KtDrawExecutor::~KtDrawExecutor() = default;

void KtDrawExecutor::Begin(platform::GpuDevice* device, platform::GpuContext* context, KtDynamicPacket* packet) {
  // The playback's calls all come from this thread: the context checks that once.
  if (context != nullptr) context->BeginCallBatch();
  device_ = device;
  context_ = context;
  packet_ = packet;
  bound_.Bind(context);
  if (cache_device_ != device) {
    *caches_ = Caches{};
    _ForgetStateMemos();
    sampler_memo_valid_ = layout_memo_valid_ = false;
    cache_device_ = device;
  }
  ForgetAll();
}

void KtDrawExecutor::DropCaches() {
  ++playback_serial_;
  *caches_ = Caches{};
  _ForgetStateMemos();
  sampler_memo_valid_ = layout_memo_valid_ = false;
  cache_device_ = nullptr;
  _ForgetResolved();
  bound_.Forget();
}

void KtDrawExecutor::End() {
  if (context_ != nullptr) context_->EndCallBatch();
  ForgetAll();
  device_ = nullptr;
  context_ = nullptr;
  packet_ = nullptr;
  bound_.Bind(nullptr);
}

void KtDrawExecutor::ForgetAll() {
  ++playback_serial_;
  last_pipeline_ = nullptr;
  last_targets_ = nullptr;
  last_textures_ = nullptr;
  last_fixed_ = nullptr;
  last_vs_item_ = last_ps_item_ = nullptr;
  last_vs_constants_ = last_ps_constants_ = nullptr;
  ps_bound_ = false;
  last_input_shaders_ = nullptr;
  last_input_streams_ = nullptr;
  vertex_limit_ = kNoLimit;
  instance_limit_ = kNoLimit;
  _ForgetResolved();
  bound_.Forget();
}

// ---------------------------------------------------------------------------
// Apply

void KtDrawExecutor::Apply(const KtRenderPipeline* p) {
  if (context_ == nullptr || p == nullptr) return;
  const bool full = last_pipeline_ == nullptr;
  if (!full && p == last_pipeline_) return;
  if (full) {
    // Everything is set again, whatever the context was left with.
    last_vs_item_ = last_ps_item_ = nullptr;
    last_vs_constants_ = last_ps_constants_ = nullptr;
    ps_bound_ = false;
    last_input_shaders_ = nullptr;
    last_input_streams_ = nullptr;
  }
  const KtShaderSet* shaders = p->shaders;
  const void* vs_item = shaders != nullptr ? shaders->vertex_shader : nullptr;
  const void* ps_item = shaders != nullptr ? shaders->pixel_shader : nullptr;
  const void* last_ps = !full && last_pipeline_->shaders != nullptr ? last_pipeline_->shaders->pixel_shader : nullptr;
  bool pixel_change = full || ps_item != last_ps || !SameList(p->pixel_constants, last_pipeline_->pixel_constants);

  _ApplyTargets(p->targets, full, &pixel_change);

  // Vertex shader: without one the context keeps what it has.
  static const ResolvedVertexShader kNoVertexShader;
  const ResolvedVertexShader& resolved_vs =
      vs_item == nullptr                                      ? kNoVertexShader
      : current_vs_ != nullptr && current_vs_->item == vs_item ? *current_vs_
                                                              : _ResolveVertexShader(vs_item);
  platform::GpuVertexShader* vs = resolved_vs.shader;
  const uint8_t* byte_code = resolved_vs.byte_code;
  const size_t byte_code_size = resolved_vs.size;
  if (vs_item != nullptr && (vs_item != last_vs_item_ || !SameList(p->vertex_constants, last_vs_constants_))) {
    if (vs_item != last_vs_item_) bound_.VSSetShader(vs);
    _UploadConstants(0, vs_item, p->vertex_constants);
    last_vs_item_ = vs_item;
    last_vs_constants_ = p->vertex_constants;
  }
  // Pixel shader: without one the stage is unbound.
  if (ps_item != nullptr) {
    if (ps_item != last_ps_item_ || !SameList(p->pixel_constants, last_ps_constants_) || !ps_bound_) {
      if (ps_item != last_ps_item_ || !ps_bound_) bound_.PSSetShader(_ResolvePixelShader(ps_item));
      _UploadConstants(1, ps_item, p->pixel_constants);
      last_ps_item_ = ps_item;
      last_ps_constants_ = p->pixel_constants;
      ps_bound_ = true;
    }
  } else if (ps_bound_ || full) {
    bound_.PSSetShader(nullptr);
    last_ps_item_ = nullptr;
    last_ps_constants_ = nullptr;
    ps_bound_ = false;
  }

  _ApplyVertexInput(p, vs, byte_code, byte_code_size);

  if (p->fixed != nullptr) {
    if (full || last_fixed_ == nullptr) {
      _ApplyFixed(p->fixed, nullptr);
      last_fixed_ = p->fixed;
    } else if (p->fixed != last_fixed_ && std::memcmp(p->fixed->bytes, last_fixed_->bytes, 32) != 0) {
      _ApplyFixed(p->fixed, last_fixed_);
      last_fixed_ = p->fixed;
    }
  }

  KtTextureSlot* const* table = p->textures;
  if (pixel_change || last_textures_ == nullptr) {
    _ApplyTextures(table, nullptr, true);
  } else if (table != last_textures_) {
    _ApplyTextures(table, last_textures_, false);
  }
  last_textures_ = table;
  last_pipeline_ = p;
}

void KtDrawExecutor::_ApplyTargets(const KtTargetBlock* targets, bool full, bool* pixel_change) {
  if (targets == nullptr || (!full && targets == last_targets_)) return;
  const KtTargetBlock* last = last_targets_;
  const bool slots_differ = last == nullptr || targets->flags != last->flags ||
                           std::memcmp(targets->targets, last->targets, sizeof(targets->targets)) != 0;
  if (full || slots_differ) {
    // A target may be a texture of the next pixel stage: nothing stays bound to it.
    bound_.PSUnbindShaderResources();
    *pixel_change = true;
  }
  if (full || last == nullptr || slots_differ) {
    platform::GpuRenderTargetView* views[4] = {};
    for (int32_t slot = 0; slot < 4; ++slot) {
      KtRenderTarget* target = Target(targets, slot);
      views[slot] = target != nullptr ? target->GetColorView() : nullptr;
    }
    KtRenderTarget* depth = Target(targets, kKtRenderTargetDepth);
    const bool read_only = (targets->flags & kKtTargetDepthReadOnly) != 0;
    platform::GpuDepthStencilView* depth_view = nullptr;
    if (depth != nullptr) depth_view = read_only ? depth->GetReadOnlyDepthView() : depth->GetDepthView();
    context_->OMSetRenderTargets(4, views, depth_view);
    _SetViewportAndScissor(targets, true, true);
  } else if (targets != last) {
    if (std::memcmp(targets->viewport, last->viewport, sizeof(targets->viewport)) != 0) {
      _SetViewportAndScissor(targets, true, true);
    } else if (std::memcmp(targets->scissor, last->scissor, sizeof(targets->scissor)) != 0) {
      _SetViewportAndScissor(targets, false, true);
    }
  }
  last_targets_ = targets;
}

void KtDrawExecutor::_SetViewportAndScissor(const KtTargetBlock* targets, bool viewport, bool scissor) {
  // Zero-area rectangles mean the whole target: slot 0's, else the depth
  // target's. The scissor is then clamped into the viewport.
  KtRenderTarget* sized = Target(targets, 0);
  if (sized == nullptr) sized = Target(targets, kKtRenderTargetDepth);
  const float width = sized != nullptr ? static_cast<float>(sized->width) : 0.0f;
  const float height = sized != nullptr ? static_cast<float>(sized->height) : 0.0f;
  float vp[4] = {targets->viewport[0], targets->viewport[1], targets->viewport[2], targets->viewport[3]};
  const bool whole_viewport = ZeroArea(vp);
  if (whole_viewport) {
    vp[0] = vp[1] = 0.0f;
    vp[2] = width;
    vp[3] = height;
  }
  if (viewport) {
    platform::GpuViewport v;
    v.x = vp[0];
    v.y = vp[1];
    v.width = vp[2] - vp[0];
    v.height = vp[3] - vp[1];
    v.min_depth = 0.0f;
    v.max_depth = 1.0f;
    context_->RSSetViewports(1, &v);
  }
  if (scissor) {
    float sc[4] = {targets->scissor[0], targets->scissor[1], targets->scissor[2], targets->scissor[3]};
    if (ZeroArea(sc)) {
      sc[0] = sc[1] = 0.0f;
      sc[2] = width;
      sc[3] = height;
    }
    auto clamp = [](float value, float low, float high) { return value < low ? low : (value > high ? high : value); };
    platform::GpuRect r;
    r.left = static_cast<int32_t>(clamp(sc[0], vp[0], vp[2]));
    r.right = static_cast<int32_t>(clamp(sc[2], vp[0], vp[2]));
    r.top = static_cast<int32_t>(clamp(sc[1], vp[1], vp[3]));
    r.bottom = static_cast<int32_t>(clamp(sc[3], vp[1], vp[3]));
    context_->RSSetScissorRects(1, &r);
  }
}

template <class State, class Map, class Make>
State* KtDrawExecutor::_FixedState(StateMemo<State>& memo, Map& cache, uint64_t key, Make&& make) {
  if (State* known = memo.Find(key)) return known;
  auto& slot = cache[key];
  if (!slot && device_ != nullptr) {
    slot = make();
    ++objects_made_;
  }
  if (slot) memo.Keep(key, slot.get());
  return slot.get();
}

void KtDrawExecutor::_ApplyFixed(const KtFixedState* fixed, const KtFixedState* last) {
  const uint64_t raster = KtDrawRasterizerKey(*fixed);
  if (last == nullptr || raster != KtDrawRasterizerKey(*last) || (fixed->bytes[4] >> 4) != (last->bytes[4] >> 4)) {
    bound_.RSSetState(_FixedState(rasterizer_memo_, caches_->rasterizer, raster,
                                  [&] { return device_->CreateRasterizerState(KtDrawRasterizerDesc(*fixed)); }));
  }
  const uint64_t blend = KtDrawBlendKey(*fixed);
  if (last == nullptr || blend != KtDrawBlendKey(*last) || std::memcmp(fixed->bytes + 8, last->bytes + 8, 4) != 0) {
    platform::GpuBlendState* state = _FixedState(blend_memo_, caches_->blend, blend,
                                                 [&] { return device_->CreateBlendState(KtDrawBlendDesc(*fixed)); });
    float factor[4];
    KtDrawBlendFactorColor(*fixed, factor);
    bound_.OMSetBlendState(state, factor, 0xFFFFFFFFu);
  }
  const uint64_t depth = KtDrawDepthStencilKey(*fixed);
  if (last == nullptr || depth != KtDrawDepthStencilKey(*last) ||
      std::memcmp(fixed->bytes + 20, last->bytes + 20, 4) != 0) {
    bound_.OMSetDepthStencilState(
        _FixedState(depth_memo_, caches_->depth, depth,
                    [&] { return device_->CreateDepthStencilState(KtDrawDepthStencilDesc(*fixed)); }),
        KtDrawStencilRef(*fixed));
  }
}

void KtDrawExecutor::_ApplyTextures(KtTextureSlot* const* table, KtTextureSlot* const* last, bool all) {
  if (table == nullptr) return;
  for (int32_t slot = 0; slot < kKtTextureSlots; ++slot) {
    if (!all && table[slot] == last[slot]) continue;
    _BindTexture(slot, table[slot]);
  }
}

void KtDrawExecutor::_BindTexture(int32_t slot, const KtTextureSlot* record) {
  // An empty slot keeps whatever an earlier command bound there.
  if (record == nullptr || record->texture == nullptr) return;
  // Snapshots copy a slot's record whenever a texture is set, so records
  // differ from draw to draw while the texture and sampler stay: what the
  // slot last bound is kept by content for this playback.
  const KtSamplerDesc& desc = record->sampler != nullptr ? *record->sampler : KtDefaultSamplerDesc();
  uint64_t words[2];
  std::memcpy(words, &desc, sizeof(words));
  TextureMemo& memo = texture_memo_[slot];
  if (memo.texture == record->texture && memo.sampler_object == record->sampler_object && memo.words[0] == words[0] &&
      memo.words[1] == words[1]) {
    bound_.PSSetSampler(static_cast<uint32_t>(slot), memo.sampler);
    bound_.PSSetShaderResource(static_cast<uint32_t>(slot), memo.view);
    return;
  }
  const TextureKey key{record->texture, record->sampler_object, {words[0], words[1]}};
  const TextureAnswer answer = texture_answers_.Get(record->texture, words[0] ^ words[1], key, playback_serial_, [&] {
    uint32_t levels = 1;
    TextureAnswer made{KtDrawGetResourceService().TextureView(static_cast<const Kt2Texture*>(record->texture), &levels),
                       nullptr};
    made.sampler = record->sampler_object != nullptr
                       ? static_cast<KtD3DResourceSamplerState*>(record->sampler_object)->GetSampler()
                       : _Sampler(desc, levels);
    return made;
  });
  memo = TextureMemo{record->texture, record->sampler_object, {words[0], words[1]}, answer.view, answer.sampler};
  bound_.PSSetSampler(static_cast<uint32_t>(slot), answer.sampler);
  bound_.PSSetShaderResource(static_cast<uint32_t>(slot), answer.view);
}

platform::GpuSamplerState* KtDrawExecutor::_Sampler(const KtSamplerDesc& desc, uint32_t levels) {
  KtSamplerDesc key = desc;
  const uint32_t last = levels > 0 ? levels - 1 : 0;
  key.min_lod = static_cast<uint8_t>(std::min<uint32_t>(key.min_lod, last));
  key.max_lod = static_cast<uint8_t>(std::min<uint32_t>(key.max_lod, last));
  key.reserved15 = 0;
  std::pair<uint64_t, uint64_t> words;
  std::memcpy(&words.first, &key, 8);
  std::memcpy(&words.second, reinterpret_cast<const uint8_t*>(&key) + 8, 8);
  if (sampler_memo_valid_ && sampler_memo_.words[0] == words.first && sampler_memo_.words[1] == words.second &&
      sampler_memo_.levels == levels)
    return sampler_memo_.sampler;
  auto& slot = caches_->samplers[words];
  if (!slot && device_ != nullptr) {
    slot = device_->CreateSamplerState(KtDrawSamplerDesc(key, levels));
    ++objects_made_;
  }
  sampler_memo_ = SamplerMemo{{words.first, words.second}, levels, slot.get()};
  sampler_memo_valid_ = true;
  return slot.get();
}

const KtDrawExecutor::ResolvedVertexShader& KtDrawExecutor::_ResolveVertexShader(const void* item) {
  // Asked for items only: an empty entry (no item) is never a hit.
  if (current_vs_ != nullptr && current_vs_->item == item) return *current_vs_;
  for (const ResolvedVertexShader& r : resolved_vs_) {
    if (r.item == item) return *(current_vs_ = &r);
  }
  ResolvedVertexShader& r = resolved_vs_[next_vs_];
  next_vs_ = (next_vs_ + 1) % kResolvedShaders;
  r = ResolvedVertexShader{item, nullptr, nullptr, 0};
  r.shader = KtDrawGetResourceService().VertexShader(AsShader(item), &r.byte_code, &r.size);
  return *(current_vs_ = &r);
}

platform::GpuPixelShader* KtDrawExecutor::_ResolvePixelShader(const void* item) {
  for (const ResolvedPixelShader& r : resolved_ps_) {
    if (r.item == item) return r.shader;
  }
  ResolvedPixelShader& r = resolved_ps_[next_ps_];
  next_ps_ = (next_ps_ + 1) % kResolvedShaders;
  r = ResolvedPixelShader{item, KtDrawGetResourceService().PixelShader(AsShader(item))};
  return r.shader;
}

const KtDrawExecutor::ResolvedConstants& KtDrawExecutor::_ResolveConstants(int32_t stage, const void* shader) {
  // An empty entry (no item) is never a hit: its layout may be an older item's.
  const ResolvedConstants* current = current_constants_[stage];
  if (current != nullptr && current->item == shader && shader != nullptr) return *current;
  for (const ResolvedConstants& r : resolved_constants_[stage]) {
    if (r.item == shader && shader != nullptr) return *(current_constants_[stage] = &r);
  }
  ResolvedConstants& r = resolved_constants_[stage][next_constants_[stage]];
  next_constants_[stage] = (next_constants_[stage] + 1) % kResolvedShaders;
  current_constants_[stage] = &r;
  KtIDrawResourceService& resources = KtDrawGetResourceService();
  const Kt2Shader* item = AsShader(shader);
  r.item = shader;
  r.size = 0;
  r.shadow = resources.ConstantShadow(item, &r.size);
  const KtDrawBuffers* buffers = KtDrawBuffersGet();
  const int32_t ladder = KtDrawConstantBufferIndex(r.size);
  r.usable = r.shadow != nullptr && r.size != 0 && buffers != nullptr && ladder >= 0;
  KtD3DResourceBuffer* wrapper = r.usable ? buffers->constants[stage][ladder] : nullptr;
  r.buffer = wrapper != nullptr ? wrapper->GetBuffer() : nullptr;
  r.constants.clear();
  const uint32_t count = resources.ConstantCount(item);
  for (uint32_t i = 0; i < count; ++i) {
    KtDrawConstant constant;
    if (resources.ConstantAt(item, i, &constant)) r.constants.push_back(ResolvedConstant{i, constant});
  }
  return r;
}

void KtDrawExecutor::_UploadConstants(int32_t stage, const void* shader, const KtConstantList* list) {
  // Without a list nothing is uploaded or bound.
  if (list == nullptr) return;
  // The last one of the stage first, without the call: runs of draws share a shader.
  const ResolvedConstants* current = current_constants_[stage];
  const ResolvedConstants& resolved =
      current != nullptr && current->item == shader && shader != nullptr ? *current : _ResolveConstants(stage, shader);
  if (!resolved.usable) return;
  uint8_t* shadow = resolved.shadow;
  const uint32_t size = resolved.size;
  for (const ResolvedConstant& entry : resolved.constants) {
    const KtDrawConstant& constant = entry.constant;
    const KtConstantRecord* record = entry.index < list->count ? list->entries[entry.index] : nullptr;
    const void* source = record != nullptr ? static_cast<const void*>(record->values) : constant.default_value;
    uint32_t bytes = constant.size;
    // A float4 array holds its rows; any other record carrying its values inline at most a matrix.
    if (record != nullptr && record->type == 4)
      bytes = std::min<uint32_t>(bytes, uint32_t(record->rows) * record->columns * sizeof(float));
    else if (record != nullptr && record->values == record->data)
      bytes = std::min<uint32_t>(bytes, sizeof(record->data));
    if (source == nullptr || constant.offset > size || bytes > size - constant.offset) continue;
    std::memcpy(shadow + constant.offset, source, bytes);
  }
  GpuBuffer* buffer = resolved.buffer;
  if (buffer == nullptr) return;
  context_->UpdateBuffer(buffer, 0, size, shadow);
  bound_.SetConstantBuffer(stage, buffer);
}

// ---------------------------------------------------------------------------
// Vertex input

platform::GpuInputLayout* KtDrawExecutor::_InputLayout(const void* declaration, platform::GpuVertexShader* vs,
                                                       const void* byte_code, size_t size) {
  const auto* decl = static_cast<const Kt2VertexDeclaration*>(declaration);
  if (decl == nullptr || vs == nullptr || byte_code == nullptr || !decl->IsUsable()) return nullptr;
  const LayoutKey key{declaration, decl->GetHash(), vs};
  if (layout_memo_valid_) {
    for (const LayoutMemo& memo : layout_memo_) {
      if (memo.declaration == declaration && memo.hash == key.hash && memo.shader == vs) return memo.layout;
    }
  }
  auto found = caches_->layouts.find(key);
  if (found != caches_->layouts.end()) {
    if (!layout_memo_valid_) {
      for (LayoutMemo& memo : layout_memo_) memo = LayoutMemo{};
      next_layout_memo_ = 0;
    }
    layout_memo_[next_layout_memo_] = LayoutMemo{declaration, key.hash, vs, found->second.layout.get()};
    next_layout_memo_ = (next_layout_memo_ + 1) % kLayoutMemos;
    layout_memo_valid_ = true;
    return found->second.layout.get();
  }
  platform::GpuInputElementDesc elements[64];
  uint32_t count = 0;
  const Kt2VertexElement* source = decl->GetElements();
  for (int32_t i = 0; i < decl->GetElementCount() && count < 64; ++i) {
    platform::GpuInputElementDesc& e = elements[count];
    if (!KtDrawVertexFormat(source[i].format, &e.type, &e.components)) continue;
    e.semantic = Kt2VertexDeclaration::GetUsageName(source[i].usage);
    if (e.semantic.empty()) continue;
    e.semantic_index = source[i].usage_index;
    e.slot = source[i].stream;
    e.offset = source[i].offset;
    e.bgra = false;
    e.per_instance = source[i].stream < 8 && (decl->GetInstanceMask() & (1u << source[i].stream)) != 0;
    e.instance_step = e.per_instance ? 1 : 0;
    ++count;
  }
  LayoutEntry entry;
  if (device_ != nullptr) entry.layout = device_->CreateInputLayout(elements, count, byte_code, size);
  ++objects_made_;
  entry.shader = GpuPtr<platform::GpuVertexShader>::Share(vs);
  platform::GpuInputLayout* layout = entry.layout.get();
  caches_->layouts.emplace(key, std::move(entry));
  return layout;
}

void KtDrawExecutor::_ResolveUploadBuffers() {
  static_assert(kKtUploadBufferCount <= sizeof(upload_buffers_) / sizeof(upload_buffers_[0]));
  const KtDrawBuffers* buffers = KtDrawBuffersGet();
  for (int32_t i = 0; i < kKtUploadBufferCount; ++i) {
    KtD3DResourceBuffer* wrapper = buffers != nullptr ? buffers->upload[i] : nullptr;
    upload_buffers_[i] = wrapper != nullptr ? wrapper->GetBuffer() : nullptr;
  }
  upload_buffers_known_ = true;
}

GpuBuffer* KtDrawExecutor::_UploadVertices(const void* data, uint32_t size, uint32_t used_mask,
                                           uint32_t* upload_slot, GpuPtr<GpuBuffer>* temporary) {
  if (data == nullptr || size == 0) return nullptr;
  if (!upload_buffers_known_) _ResolveUploadBuffers();
  int32_t index = KtDrawUploadBufferIndex(size);
  // Two streams of one draw never share an upload buffer: the second takes the next free size.
  while (index >= 0 && index < kKtUploadBufferCount && (used_mask & (1u << index)) != 0) ++index;
  if (index >= 0 && index < kKtUploadBufferCount && upload_buffers_[index] != nullptr) {
    GpuBuffer* buffer = upload_buffers_[index];
    context_->UpdateBuffer(buffer, 0, size, data);
    *upload_slot = static_cast<uint32_t>(index);
    return buffer;
  }
  if (device_ == nullptr) return nullptr;
  *temporary = _ImmutableBuffer(data, size, platform::kGpuBindVertexBuffer);
  return temporary->get();
}

KtDrawExecutor::StreamAnswer KtDrawExecutor::_StreamAnswer(const void* resource, uint32_t index, uint32_t stride) {
  return stream_answers_.Get(resource, (uint64_t{index} << 32) | stride, StreamKey{resource, index, stride},
                             playback_serial_, [&] {
                               StreamAnswer answer{nullptr, stride, 0};
                               answer.buffer = KtDrawGetResourceService().StreamBuffer(AsResource(resource), index,
                                                                                      &answer.stride);
                               if (answer.buffer != nullptr) answer.buffer_size = answer.buffer->desc().size;
                               return answer;
                             });
}

KtDrawExecutor::IndexAnswer KtDrawExecutor::_IndexAnswer(const void* source, uint32_t record_level) {
  return index_answers_.Get(source, record_level, IndexKey{source, record_level}, playback_serial_, [&] {
    KtIDrawResourceService& resources = KtDrawGetResourceService();
    const Kt2ResourceItem* resource = AsResource(source);
    IndexAnswer answer{false, {}};
    uint32_t wanted = record_level == 0xFF ? 0 : record_level;
    if (resources.IndexLevel(resource, 0, &answer.level)) {
      if (answer.level.level_count > 0 && wanted > answer.level.level_count - 1) wanted = answer.level.level_count - 1;
      answer.found = wanted == 0 || resources.IndexLevel(resource, wanted, &answer.level);
    }
    return answer;
  });
}

void KtDrawExecutor::_ApplyVertexInput(const KtRenderPipeline* p, platform::GpuVertexShader* vs,
                                       const void* byte_code, size_t byte_code_size) {
  const KtShaderSet* shaders = p->shaders;
  const void* declaration = shaders != nullptr ? shaders->declaration : nullptr;
  if (shaders == last_input_shaders_ && p->streams == last_input_streams_ && shaders != nullptr) return;
  // The layout follows the shader set alone (a set in a snapshot is never
  // changed, and its vertex shader is resolved once a playback): draws that
  // change only their streams keep the one found for the set.
  // Sets are compared by what they name as well: sorted draws from other
  // environments (or later in the frame) carry sets of their own with the same items.
  const KtShaderSet* last = last_input_shaders_;
  const bool same_shaders =
      shaders != nullptr && last != nullptr &&
      (shaders == last || (shaders->declaration == last->declaration && shaders->vertex_shader == last->vertex_shader &&
                           shaders->input_layout == last->input_layout));
  last_input_shaders_ = shaders;
  last_input_streams_ = p->streams;
  vertex_limit_ = kNoLimit;
  instance_limit_ = kNoLimit;
  if (declaration == nullptr) return;
  const auto* decl = static_cast<const Kt2VertexDeclaration*>(declaration);

  if (!same_shaders) {
    if (shaders->input_layout != nullptr) {
      last_input_layout_ = static_cast<KtD3DResourceInputLayout*>(shaders->input_layout)->GetLayout();
    } else {
      last_input_layout_ = _InputLayout(declaration, vs, byte_code, byte_code_size);
    }
  }
  bound_.IASetInputLayout(last_input_layout_);

  const Kt2VertexStream* decl_streams = decl->GetStreams();
  KtD3DDeviceChild** decl_buffers = decl->GetStreamBuffers();
  uint32_t used_uploads = 0;
  for (int32_t i = 0; i < decl->GetStreamCount() && i < static_cast<int32_t>(platform::kGpuVertexBufferSlots); ++i) {
    // A per-instance stream bounds the instances a draw may repeat, not its vertices.
    uint32_t& limit = (decl->GetInstanceMask() & (1u << i)) != 0 ? instance_limit_ : vertex_limit_;
    uint32_t stride = decl_streams[i].stride;
    GpuPtr<GpuBuffer> temporary;
    GpuBuffer* buffer = nullptr;
    uint32_t upload = 0xFFFFFFFFu;
    const KtVertexStream* stream = p->streams != nullptr && i < kKtStreamSlots ? p->streams[i] : nullptr;
    if (stream != nullptr && stream->kind == 1) {
      const StreamAnswer answer = _StreamAnswer(stream->data, stream->buffer_index, stride);
      buffer = answer.buffer;
      stride = answer.stride;
      // A draw reads no vertex past the resource's buffer.
      if (buffer != nullptr && stride > 0) limit = std::min(limit, answer.buffer_size / stride);
    } else if (stream != nullptr) {
      if (stride == 0) stride = stream->stride;
      const uint64_t size = uint64_t{stream->stride} * stream->count;
      if (size <= 0xFFFFFFFFu) {
        buffer = _UploadVertices(stream->data, static_cast<uint32_t>(size), used_uploads, &upload, &temporary);
        if (buffer != nullptr) limit = std::min(limit, stream->count);
      }
    } else {
      // No record: the declaration's own buffer, else its default data.
      KtD3DDeviceChild* own = decl_buffers != nullptr ? decl_buffers[i] : nullptr;
      if (own != nullptr) {
        buffer = static_cast<KtD3DResourceBuffer*>(own)->GetBuffer();
      } else {
        buffer = _UploadVertices(decl_streams[i].data, decl_streams[i].size, used_uploads, &upload, &temporary);
      }
      if (buffer != nullptr && decl_streams[i].count > 0) limit = std::min(limit, decl_streams[i].count);
    }
    if (upload < 32) used_uploads |= 1u << upload;
    bound_.IASetVertexBuffer(static_cast<uint32_t>(i), buffer, stride, 0);
  }
}

// ---------------------------------------------------------------------------
// Draw

GpuPtr<GpuBuffer> KtDrawExecutor::_ImmutableBuffer(const void* data, uint32_t bytes, uint32_t bind) {
  platform::GpuBufferDesc desc;
  desc.size = bytes;
  desc.usage = platform::GpuUsage::kImmutable;
  desc.bind = bind;
  platform::GpuInitialData initial;
  initial.data = data;
  ++objects_made_;
  return device_->CreateBuffer(desc, &initial);
}

GpuPtr<GpuBuffer> KtDrawExecutor::_IndexBuffer(const void* data, uint32_t bytes) {
  if (device_ == nullptr || data == nullptr || bytes == 0) return {};
  return _ImmutableBuffer(data, bytes, platform::kGpuBindIndexBuffer);
}

int32_t KtDrawExecutor::Draw(const KtRenderPipeline* p) {
  if (context_ == nullptr || p == nullptr || p->draws == nullptr) return 0;
  // Read once: the table is a snapshot's, and the draws' calls would make
  // the compiler read it again for every slot.
  const KtDrawRecord* records[kKtDrawSlots];
  std::memcpy(records, p->draws, sizeof(records));
  int32_t issued = 0;
  for (const KtDrawRecord* record : records) {
    if (record != nullptr && _DrawRecord(p, *record)) ++issued;
  }
  return issued;
}

bool KtDrawExecutor::_DrawRecord(const KtRenderPipeline* p, const KtDrawRecord& record) {
  uint32_t count = record.count;
  if (count == 0) {
    const KtVertexStream* stream0 = p->streams != nullptr ? p->streams[0] : nullptr;
    if (stream0 != nullptr) {
      count = stream0->count;
    } else if (p->shaders != nullptr && p->shaders->declaration != nullptr) {
      const auto* decl = static_cast<const Kt2VertexDeclaration*>(p->shaders->declaration);
      if (decl->GetStreamCount() > 0) count = decl->GetStreams()[0].count;
    }
  }
  if (count == 0) return false;

  // The record's index data: its own, or a level of a resource.
  const void* index_data = nullptr;
  uint32_t index_limit = kNoLimit;  // indices the data holds, when known
  GpuBuffer* resource_indices = nullptr;
  bool wide = record.index_format == 1;
  if (record.index_source != nullptr) {
    if (record.index_kind == 1) {
      const IndexAnswer answer = _IndexAnswer(record.index_source, record.level);
      if (!answer.found) return false;
      const KtDrawIndexLevel& level = answer.level;
      index_data = level.data;
      index_limit = std::min(level.count, level.bytes / (wide ? 4u : 2u));
      resource_indices = level.buffer;
    } else {
      index_data = record.index_source;
    }
  }

  const KtDrawBuffers* buffers = KtDrawBuffersGet();
  const uint8_t type = record.primitive;
  // A per-instance stream holds no more records than the draw repeats.
  if (record.instances > 0 && record.instances > instance_limit_) return false;
  if (type == 7 || type == 8 || type == 6) {
    const bool quads = type != 6;
    // Counts derived from `count` are checked against what they index: a fan
    // needs 3 vertices, a quad 4; default patterns and vertex streams have ends.
    const uint32_t shapes = quads ? count / 4 : (count >= 3 ? count - 2 : 0);
    if (shapes == 0) return false;
    const uint32_t index_count = quads ? shapes * 6 : shapes * 3;
    const uint32_t read = quads ? shapes * 4 : count;  // source indices or vertices the draw reads
    GpuPtr<GpuBuffer> temporary;
    GpuBuffer* index_buffer = nullptr;
    uint32_t drawn = index_count;
    if (index_data != nullptr) {
      if (read > index_limit || packet_ == nullptr) return false;
      auto* built = static_cast<uint16_t*>(packet_->Alloc(uint64_t{index_count} * 2));
      if (built == nullptr) return false;
      uint16_t* out = built;
      if (quads) {
        for (uint32_t q = 0; q < shapes; ++q) {
          const uint16_t i0 = IndexAt(index_data, wide, 4 * q), i1 = IndexAt(index_data, wide, 4 * q + 1);
          const uint16_t i2 = IndexAt(index_data, wide, 4 * q + 2), i3 = IndexAt(index_data, wide, 4 * q + 3);
          const uint16_t six[6] = {i0, i1, i2, i2, i3, i0};
          std::memcpy(out, six, sizeof(six));
          out += 6;
        }
      } else {
        // The all-ones index ends a fan and the next index is the centre of a
        // new one (the light cones draw their mantle and cap as two fans).
        constexpr uint16_t cut = 0xFFFF;  // IndexAt gives 16 bits
        uint32_t start = 0;
        for (uint32_t j = 0; j < count; ++j) {
          if (IndexAt(index_data, wide, j) != cut && j + 1 < count) continue;
          const uint32_t end = IndexAt(index_data, wide, j) == cut ? j : j + 1;
          for (uint32_t k = start + 1; k + 1 < end; ++k) {
            *out++ = IndexAt(index_data, wide, start);
            *out++ = IndexAt(index_data, wide, k);
            *out++ = IndexAt(index_data, wide, k + 1);
          }
          start = j + 1;
        }
      }
      drawn = static_cast<uint32_t>(out - built);
      if (drawn == 0) return false;
      temporary = _IndexBuffer(built, drawn * 2);
      index_buffer = temporary.get();
    } else {
      if (read > vertex_limit_ || buffers == nullptr || buffers->default_index[type] == nullptr) return false;
      if (index_count > buffers->default_index_count[type]) return false;
      index_buffer = buffers->default_index[type]->GetBuffer();
    }
    if (index_buffer == nullptr) return false;
    bound_.IASetIndexBuffer(index_buffer, platform::GpuIndexFormat::kUint16, 0);
    bound_.IASetPrimitiveTopology(platform::GpuTopology::kTriangleList);
    if (record.instances > 0) {
      context_->DrawIndexedInstanced(drawn, record.instances, 0, 0, 0);
      return true;
    }
    context_->DrawIndexed(drawn, 0, 0);
    return true;
  }

  if (type < 1 || type > 5) return false;
  const platform::GpuTopology topology = KtDrawTopology(type);
  if (record.index_source == nullptr) {
    if (uint64_t{record.first} + count > vertex_limit_) return false;
    bound_.IASetPrimitiveTopology(topology);
    if (record.instances > 0) {
      context_->DrawInstanced(count, record.instances, record.first, 0);
      return true;
    }
    context_->Draw(count, record.first);
    return true;
  }
  const uint64_t end = uint64_t{record.first} + count;
  if (end > index_limit) return false;
  const platform::GpuIndexFormat format = wide ? platform::GpuIndexFormat::kUint32 : platform::GpuIndexFormat::kUint16;
  GpuPtr<GpuBuffer> temporary;
  GpuBuffer* index_buffer = nullptr;
  if (record.index_kind == 1) {
    index_buffer = resource_indices;
  } else {
    const uint64_t bytes = end * (wide ? 4 : 2);
    if (bytes > 0xFFFFFFFFu) return false;
    temporary = _IndexBuffer(index_data, static_cast<uint32_t>(bytes));
    index_buffer = temporary.get();
  }
  if (index_buffer == nullptr) return false;
  bound_.IASetIndexBuffer(index_buffer, format, 0);
  bound_.IASetPrimitiveTopology(topology);
  context_->DrawIndexed(count, record.first, 0);
  return true;
}

// ---------------------------------------------------------------------------
// Clears

void KtDrawExecutor::ClearColor(const KtRenderPipeline* p) {
  if (context_ == nullptr || p == nullptr || p->targets == nullptr) return;
  float rgba[4];
  KtUnpackColor(p->targets->clear_color, rgba);
  for (int32_t slot = 0; slot < 4; ++slot) {
    KtRenderTarget* target = Target(p->targets, slot);
    if (target != nullptr && target->GetColorView() != nullptr) context_->ClearRenderTargetView(target->GetColorView(), rgba);
  }
}

void KtDrawExecutor::ClearDepthStencil(const KtRenderPipeline* p, uint32_t flags) {
  if (context_ == nullptr || p == nullptr || p->targets == nullptr) return;
  KtRenderTarget* depth = Target(p->targets, kKtRenderTargetDepth);
  if (depth == nullptr || depth->GetDepthView() == nullptr) return;
  const KtTargetBlock& t = *p->targets;
  const float value = (flags & platform::kGpuClearDepth) != 0 ? static_cast<float>(t.clear_depth & 0xFFFFFF) / 16777215.0f : 0.0f;
  context_->ClearDepthStencilView(depth->GetDepthView(), flags, value, static_cast<uint8_t>(t.clear_stencil));
}

// ---------------------------------------------------------------------------
// The engine's executor

KtDrawExecutor& KtDrawGetExecutor() {
  // Never destroyed: the video thread may still play a frame while the process
  // runs its exit handlers. The caches go with the device, not at exit.
  static KtDrawExecutor* executor = new KtDrawExecutor;
  return *executor;
}

bool KtDrawBeginPlayback(KtDynamicPacket* packet) {
  KtDrawExecutor& executor = KtDrawGetExecutor();
  if (executor.bound()) {
    executor.ForgetAll();
    return false;
  }
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  if (server == nullptr || server->GetDevice() == nullptr || server->GetDeferredContext() == nullptr) return false;
  executor.Begin(server->GetDevice(), server->GetDeferredContext(), packet);
  return true;
}

void KtDrawEndPlayback(bool bound_here) {
  if (bound_here) KtDrawGetExecutor().End();
}
