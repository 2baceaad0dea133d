#pragma once
// The game's model items and the item factory that makes them in place of
// five of the engine's: the game material (shader names per pass, rim
// lights, toon and AO flags, enable flags, ability-effect and
// vertex-animation settings), the scene with its model version, the
// collision mesh with its map collision parameter, and the game's scene tree
// and texture information (model_scene_tree.h).
#include <cstdint>
#include <typeinfo>

#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model_scene.h"
#include "model_components/shader_parameter_cache.h"

namespace Op {

class ModelMaterial;

// A material's draw-slot record: entry 0 the material, entry k the copy
// component k draws with (owned table; length word = count x 2 + 1).
struct ModelDrawSlotRecord {
  ModelMaterial** table = nullptr;
  uint32_t length_word = 0;
  ModelDrawSlotRecord() = default;
  ~ModelDrawSlotRecord() { delete[] table; }
  ModelDrawSlotRecord(const ModelDrawSlotRecord&) = delete;
  ModelDrawSlotRecord& operator=(const ModelDrawSlotRecord&) = delete;
  uint32_t GetCount() const { return length_word >> 1; }
  ModelMaterial* Get(uint32_t k) const { return k < GetCount() ? table[k] : nullptr; }
};

// Final: AsGameMaterial tells one by its exact type.
class ModelMaterial final : public Kt2ModelMaterial, public Shader::ParameterCache {
 public:
  static constexpr uint32_t kShaderPairs = 8;
  static constexpr uint32_t kAbilityRecords = 4;
  static constexpr uint32_t kParameterSlots = 19;
  enum : uint32_t {
    kRimLight = 0x1,
    kShadowCopy = 0x2,
    kAoColor = 0x100,
    kToon = 0x400,
    kRimLight2 = 0x800,
    kToonHatching = 0x2000,
    kDefaultEnable = 0x101C,
  };
  struct AbilityEffect {
    int32_t id = -1;
    int32_t kind = -1;
    const char* first[5] = {};
    const char* second[5] = {};
    uint32_t first_hash[5] = {1, 1, 1, 1, 1};
    uint32_t second_hash[5] = {1, 1, 1, 1, 1};
  };

  ModelMaterial() : Shader::ParameterCache(kParameterSlots) {}

  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  virtual void ResetAnimatedValues();

  const char* GetVertexShaderName(uint32_t pair) const { return pair < kShaderPairs ? vertex_names_[pair] : nullptr; }
  const char* GetPixelShaderName(uint32_t pair) const { return pair < kShaderPairs ? pixel_names_[pair] : nullptr; }
  uint32_t GetVertexShaderHash(uint32_t pair) const { return pair < kShaderPairs ? vertex_hashes_[pair] : 0; }
  uint32_t GetPixelShaderHash(uint32_t pair) const { return pair < kShaderPairs ? pixel_hashes_[pair] : 0; }
  uint32_t GetFlags() const { return flags_; }
  bool HasFlag(uint32_t bits) const { return (flags_ & bits) != 0; }
  void SetFlag(uint32_t bits, bool on) { flags_ = on ? flags_ | bits : flags_ & ~bits; }
  void SetShadowCopyMark(bool on) { SetFlag(kShadowCopy, on); }
  const float* GetRimColour(int32_t which) const { return which == 0 ? rim_[0] : rim_[1]; }
  float GetRimIntensity(int32_t which) const { return rim_intensity_[which == 0 ? 0 : 1]; }
  int32_t GetPointLightCount() const { return point_lights_; }
  int32_t GetThirdEnableValue() const { return third_enable_; }
  int32_t GetInfluenceId() const { return influence_id_; }
  uint32_t GetInfluenceMask() const { return influence_mask_; }
  float GetBinaryThreshold() const { return binary_threshold_; }
  int32_t GetVertexAnimationType() const { return vertex_animation_type_; }
  int32_t GetEdgeComputeType() const { return edge_compute_type_; }
  const AbilityEffect& GetAbilityEffect(uint32_t r) const { return ability_[r < kAbilityRecords ? r : 0]; }
  int32_t GetAbilityConfig(uint32_t i) const { return i < 4 ? ability_config_[i] : -1; }
  float GetDefaultSpecular(int32_t which) const { return default_specular_[which == 0 ? 0 : 1]; }
  // A copy of `source` under `name` (null: the engine picks "<name>_dup_<n>")
  // sharing its draw-slot record; null when the model could not make it.
  static ModelMaterial* Duplicate(ModelMaterial* source, const char* name);
  ModelMaterial* GetBaseMaterial() const { return base_material_; }
  ModelMaterial* GetShadowCopy() const { return shadow_copy_; }
  void SetShadowCopy(ModelMaterial* copy) { shadow_copy_ = copy; }
  // These four go to the material, its shadow copy and every copy of its draw-slot record.
  void SetToonTextureSelect(int32_t select);
  void SetFirstToonTexture(const Kt2ModelTexture* texture);
  void SetSecondToonTexture(const Kt2ModelTexture* texture);
  void SetThirdTexture(const Kt2ModelTexture* texture);
  int32_t GetToonTextureSelect() const { return toon_select_; }
  // The second toon texture when the select is 1, else the first.
  const Kt2ModelTexture* GetToonTexture() const { return toon_select_ == 1 ? toon_[1] : toon_[0]; }
  const Kt2ModelTexture* GetFirstToonTexture() const { return toon_[0]; }
  const Kt2ModelTexture* GetSecondToonTexture() const { return toon_[1]; }
  const Kt2ModelTexture* GetThirdTexture() const { return third_texture_; }
  ModelDrawSlotRecord* GetDrawSlotLink() const { return draw_slot_link_; }
  void SetDrawSlotLink(ModelDrawSlotRecord* record) { draw_slot_link_ = record; }

  // The values the world sets on every material of a model (Op::Model's
  // material-wide setters) and the draw hooks read.
  const float* GetFirstColour() const { return first_colour_; }
  const float* GetSecondColour() const { return second_colour_; }
  // Component 0-3 of the first colour, 0-2 of the second; others are ignored.
  void SetFirstColour(uint32_t component, float value) {
    if (component < 4) first_colour_[component] = value;
  }
  void SetSecondColour(uint32_t component, float value) {
    if (component < 3) second_colour_[component] = value;
  }
  void SetRimColour(int32_t which, const float (&colour)[4]);
  void SetRimColour(int32_t which, uint32_t component, float value) {
    if (component < 4) rim_[which == 0 ? 0 : 1][component] = value;
  }
  void SetRimIntensity(int32_t which, float value) { rim_intensity_[which == 0 ? 0 : 1] = value; }
  void ResetRimColour(int32_t which);
  void ResetRimIntensity(int32_t which) { rim_intensity_[which == 0 ? 0 : 1] = default_rim_intensity_[which == 0 ? 0 : 1]; }
  void SetBinaryThreshold(float value) { binary_threshold_ = value; }
  float GetBinaryFadeThreshold() const { return binary_fade_threshold_; }
  void SetBinaryFadeThreshold(float value) { binary_fade_threshold_ = value; }
  // Null: the default set's black texture.
  const Kt2ModelTexture* GetBinaryFadeTexture() const { return binary_fade_texture_; }
  void SetBinaryFadeTexture(const Kt2ModelTexture* texture) { binary_fade_texture_ = texture; }
  float GetTransparencyFadeAlpha() const { return transparency_fade_alpha_; }
  void SetTransparencyFadeAlpha(float value) { transparency_fade_alpha_ = value; }
  // Specular power (0) and intensity (1): the engine material's values as
  // read until set.
  float GetSpecular(int32_t which) const { return specular_[which == 0 ? 0 : 1]; }
  void SetSpecular(int32_t which, float value) { specular_[which == 0 ? 0 : 1] = value; }
  // The two animated values of entry 0 of the light table.
  float GetLightAnimationValue(int32_t which) const { return light_values_[which == 0 ? 0 : 1]; }
  void SetLightAnimationValues(float first, float second) {
    light_values_[0] = first;
    light_values_[1] = second;
  }

 private:
  void _Reset();
  void _ReadAbilityEffects(const Kt2ResourceItem* resource);

  const char* vertex_names_[kShaderPairs] = {};
  const char* pixel_names_[kShaderPairs] = {};
  uint32_t vertex_hashes_[kShaderPairs] = {};
  uint32_t pixel_hashes_[kShaderPairs] = {};
  uint32_t flags_ = 0;
  float rim_[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
  float rim_intensity_[2] = {1.0f, 1.0f};
  float default_rim_[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
  float default_rim_intensity_[2] = {1.0f, 1.0f};
  float default_specular_[2] = {2.0f, 1.0f};
  int32_t third_enable_ = 0;
  float first_colour_[4] = {1, 1, 1, 1};
  float second_colour_[3] = {1, 1, 1};
  int32_t point_lights_ = 0;
  int32_t influence_id_ = 0;
  uint32_t influence_mask_ = 0;
  float binary_threshold_ = 0.5f;
  AbilityEffect ability_[kAbilityRecords];
  int32_t ability_config_[4] = {-1, -1, -1, -1};
  int32_t vertex_animation_type_ = -1;
  int32_t edge_compute_type_ = 0;
  ModelDrawSlotRecord* draw_slot_link_ = nullptr;
  ModelMaterial* shadow_copy_ = nullptr;
  ModelMaterial* base_material_ = nullptr;
  const Kt2ModelTexture* toon_[2] = {};
  const Kt2ModelTexture* third_texture_ = nullptr;
  int32_t toon_select_ = 0;
  float specular_[2] = {2.0f, 1.0f};
  float binary_fade_threshold_ = 0.0f;
  const Kt2ModelTexture* binary_fade_texture_ = nullptr;
  float transparency_fade_alpha_ = 1.0f;
  float light_values_[2] = {0.0f, 0.0f};

  template <typename F>
  void _Propagate(F&& set);
};

// The game's material behind an engine one, or null: what a dynamic_cast
// gives, told by the exact type (the class is final), for the draw hooks that
// ask it of every draw.
inline const ModelMaterial* AsGameMaterial(const Kt2ModelMaterial* material) {
  return material != nullptr && typeid(*material) == typeid(ModelMaterial) ? static_cast<const ModelMaterial*>(material)
                                                                          : nullptr;
}

class ModelScene : public Kt2ModelScene {
 public:
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  int32_t GetVersion() const { return version_; }

 private:
  int32_t version_ = 0;
};

// Its mesh leaves can be grouped into cells of its own (16 leaves a cell,
// 16 cells a cell above, up to one root) that carry the mesh's group.
class ModelCollisionMesh : public Kt2ModelCollisionMesh {
 public:
  ~ModelCollisionMesh() override { ReleaseCells(); }
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  int32_t GetMapCollisionParameter() const { return map_collision_parameter_; }
  // The stage's queries read the surface kind from the map collision parameter.
  uint32_t GetFlags() const override { return uint32_t(map_collision_parameter_); }
  int32_t GetGroup() const { return group_; }
  int32_t GetAppliedGroup() const { return applied_group_; }
  // The applied group := g, given to the root cell, whose parent chain is marked.
  void SetGroup(int32_t g);
  // The same with the stored group.
  void ApplyGroup();
  void SetStoredGroup(int32_t g) { group_ = g; }
  void CaptureTransform(const KtMatrix& transform) {
    transform_ = transform;
    transform_valid_ = 1;
  }
  // Null when the mesh has no leaves or no memory could be had.
  KtCollisionTreeNode* BuildCells();
  void ReleaseCells();
  KtCollisionTreeNode* GetRootCell() const { return root_; }
  // Levels of cells between the leaves and the root (1 up to 256 leaves).
  uint32_t GetLevelCount() const { return level_count_; }
  uint32_t GetLevelCellCount(uint32_t level) const { return level < level_count_ ? level_sizes_[level] : 0; }
  KtCollisionTreeNode* GetLevelCell(uint32_t level, uint32_t i) const {
    return level < level_count_ && i < level_sizes_[level] ? &levels_[level][i] : nullptr;
  }

 private:
  static constexpr uint32_t kMaxLevels = 8;
  int32_t transform_valid_ = 0;
  int32_t group_ = 1;
  int32_t applied_group_ = 1;
  KtMatrix transform_ = {};
  KtCollisionTreeNode* root_ = nullptr;
  KtCollisionTreeNode* levels_[kMaxLevels] = {};
  uint32_t level_sizes_[kMaxLevels] = {};
  uint32_t level_count_ = 0;
  int32_t map_collision_parameter_ = 0;
};

class ModelItemFactory : public Kt2ModelItemFactory {
 public:
  // The one process-wide factory every game model is made with.
  static ModelItemFactory* GetInstance();

  Kt2ModelTextureInfo* CreateTextureInfo() override;
  Kt2ModelScene* CreateScene() override;
  Kt2ModelMaterial* CreateMaterial() override;
  Kt2ModelSceneTree* CreateSceneTree() override;
  Kt2ModelCollisionMesh* CreateCollisionMesh() override;
};

// The text a pointer word of an attribute names: null for a null word or one
// that does not point at a terminated text inside the item's own data.
const char* AttributeText(const Kt2ResourceItem* item, const uint8_t* word);

}  // namespace Op
