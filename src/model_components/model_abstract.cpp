#include "model_components/model_abstract.h"

#include <new>

#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model_scene.h"

namespace Op {

ModelAbstract::ModelAbstract(Kt2IModelItemFactory* factory, uint32_t extra_kinds) : Kt2Model(factory, extra_kinds) {
  SetDrawWord(4, 0);
}

ModelAbstract::~ModelAbstract() { DestroyDrawSlotTables(); }

uint32_t ModelAbstract::_ModeBit() const {
  return mask_mode_ == 0 ? uint32_t(kFilterMask0) : mask_mode_ == 1 ? uint32_t(kFilterMask1) : 0u;
}

void ModelAbstract::RefreshFilter() {
  if (filter_locked_ != 0) return;
  // Mask modes other than 0 and 1 keep both normal bits as they are.
  if (mask_mode_ == 0) filter_ = (filter_ | kFilterMask0) & ~kFilterMask1;
  if (mask_mode_ == 1) filter_ = (filter_ | kFilterMask1) & ~kFilterMask0;
  ApplyFilter();
}

void ModelAbstract::Draw(int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
  RefreshFilter();
  Kt2Model::Draw(mask_set, extra, user_data, user_data_size);
}

// Passes of the mask mode's nodes (shadow depth, edge, silhouette) hand the
// mode's bit back when they end.
void ModelAbstract::_ModeFilter(uint32_t bits, bool on) {
  if (on) {
    filter_ = (filter_ & ~(kFilterMask0 | kFilterMask1)) | bits;
    filter_locked_ = 1;
  } else {
    filter_ = (filter_ & ~bits) | _ModeBit();
    filter_locked_ = 0;
  }
  ApplyFilter();
}

// Passes over every node hand back both normal bits.
void ModelAbstract::_BothFilter(uint32_t bits, bool on) {
  if (on) {
    filter_ = (filter_ & ~(kFilterMask0 | kFilterMask1)) | bits;
    filter_locked_ = 1;
  } else {
    filter_ = (filter_ & ~bits) | kFilterMask0 | kFilterMask1;
    filter_locked_ = 0;
  }
  ApplyFilter();
}

void ModelAbstract::SetSilhouetteFilter(bool on) {
  if (on) {
    const uint32_t bit = mask_mode_ == 0 ? uint32_t(kFilterSilhouette0) : mask_mode_ == 1 ? uint32_t(kFilterSilhouette1) : 0u;
    _ModeFilter(bit, true);
  } else {
    _ModeFilter(kFilterSilhouette0 | kFilterSilhouette1, false);
  }
}

void ModelAbstract::CreateDrawSlotTables() {
  DestroyDrawSlotTables();
  const uint32_t n = GetMaterialCount();
  if (n == 0) return;
  records_ = new (std::nothrow) ModelDrawSlotRecord[n];
  if (records_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for the draw slots of %u materials", n);
    return;
  }
  record_count_ = n;
  for (uint32_t i = 0; i < n; ++i) {
    records_[i].table = draw_slot_count_ != 0 ? new (std::nothrow) ModelMaterial*[draw_slot_count_]() : nullptr;
    if (records_[i].table == nullptr) {
      KtLog(KtLogLevel::kError, "model: no memory for the draw slots of material %u", i);
      continue;
    }
    records_[i].length_word = draw_slot_count_ * 2 + 1;
    auto* material = dynamic_cast<ModelMaterial*>(GetMaterial(i));
    if (material == nullptr) continue;
    records_[i].table[0] = material;
    material->SetDrawSlotLink(&records_[i]);
  }
}

void ModelAbstract::DestroyDrawSlotTables() {
  for (uint32_t i = 0; i < record_count_; ++i) {
    if (auto* material = dynamic_cast<ModelMaterial*>(GetMaterial(i)); material != nullptr) {
      if (material->GetDrawSlotLink() == &records_[i]) material->SetDrawSlotLink(nullptr);
    }
  }
  delete[] records_;
  records_ = nullptr;
  record_count_ = 0;
}

void ModelAbstract::DrawBothSets(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
  DrawMaskSet1(extra, user_data, user_data_size);
  DrawMaskSet0(extra, user_data, user_data_size);
}

int32_t ModelAbstract::DrawAllNodes(const KtMatrix* extra) {
  filter_ = (filter_ & ~(kFilterMask0 | kFilterMask1)) | kFilterAllNodes;
  ApplyFilter();
  SetDrawWord(kPassKindWord, 1);
  filter_locked_ = 1;
  DrawMaskSet1(extra, nullptr, 0);
  filter_locked_ = 0;
  SetDrawWord(kPassKindWord, 0);
  filter_ = (filter_ & ~kFilterAllNodes) | kFilterMask0 | kFilterMask1;
  ApplyFilter();
  return 0;
}

void ModelAbstract::SetDrawSlot(uint32_t slot) {
  if (slot == draw_slot_) return;
  draw_slot_ = slot;
  Kt2Model::SetDrawSlot(slot);
}

// The block holds two light matrices: a shadow source with more cascades
// gives its first two.
void ModelAbstract::FillDrawParams(ModelDrawParams* block, bool with_light_matrices,
                                   const ShadowCascadeSource* shadows) const {
  *block = ModelDrawParams{};
  for (KtMatrix& m : block->light_matrices) MatrixIdentity(&m);
  block->mask_mode = mask_mode_;
  block->blend_override_enabled = blend_override_enabled_;
  if (blend_override_enabled_ != 0) block->blend_override = blend_override_;
  if (with_light_matrices && (block->pass_flags & ModelDrawParams::kLightMatrices) == 0 && shadows != nullptr) {
    uint32_t count = shadows->GetCascadeCount();
    if (count > ModelDrawParams::kLightMatrixCount) count = ModelDrawParams::kLightMatrixCount;
    for (uint32_t i = 0; i < count; ++i) shadows->GetLightMatrix(i, &block->light_matrices[i]);
    block->pass_flags |= ModelDrawParams::kLightMatrices;
  }
  block->user_value = user_value_;
}

int32_t ModelDefaultLayer::SetUp(Kt2ModelScene* scene) {
  int32_t found = 0;
  const int32_t group = scene != nullptr ? scene->FindNode("", &found) : -1;
  if (found == 0 || group < 0) {
    node_ = -1;
    return 0;
  }
  node_ = group;
  if (scene->GetNodeMask(uint32_t(group), 1) == 0) scene->SetNodeMask(uint32_t(group), 1, 1);
  if (scene->GetNodeMask(uint32_t(group), 0) != 0) scene->SetNodeMask(uint32_t(group), 0, 0);
  return 1;
}

int32_t ModelDefaultLayer::IsVisible(const Kt2ModelScene* scene, uint32_t set) const {
  if (node_ < 0 || scene == nullptr) return -1;
  return int32_t(scene->GetNodeMask(uint32_t(node_), set));
}

void ModelDefaultLayer::SetVisible(Kt2ModelScene* scene, uint32_t set, int32_t value) {
  if (node_ < 0 || scene == nullptr) return;
  scene->SetNodeMask(uint32_t(node_), set, value);
}

}  // namespace Op
