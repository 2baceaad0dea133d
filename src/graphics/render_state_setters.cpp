// The render state's setters. Each compares with the current value first and
// touches no block when it is equal; otherwise it makes the blocks on the way
// writable (pipeline, then the sub-block) and writes.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "graphics/camera_block.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/matrix_functions.h"

namespace {

void SetNibble(uint8_t* byte, int32_t high, int32_t value) {
  const int32_t shift = high ? 4 : 0;
  *byte = static_cast<uint8_t>((*byte & ~(0xF << shift)) | ((value & 0xF) << shift));
}

void SetBit(uint8_t* byte, int32_t bit, int32_t on) {
  *byte = static_cast<uint8_t>(on ? (*byte | (1 << bit)) : (*byte & ~(1 << bit)));
}

// A new record for a slot of the table `field` (of `slots` entries), with
// the table made writable: when the table is shared, its copy and the record
// come from one block (the record right behind the table). Null, with the
// state as it was, when there is no memory; the caller stores the record.
template <typename T>
T* NewRecordWithTable(KtRenderState* state, T** KtRenderPipeline::*field, uint32_t bit, size_t slots) {
  static_assert(sizeof(T) % 16 == 0);
  const bool shared = (state->shared & bit) != 0;
  const size_t table_bytes = shared ? (sizeof(T*) * slots + 15) & ~size_t{15} : 0;
  auto* block = state->packet != nullptr ? static_cast<uint8_t*>(state->packet->Alloc(table_bytes + sizeof(T))) : nullptr;
  if (block == nullptr) return nullptr;
  KtRenderPipeline* pipeline = state->GetWritablePipeline();
  if (pipeline == nullptr || pipeline->*field == nullptr) return nullptr;
  if (shared) {
    auto** table = reinterpret_cast<T**>(block);
    std::memcpy(static_cast<void*>(table), pipeline->*field, sizeof(T*) * slots);
    pipeline->*field = table;
    state->shared &= ~bit;
  }
  return reinterpret_cast<T*>(block + table_bytes);
}

}  // namespace

void KtRenderState::_SetFixedIfChanged(const KtFixedState& next) {
  if (pipeline == nullptr || pipeline->fixed == nullptr) return;
  if (std::memcmp(pipeline->fixed, &next, sizeof(next)) == 0) return;
  if (KtFixedState* fixed = GetWritableFixedState()) *fixed = next;
}

void KtRenderState::SetFixedState(const KtFixedState& next) { _SetFixedIfChanged(next); }
void KtRenderState::ResetFixedState() { _SetFixedIfChanged(KtDefaultFixedState()); }

// Each fixed-state setter edits a copy of the key and stores it when it differs.
#define KT_EDIT_FIXED(body)                                      \
  if (pipeline == nullptr || pipeline->fixed == nullptr) return; \
  KtFixedState f = *pipeline->fixed;                             \
  uint8_t* b = f.bytes;                                          \
  body;                                                          \
  _SetFixedIfChanged(f)

void KtRenderState::SetDepthTest(int32_t enable, int32_t compare) {
  KT_EDIT_FIXED(SetBit(&b[0], 0, enable != 0); SetNibble(&b[4], 0, compare));
}
void KtRenderState::SetDepthWrite(int32_t enable) { KT_EDIT_FIXED(SetBit(&b[0], 1, enable != 0)); }
void KtRenderState::SetStencilEnable(int32_t enable, int32_t separate_back) {
  KT_EDIT_FIXED(SetBit(&b[1], 0, enable != 0); SetBit(&b[1], 1, separate_back != 0));
}
void KtRenderState::SetStencilFunc(int32_t compare, int32_t reference) {
  KT_EDIT_FIXED(SetNibble(&b[15], 1, compare); b[20] = static_cast<uint8_t>(reference));
}
void KtRenderState::SetStencilOp(int32_t fail, int32_t depth_fail, int32_t pass) {
  KT_EDIT_FIXED(SetNibble(&b[14], 0, fail); SetNibble(&b[14], 1, depth_fail); SetNibble(&b[15], 0, pass));
}
void KtRenderState::SetCullMode(int32_t cull) { KT_EDIT_FIXED(SetNibble(&b[5], 0, cull)); }
void KtRenderState::SetBlendEnable(int32_t target, int32_t enable) {
  KT_EDIT_FIXED(SetBit(&b[0], 4 + (target & 3), enable != 0));
}
void KtRenderState::SetBlendFactor(int32_t color_src, int32_t color_dst, int32_t alpha_src, int32_t alpha_dst) {
  KT_EDIT_FIXED(SetNibble(&b[2], 0, color_src); SetNibble(&b[2], 1, color_dst); SetNibble(&b[3], 0, alpha_src);
                SetNibble(&b[3], 1, alpha_dst));
}
void KtRenderState::SetBlendOp(int32_t color_op, int32_t alpha_op) {
  KT_EDIT_FIXED(SetNibble(&b[6], 0, color_op); SetNibble(&b[6], 1, alpha_op));
}
void KtRenderState::SetAlphaBlend() { KT_EDIT_FIXED(SetBit(&b[0], 4, 1); b[2] = 0x54; b[3] = 0x54; b[6] = 0); }
void KtRenderState::SetColorWriteMask(int32_t target, int32_t mask) {
  KT_EDIT_FIXED(SetNibble(&b[12 + ((target & 3) >> 1)], target & 1, mask));
}

#undef KT_EDIT_FIXED

void KtRenderState::_SetTargetRect(int32_t which, float left, float top, float right, float bottom) {
  if (pipeline == nullptr || pipeline->targets == nullptr) return;
  const float rect[4] = {left, top, right, bottom};
  float* current = which == 0 ? pipeline->targets->viewport : pipeline->targets->scissor;
  if (std::memcmp(current, rect, sizeof(rect)) == 0) return;
  if (KtTargetBlock* targets = GetWritableTargets())
    std::memcpy(which == 0 ? targets->viewport : targets->scissor, rect, sizeof(rect));
}

void KtRenderState::SetViewport(float left, float top, float right, float bottom) {
  _SetTargetRect(0, left, top, right, bottom);
}
void KtRenderState::SetScissor(float left, float top, float right, float bottom) {
  _SetTargetRect(1, left, top, right, bottom);
}

void KtRenderState::SetClearColor(uint32_t packed) {
  if (pipeline == nullptr || pipeline->targets == nullptr || pipeline->targets->clear_color == packed) return;
  if (KtTargetBlock* targets = GetWritableTargets()) targets->clear_color = packed;
}

void KtRenderState::SetDepthTargetReadOnly(int32_t on) {
  if (pipeline == nullptr || pipeline->targets == nullptr) return;
  const uint32_t flags = on != 0 ? pipeline->targets->flags | kKtTargetDepthReadOnly
                                 : pipeline->targets->flags & ~kKtTargetDepthReadOnly;
  if (flags == pipeline->targets->flags) return;
  if (KtTargetBlock* targets = GetWritableTargets()) targets->flags = flags;
}

void KtRenderState::SetRenderTarget(int32_t slot, void* target) {
  if (pipeline == nullptr || pipeline->targets == nullptr) return;
  if (pipeline->targets->targets[slot] != target) {
    KtTargetBlock* targets = GetWritableTargets();
    if (targets == nullptr) return;
    targets->targets[slot] = target;
  }
  if (target == nullptr || (slot != kKtRenderTargetColor0 && slot != kKtRenderTargetDepth) || screen == nullptr) return;
  // Targets are opaque here: their size comes from the graphic server that
  // owns them. Without one the screen block keeps what it has.
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr) return;
  int32_t target_width = 0, target_height = 0;
  graphic->GetTargetSize(static_cast<KtRenderTarget*>(target), &target_width, &target_height);
  const float width = static_cast<float>(target_width);
  const float height = static_cast<float>(target_height);
  const float aspect_x = 1.0f;
  const float aspect_y = graphic->GetTargetAspect(static_cast<KtRenderTarget*>(target));
  const bool size_changed = width != screen->target_width || height != screen->target_height;
  const bool aspect_changed = aspect_x != screen->aspect_x || aspect_y != screen->aspect_y;
  if (size_changed) {
    SetScreenSize(width, height);
    if ((flags & kKtStateKeepViewport) == 0) SetViewport(0.0f, 0.0f, width, height);
    if ((flags & kKtStateKeepScissor) == 0) SetScissor(0.0f, 0.0f, width, height);
  }
  if (aspect_changed) flags |= kKtStateProjectionDirty | kKtStateViewProjectionDirty;
  if (!size_changed && !aspect_changed) return;
  if (KtScreenBlock* block = GetWritableScreen()) {
    block->target_width = width;
    block->target_height = height;
    block->aspect_x = aspect_x;
    block->aspect_y = aspect_y;
  }
}

namespace {

// Writes one shader-set field when it differs; true when it changed.
bool SetShaderField(KtRenderState* state, const void* KtShaderSet::*field, const void* value) {
  if (state->pipeline == nullptr || state->pipeline->shaders == nullptr) return false;
  if (state->pipeline->shaders->*field == value) return false;
  KtShaderSet* set = state->GetWritableShaderSet();
  if (set == nullptr) return false;
  set->*field = value;
  return true;
}

}  // namespace

void KtRenderState::SetVertexDeclaration(const void* declaration) {
  SetShaderField(this, &KtShaderSet::declaration, declaration);
}
void KtRenderState::SetVertexShader(const void* shader) {
  if (SetShaderField(this, &KtShaderSet::vertex_shader, shader)) flags |= kKtStateVertexShaderChanged;
}
void KtRenderState::SetPixelShader(const void* shader) {
  if (SetShaderField(this, &KtShaderSet::pixel_shader, shader)) flags |= kKtStatePixelShaderChanged;
}

void KtRenderState::SetDrawCallback(KtDrawCallback callback) {
  if (pipeline == nullptr || pipeline->callback == callback) return;
  if (KtRenderPipeline* writable = GetWritablePipeline()) writable->callback = callback;
}

void KtRenderState::SetVertexStream(int32_t stream, const void* data, uint32_t stride, uint32_t count) {
  if (pipeline == nullptr || pipeline->streams == nullptr) return;
  const KtVertexStream* old = pipeline->streams[stream];
  if (old != nullptr && old->data == data && old->count == count && old->stride == stride) return;
  auto* record = NewRecordWithTable<KtVertexStream>(this, &KtRenderPipeline::streams, kKtSharedStreams, kKtStreamSlots);
  if (record == nullptr) return;
  *record = KtVertexStream{data, count, static_cast<uint16_t>(stride), 0, 0xFF};
  pipeline->streams[stream] = record;
}

void KtRenderState::SetPrimitive(int32_t slot, int32_t type, uint32_t first, uint32_t count) {
  SetInstancedPrimitive(slot, type, first, count, 0);
}

void KtRenderState::SetInstancedPrimitive(int32_t slot, int32_t type, uint32_t first, uint32_t count,
                                          uint32_t instances) {
  if (pipeline == nullptr || pipeline->draws == nullptr) return;
  const KtDrawRecord* old = pipeline->draws[slot];
  if (old != nullptr && old->primitive == type && old->first == first && old->count == count &&
      old->index_source == nullptr && old->instances == instances)
    return;
  auto* record = NewRecordWithTable<KtDrawRecord>(this, &KtRenderPipeline::draws, kKtSharedDraws, kKtDrawSlots);
  if (record == nullptr) return;
  *record = KtDrawRecord{};
  record->first = first;
  record->count = count;
  record->primitive = static_cast<uint8_t>(type);
  record->index_format = 0xFF;
  record->level = 0xFF;
  record->instances = instances;
  pipeline->draws[slot] = record;
}

void KtRenderState::SetTexture(int32_t slot, const void* texture) {
  if (pipeline == nullptr || pipeline->textures == nullptr) return;
  const KtTextureSlot* old = pipeline->textures[slot];
  if (texture == nullptr) {
    if (old == nullptr) return;
    // The slot and its sampler go together.
    if (KtTextureSlot** slots = GetWritableTextureSlots()) slots[slot] = nullptr;
    return;
  }
  if (old != nullptr && old->texture == texture) return;
  if (KtTextureSlot* record = GetWritableTextureSlot(slot)) record->texture = texture;
}

void KtRenderState::SetSampler(int32_t slot, const KtSamplerDesc& desc) {
  if (pipeline == nullptr || pipeline->textures == nullptr) return;
  const KtTextureSlot* old = pipeline->textures[slot];
  const KtSamplerDesc& current = old != nullptr && old->sampler != nullptr ? *old->sampler : KtDefaultSamplerDesc();
  if (old != nullptr && std::memcmp(&current, &desc, sizeof(desc)) == 0) return;
  if (KtTextureSlot* record = GetWritableTextureSlot(slot)) *record->sampler = desc;
}

void KtRenderState::SetTextureFilter(int32_t slot, int32_t filter) {
  const KtTextureSlot* old = pipeline != nullptr && pipeline->textures != nullptr ? pipeline->textures[slot] : nullptr;
  KtSamplerDesc desc = old != nullptr && old->sampler != nullptr ? *old->sampler : KtDefaultSamplerDesc();
  desc.filter[0] = desc.filter[1] = desc.filter[2] = static_cast<uint8_t>(filter);
  SetSampler(slot, desc);
}

void KtRenderState::SetTextureAddress(int32_t slot, int32_t address) {
  const KtTextureSlot* old = pipeline != nullptr && pipeline->textures != nullptr ? pipeline->textures[slot] : nullptr;
  KtSamplerDesc desc = old != nullptr && old->sampler != nullptr ? *old->sampler : KtDefaultSamplerDesc();
  desc.address[0] = desc.address[1] = desc.address[2] = static_cast<uint8_t>(address);
  SetSampler(slot, desc);
}

void KtRenderState::SetTextureBorderColor(int32_t slot, int32_t border) {
  const KtTextureSlot* old = pipeline != nullptr && pipeline->textures != nullptr ? pipeline->textures[slot] : nullptr;
  KtSamplerDesc desc = old != nullptr && old->sampler != nullptr ? *old->sampler : KtDefaultSamplerDesc();
  desc.border = static_cast<uint8_t>(border);
  SetSampler(slot, desc);
}

void KtRenderState::SetTextureCompareFunc(int32_t slot, int32_t code) {
  const KtTextureSlot* old = pipeline != nullptr && pipeline->textures != nullptr ? pipeline->textures[slot] : nullptr;
  KtSamplerDesc desc = old != nullptr && old->sampler != nullptr ? *old->sampler : KtDefaultSamplerDesc();
  desc.compare = static_cast<uint8_t>(code);
  SetSampler(slot, desc);
}

void KtRenderState::SetIndexedPrimitive(int32_t slot, int32_t type, const void* indices, uint32_t first,
                                        uint32_t count, int32_t wide) {
  if (pipeline == nullptr || pipeline->draws == nullptr) return;
  const uint8_t format = wide != 0 ? 1 : 0;
  const KtDrawRecord* old = pipeline->draws[slot];
  if (old != nullptr && old->primitive == type && old->first == first && old->count == count &&
      old->index_source == indices && old->index_kind == 0 && old->index_format == format)
    return;
  auto* record = packet != nullptr ? static_cast<KtDrawRecord*>(packet->Alloc(sizeof(KtDrawRecord))) : nullptr;
  if (record == nullptr) return;
  *record = KtDrawRecord{};
  record->index_source = indices;
  record->first = first;
  record->count = count;
  record->primitive = static_cast<uint8_t>(type);
  record->index_format = format;
  record->index_kind = 0;
  record->level = 0xFF;
  if (KtDrawRecord** draws = GetWritableDraws()) draws[slot] = record;
}

void KtRenderState::_SetValues(int32_t index, uint32_t type, uint16_t columns, uint16_t rows, const float* values,
                               int32_t count) {
  if (constants == nullptr || index <= 0 || index >= kKtConstantTableSize) return;
  const KtConstantRecord* old = constants[index];
  // A float4 array equal to the current value of the same shape (a matrix
  // included) keeps that record, whatever its type.
  if (old != nullptr && old->columns == columns && old->rows == rows && (old->type == type || type == 4)) {
    bool equal = true;
    for (int32_t i = 0; i < count && equal; ++i) equal = old->values[i] == values[i];
    if (equal) return;
  }
  // The header, then the values; never shorter than a whole record, so that
  // readers of the inline data stay inside the block.
  constexpr size_t kHeader = offsetof(KtConstantRecord, data);
  const size_t bytes = std::max(sizeof(KtConstantRecord), kHeader + sizeof(float) * size_t(count));
  auto* record = packet != nullptr ? static_cast<KtConstantRecord*>(packet->Alloc(bytes)) : nullptr;
  if (record == nullptr) return;
  std::memset(static_cast<void*>(record), 0, bytes);
  float* payload = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(record) + kHeader);
  if (count > 0) std::memcpy(payload, values, sizeof(float) * size_t(count));
  record->values = payload;
  record->type = type;
  record->columns = columns;
  record->rows = rows;
  constants[index] = record;
  flags |= kKtStateConstantsChanged;
}

void KtRenderState::SetConstantFloat4(int32_t index, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  _SetValues(index, 3, 4, 1, v, 4);
}

void KtRenderState::SetShaderColor(int32_t index, uint32_t packed) {
  float rgba[4];
  KtUnpackColor(packed, rgba);
  SetConstantFloat4(index, rgba[0], rgba[1], rgba[2], rgba[3]);
}

void KtRenderState::SetConstantFloat(int32_t index, float x) { _SetValues(index, 9, 1, 1, &x, 1); }

void KtRenderState::SetConstantFloat2(int32_t index, float x, float y) {
  const float v[2] = {x, y};
  _SetValues(index, 7, 2, 1, v, 2);
}

void KtRenderState::SetConstantFloat3(int32_t index, float x, float y, float z) {
  const float v[3] = {x, y, z};
  _SetValues(index, 5, 3, 1, v, 3);
}

void KtRenderState::SetConstantMatrix(int32_t index, const KtMatrix& matrix) {
  float v[16];
  std::memcpy(v, &matrix, sizeof(v));
  _SetValues(index, 1, 4, 4, v, 16);
}

void KtRenderState::SetConstantFloat4Array(int32_t index, const float* values, int32_t count) {
  if (count < 0 || count > kKtConstantArrayMaxRows || (count > 0 && values == nullptr)) return;
  _SetValues(index, count == 1 ? 3 : 4, 4, static_cast<uint16_t>(count), values, count * 4);
}

void KtRenderState::SetConstant(int32_t index, const KtConstantRecord* record) {
  if (constants == nullptr || index <= 0 || index >= kKtConstantTableSize) return;
  constants[index] = record;
  flags |= kKtStateConstantsChanged;
}

namespace {

// Stores (w, h, 1/w, 1/h) under `main` unless equal, and points the twins at it.
void StoreScreenParam(KtRenderState* state, int32_t main, const int32_t* twins, int32_t twin_count, float w, float h) {
  const int32_t index = KtSystemParamIndex(main);
  if (index != 0) {
    state->SetConstantFloat4(index, w, h, w != 0.0f ? 1.0f / w : 0.0f, h != 0.0f ? 1.0f / h : 0.0f);
    for (int32_t i = 0; i < twin_count; ++i)
      if (const int32_t twin = KtSystemParamIndex(twins[i])) state->constants[twin] = state->constants[index];
  }
  state->flags |= kKtStateConstantsChanged;
}

}  // namespace

void KtRenderState::SetVirtualScreen(float width, float height) {
  if (screen == nullptr) return;
  // Unchanged sizes leave the block, the constants and the flags alone.
  if (screen->virtual_width == width && screen->virtual_height == height) return;
  KtScreenBlock* block = GetWritableScreen();
  if (block == nullptr) return;
  block->virtual_width = width;
  block->virtual_height = height;
  block->virtual_half_width = width * 0.5f;
  block->virtual_half_height = height * 0.5f;
  static constexpr int32_t kTwins[] = {kKtSystemVirtualScreenHalf};
  StoreScreenParam(this, kKtSystemVirtualScreen, kTwins, 1, width, height);
}

void KtRenderState::SetScreenSize(float width, float height) {
  if (screen == nullptr) return;
  // Unchanged sizes leave the block, the constants and the flags alone.
  if (screen->screen_width == width && screen->screen_height == height) return;
  KtScreenBlock* block = GetWritableScreen();
  if (block == nullptr) return;
  block->screen_width = width;
  block->screen_height = height;
  block->screen_half_width = width * 0.5f;
  block->screen_half_height = height * 0.5f;
  static constexpr int32_t kTwins[] = {kKtSystemRealScreenHalf, kKtSystemScreen, kKtSystemScreenHalf};
  StoreScreenParam(this, kKtSystemRealScreen, kTwins, 3, width, height);
  flags |= kKtStateFrustumDirty;
}
