#include "model/kt2_model_material.h"

#include <cstdio>
#include <cstring>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model/model_shaders.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"
#include "resource/shader.h"
#include "resource/texture.h"

namespace {

void EmptyDrawCallback(KtEnv*, const Kt2ModelMaterialDrawInfo&) {}

uint32_t SamplerHash(const char* name) { return name != nullptr ? KtStringHash(name) : 0; }

}  // namespace

const KtSamplerDesc& Kt2ModelMaterial::GetDefaultSamplerDesc() {
  static const KtSamplerDesc desc = {0.0f, 0, 255, {0, 0, 0}, {1, 1, 1}, 1, 0, 0, 0};
  return desc;
}

void Kt2ModelMaterial::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  vs_[0] = vs_[1] = nullptr;
  ps_[0] = ps_[1] = nullptr;
  std::memset(infos_, 0, sizeof(infos_));
  texture_count_ = 0;
  if (resource != nullptr && resource->GetTypeId() == kKt2TypeMaterial) {
    const auto* data = static_cast<const Kt2ModelMaterialData*>(resource);
    Kt2Model* model = GetModel();
    // More than eight textures is more than a material holds: the rest are left out.
    const uint32_t count = data->GetTexturePairCount() < kMaxTextures ? data->GetTexturePairCount() : kMaxTextures;
    for (uint32_t i = 0; i < count; ++i) {
      const ModelNamePair* pair = data->GetTexturePair(i);
      infos_[i] = model != nullptr ? model->FindOrCreateTextureInfo(pair->first, 0) : nullptr;
      sampler_hashes_[i] = SamplerHash(pair->second);
      slots_[0][i] = slots_[1][i] = static_cast<uint8_t>(i);
    }
    texture_count_ = count;
    pending_bits_ = ~0u;
    // Mask set 0 always draws with the default shaders; set 1 with the block's.
    const char* vs_name = data->GetVertexShaderName();
    const char* ps_name = data->GetPixelShaderName();
    if (model != nullptr && vs_name != nullptr && vs_name[0] != '\0') vs_[1] = model->FindOrCreateVertexShader(vs_name, 0);
    if (model != nullptr && ps_name != nullptr && ps_name[0] != '\0') ps_[1] = model->FindOrCreatePixelShader(ps_name, 0);
    default_bits_ = 0;
    for (int32_t k = 0; k < 2; ++k) {
      if (vs_[k] == nullptr || ps_[k] == nullptr) SetDefaultShaders(k);
    }
    block_values_[0] = data->GetHeaderWord(2);
    block_values_[1] = data->GetHeaderWord(1);
    changed_ = 1;
  }
  if (source_ == nullptr) {
    for (Kt2ModelMaterial* dup = next_duplicate_; dup != nullptr; dup = dup->next_duplicate_) dup->SetUp(resource, nullptr);
  }
}

void Kt2ModelMaterial::SetDefaultShaders(int32_t mask_set) {
  if (mask_set < 0 || mask_set > 1) return;
  vs_[mask_set] = Kt2ModelShaders::GetDefaultVertexShader(0);
  ps_[mask_set] = Kt2ModelShaders::GetDefaultPixelShader(0);
  default_bits_ |= 1u << mask_set;
  pending_bits_ |= 1u << mask_set;
}

void Kt2ModelMaterial::UpdateSlotMap(int32_t mask_set) {
  if (mask_set < 0 || mask_set > 1 || ps_[mask_set] == nullptr) return;
  // The pixel shader the set draws with (the default one in place of a named one no file carries).
  const Kt2ResourceItem* vs = nullptr;
  const Kt2ResourceItem* block = nullptr;
  GetShaderBlocks(mask_set, &vs, &block);
  if (block == nullptr || block->GetTypeId() != kKt2TypePixelShader) return;
  const auto* shader = static_cast<const Kt2Shader*>(block);
  for (uint32_t i = 0; i < texture_count_; ++i) {
    int32_t slot = kNoSlot;
    slots_[mask_set][i] = shader->FindTextureSlot(sampler_hashes_[i], &slot) != 0 && slot >= 0 && slot < kNoSlot
                              ? static_cast<uint8_t>(slot)
                              : kNoSlot;
  }
}

void Kt2ModelMaterial::Finish() {
  for (int32_t k = 0; k < 2; ++k) {
    if ((pending_bits_ & (1u << k)) == 0) continue;
    UpdateSlotMap(k);
    pending_bits_ &= ~(1u << k);
  }
  ClearChanged();
}

void Kt2ModelMaterial::ClearChanged() {
  changed_ = 0;
  for (Kt2ModelVertexShader* vs : vs_) {
    if (vs != nullptr) vs->ClearSetUp();
  }
}

void Kt2ModelMaterial::SetShaders(int32_t mask_set, Kt2ModelVertexShader* vs, Kt2ModelPixelShader* ps) {
  if (mask_set < 0 || mask_set > 1) return;
  vs_[mask_set] = vs;
  ps_[mask_set] = ps;
  default_bits_ &= ~(1u << mask_set);
  pending_bits_ |= 1u << mask_set;
}

void Kt2ModelMaterial::GetShaderBlocks(int32_t mask_set, const Kt2ResourceItem** vs, const Kt2ResourceItem** ps) const {
  *vs = *ps = nullptr;
  if (mask_set < 0 || mask_set > 1 || vs_[mask_set] == nullptr) return;
  *vs = vs_[mask_set]->GetResource();
  *ps = ps_[mask_set] != nullptr ? ps_[mask_set]->GetResource() : nullptr;
  if (*vs != nullptr) return;
  // Named shaders that no file of the model carries: the set draws with the
  // default pair (a later file that brings them takes over).
  const Kt2ModelVertexShader* dvs = Kt2ModelShaders::GetDefaultVertexShader(0);
  const Kt2ModelPixelShader* dps = Kt2ModelShaders::GetDefaultPixelShader(0);
  *vs = dvs != nullptr ? dvs->GetResource() : nullptr;
  *ps = dps != nullptr ? dps->GetResource() : nullptr;
}

int32_t Kt2ModelMaterial::ApplyShaders(KtEnv* env, int32_t mask_set) const {
  const Kt2ResourceItem* vs = nullptr;
  const Kt2ResourceItem* ps = nullptr;
  GetShaderBlocks(mask_set, &vs, &ps);
  if (vs == nullptr) return 0;
  if (env == nullptr) return 1;
  // The env changes the shader set (and its dirty bits) only when they differ.
  env->SetVertexShader(vs);
  env->SetPixelShader(ps);
  return 1;
}

Kt2ModelTexture* Kt2ModelMaterial::GetTexture(uint32_t index) const {
  Kt2ModelTextureInfo* info = GetTextureInfo(index);
  return info != nullptr ? info->GetPatternTexture(info->GetPatternIndex()) : nullptr;
}

void Kt2ModelMaterial::ApplyTextures(KtEnv* env, int32_t mask_set) const {
  if (env == nullptr || mask_set < 0 || mask_set > 1) return;
  // The model's fifth draw word: point the slots at the records prepared at the rebuild.
  const bool prepared = GetModel() != nullptr && GetModel()->GetDrawWord(4) != 0;
  for (uint32_t i = 0; i < texture_count_; ++i) {
    const uint8_t slot = slots_[mask_set][i];
    if (slot == kNoSlot || slot >= kKtTextureSlots) continue;
    const Kt2ModelTextureInfo* info = infos_[i];
    if (prepared) {
      const KtTextureSlot* record = info != nullptr ? info->GetPreparedRecord(info->GetPatternIndex()) : nullptr;
      KtRenderState* state = env->current_state();
      KtTextureSlot** slots = record != nullptr && state != nullptr ? state->GetWritableTextureSlots() : nullptr;
      if (slots != nullptr) {
        if (slots[slot] != record) {
          // Shared: a later write to the slot copies the record instead of changing it.
          slots[slot] = const_cast<KtTextureSlot*>(record);
          state->shared |= uint32_t(kKtSharedTextureSlot0) << slot;
        }
        continue;
      }
      if (record == nullptr) {
        env->SetTexture(slot, Kt2ModelShaders::GetDummyTexture());
        env->SetSampler(slot, GetDefaultSamplerDesc());
      }
      continue;
    }
    Kt2ModelTexture* texture = GetTexture(i);
    const void* block = texture != nullptr ? static_cast<const void*>(texture->GetResource()) : nullptr;
    // A pattern without a texture, or a texture without a block, draws with the dummy.
    if (block == nullptr) block = Kt2ModelShaders::GetDummyTexture();
    env->SetTexture(slot, block);
    env->SetSampler(slot, info != nullptr ? info->GetSamplerDesc() : GetDefaultSamplerDesc());
  }
}

bool Kt2ModelMaterial::SetTexture(uint32_t sampler_hash, Kt2ModelTexture* texture) {
  Kt2Model* model = GetModel();
  if (model == nullptr) return false;
  const Kt2ResourceItem* block = texture != nullptr ? texture->GetResource() : nullptr;
  char name[256];
  std::snprintf(name, sizeof(name), "%s_info",
                block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)");
  Kt2ModelTextureInfo* info = model->FindOrCreateTextureInfo(name, 0);
  if (info == nullptr) return false;
  info->SetSingleTexture(texture);
  return SetTextureInfo(sampler_hash, info);
}

bool Kt2ModelMaterial::SetTexture(const char* sampler, Kt2ModelTexture* texture) {
  return SetTexture(SamplerHash(sampler), texture);
}

bool Kt2ModelMaterial::SetTexture(const char* sampler, const Kt2ResourceItem* texture_block) {
  Kt2Model* model = GetModel();
  Kt2ModelTexture* texture = model != nullptr && texture_block != nullptr ? model->AddTexture(texture_block, 0) : nullptr;
  return texture != nullptr && SetTexture(SamplerHash(sampler), texture);
}

void Kt2ModelMaterial::CallDrawCallback(KtEnv* env, int32_t mask_set, const uint8_t* user_data, int32_t user_data_size) {
  if (callback_ == nullptr) return;
  callback_(env, Kt2ModelMaterialDrawInfo{this, callback_data_, user_data, user_data_size, mask_set});
}

int32_t Kt2ModelMaterial::Apply(KtEnv* env, int32_t mask_set, const uint8_t* user_data, int32_t user_data_size) {
  if (ApplyShaders(env, mask_set) == 0) return 0;
  ApplyTextures(env, mask_set);
  CallDrawCallback(env, mask_set, user_data, user_data_size);
  return 1;
}

void Kt2ModelMaterial::SetDrawCallback(Kt2ModelMaterialDrawCallback callback) {
  callback_ = callback != nullptr ? callback : &EmptyDrawCallback;
}

Kt2ModelMaterial* Kt2ModelMaterial::Duplicate(const char* name) {
  Kt2Model* model = GetModel();
  if (model == nullptr) return nullptr;
  Kt2ModelMaterial* root = this;
  while (root->source_ != nullptr) root = root->source_;
  char generated[256];
  if (name == nullptr) {
    const Kt2ResourceItem* block = root->GetResource();
    const char* root_name = block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)";
    for (int32_t n = 0;; ++n) {
      std::snprintf(generated, sizeof(generated), "%s_dup_%d", root_name, n);
      if (model->FindMaterial(KtStringHash(generated)) == nullptr) break;
    }
    name = generated;
  }
  Kt2ModelMaterial* dup = model->FindOrCreateMaterial(name, 0);
  if (dup == nullptr || dup == this || dup == root) return dup;
  dup->source_ = root;
  Kt2ModelMaterial* last = this;
  while (last->next_duplicate_ != nullptr && last->next_duplicate_ != dup) last = last->next_duplicate_;
  if (last->next_duplicate_ == nullptr) last->next_duplicate_ = dup;
  dup->SetUp(root->GetResource(), nullptr);
  return dup;
}

bool Kt2ModelMaterial::SetTextureInfo(const char* sampler, Kt2ModelTextureInfo* info) {
  return SetTextureInfo(SamplerHash(sampler), info);
}

bool Kt2ModelMaterial::SetTextureInfo(uint32_t sampler_hash, Kt2ModelTextureInfo* info) {
  for (uint32_t i = 0; i < texture_count_; ++i) {
    if (sampler_hashes_[i] != sampler_hash) continue;
    infos_[i] = info;
    return true;
  }
  if (texture_count_ >= kMaxTextures) return false;
  infos_[texture_count_] = info;
  sampler_hashes_[texture_count_] = sampler_hash;
  slots_[0][texture_count_] = slots_[1][texture_count_] = static_cast<uint8_t>(texture_count_);
  ++texture_count_;
  // Mapped now as well as at the next rebuild: a texture set between rebuilds draws at once.
  UpdateSlotMap(0);
  UpdateSlotMap(1);
  pending_bits_ = ~0u;
  return true;
}

Kt2ModelTextureInfo* Kt2ModelMaterial::GetTextureInfoBySampler(const char* sampler) const {
  return GetTextureInfoByHash(SamplerHash(sampler));
}

Kt2ModelTextureInfo* Kt2ModelMaterial::GetTextureInfoByHash(uint32_t sampler_hash) const {
  for (uint32_t i = 0; i < texture_count_; ++i) {
    if (sampler_hashes_[i] == sampler_hash) return infos_[i];
  }
  return nullptr;
}
