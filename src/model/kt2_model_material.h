#pragma once
// A model material (type 11): per mask set a vertex and a pixel shader item,
// and up to eight textures, each a texture-information item bound to the
// pixel shader's sampler of a given name. Meshes apply their material before
// drawing. A duplicate shares its source's block and is set up again with it,
// so the game can change one mesh's textures or shaders on its own copy.
#include <cstdint>

#include "model/kt2_model_item.h"

struct KtEnv;
struct KtSamplerDesc;
class Kt2ModelMaterial;
class Kt2ModelVertexShader;
class Kt2ModelPixelShader;
class Kt2ModelTextureInfo;
class Kt2ModelTexture;

// What a material's draw callback is handed.
struct Kt2ModelMaterialDrawInfo {
  Kt2ModelMaterial* material;
  void* callback_data;
  const uint8_t* user_data;
  int32_t user_data_size;
  int32_t mask_set;
};
using Kt2ModelMaterialDrawCallback = void (*)(KtEnv* env, const Kt2ModelMaterialDrawInfo& info);

class Kt2ModelMaterial : public Kt2ModelItem {
 public:
  static constexpr uint32_t kMaxTextures = 8;
  static constexpr uint8_t kNoSlot = 255;

  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // The finishing step of a model rebuild: pending slot maps, then the changed flags.
  virtual void Finish();
  void ClearChanged();

  // The vertex and pixel shader blocks mask set k draws with: its items'
  // blocks; default pair 0 when its vertex shader item has no block; null
  // without a vertex shader item.
  void GetShaderBlocks(int32_t mask_set, const Kt2ResourceItem** vs, const Kt2ResourceItem** ps) const;
  // 0 when the set has no vertex shader block (the mesh is not drawn).
  int32_t ApplyShaders(KtEnv* env, int32_t mask_set) const;
  void ApplyTextures(KtEnv* env, int32_t mask_set) const;
  void CallDrawCallback(KtEnv* env, int32_t mask_set, const uint8_t* user_data, int32_t user_data_size);
  int32_t Apply(KtEnv* env, int32_t mask_set, const uint8_t* user_data, int32_t user_data_size);

  // A copy under `name`, or the first free "<root>_dup_<n>" when null; null
  // when the model could not make it.
  Kt2ModelMaterial* Duplicate(const char* name);
  void SetDefaultShaders(int32_t mask_set);
  // The shader items mask set k draws with (null leaves the set without that
  // shader); its texture slots are worked out again at the next Finish.
  void SetShaders(int32_t mask_set, Kt2ModelVertexShader* vs, Kt2ModelPixelShader* ps);
  // Replaces the item of the sampler with that hash, or appends it (false
  // when all eight places are taken: nothing changes).
  bool SetTextureInfo(const char* sampler, Kt2ModelTextureInfo* info);
  bool SetTextureInfo(uint32_t sampler_hash, Kt2ModelTextureInfo* info);
  void UpdateSlotMap(int32_t mask_set);
  // Binds one texture to a sampler through the texture-information item
  // "<texture's block name>_info" (found or made), whose pattern list becomes
  // that texture alone; replaces the sampler's item or appends one (false
  // when all eight places are taken or the model cannot make the item). The
  // block form adds the block to the model first.
  bool SetTexture(uint32_t sampler_hash, Kt2ModelTexture* texture);
  bool SetTexture(const char* sampler, Kt2ModelTexture* texture);
  bool SetTexture(const char* sampler, const Kt2ResourceItem* texture_block);

  void SetDrawCallback(Kt2ModelMaterialDrawCallback callback);
  void SetDrawCallbackData(void* data) { callback_data_ = data; }

  uint32_t GetTextureCount() const { return texture_count_; }
  Kt2ModelTextureInfo* GetTextureInfo(uint32_t index) const { return index < texture_count_ ? infos_[index] : nullptr; }
  Kt2ModelTextureInfo* GetTextureInfoBySampler(const char* sampler) const;
  Kt2ModelTextureInfo* GetTextureInfoByHash(uint32_t sampler_hash) const;
  // The texture item of texture i's current pattern (null when it has none).
  Kt2ModelTexture* GetTexture(uint32_t index) const;
  uint32_t GetSamplerHash(uint32_t index) const { return index < texture_count_ ? sampler_hashes_[index] : 0; }
  uint8_t GetSlot(int32_t mask_set, uint32_t index) const {
    return mask_set >= 0 && mask_set < 2 && index < kMaxTextures ? slots_[mask_set][index] : kNoSlot;
  }
  Kt2ModelVertexShader* GetVertexShader(int32_t mask_set) const { return mask_set >= 0 && mask_set < 2 ? vs_[mask_set] : nullptr; }
  Kt2ModelPixelShader* GetPixelShader(int32_t mask_set) const { return mask_set >= 0 && mask_set < 2 ? ps_[mask_set] : nullptr; }
  uint32_t GetDefaultShaderBits() const { return default_bits_; }
  uint32_t GetPendingBits() const { return pending_bits_; }
  uint32_t IsChanged() const { return changed_; }
  uint32_t GetBlockValue(int32_t index) const { return index >= 0 && index < 2 ? block_values_[index] : 0; }
  Kt2ModelMaterial* GetSource() const { return source_; }
  Kt2ModelMaterial* GetNextDuplicate() const { return next_duplicate_; }
  // Linear filtering, wrap addressing.
  static const KtSamplerDesc& GetDefaultSamplerDesc();

 private:
  Kt2ModelVertexShader* vs_[2] = {nullptr, nullptr};
  Kt2ModelPixelShader* ps_[2] = {nullptr, nullptr};
  Kt2ModelTextureInfo* infos_[kMaxTextures] = {};
  uint32_t sampler_hashes_[kMaxTextures] = {};
  uint8_t slots_[2][kMaxTextures] = {};
  uint32_t texture_count_ = 0;
  uint32_t pending_bits_ = 0;
  uint32_t block_values_[2] = {0, 0};
  Kt2ModelMaterialDrawCallback callback_ = nullptr;
  void* callback_data_ = nullptr;
  uint32_t changed_ = 0;
  uint32_t default_bits_ = 0;
  Kt2ModelMaterial* source_ = nullptr;
  Kt2ModelMaterial* next_duplicate_ = nullptr;
};
