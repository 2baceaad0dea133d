#include "model_components/model_ability_effect.h"

#include <cstdio>

#include "kernel/log.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/ability_effect_decal_mask.h"
#include "model_components/model.h"
#include "resource/resource_item.h"

namespace Op {
namespace {

// The parameter block of a type, with its defaults, as its own class.
std::unique_ptr<AbilityEffectDecalMaskParameter> MakeParameter(int32_t type) {
  switch (type) {
    case kAbilityEffectIce:
    case kAbilityEffectIceNoReflection: {
      auto p = std::make_unique<AbilityEffectIceParameter>();
      p->colour_ratio = KtVector{0.0f, 0.0f, 0.19f, 1.0f};
      return p;
    }
    case kAbilityEffectStone:
      return std::make_unique<AbilityEffectStoneParameter>();
    case kAbilityEffectSand:
      return std::make_unique<AbilityEffectSandParameter>();
    case kAbilityEffectFire:
      return std::make_unique<AbilityEffectFireParameter>();
    case kAbilityEffectMagma:
      return std::make_unique<AbilityEffectMagmaParameter>();
    default:
      return nullptr;
  }
}

uint32_t ParameterSize(int32_t type) {
  switch (type) {
    case kAbilityEffectIce:
    case kAbilityEffectIceNoReflection:
      return sizeof(AbilityEffectIceParameter);
    case kAbilityEffectStone:
      return sizeof(AbilityEffectStoneParameter);
    case kAbilityEffectSand:
      return sizeof(AbilityEffectSandParameter);
    case kAbilityEffectFire:
      return sizeof(AbilityEffectFireParameter);
    case kAbilityEffectMagma:
      return sizeof(AbilityEffectMagmaParameter);
    default:
      return 0;
  }
}

}  // namespace

const AbilityEffectVariantShaders& AbilityEffectVariantShaders::None() {
  static const AbilityEffectVariantShaders none;
  return none;
}

ModelAbilityEffect::ModelAbilityEffect(Model* model, int32_t first_draw_slot, int32_t draw_slots_per_effect)
    : model_(model), first_draw_slot_(first_draw_slot), draw_slots_per_effect_(draw_slots_per_effect) {}

ModelAbilityEffect::~ModelAbilityEffect() = default;

void ModelAbilityEffect::SetSlots(const Slot* slots, int32_t count) {
  for (int32_t i = 0; i < kSlotCount; ++i) slots_[i] = slots != nullptr && i < count ? slots[i] : Slot{};
}

void ModelAbilityEffect::SetSlotsFromModel() {
  Slot slots[kSlotCount];
  const auto* material = model_ != nullptr && model_->GetMaterialCount() > 0
                             ? dynamic_cast<const ModelMaterial*>(model_->GetMaterial(0))
                             : nullptr;
  if (material != nullptr) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
      const ModelMaterial::AbilityEffect& e = material->GetAbilityEffect(uint32_t(i));
      slots[i] = Slot{e.id, e.kind};
    }
  }
  SetSlots(slots, kSlotCount);
}

bool ModelAbilityEffect::CreateEffects(const Slot slots[kSlotCount], std::unique_ptr<AbilityEffect> out[kSlotCount],
                                       const bool* mask) {
  bool any = false;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (mask != nullptr && !mask[i]) continue;
    out[i] = MakeAbilityEffect(slots[i].type);
    any = any || out[i] != nullptr;
  }
  return any;
}

bool ModelAbilityEffect::SetEffect(int32_t type, std::unique_ptr<AbilityEffect> effect) {
  const int32_t i = FindSlot(type);
  return i >= 0 && SetEffectAt(i, std::move(effect));
}

bool ModelAbilityEffect::SetEffectAt(int32_t i, std::unique_ptr<AbilityEffect> effect) {
  if (i < 0 || i >= kSlotCount) return false;
  // The replaced effect must not stay selected.
  if (effects_[i] != nullptr && (active_ == effects_[i].get() || pending_ == effects_[i].get())) Stop();
  effects_[i] = std::move(effect);
  return true;
}

int32_t ModelAbilityEffect::FindSlot(int32_t type) const {
  if (type == kAbilityEffectNone) return -1;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i].type == type) return i;
  }
  return -1;
}

int32_t ModelAbilityEffect::GetTypeOfEffect(const AbilityEffect* effect) const {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (effect != nullptr && effects_[i].get() == effect) return slots_[i].type;
  }
  return kAbilityEffectNone;
}

void ModelAbilityEffect::SetEffectColour(int32_t i, const KtVector& value) {
  for (int32_t s = 0; s < kSlotCount; ++s) {
    if (auto* coloured = dynamic_cast<AbilityEffectColours*>(effects_[s].get())) coloured->SetColour(i, value);
  }
}

AbilityEffect* ModelAbilityEffect::Select(int32_t type) {
  const int32_t i = FindSlot(type);
  if (i < 0) return nullptr;
  pending_ = effects_[i].get();
  return pending_;
}

void ModelAbilityEffect::RequestStart(int32_t set_index, int32_t phase, float rate) {
  command_ = kCommandStart;
  command_set_index_ = set_index;
  command_phase_ = phase;
  command_rate_ = rate;
}

void ModelAbilityEffect::RequestStop() { command_ = kCommandStop; }

void ModelAbilityEffect::_SelectDrawSlot(int32_t slot, int32_t depth, int32_t edge, int32_t colour) {
  selected_draw_slot_ = slot;
  pass_slots_[kPassDepth] = depth;
  pass_slots_[kPassEdge] = edge;
  pass_slots_[kPassColour] = colour;
  if (model_ == nullptr) return;
  // The variants of an effect slot exist only on a model with room for them
  // (45 draw slots); the game model has 9. Selecting a slot past them would
  // draw nothing at all: the model keeps its own materials instead, and the
  // effect's constants still reach shaders that read them.
  if (slot < 0 || uint32_t(slot) >= model_->GetDrawSlotCount()) {
    if (!slot_refusal_logged_) {
      slot_refusal_logged_ = true;
      KtLog(KtLogLevel::kInfo, "model: ability effect draw slot %d is past the model's %u; it keeps its materials",
            slot, model_->GetDrawSlotCount());
    }
    model_->SetDrawSlot(0);
    return;
  }
  model_->SetDrawSlot(uint32_t(slot));
}

void ModelAbilityEffect::StartEffect(int32_t set_index, int32_t phase, float rate) {
  if (pending_ != nullptr) {
    active_ = pending_;
    pending_ = nullptr;
  }
  if (active_ == nullptr) return;
  const int32_t d = FindSlot(active_->GetType());
  if (d >= 0) {
    const int32_t slot = GetDrawSlot(d);
    switch (slots_[d].mode) {
      case 1:
        _SelectDrawSlot(slot, slot, slot, slot);
        break;
      case 2:
        _SelectDrawSlot(slot, 0, 0, slot);
        break;
      default:
        _SelectDrawSlot(slot, 0, 0, 0);
        break;
    }
  } else {
    _SelectDrawSlot(0, 0, 0, 0);
  }
  active_->Start(set_index, phase, rate);
}

void ModelAbilityEffect::StartWithParameter(int32_t set_index, int32_t phase, const AbilityEffectParameter* block,
                                            uint32_t size, float rate) {
  AbilityEffect* effect = GetCurrent();
  if (effect == nullptr) return;
  effect->SetParameter(block, size);
  StartEffect(set_index, phase, rate);
}

void ModelAbilityEffect::Start(int32_t set_index, int32_t phase, const KtVector& centre, const KtVector& half_extents,
                               const KtVector& scale, float rate) {
  AbilityEffect* effect = GetCurrent();
  if (effect == nullptr) return;
  std::unique_ptr<AbilityEffectDecalMaskParameter> block = MakeParameter(effect->GetType());
  if (block == nullptr) return;
  block->type = effect->GetType();
  block->half_extents = half_extents;
  block->corner1 = KtVector{centre.x - half_extents.x * scale.x, centre.y - half_extents.y * scale.y,
                            centre.z - half_extents.z * scale.z, centre.w};
  block->corner2 = KtVector{centre.x + half_extents.x * scale.x, centre.y + half_extents.y * scale.y,
                            centre.z + half_extents.z * scale.z, centre.w};
  block->scale = scale;
  block->tiling = 1.0f;
  block->size = 1.0f;
  StartWithParameter(set_index, phase, block.get(), ParameterSize(effect->GetType()), rate);
}

void ModelAbilityEffect::StartAtNode(int32_t set_index, int32_t phase, int32_t node, const KtVector& half_extents,
                                     const KtVector& scale, float rate) {
  AbilityEffect* effect = GetCurrent();
  if (effect == nullptr) return;
  effect->Attach(model_, node);
  KtVector centre{0.0f, 0.0f, 0.0f, 1.0f};
  const Kt2ModelSceneTree* tree = model_ != nullptr && model_->GetSceneTreeCount() > 0 ? model_->GetSceneTree(0)
                                                                                       : nullptr;
  const Kt2ModelSceneTreeNode* n = tree != nullptr && node >= 0 ? tree->GetNode(uint32_t(node)) : nullptr;
  if (n != nullptr && n->world != nullptr) {
    centre = KtVector{n->world->m[3][0], n->world->m[3][1], n->world->m[3][2], n->world->m[3][3]};
  }
  Start(set_index, phase, centre, half_extents, scale, rate);
}

void ModelAbilityEffect::Stop() {
  if (active_ != nullptr) active_->ResetPlayback();
  if (pending_ != nullptr) pending_->ResetPlayback();
  active_ = nullptr;
  pending_ = nullptr;
  selected_draw_slot_ = 0;
  pass_slots_[0] = pass_slots_[1] = pass_slots_[2] = 0;
  if (model_ != nullptr) model_->SetDrawSlot(0);
  command_ = kCommandNone;
}

void ModelAbilityEffect::SetPaused(bool paused) {
  if (active_ != nullptr) active_->SetPaused(paused);
}

void ModelAbilityEffect::Update() {
  if (GetCurrent() != nullptr) {
    const int32_t command = command_;
    command_ = kCommandNone;
    if (command == kCommandStart) StartEffect(command_set_index_, command_phase_, command_rate_);
    if (command == kCommandStop) Stop();
  }
  // A paused effect reports 0 as well; only one that has ended is stopped.
  if (active_ != nullptr && active_->Update() == 0 && !active_->IsPaused()) Stop();
}

void ModelAbilityEffect::Draw() {
  if (active_ != nullptr) active_->Draw();
}

int32_t ModelAbilityEffect::SetUpMaterials() {
  if (model_ == nullptr) return 0;
  int32_t made = 0;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    const int32_t type = slots_[i].type;
    if (GetAbilityEffectTypeNames(type) == nullptr || FindSlot(type) != i) continue;
    for (uint32_t m = 0; m < model_->GetMaterialCount(); ++m) {
      const ModelDrawSlotRecord* record = model_->GetDrawSlotRecord(m);
      ModelMaterial* material = record != nullptr ? record->Get(0) : nullptr;
      if (material != nullptr) made += CreateMaterialVariants(GetDrawSlot(i), type, material, slots_[i].mode);
    }
  }
  return made;
}

int32_t ModelAbilityEffect::CreateMaterialVariants(int32_t first_slot, int32_t type, ModelMaterial* material,
                                                   int32_t variant_mode) {
  const AbilityEffectTypeNames* names = GetAbilityEffectTypeNames(type);
  ModelDrawSlotRecord* record = material != nullptr ? material->GetDrawSlotLink() : nullptr;
  if (model_ == nullptr || names == nullptr || record == nullptr || first_slot <= 0) return 0;
  // Every variant's slot must lie in the table: a model without room gets none.
  if (uint32_t(first_slot + draw_slots_per_effect_) > record->GetCount()) return 0;
  if (record->table[first_slot] != nullptr) return 0;
  int32_t variants[4] = {0, -1, -1, -1};
  if (variant_mode == 2) {
    variants[1] = 4;
  } else if (variant_mode != 0) {
    variants[1] = 2, variants[2] = 3, variants[3] = 4;
  }
  const Kt2ResourceItem* block = material->GetResource();
  const char* base_name = block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)";
  int32_t made = 0;
  for (int32_t v : variants) {
    if (v < 0) continue;
    ModelMaterial* source = material;
    if (v >= 2 && record->Get(uint32_t(v - 1)) != nullptr) source = record->Get(uint32_t(v - 1));
    char name[256];
    std::snprintf(name, sizeof(name), "%s%s%s", base_name, names->material_suffix, GetAbilityEffectPassSuffix(v));
    ModelMaterial* copy = ModelMaterial::Duplicate(source, name);
    if (copy == nullptr) continue;
    const Kt2ResourceItem* vs = nullptr;
    const Kt2ResourceItem* ps = nullptr;
    if (variant_shaders_->GetShaders(type, v, &vs, &ps)) {
      Kt2ModelVertexShader* vs_item = vs != nullptr ? model_->AddVertexShader(vs, 0) : nullptr;
      Kt2ModelPixelShader* ps_item = ps != nullptr ? model_->AddPixelShader(ps, 0) : nullptr;
      copy->SetShaders(0, vs_item, ps_item);
      copy->SetShaders(1, vs_item, ps_item);
      copy->Finish();
    }
    record->table[first_slot + (v == 0 ? 0 : v - 1)] = copy;
    ++made;
  }
  return made;
}

void ModelAbilityEffect::SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) const {
  if (active_ != nullptr && active_->IsPlaying()) active_->SetShaderConstants(env, pass_flags, mask_set);
}

void ModelAbilityEffect::SetDecalConstants(KtEnv* env, int32_t mask_set, const KtMatrix& world) const {
  if (active_ != nullptr && active_->IsPlaying()) active_->SetDecalConstants(env, mask_set, world);
}

}  // namespace Op
