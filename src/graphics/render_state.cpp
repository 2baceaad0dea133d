// The render state's blocks: reset, copy on write, snapshots, clones and the
// constant table. The setters are in render_state_setters.cpp.
#include "graphics/render_state.h"

#include <cstring>
#include <new>

#include "graphics/camera_block.h"
#include "graphics/draw_command.h"
#include "graphics/graphic_server.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/service_slot.h"

namespace {

// Byte layout of KtFixedState (bit or nibble within the byte):
//  0: bit 0 depth test, bit 1 depth write, bits 4-7 blend enable of targets 0-3
//  1: bit 0 stencil, bit 1 separate back face
//  2: colour blend source / destination (low / high nibble); 3: the same for alpha
//  4: depth compare (low); 5: cull mode (low); 6: colour / alpha blend operation
//  8-11: constant blend factor; 12, 13: write masks of targets 0-3 (nibbles)
//  14, 15: front stencil fail / depth-fail, pass / compare; 16, 17: the same for the back
//  18: stencil write mask, 19: read mask, 20: reference; 21-23 back masks and reference
//  24-31: two floats (1.0, 1.0). Unapplied bytes keep their defaults for comparison.
constexpr KtFixedState MakeDefaultFixed() {
  KtFixedState f{};
  f.bytes[0] = 0x03;
  f.bytes[2] = 0x01;
  f.bytes[3] = 0x01;
  f.bytes[4] = 0x21;
  f.bytes[5] = 0x70;
  f.bytes[12] = 0x0F;
  f.bytes[15] = 0x70;
  f.bytes[17] = 0x70;
  f.bytes[18] = 0xFF;
  f.bytes[19] = 0xFF;
  f.bytes[21] = 0xFF;
  f.bytes[22] = 0xFF;
  // 1.0f twice, little-endian.
  f.bytes[26] = 0x80;
  f.bytes[27] = 0x3F;
  f.bytes[30] = 0x80;
  f.bytes[31] = 0x3F;
  return f;
}
constexpr KtFixedState kDefaultFixed = MakeDefaultFixed();
constexpr KtSamplerDesc kDefaultSampler = {0.0f, 0, 15, {0, 0, 0}, {1, 1, 1}, 1, 0, 0, 1};

const char* const kSystemParamNames[kKtSystemParamCount] = {
    "_kt_system_virtual_screen_param",
    "_kt_system_virtual_screen_param_half",
    "_kt_system_real_screen_param",
    "_kt_system_real_screen_param_half",
    "_kt_system_screen_param",
    "_kt_system_screen_param_half",
    "_kt_system_viewport_param",
    "_kt_system_viewport_param_half",
    "_kt_system_hdr_param",
    "_kt_system_hdr_param_half",
};

KtServiceSlot<KtIShaderConstantService> g_constants;
int32_t g_system_index[kKtSystemParamCount] = {};

template <typename T>
T* AllocCopy(KtDynamicPacket* packet, const T* source, size_t count = 1) {
  auto* copy = packet != nullptr ? static_cast<T*>(packet->Alloc(sizeof(T) * count)) : nullptr;
  if (copy != nullptr) std::memcpy(static_cast<void*>(copy), source, sizeof(T) * count);
  return copy;
}

template <typename T>
T* AllocZero(KtDynamicPacket* packet, size_t count = 1) {
  auto* block = packet != nullptr ? static_cast<T*>(packet->Alloc(sizeof(T) * count)) : nullptr;
  if (block != nullptr) std::memset(static_cast<void*>(block), 0, sizeof(T) * count);
  return block;
}

// A constant list for `shader`: null without one or without constants.
KtConstantList* BuildList(KtDynamicPacket* packet, const void* shader, const KtConstantRecord* const* table) {
  if (shader == nullptr) return nullptr;
  const auto* item = static_cast<const Kt2Shader*>(shader);
  KtIShaderConstantService& constants = KtRenderStateGetConstantService();
  const uint32_t count = constants.ConstantCount(item);
  if (count == 0 || packet == nullptr) return nullptr;
  auto* list = static_cast<KtConstantList*>(packet->Alloc(sizeof(KtConstantList) + sizeof(void*) * uint64_t{count}));
  if (list == nullptr) return nullptr;
  auto** entries = reinterpret_cast<const KtConstantRecord**>(list + 1);
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t index = constants.ConstantIndex(item, i);
    entries[i] = index > 0 && index < kKtConstantTableSize ? table[index] : nullptr;
  }
  list->entries = entries;
  list->count = count;
  list->zero = 0;
  return list;
}

// Table entries worth copying: the registered indexes, all of them without a registry.
int32_t RegisteredCount() {
  const int32_t count = KtRenderStateGetConstantService().ParameterCount();
  return count < 0 ? 0 : count > kKtConstantTableSize ? kKtConstantTableSize : count;
}

}  // namespace

const char* KtSystemParamName(int32_t which) {
  return which >= 0 && which < kKtSystemParamCount ? kSystemParamNames[which] : nullptr;
}

const KtFixedState& KtDefaultFixedState() { return kDefaultFixed; }
const KtSamplerDesc& KtDefaultSamplerDesc() { return kDefaultSampler; }

void KtRenderStateSetConstantService(KtIShaderConstantService* service) {
  g_constants.Install(service);
  for (int32_t i = 0; i < kKtSystemParamCount; ++i) {
    const int32_t index = KtRenderStateGetConstantService().ParameterIndex(kSystemParamNames[i]);
    g_system_index[i] = index > 0 && index < kKtConstantTableSize ? index : 0;
  }
}

KtIShaderConstantService& KtRenderStateGetConstantService() { return g_constants.Get(); }

int32_t KtRenderStateLogMissingService() { return g_constants.LogIfMissing("shader constants"); }

int32_t KtSystemParamIndex(int32_t which) {
  return which >= 0 && which < kKtSystemParamCount ? g_system_index[which] : 0;
}

const int32_t* KtSystemParamIndexes() { return g_system_index; }

uint32_t KtPackColor(float red, float green, float blue, float alpha) {
  auto byte = [](float v) -> uint32_t {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return byte(red) | byte(green) << 8 | byte(blue) << 16 | byte(alpha) << 24;
}

void KtUnpackColor(uint32_t packed, float rgba[4]) {
  for (int32_t i = 0; i < 4; ++i) rgba[i] = static_cast<float>((packed >> (8 * i)) & 0xFFu) / 255.0f;
}

bool KtRenderState::Reset(KtDynamicPacket* new_packet) {
  packet = new_packet;
  flags = 0;
  shared = 0;
  pass_node = nullptr;
  pipeline = AllocZero<KtRenderPipeline>(packet);
  auto* target_block = AllocZero<KtTargetBlock>(packet);
  auto* shader_block = AllocZero<KtShaderSet>(packet);
  auto* fixed_block = AllocCopy(packet, &kDefaultFixed);
  auto* streams = AllocZero<KtVertexStream*>(packet, kKtStreamSlots);
  auto* draws = AllocZero<KtDrawRecord*>(packet, kKtDrawSlots);
  auto* textures = AllocZero<KtTextureSlot*>(packet, kKtTextureSlots);
  constants = AllocZero<const KtConstantRecord*>(packet, kKtConstantTableSize);
  camera = AllocZero<KtCameraBlock>(packet);
  screen = AllocZero<KtScreenBlock>(packet);
  if (pipeline == nullptr || target_block == nullptr || shader_block == nullptr || fixed_block == nullptr ||
      streams == nullptr || draws == nullptr || textures == nullptr || constants == nullptr || camera == nullptr ||
      screen == nullptr) {
    pipeline = nullptr;
    camera = nullptr;
    screen = nullptr;
    constants = nullptr;
    return false;
  }
  target_block->clear_depth = 0xFFFFFF;
  *pipeline = KtRenderPipeline{
      target_block, shader_block, fixed_block, streams, draws, textures, nullptr, nullptr, &KtEngineDefaultDrawCallback,
      nullptr};
  KtCameraBlockReset(camera);
  flags |= kKtStateCameraDirtyBits;
  float width = 0.0f, height = 0.0f;
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) {
    width = static_cast<float>(graphic->GetDisplayWidth());
    height = static_cast<float>(graphic->GetDisplayHeight());
  }
  // The block starts at zero sizes so that both setters store their constants.
  KtScreenBlockReset(screen, 0.0f, 0.0f);
  screen->aspect_y = width > 0.0f && height > 0.0f ? height / width : 1.0f;
  SetVirtualScreen(width, height);
  SetScreenSize(width, height);
  return true;
}

KtRenderPipeline* KtRenderState::GetWritablePipeline() {
  if (pipeline == nullptr) return nullptr;
  if ((flags & kKtStatePipelineShared) != 0) {
    KtRenderPipeline* copy = AllocCopy(packet, pipeline);  // shallow: the sub-blocks stay shared
    if (copy == nullptr) return nullptr;
    pipeline = copy;
    flags &= ~uint32_t{kKtStatePipelineShared};
  }
  return pipeline;
}

namespace {

// Makes `field` of a writable pipeline private when `bit` says it is shared.
template <typename T>
T* WritableSub(KtRenderState* state, T* KtRenderPipeline::*field, uint32_t bit, size_t count = 1) {
  KtRenderPipeline* pipeline = state->GetWritablePipeline();
  if (pipeline == nullptr || pipeline->*field == nullptr) return nullptr;
  if ((state->shared & bit) != 0) {
    T* copy = AllocCopy(state->packet, pipeline->*field, count);
    if (copy == nullptr) return nullptr;
    pipeline->*field = copy;
    state->shared &= ~bit;
  }
  return pipeline->*field;
}

}  // namespace

KtTargetBlock* KtRenderState::GetWritableTargets() {
  return WritableSub(this, &KtRenderPipeline::targets, kKtSharedTargets);
}

KtShaderSet* KtRenderState::GetWritableShaderSet() {
  const bool copying = (shared & kKtSharedShaders) != 0;
  KtShaderSet* set = WritableSub(this, &KtRenderPipeline::shaders, kKtSharedShaders);
  if (set != nullptr && copying) set->input_layout = nullptr;
  return set;
}

KtFixedState* KtRenderState::GetWritableFixedState() {
  return WritableSub(this, &KtRenderPipeline::fixed, kKtSharedFixed);
}

KtVertexStream** KtRenderState::GetWritableStreams() {
  return WritableSub(this, &KtRenderPipeline::streams, kKtSharedStreams, kKtStreamSlots);
}

KtDrawRecord** KtRenderState::GetWritableDraws() {
  return WritableSub(this, &KtRenderPipeline::draws, kKtSharedDraws, kKtDrawSlots);
}

KtTextureSlot** KtRenderState::GetWritableTextureSlots() {
  return WritableSub(this, &KtRenderPipeline::textures, kKtSharedTextures, kKtTextureSlots);
}

KtTextureSlot* KtRenderState::GetWritableTextureSlot(int32_t slot) {
  KtTextureSlot** slots = GetWritableTextureSlots();
  if (slots == nullptr) return nullptr;
  const uint32_t bit = kKtSharedTextureSlot0 << slot;
  KtTextureSlot* record = slots[slot];
  if (record != nullptr && (shared & bit) == 0) return record;
  // A shared record is copied with its sampler; an empty slot gets a new one.
  // One block holds both (the sampler right behind the record, where the
  // playback's prefetch expects it).
  static_assert(sizeof(KtTextureSlot) % 16 == 0);
  auto* block = packet != nullptr ? static_cast<uint8_t*>(packet->Alloc(sizeof(KtTextureSlot) + sizeof(KtSamplerDesc)))
                                  : nullptr;
  if (block == nullptr) return nullptr;
  auto* copy = new (block) KtTextureSlot{};
  auto* sampler = reinterpret_cast<KtSamplerDesc*>(block + sizeof(KtTextureSlot));
  std::memcpy(sampler, record != nullptr && record->sampler != nullptr ? record->sampler : &kDefaultSampler,
              sizeof(KtSamplerDesc));
  if (record != nullptr) copy->texture = record->texture;
  copy->sampler = sampler;
  slots[slot] = copy;
  shared &= ~bit;
  return copy;
}

KtCameraBlock* KtRenderState::GetWritableCamera() {
  if (camera == nullptr) return nullptr;
  if ((flags & kKtStateCameraShared) != 0) {
    KtCameraBlock* copy = AllocCopy(packet, camera);
    if (copy == nullptr) return nullptr;
    camera = copy;
    flags &= ~uint32_t{kKtStateCameraShared};
  }
  return camera;
}

KtScreenBlock* KtRenderState::GetWritableScreen() {
  if (screen == nullptr) return nullptr;
  if ((flags & kKtStateScreenShared) != 0) {
    KtScreenBlock* copy = AllocCopy(packet, screen);
    if (copy == nullptr) return nullptr;
    screen = copy;
    flags &= ~uint32_t{kKtStateScreenShared};
  }
  return screen;
}

const KtRenderPipeline* KtRenderState::Snapshot() {
  if (pipeline == nullptr) return nullptr;
  if ((flags & kKtStateListsDirty) != 0) {
    KtRenderPipeline* writable = GetWritablePipeline();
    if (writable == nullptr) return nullptr;
    const KtShaderSet* set = writable->shaders;
    if ((flags & (kKtStateConstantsChanged | kKtStateVertexShaderChanged)) != 0)
      writable->vertex_constants = BuildList(packet, set != nullptr ? set->vertex_shader : nullptr, constants);
    if ((flags & (kKtStateConstantsChanged | kKtStatePixelShaderChanged)) != 0)
      writable->pixel_constants = BuildList(packet, set != nullptr ? set->pixel_shader : nullptr, constants);
    // Left set: every later snapshot of the frame builds both lists again.
    flags |= kKtStateListsDirty;
  }
  shared = ~uint32_t{0};
  flags |= kKtStatePipelineShared;
  return pipeline;
}

KtRenderState* KtRenderState::Clone() {
  auto* copy = packet != nullptr ? static_cast<KtRenderState*>(packet->Alloc(sizeof(KtRenderState))) : nullptr;
  if (copy == nullptr) return nullptr;
  const int32_t count = RegisteredCount();
  auto* table = constants != nullptr ? AllocZero<const KtConstantRecord*>(packet, kKtConstantTableSize) : nullptr;
  if (constants != nullptr && table == nullptr) return nullptr;
  flags |= kKtStatePipelineShared | kKtStateCameraShared | kKtStateScreenShared | kKtStateConstantsShared |
           kKtStateCameraDirtyBits | kKtStateListsDirty;
  shared = ~uint32_t{0};
  *copy = *this;
  if (table != nullptr) std::memcpy(static_cast<void*>(table), constants, sizeof(*table) * count);
  copy->constants = table;
  copy->flags &= ~uint32_t{kKtStateConstantsShared};
  flags &= ~uint32_t{kKtStateConstantsShared};
  return copy;
}

void* KtRenderState::render_target(int32_t slot) const {
  const KtTargetBlock* block = targets();
  return block != nullptr && slot >= 0 && slot < kKtRenderTargetSlots ? block->targets[slot] : nullptr;
}

const KtConstantRecord* KtRenderState::constant(int32_t index) const {
  return constants != nullptr && index > 0 && index < kKtConstantTableSize ? constants[index] : nullptr;
}
