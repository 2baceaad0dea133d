#include "model_components/model_draw_hooks.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/light_shader_blocks.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/default_texture_set.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "model_components/model_light_components.h"
#include "model_components/model_scene_tree.h"
#include "model_components/model_vertex_animation_nodes.h"

namespace Op {

namespace {

// Rows by group x 3 + blend mode: group 0 ordinary, 1 mask set 0 of an
// ordinary draw, 2 mask set 0 of an HDR alpha-layer draw.
constexpr ModelBlendPreset kBlendPresets[9] = {
    {{1.0f, 0, 0, 0}, 0, 4, 5, 0, 1, 0, 0},     {{1.0f, 0, 0, 0}, 1, 1, 1, 0, 1, 0, 0},
    {{1.0f, 0, 0, 0}, 1, 1, 1, 0, 1, 4, 0},     {{1.0f, 0, 0, 0}, 1, 4, 5, 4, 5, 0, 0},
    {{1.0f, 0, 0, 0}, 1, 4, 1, 4, 1, 0, 0},     {{1.0f, 0, 0, 0}, 1, 4, 1, 4, 1, 4, 0},
    {{0.5f, 0.5f, 0, 0}, 1, 4, 5, 0, 5, 0, 0},  {{0.5f, 0, 0, 0}, 1, 4, 1, 0, 1, 0, 0},
    {{0.5f, 0, 0, 0}, 1, 4, 1, 0, 1, 4, 0},
};

// Material flags the material hook reads.
constexpr uint32_t kAdjustmentColour = 0x8;
constexpr uint32_t kBinaryFade = 0x20;
constexpr uint32_t kAdjustmentColour2 = 0x1000;
constexpr uint32_t kTransparencyFade = 0x4000;

// The toon ramp and the binary-fade mask share texture slot 5 (filter
// linear): the toon ramp clamps, the fade mask wraps.
constexpr int32_t kToonSlot = 5;
constexpr int32_t kFilterLinear = 1;
constexpr int32_t kAddressWrap = 0;
constexpr int32_t kAddressClamp = 2;

// A material's texture, or the default set's black stand-in where it has none
// (what an empty slot reads as on the original's device); nothing at all
// before the set is made.
void BindOrBlack(KtEnv* env, int32_t slot, const Kt2ModelTexture* texture, int32_t address) {
  if (env == nullptr) return;
  const void* bound = texture != nullptr ? static_cast<const void*>(texture->GetResource()) : nullptr;
  if (bound == nullptr) {
    const DefaultTextureSet* set = DefaultTextureSet::GetInstance();
    bound = set != nullptr ? set->Get(DefaultTextureSet::kBlack) : nullptr;
  }
  if (bound == nullptr) return;
  env->SetTexture(slot, bound);
  env->SetTextureFilter(slot, kFilterLinear);
  env->SetTextureAddress(slot, address);
}

const ModelDrawParams* Params(const Kt2ModelSceneTreeDrawRecord& record) {
  if (record.user_data == nullptr || record.user_data_size != Model::kParamsSize) return nullptr;
  return reinterpret_cast<const ModelDrawParams*>(record.user_data);
}

// The tree's nodes are one array: a node's place in it is its index, so the
// record is found without a walk over the nodes before it.
const ModelNodeRecord* NodeRecord(const Kt2ModelSceneTree& tree, const Kt2ModelSceneTreeNode& node) {
  // What a dynamic_cast gives, told by the exact type (the class is final).
  if (typeid(tree) != typeid(ModelSceneTree)) return nullptr;
  const auto* game_tree = static_cast<const ModelSceneTree*>(&tree);
  if (game_tree->GetNodeCount() == 0) return nullptr;
  const auto first = reinterpret_cast<uintptr_t>(game_tree->GetNode(0));
  const auto at = reinterpret_cast<uintptr_t>(&node);
  if (at < first || (at - first) % sizeof(Kt2ModelSceneTreeNode) != 0) return nullptr;
  const uintptr_t index = (at - first) / sizeof(Kt2ModelSceneTreeNode);
  if (index >= game_tree->GetNodeCount() || game_tree->GetNode(uint32_t(index)) != &node) return nullptr;
  return game_tree->GetRecord(uint32_t(index));
}

void SetUpDirection(KtEnv* env, const KtMatrix& node) {
  float v[4] = {node.m[1][0], node.m[1][1], node.m[1][2], node.m[1][3]};
  const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0.0f) {
    for (int32_t i = 0; i < 3; ++i) v[i] /= l;
  }
  static const int32_t kUpDirView = ConstantId("upDirView");
  SetConstantFloat4(env, kUpDirView, v);
}

void Blend(KtEnv* env, const ModelDrawParams& params, int32_t group, const ModelNodeRecord* node) {
  if (params.blend_override_enabled != 0) {
    const ModelBlendOverride& b = params.blend_override;
    env->SetBlendEnable(0, b.enable);
    env->SetBlendFactor(b.source_colour, b.destination_colour, b.source_alpha, b.destination_alpha);
    env->SetBlendOp(0, 0);
    return;
  }
  ApplyBlendPreset(env, group, node != nullptr ? node->blend_mode : 0);
}

void DepthWriteRule(KtEnv* env, const Model& model, const ModelNodeRecord* node) {
  if (model.depth_rule == 0) return;
  env->SetDepthWrite(node != nullptr && (node->flags & ModelNodeRecord::kNoDepth) != 0 ? 0 : 1);
}

}  // namespace

const ModelBlendPreset* GetBlendPreset(int32_t group, int32_t blend_mode) {
  if (group < 0 || group > 2 || blend_mode < 0 || blend_mode > 2) return nullptr;
  return &kBlendPresets[group * 3 + blend_mode];
}

bool ApplyBlendPreset(KtEnv* env, int32_t group, int32_t blend_mode) {
  const ModelBlendPreset* row = GetBlendPreset(group, blend_mode);
  if (row == nullptr) {
    // Draw workers run the hooks at once: the first of them says it.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
      KtLog(KtLogLevel::kWarning, "model: blend mode %d of group %d is not one of 0-2; the node keeps its blend",
            blend_mode, group);
    }
    return false;
  }
  if (env == nullptr) return true;
  env->SetBlendEnable(0, row->enable);
  env->SetBlendFactor(row->source, row->destination, row->source_alpha, row->destination_alpha);
  env->SetBlendOp(row->op, row->alpha_op);
  return true;
}

Kt2ModelMaterial* ModelMeshDrawer::PickMaterial(Kt2ModelMesh* mesh, const Kt2ModelSceneTreeDrawRecord& record) {
  // A slot past the mesh's table is refused: the copies' tables have as many
  // entries as the meshes' slot tables.
  if (record.draw_slot >= mesh->GetSlotCount()) return nullptr;
  if (record.draw_slot == 0) {
    // Entry 0 of the material's table: itself, or its shadow copy on a receiving node.
    const auto* own = AsGameMaterial(mesh->GetMaterial());
    ModelMaterial* entry = model_ != nullptr && own != nullptr ? model_->GetComponentCopy(own, 0) : nullptr;
    return entry != nullptr ? entry : mesh->GetMaterial();
  }
  const auto* material = AsGameMaterial(mesh->GetMaterial());
  return model_ != nullptr && material != nullptr ? model_->GetComponentCopy(material, record.draw_slot) : nullptr;
}

void ModelMeshDrawer::ApplyMaterialHook(KtEnv* env, const ModelMaterial& material, const ModelDrawParams& params,
                                        int32_t mask_set) {
  // The playing ability effect's constants and textures, for its variants' shaders.
  model_->GetAbilityEffect().SetShaderConstants(env, params.pass_flags, mask_set);
  constexpr uint32_t kNoLighting = ModelDrawParams::kShadowDepth | ModelDrawParams::kEdge | ModelDrawParams::kAoColour;
  if ((params.pass_flags & kNoLighting) == 0) {
    if (env != nullptr) SetMaterialSpecularConstants(*env, material);
    if (material.HasFlag(ModelMaterial::kToon)) {
      BindOrBlack(env, kToonSlot, material.GetToonTexture(), kAddressClamp);
      static const int32_t kToonDirectionalDarkIntensity = ConstantId("toonDirectionalDarkIntensity");
      SetConstantFloat(env, kToonDirectionalDarkIntensity, model_->toon_dark_intensity);
      static const int32_t kToonColorIntensity = ConstantId("toonColorIntensity");
      SetConstantFloat(env, kToonColorIntensity, model_->toon_colour_intensity);
    }
    model_->GetHsl().SetConstants(env);
    model_->GetLightProbe().SetConstants(env);
    // The special direction: the first direction offset turned from -z.
    float v[4] = {model_->direction_offset[0].x, model_->direction_offset[0].y,
                  model_->direction_offset[0].z - 1.0f, model_->direction_offset[0].w};
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f) {
      for (int32_t i = 0; i < 3; ++i) v[i] /= l;
    }
    const float special[4] = {-v[0], -v[1], -v[2], v[3]};
    static const int32_t kDirectionalLightSpecialDirection = ConstantId("directionalLightSpecialDirection");
    SetConstantFloat4(env, kDirectionalLightSpecialDirection, special);
    model_->GetOffscreen().BindTexture(env, material);
    model_->GetBloom().BindTexture(env, material);
    model_->GetConcentration().BindTexture(env, material);
    if (material.HasFlag(ModelMaterial::kRimLight)) {
      static const int32_t kRimLightColor = ConstantId("rimLightColor");
      SetConstantFloat4(env, kRimLightColor, material.GetRimColour(0));
      const float intensity[4] = {material.GetRimIntensity(0), material.GetRimIntensity(1), 0, 0};
      static const int32_t kRimLightIntensity = ConstantId("rimLightIntensity");
      SetConstantFloat4(env, kRimLightIntensity, intensity);
    }
    if (material.HasFlag(ModelMaterial::kRimLight2)) {
      static const int32_t kRimLightColor2 = ConstantId("rimLightColor2");
      SetConstantFloat4(env, kRimLightColor2, material.GetRimColour(1));
      const float intensity[4] = {material.GetRimIntensity(0), material.GetRimIntensity(1), 0, 0};
      static const int32_t kRimLightIntensity = ConstantId("rimLightIntensity");
      SetConstantFloat4(env, kRimLightIntensity, intensity);
    }
    model_->GetLightProbe().BindTexture(env, material.GetFlags());
    if (mask_set == 1 && material.HasFlag(kBinaryFade)) {
      static const int32_t kBinaryFadeThreshold = ConstantId("binaryFadeThreshold");
      SetConstantFloat(env, kBinaryFadeThreshold, material.GetBinaryFadeThreshold());
      BindOrBlack(env, kToonSlot, material.GetBinaryFadeTexture(), kAddressWrap);
    }
    if (material.HasFlag(kTransparencyFade)) {
      static const int32_t kTransparencyFadeAlpha = ConstantId("transparencyFadeAlpha");
      SetConstantFloat(env, kTransparencyFadeAlpha, material.GetTransparencyFadeAlpha());
    }
  }
  if (mask_set == 1) {
    static const int32_t kBinaryThreshold = ConstantId("binaryThreshold");
    SetConstantFloat(env, kBinaryThreshold, material.GetBinaryThreshold());
  }
  if (mask_set == 1 && (params.pass_flags & ModelDrawParams::kSea) != 0) model_->GetSea().BindReflectionTextures(env);
  // The adjustment colours the world sets on the model's materials.
  if (material.HasFlag(kAdjustmentColour)) {
    static const int32_t kAdjustmentColor = ConstantId("adjustmentColor");
    SetConstantFloat4(env, kAdjustmentColor, material.GetFirstColour());
  }
  if (material.HasFlag(kAdjustmentColour2)) {
    const float* c = material.GetSecondColour();
    const float second[4] = {c[0], c[1], c[2], 1.0f};
    static const int32_t kAdjustmentColor2 = ConstantId("adjustmentColor2");
    SetConstantFloat4(env, kAdjustmentColor2, second);
  }
}

bool ModelMeshDrawer::ApplyMeshHook(KtEnv* env, const ModelMaterial& material, const ModelNodeRecord* node,
                                    const Kt2ModelDrawMatrices& matrices, const ModelDrawParams& params,
                                    int32_t mask_set) {
  (void)material;
  if (const KtCameraBlock* camera = env->camera()) {
    static const int32_t kKtViewInverseMatrix = ConstantId("_kt_view_inverse_matrix");
    SetConstantMatrix(env, kKtViewInverseMatrix, camera->matrices[kKtCameraInverseView]);
    static const int32_t kKtViewProjectionInverseMatrix = ConstantId("_kt_view_projection_inverse_matrix");
    SetConstantMatrix(env, kKtViewProjectionInverseMatrix, camera->matrices[kKtCameraInverseViewProjection]);
  }
  const uint32_t flags = params.pass_flags;
  if ((flags & ModelDrawParams::kShadowDepth) != 0) {
    if (ModelShadowDepth::UsesBuiltinDepthShader(material)) {
      Kt2VertexShader* depth = GetLightVertexShader(kKt2LightVsShadowDepth);
      if (depth == nullptr) return false;
      env->SetVertexShader(depth);
      env->SetPixelShader(nullptr);
      env->SetCullMode(1);
    }
    if (mask_set == 0) {
      static const int32_t kShadowTransparencyAlpha = ConstantId("shadowTransparencyAlpha");
      SetConstantFloat(env, kShadowTransparencyAlpha, float(node != nullptr ? node->alpha_reference : 127) / 255.0f);
    }
    return true;
  }
  if ((flags & ModelDrawParams::kEdge) != 0) {
    // The outline is the back faces of the hull grown along the normals.
    env->SetCullMode(1);
    if (model_->GetEdge().distance_mode == 1) {
      const KtVector position = {matrices.world.m[3][0], matrices.world.m[3][1], matrices.world.m[3][2], 1.0f};
      const KtCameraBlock* camera = env->camera();
      if (camera != nullptr) {
        const KtMatrix& inverse_view = camera->matrices[kKtCameraInverseView];
        const KtVector eye = {inverse_view.m[3][0], inverse_view.m[3][1], inverse_view.m[3][2], 1.0f};
        model_->GetEdge().SetDistanceConstants(env, position, eye, camera->field_of_view);
      }
    }
    return true;
  }
  if ((flags & ModelDrawParams::kSilhouette) != 0) {
    model_->GetSilhouette().SetColorConstant(env);
    model_->GetSilhouette().SetGroupColorConstant(env, params.silhouette_mode,
                                                  node != nullptr ? node->silhouette : nullptr, params.mask_mode);
    Blend(env, params, 0, node);
    return true;
  }
  if ((flags & ModelDrawParams::kAoColour) != 0) {
    env->SetStencilEnable(1, 0);
    env->SetStencilFunc(4, 127);
    SetUpDirection(env, matrices.world);
    DepthWriteRule(env, *model_, node);
    Blend(env, params, 0, node);
    env->SetStencilEnable(0, 0);
    env->SetStencilFunc(7, 0);
    return true;
  }
  if ((flags & ModelDrawParams::kConcentration) != 0) {
    SetUpDirection(env, matrices.world);
    model_->GetLightMap().BindNodeTexture(env, node, nullptr);
    if (mask_set == 0) {
      env->SetStencilEnable(1, 0);
      env->SetStencilFunc(4, 127);
    } else {
      DepthWriteRule(env, *model_, node);
      env->SetStencilEnable(0, 0);
      env->SetStencilFunc(7, 0);
    }
    return true;
  }
  if ((flags & ModelDrawParams::kOffscreen) != 0) {
    if (mask_set == 1) DepthWriteRule(env, *model_, node);
    model_->GetOffscreen().SetConstants(env, node);
    return true;
  }
  if ((flags & ModelDrawParams::kProjectionMap) != 0) {
    model_->GetProjectionMap().SetNodeMatrix(env, &matrices.world);
    model_->GetProjectionMap().BindTexture(env, material);
    return true;
  }
  // The colour pass.
  model_->GetAbilityEffect().SetDecalConstants(env, mask_set, matrices.world);
  SetUpDirection(env, matrices.world);
  model_->GetLightMap().BindNodeTexture(env, node, nullptr);
  if (node != nullptr && (flags & ModelDrawParams::kLightMatrices) != 0) {
    // The receiver's matrices take the node's world space to each cascade's light.
    KtMatrix receive[ModelDrawParams::kLightMatrixCount];
    for (uint32_t i = 0; i < ModelDrawParams::kLightMatrixCount; ++i)
      MatrixMultiply(&receive[i], &matrices.world, &params.light_matrices[i]);
    model_->GetShadowReceive().SetNodeConstants(*env, *node, receive, nullptr);
  }
  if (mask_set == 0) {
    if (!ApplyBlendPreset(nullptr, params.hdr + 1, node != nullptr ? node->blend_mode : 0) &&
        params.blend_override_enabled == 0) {
      return true;  // a stored blend mode outside 0-2: drawn with the material's own blend
    }
    Blend(env, params, params.hdr + 1, node);
  } else {
    DepthWriteRule(env, *model_, node);
    if (params.blend_override_enabled != 0 || GetBlendPreset(0, node != nullptr ? node->blend_mode : 0) != nullptr) {
      Blend(env, params, 0, node);
    }
    if ((flags & ModelDrawParams::kMonitor) != 0) model_->GetMonitor().BindTexture(env);
  }
  return true;
}

bool ModelMeshDrawer::PrepareDraw(KtEnv* env, Kt2ModelMesh* mesh, Kt2ModelMaterial* material,
                                  const Kt2ModelSceneTreeNode& node, const Kt2ModelDrawMatrices& matrices,
                                  const Kt2ModelSceneTreeDrawRecord& record) {
  const auto* game_material = AsGameMaterial(material);
  if (model_ == nullptr || game_material == nullptr) return true;
  ModelDrawParams fallback;
  const ModelDrawParams* params = Params(record);
  if (params == nullptr) {
    model_->FillDrawParams(&fallback, false, nullptr);
    params = &fallback;
  }
  const int32_t mask_set = record.mask_set == 0 ? 0 : 1;
  const Kt2ModelSceneTree* tree = nullptr;
  (void)mesh;
  // The node's game record: the tree that owns the node keeps it.
  const uint32_t trees = model_->GetSceneTreeCount();
  for (uint32_t i = 0; i < trees && tree == nullptr; ++i) {
    const Kt2ModelSceneTree* t = model_->GetSceneTree(i);
    if (t->GetNodeCount() > 0 && &node >= t->GetNode(0) && &node <= t->GetNode(t->GetNodeCount() - 1)) tree = t;
  }
  const ModelNodeRecord* record_of_node = tree != nullptr ? NodeRecord(*tree, node) : nullptr;
  ApplyMaterialHook(env, *game_material, *params, mask_set);
  if (!ApplyMeshHook(env, *game_material, record_of_node, matrices, *params, mask_set)) return false;
  if (const ModelVertexAnimationNodes* sway = model_->GetVertexAnimation()) {
    sway->SetWindConstant(env, game_material->GetVertexAnimationType(), node, matrices.world);
  }
  // The colour pass of a point-lit material: the lights nearest the node's box.
  constexpr uint32_t kOtherPasses = ModelDrawParams::kShadowDepth | ModelDrawParams::kEdge | ModelDrawParams::kAoColour |
                                    ModelDrawParams::kSilhouette | ModelDrawParams::kConcentration |
                                    ModelDrawParams::kOffscreen | ModelDrawParams::kProjectionMap;
  if ((params->pass_flags & kOtherPasses) == 0 && model_->GetModelScene() != nullptr) {
    SetMaterialPointLightConstants(env, *game_material, node.box_minimum, node.box_maximum,
                                   &model_->GetModelScene()->GetWorldMatrix());
  }
  const int32_t kind = params->pass_kind;
  if (kind >= 0 && kind < 16) pass_draws_[kind].fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace Op
