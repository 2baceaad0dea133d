#include "model_components/model_outline.h"

#include <cmath>
#include <cstdio>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "model/kt2_model_scene.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "model_components/model_scene_tree.h"
#include "resource/game_shader_set.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/resource_item.h"

namespace Op {

namespace {

constexpr float kPi = 3.14159265358979f;

// Formats, shader search pair and copy flags per component index (0 unused).
struct CopyRule {
  const char* format;
  int32_t search_pair;  // -1: built-in shaders only
  uint32_t flags;
};
constexpr CopyRule kCopyRules[10] = {
    {nullptr, -1, 0},
    {"%s(ShadowDepth)", 3, kCopyShadowDepth},
    {"%s(Edge)", 4, kCopyShadowDepth},
    {"%s(AOColor)", 5, 0},
    {"%s(Silhoette)", -1, kCopySilhouette},
    {"%s(Offscreen)", -1, kCopyOffscreen},
    {"%s(Concentration)", -1, kCopyConcentration},
    {"%s(BloomNdr)", -1, kCopyBloom},
    {"%s(ProjectionMap)", -1, kCopyProjectionMap},
    {nullptr, -1, 0},
};

Kt2ModelVertexShader* AddVs(Model& model, const Kt2ResourceItem* block) {
  return block != nullptr ? model.AddVertexShader(block, 0) : nullptr;
}
Kt2ModelPixelShader* AddPs(Model& model, const Kt2ResourceItem* block) {
  return block != nullptr ? model.AddPixelShader(block, 0) : nullptr;
}

// Blend on target 0 from a stored block (enable, four factors, add).
void SetBlend(KtEnv* env, int32_t enable, int32_t s, int32_t d, int32_t sa, int32_t da) {
  env->SetBlendEnable(0, enable);
  env->SetBlendFactor(s, d, sa, da);
  env->SetBlendOp(0, 0);
}

}  // namespace

const char* ComponentCopyName(uint32_t k, const ModelMaterial& source, char* buffer, uint32_t size) {
  const Kt2ResourceItem* block = source.GetResource();
  const char* name = block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)";
  const char* format = k < 10 && kCopyRules[k].format != nullptr ? kCopyRules[k].format : "%s";
  // snprintf cuts a long name to the buffer instead of writing past it.
  std::snprintf(buffer, size, format, name);
  return buffer;
}

ModelMaterial* MakeComponentCopy(Model& model, uint32_t k, ModelMaterial* material, const ModelNodeRecord* node,
                                 const ModelShader* shaders) {
  if (material == nullptr || k == 0 || k >= Model::kDrawSlots) return nullptr;
  ModelDrawSlotRecord* record = material->GetDrawSlotLink();
  if (record == nullptr || k >= record->GetCount()) return nullptr;
  if (record->table[k] != nullptr) return record->table[k];
  ModelMaterial* source = material->HasFlag(ModelMaterial::kShadowCopy) && material->GetBaseMaterial() != nullptr
                              ? material->GetBaseMaterial()
                              : material;
  char name[256];
  ComponentCopyName(k, *source, name, sizeof(name));
  ModelMaterial* copy = ModelMaterial::Duplicate(source, name);
  if (copy == nullptr) return nullptr;
  record->table[k] = copy;

  const CopyRule& rule = kCopyRules[k];
  const Kt2ResourceItem* vs = nullptr;
  const Kt2ResourceItem* ps = nullptr;
  if (rule.search_pair >= 0 && shaders != nullptr) {
    vs = shaders->FindShader(kKt2TypeVertexShader, material->GetVertexShaderHash(uint32_t(rule.search_pair)));
    ps = shaders->FindShader(kKt2TypePixelShader, material->GetPixelShaderHash(uint32_t(rule.search_pair)));
  }
  const bool source_textured = source->GetTextureCount() > 0;
  bool slot0 = true;
  switch (k) {
    case kComponentEdge:
      if (vs == nullptr) vs = GetGameVertexShader(copy->GetEdgeComputeType() == 1 ? 3 : 1);
      if (ps == nullptr) ps = GetGamePixelShader(1);
      break;
    case kComponentAoColor:
      if (vs == nullptr) vs = GetGameVertexShader(2);
      if (ps == nullptr) ps = GetGamePixelShader(material->HasFlag(ModelMaterial::kAoColor) ? 2 : 3);
      slot0 = false;
      if (material->HasFlag(ModelMaterial::kAoColor)) model.GetAOColor().used = 1;
      break;
    case kComponentSilhouette:
      vs = GetGameVertexShader(0);
      ps = GetGamePixelShader(0);
      break;
    case kComponentOffscreen:
      vs = GetGameVertexShader(source_textured ? 6 : 5);
      ps = GetGamePixelShader(source_textured ? 8 : 7);
      break;
    case kComponentConcentration: {
      const bool textured = copy->GetTextureCount() > 0;
      vs = GetGameVertexShader(textured ? 8 : 7);
      ps = GetGamePixelShader(textured ? (model.GetConcentration().light_free != 0 ? 11 : 10) : 9);
      slot0 = false;
      model.GetConcentration().active = 1;
      break;
    }
    case kComponentBloom: {
      const int32_t bloom = node != nullptr ? node->bloom_ndr : 0;
      if (bloom == 0) {
        vs = GetGameVertexShader(source_textured ? 6 : 5);
        ps = GetGamePixelShader(source_textured ? 8 : 7);
      } else {
        if (bloom == 1) copy->SetFlag(kCopyBloomFlag, true);
        return copy;
      }
      break;
    }
    case kComponentProjectionMap:
      vs = GetGameVertexShader(source_textured ? 12 : 11);
      ps = GetGamePixelShader(source_textured ? 15 : 14);
      break;
    default:
      break;
  }
  Kt2ModelVertexShader* vs_item = AddVs(model, vs);
  Kt2ModelPixelShader* ps_item = AddPs(model, ps);
  copy->SetShaders(1, vs_item, ps_item);
  // A pass that draws only in mask set 1 leaves set 0 without shaders.
  copy->SetShaders(0, slot0 ? vs_item : nullptr, slot0 ? ps_item : nullptr);
  copy->Finish();
  copy->SetFlag(rule.flags, true);
  return copy;
}

bool ModelPassComponent::SelectDrawSlot() {
  const int64_t slot = int64_t(index_) + group_offset_;
  if (slot < 0 || slot >= int64_t(model_->GetDrawSlotCount())) {
    if (!slot_refusal_logged_) {
      KtLog(KtLogLevel::kWarning, "model: pass %u with group offset %d selects draw slot %lld of %u; not drawn",
            index_, group_offset_, static_cast<long long>(slot), model_->GetDrawSlotCount());
      slot_refusal_logged_ = true;
    }
    return false;
  }
  model_->SetDrawSlot(uint32_t(slot));
  return true;
}

// --- Outline ---

ModelEdge::ModelEdge(Model* model) : ModelPassComponent(model, kComponentEdge) {}

void ModelEdge::ResetToDefaults() {
  const ModelEdge defaults(model_);
  active = defaults.active;
  distance_mode = defaults.distance_mode;
  fixed_colour = defaults.fixed_colour;
  fixed_width = defaults.fixed_width;
  for (int32_t i = 0; i < 3; ++i) keys[i] = defaults.keys[i];
}

ModelMaterial* ModelEdge::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                          const ModelShader* shaders) {
  return MakeComponentCopy(*model_, index_, material, node, shaders);
}

float ModelEdge::GetScreenDistance(const KtVector& p, const KtVector& q, float field_of_view, bool scaled) {
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  const float squared = dx * dx + dy * dy + dz * dz;
  float d = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  if (scaled) {
    const float fov = field_of_view < 0.0f ? 0.0f : (field_of_view > 89.99f ? 89.99f : field_of_view);
    d *= std::tan(fov / 2.0f * kPi / 180.0f);
  }
  return d;
}

bool ModelEdge::Evaluate(float x, uint32_t* colour, float* width) const {
  const ModelEdgeKey& k0 = keys[0];
  const ModelEdgeKey& k1 = keys[1];
  const ModelEdgeKey& k2 = keys[2];
  if (k0.distance > k1.distance || k1.distance > k2.distance) return false;
  auto lerp = [&](const ModelEdgeKey& a, const ModelEdgeKey& b) {
    const float span = b.distance - a.distance;
    float t = span > 0.0f ? (x - a.distance) / span : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *width = a.width * (1.0f - t) + b.width * t;
    uint32_t c = 0;
    for (int32_t byte = 0; byte < 4; ++byte) {
      const float ca = float((a.colour >> (byte * 8)) & 0xFF), cb = float((b.colour >> (byte * 8)) & 0xFF);
      c |= uint32_t(ca * (1.0f - t) + cb * t) << (byte * 8);
    }
    *colour = c;
  };
  if (x <= k0.distance) {
    *colour = k0.colour;
    *width = k0.width;
  } else if (x <= k1.distance) {
    lerp(k0, k1);
  } else if (x < k2.distance) {
    lerp(k1, k2);
  } else {
    *colour = k2.colour;
    *width = k2.width;
  }
  return true;
}

void ModelEdge::SetDistanceConstants(KtEnv* env, const KtVector& position, const KtVector& camera,
                                     float field_of_view) const {
  uint32_t colour = 0;
  float width = 0.0f;
  if (!Evaluate(GetScreenDistance(position, camera, field_of_view, true), &colour, &width)) return;
  SetConstantColor(env, "_g_edge_color", colour);
  SetConstantFloat(env, "_g_edge_size", width);
}

void ModelEdge::BeginPass(KtEnv* env, ModelDrawParams* params) {
  params->pass_flags |= ModelDrawParams::kEdge;
  params->pass_kind = 2;
  model_->SetEdgeFilter(true);
  if (Kt2ModelScene* scene = model_->GetModelScene()) {
    scene->SetDrawWord(0, uint32_t(ConstantId("_kt_world_matrix")));
    scene->SetDrawWord(1, 0);
  }
  env->UpdateViewProjection();
  if (const KtCameraBlock* camera = env->camera()) {
    SetConstantMatrix(env, "_kt_view_projection_matrix", camera->matrices[kKtCameraViewProjection]);
  }
  model_->SetNormalPass(0);
  model_->SetDrawWord(ModelAbstract::kPassKindWord, 2);
  env->SetDepthTest(1, 1);
  env->SetDepthWrite(1);
  env->SetAlphaBlend();
  SetBlend(env, 1, 4, 5, 0, 1);
  if (distance_mode == 0) {
    SetConstantColor(env, "_g_edge_color", fixed_colour);
    SetConstantFloat(env, "_g_edge_size", fixed_width);
  }
}

void ModelEdge::EndPass(KtEnv*) {
  model_->SetNormalPass(1);
  model_->SetDrawWord(ModelAbstract::kPassKindWord, 0);
  if (Kt2ModelScene* scene = model_->GetModelScene()) {
    scene->SetDrawWord(0, 0);
    scene->SetDrawWord(1, uint32_t(ConstantId("_kt_world_view_matrix")));
  }
  model_->SetEdgeFilter(false);
}

void ModelEdge::DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params) {
  if (active == 0 || env == nullptr) return;
  ModelDrawParams own;
  if (params == nullptr) {
    model_->FillDrawParams(&own, false, nullptr);
    params = &own;
  }
  const uint32_t saved = params->pass_flags & ModelDrawParams::kEdge;
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (SelectDrawSlot()) {
    env->PushState();
    BeginPass(env, params);
    model_->DrawBothSets(world, reinterpret_cast<const uint8_t*>(params), Model::kParamsSize);
    EndPass(env);
    env->PopState();
    model_->SetDrawSlot(previous_slot);
  }
  params->pass_flags = (params->pass_flags & ~ModelDrawParams::kEdge) | saved;
}

// --- Silhouette ---

ModelMaterial* ModelSilhouette::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                                const ModelShader* shaders) {
  return MakeComponentCopy(*model_, index_, material, node, shaders);
}

bool ModelSilhouette::BeginPass(ModelDrawParams* params) {
  const int32_t mask_mode = model_->GetMaskMode();
  if (model_->GetModelScene() == nullptr || mask_mode < 0 || mask_mode > 1 || visible[mask_mode] == 0) return false;
  if (!SelectDrawSlot()) return false;
  if (mode == 1) model_->SetSilhouetteFilter(true);
  params->pass_flags |= ModelDrawParams::kSilhouette;
  params->pass_kind = 4;
  params->blend_override_enabled = 1;
  params->blend_override = ModelBlendOverride{};
  params->silhouette_mode = mode;
  model_->SetDrawWord(ModelAbstract::kPassKindWord, 1);
  model_->GetModelScene()->SetDrawWord(1, 0);
  model_->SetNormalPass(0);
  return true;
}

void ModelSilhouette::EndPass() {
  model_->SetNormalPass(1);
  model_->GetModelScene()->SetDrawWord(1, uint32_t(ConstantId("_kt_world_view_matrix")));
  model_->SetDrawWord(ModelAbstract::kPassKindWord, 0);
  if (mode == 1) model_->SetSilhouetteFilter(false);
}

void ModelSilhouette::DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params) {
  if (env == nullptr) return;
  ModelDrawParams own;
  ModelDrawParams saved{};
  const bool caller = params != nullptr;
  if (!caller) {
    model_->FillDrawParams(&own, false, nullptr);
    params = &own;
  } else {
    saved = *params;
  }
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (BeginPass(params)) {
    env->PushState();
    CreateChildNode(env, "Character::DrawSilhouette");
    env->SetStencilEnable(1, 0);
    SetStencilOp(env, 0, 0, 2);
    env->SetStencilFunc(4, 16);
    SetStencilReadMask(env, 0xF0);
    SetStencilWriteMask(env, 0xF0);
    model_->DrawBothSets(world, reinterpret_cast<const uint8_t*>(params), Model::kParamsSize);
    env->PopState();
    EndPass();
    model_->SetDrawSlot(previous_slot);
  }
  if (caller) {
    params->pass_flags = (params->pass_flags & ~ModelDrawParams::kSilhouette) |
                         (saved.pass_flags & ModelDrawParams::kSilhouette);
    params->blend_override_enabled = saved.blend_override_enabled;
    params->blend_override = saved.blend_override;
  }
}

void ModelSilhouette::SetColorConstant(KtEnv* env) const { SetConstantFloat4(env, "silhouetteColor", colour); }

void ModelSilhouette::SetGroupColorConstant(KtEnv* env, int32_t kind, const ModelSilhouetteNode* node,
                                            int32_t group) const {
  if (kind != 1) return;
  float value[4] = {colour[0], colour[1], colour[2], colour[3]};
  // The silhouette nodes' per-group values come with their renderer; a node
  // of the asked group shows fully.
  if (node != nullptr) value[3] = node->group == group ? 1.0f : colour[3];
  SetConstantFloat4(env, "silhouetteColor", value);
}

// --- Concentration ---

ModelMaterial* ModelConcentration::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                                   const ModelShader* shaders) {
  ModelMaterial* copy = MakeComponentCopy(*model_, index_, material, node, shaders);
  active = 1;
  return copy;
}

void ModelConcentration::SetConstants(KtEnv* env) const {
  SetConstantFloat4(env, "concentrationColor", colour);
  SetConstantFloat4(env, "concentrationAnimeLineColor", anime_line_colour);
  SetConstantFloat4(env, "concentrationStartLineColor", start_line_colour);
  SetConstantFloat(env, "concentrationAnimeCount", anime_count);
  SetConstantFloat(env, "concentrationStartCount", start_count);
}

void ModelConcentration::BindTexture(KtEnv* env, const ModelMaterial& material) const {
  if (!material.HasFlag(0x2000000) || material.HasFlag(kCopyConcentrationNoLight)) return;
  if (Kt2ModelTexture* texture = material.GetTexture(0)) env->SetTexture(0, texture->GetResource());
}

void ModelConcentration::DrawPass(KtEnv* env, const KtMatrix* world) {
  if (active == 0 || env == nullptr) return;
  ModelDrawParams params;
  model_->FillDrawParams(&params, false, nullptr);
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (!SelectDrawSlot()) return;
  model_->SetComponentPass(6);
  model_->SetNormalPass(0);
  model_->SetConcentrationFilter(true);
  params.pass_flags |= ModelDrawParams::kConcentration;
  params.pass_kind = 6;
  drawing = 1;
  env->PushState();
  env->SetBlendEnable(0, 1);
  if (additive != 0) {
    env->SetBlendFactor(4, 1, 1, 0);
  } else {
    env->SetBlendFactor(4, 5, 4, 5);
  }
  env->SetBlendOp(0, 0);
  SetConstants(env);
  model_->Kt2Model::DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(&params), Model::kParamsSize);
  env->PopState();
  drawing = 0;
  model_->SetConcentrationFilter(false);
  model_->SetNormalPass(1);
  model_->SetComponentPass(0);
  model_->SetDrawSlot(previous_slot);
}

// --- Bloom ---

ModelMaterial* ModelBloomNdr::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                              const ModelShader* shaders) {
  return MakeComponentCopy(*model_, index_, material, node, shaders);
}

void ModelBloomNdr::BindTexture(KtEnv* env, const ModelMaterial& material) const {
  if (!material.HasFlag(kCopyBloom)) return;
  if (Kt2ModelTexture* texture = material.GetTexture(0)) env->SetTexture(0, texture->GetResource());
}

void ModelBloomNdr::DrawPass(KtEnv* env, const KtMatrix* world) {
  if (env == nullptr) return;
  ModelDrawParams params;
  model_->FillDrawParams(&params, false, nullptr);
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (!SelectDrawSlot()) return;
  model_->SetComponentPass(7);
  model_->SetBlendOverride(1, ModelBlendOverride{});
  model_->SetNormalPass(0);
  drawing = 1;
  params.pass_flags |= ModelDrawParams::kBloom;
  params.pass_kind = 7;
  params.blend_override_enabled = 1;
  env->PushState();
  SetConstantFloat4(env, "offecreenColor", colour);
  SetConstantFloat(env, "offecreenOffset", 0.0f);
  CreateChildNode(env, "DrawBloomNdr");
  model_->Kt2Model::DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(&params), Model::kParamsSize);
  env->PopState();
  drawing = 0;
  model_->SetNormalPass(1);
  model_->SetBlendOverride(0, ModelBlendOverride{});
  model_->SetComponentPass(0);
  model_->SetDrawSlot(previous_slot);
}

// --- AO colour ---

ModelMaterial* ModelAOColor::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                             const ModelShader* shaders) {
  return MakeComponentCopy(*model_, index_, material, node, shaders);
}

bool ModelAOColor::BeginPass(KtEnv* env, ModelDrawParams* params) {
  if (used == 0) return false;
  if (!SelectDrawSlot()) return false;
  env->SetDepthWrite(0);
  env->SetBlendEnable(0, 0);
  SetConstantFloat4(env, "ssaoShadowColor", colour);
  params->pass_flags |= ModelDrawParams::kAoColour;
  params->pass_kind = 3;
  return true;
}

void ModelAOColor::DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params) {
  if (env == nullptr) return;
  ModelDrawParams own;
  if (params == nullptr) {
    model_->FillDrawParams(&own, false, nullptr);
    params = &own;
  }
  const uint32_t saved = params->pass_flags & ModelDrawParams::kAoColour;
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  env->PushState();
  if (BeginPass(env, params)) {
    model_->Kt2Model::DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(params), Model::kParamsSize);
    model_->SetDrawSlot(previous_slot);
  }
  env->PopState();
  params->pass_flags = (params->pass_flags & ~ModelDrawParams::kAoColour) | saved;
}

// --- Hemisphere light ---

void ModelHsl::SetUp(const Kt2Model& model) {
  needed = 0;
  for (uint32_t i = 0; i < model.GetMaterialCount(); ++i) {
    const auto* material = dynamic_cast<const ModelMaterial*>(model.GetMaterial(i));
    if (material != nullptr && material->HasFlag(0x40)) {
      needed = 1;
      return;
    }
  }
}

void ModelHsl::SetConstants(KtEnv* env) const {
  if (needed == 0) return;
  float s[4] = {0, 0, 0, 1}, g[4] = {0, 0, 0, 1};
  if (enabled != 0) {
    for (int32_t i = 0; i < 4; ++i) {
      s[i] = sky[i] * intensity;
      g[i] = ground[i] * intensity;
    }
  }
  SetConstantFloat4(env, "hemisphereLightSkyColor", s);
  SetConstantFloat4(env, "hemisphereLightGroundColor", g);
}

}  // namespace Op
