#pragma once
// Op::ModelAbstract: the engine model with what every rendering component of
// the game model relies on: per-material draw-slot tables (the copy of a
// material each component draws with), the current draw slot, the node-mask
// filter word handed to the scene trees (which pass draws which nodes), a
// blend override and the draw-parameter block handed to the draw.
// Op::ModelDefaultLayer: the mask group with the empty name.
#include <cstdint>

#include "kernel/engine_math.h"
#include "model/kt2_model.h"
#include "model_components/model_items.h"

class Kt2ModelScene;

namespace Op {

// Light view-projection matrices of the shadow cascades (the shadow server
// gives them; none by default).
class ShadowCascadeSource {
 public:
  virtual ~ShadowCascadeSource() = default;
  virtual uint32_t GetCascadeCount() const { return 0; }
  virtual void GetLightMatrix(uint32_t, KtMatrix*) const {}
};

struct ModelBlendOverride {
  float factor = 1.0f;
  int32_t reserved0 = 0;
  uint8_t reserved1[8] = {};
  int32_t enable = 1;
  int32_t source_colour = 4;
  int32_t destination_colour = 5;
  int32_t source_alpha = 4;
  int32_t destination_alpha = 5;
  uint8_t reserved2[12] = {};
};
static_assert(sizeof(ModelBlendOverride) == 48);

struct ModelDrawParams {
  enum : uint32_t {
    kShadowDepth = 0x1,
    kSea = 0x2,
    kSilhouette = 0x4,
    kMonitor = 0x8,
    kEdge = 0x10,
    kAoColour = 0x20,
    kLightMatrices = 0x40,
    kOffscreen = 0x80,
    kConcentration = 0x100,
    kBloom = 0x200,
    kProjectionMap = 0x400,
  };
  static constexpr uint32_t kLightMatrixCount = 2;
  int32_t hdr = 0;
  uint32_t pass_flags = 0;
  int32_t silhouette_mode = 0;
  int32_t pass_kind = 0;
  int32_t mask_mode = 0;
  int32_t blend_override_enabled = 0;
  ModelBlendOverride blend_override;
  KtMatrix light_matrices[kLightMatrixCount];
  int32_t user_value = 0;
};

class ModelAbstract : public Kt2Model {
 public:
  enum : uint32_t {
    kFilterMask0 = 0x1,
    kFilterMask1 = 0x2,
    kFilterShadowDepth = 0x4,
    kFilterEdge = 0x8,
    kFilterAllNodes = 0x10,
    kFilterSilhouette0 = 0x20,
    kFilterSilhouette1 = 0x40,
    kFilterConcentration = 0x80,
    kFilterConcentrationMask = 0x100,
    kFilterOffscreen = 0x200,
    kFilterProjectionMap = 0x400,
  };
  // The pass kind every draw record carries (draw word 5): 0 ordinary, 1 depth only, 2 edge.
  static constexpr int32_t kPassKindWord = 5;

  explicit ModelAbstract(Kt2IModelItemFactory* factory = ModelItemFactory::GetInstance(), uint32_t extra_kinds = 0);
  ~ModelAbstract() override;

  void Draw(int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) override;

  // One record per material, entry 0 the material; the material keeps a link to its record.
  virtual void CreateDrawSlotTables();
  virtual void DestroyDrawSlotTables();
  virtual void DrawBothSets(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size);
  virtual int32_t DrawAllNodes(const KtMatrix* extra);
  // The scene trees are told only when the slot changes.
  virtual void SetDrawSlot(uint32_t slot);
  virtual void ResetDrawSlot() { SetDrawSlot(0); }

  void FillDrawParams(ModelDrawParams* block, bool with_light_matrices, const ShadowCascadeSource* shadows) const;
  void SetBlendOverride(int32_t enabled, const ModelBlendOverride& block) {
    blend_override_enabled_ = enabled;
    blend_override_ = block;
  }
  void RefreshFilter();
  void ApplyFilter() { SetNodeMaskFilter(filter_); }
  void SetShadowDepthFilter(bool on) { _ModeFilter(kFilterShadowDepth, on); }
  void SetEdgeFilter(bool on) { _ModeFilter(kFilterEdge, on); }
  void SetSilhouetteFilter(bool on);
  void SetConcentrationFilter(bool on) { _BothFilter(kFilterConcentration, on); }
  void SetConcentrationMaskFilter(bool on) { _BothFilter(kFilterConcentrationMask, on); }
  void SetOffscreenFilter(bool on) { _BothFilter(kFilterOffscreen, on); }
  void SetProjectionMapFilter(bool on) { _BothFilter(kFilterProjectionMap, on); }

  uint32_t GetFilter() const { return filter_; }
  bool IsFilterLocked() const { return filter_locked_ != 0; }
  int32_t GetMaskMode() const { return mask_mode_; }
  void SetMaskMode(int32_t mode) { mask_mode_ = mode; }
  uint32_t GetCurrentDrawSlot() const { return draw_slot_; }
  uint32_t GetDrawSlotCount() const { return draw_slot_count_; }
  // The entries of every material table and the engine's mesh slot count together.
  void SetDrawSlotCount(uint32_t count) {
    draw_slot_count_ = count;
    SetDrawWord(3, count);
  }
  ModelDrawSlotRecord* GetDrawSlotRecord(uint32_t i) const { return i < record_count_ ? &records_[i] : nullptr; }
  void SetUserValue(int32_t value) { user_value_ = value; }
  int32_t GetNormalPass() const { return normal_pass_; }
  void SetNormalPass(int32_t on) { normal_pass_ = on; }
  int32_t GetComponentPass() const { return component_pass_; }
  void SetComponentPass(int32_t pass) { component_pass_ = pass; }

 private:
  void _ModeFilter(uint32_t bits, bool on);
  void _BothFilter(uint32_t bits, bool on);
  uint32_t _ModeBit() const;

  int32_t normal_pass_ = 1;
  uint32_t filter_ = 1;
  uint32_t draw_slot_ = 0;
  ModelDrawSlotRecord* records_ = nullptr;
  uint32_t record_count_ = 0;
  uint32_t draw_slot_count_ = 4;
  int32_t component_pass_ = 0;
  int32_t blend_override_enabled_ = 0;
  ModelBlendOverride blend_override_;
  int32_t mask_mode_ = 0;
  int32_t filter_locked_ = 0;
  int32_t user_value_ = 0;
};

// The mask group with the empty name: shown in mask set 1, hidden in set 0.
class ModelDefaultLayer {
 public:
  virtual ~ModelDefaultLayer() = default;
  // 1 when the scene has the group.
  virtual int32_t SetUp(Kt2ModelScene* scene);
  // The group's bit in that set, or -1 without the group.
  int32_t IsVisible(const Kt2ModelScene* scene, uint32_t set) const;
  void SetVisible(Kt2ModelScene* scene, uint32_t set, int32_t value);
  bool HasNode() const { return node_ >= 0; }
  int32_t GetNodeIndex() const { return node_; }
  void SetNodeIndex(int32_t index) { node_ = index; }

 private:
  int32_t node_ = -1;
};

}  // namespace Op
