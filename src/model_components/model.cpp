#include "model_components/model.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>
#include <new>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/log.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/model_component_env.h"
#include "model_components/model_scene_tree.h"
#include "model_components/model_volume_tree_data.h"
#include "model/kt2_model_cloth_manager.h"
#include "model_components/light_probe_shader_blocks.h"
#include "files/package_manager.h"
#include "kernel/deferred_release.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"

namespace Op {

Model::Model(Kt2IModelItemFactory* factory, int32_t cache_argument)
    : ModelAbstract(factory, 0),
      shader_(this),
      alpha_layer_(this),
      hdr_alpha_layer_(this),
      edge_(this),
      sea_(this, &default_layer_),
      monitor_(this, &default_layer_),
      ao_colour_(this),
      silhouette_(this),
      foot_ik_(this),
      offscreen_(this),
      concentration_(this),
      bloom_(this),
      drawer_(this),
      shadow_depth_(this),
      projection_map_(this) {
  (void)cache_argument;
  alpha_layer_.SetPartner(&hdr_alpha_layer_);
  hdr_alpha_layer_.SetPartner(&alpha_layer_);
  SetDrawSlotCount(kDrawSlots);
  SetMeshDrawer(&drawer_);
}

namespace {

// The light-probe pair of the process, counted by the models holding it.
struct SharedLightProbePair {
  std::mutex lock;
  Kt2VertexShader* vs = nullptr;
  Kt2PixelShader* ps = nullptr;
  int32_t users = 0;
  bool failure_logged = false;
};

// Never destroyed: a model may give the pair back during the exit's teardown.
SharedLightProbePair& LightProbePair() {
  static SharedLightProbePair* pair = new SharedLightProbePair;
  return *pair;
}

// The pair for one more model; false (nothing held) when it cannot be made.
bool AcquireLightProbePair(Kt2VertexShader** vs, Kt2PixelShader** ps) {
  SharedLightProbePair& pair = LightProbePair();
  std::lock_guard<std::mutex> hold(pair.lock);
  if (pair.users == 0) {
    // Setting a shader up relocates its packed block in place.
    std::lock_guard<std::mutex> build(KtResourceBuildLock());
    pair.vs = KtMakeShaderFromBlock<Kt2VertexShader>(kLightProbeVertexShaderBlocks[kLightProbeVs],
                                                     "the light-probe vertex shader");
    pair.ps = KtMakeShaderFromBlock<Kt2PixelShader>(kLightProbePixelShaderBlocks[kLightProbePs],
                                                    "the light-probe pixel shader");
    if (pair.vs == nullptr || pair.ps == nullptr) {
      delete pair.vs;
      delete pair.ps;
      pair.vs = nullptr;
      pair.ps = nullptr;
      if (!pair.failure_logged)
        KtLog(KtLogLevel::kWarning, "model: the light-probe shaders could not be made; probe-lit materials draw unlit");
      pair.failure_logged = true;
      return false;
    }
  }
  ++pair.users;
  *vs = pair.vs;
  *ps = pair.ps;
  return true;
}

void ReleaseLightProbePair() {
  SharedLightProbePair& pair = LightProbePair();
  std::lock_guard<std::mutex> hold(pair.lock);
  if (pair.users <= 0 || --pair.users > 0) return;
  // The frame's commands may still draw with them.
  KtDeferredDelete(pair.vs);
  KtDeferredDelete(pair.ps);
  pair.vs = nullptr;
  pair.ps = nullptr;
}

}  // namespace

Model::~Model() {
  // The drawer goes with the model: the engine model must not call it later.
  SetMeshDrawer(nullptr);
  drawer_.ForgetModel(*this);
  if (probe_vs_ != nullptr) ReleaseLightProbePair();
}

void Model::_GiveLightProbeShaders() {
  // Only mask set 1 (what the passes draw) of a material that still draws with
  // the default pair: none named, or named shaders no file of the model
  // carries. A material with shaders of its own reads slot 12 itself.
  constexpr uint32_t kSet1Default = 1u << 1;
  // The model's items of the pair: added once for all its materials (an item
  // found by name would otherwise list the same shader again for each one).
  Kt2ModelVertexShader* vs = nullptr;
  Kt2ModelPixelShader* ps = nullptr;
  for (uint32_t m = 0; m < GetMaterialCount(); ++m) {
    auto* material = dynamic_cast<ModelMaterial*>(GetMaterial(m));
    if (material == nullptr || !material->HasFlag(ModelLightProbe::kMaterialFlagLightProbe)) continue;
    const Kt2ModelVertexShader* own_vs = material->GetVertexShader(1);
    const Kt2ModelPixelShader* own_ps = material->GetPixelShader(1);
    const bool defaults = (material->GetDefaultShaderBits() & kSet1Default) != 0 || own_vs == nullptr ||
                          own_vs->GetResource() == nullptr || own_ps == nullptr || own_ps->GetResource() == nullptr;
    if (!defaults) continue;
    if (probe_vs_ == nullptr && !AcquireLightProbePair(&probe_vs_, &probe_ps_)) return;
    if (vs == nullptr || ps == nullptr) {
      // A rebuild after the first finds the items the first one added.
      vs = FindVertexShader(probe_vs_->GetNameHash());
      if (vs == nullptr || vs->GetResource() != probe_vs_) vs = AddVertexShader(probe_vs_, 0);
      ps = FindPixelShader(probe_ps_->GetNameHash());
      if (ps == nullptr || ps->GetResource() != probe_ps_) ps = AddPixelShader(probe_ps_, 0);
      if (vs == nullptr || ps == nullptr) return;
      // Added after the engine's rebuild attached the model's items: attached here.
      if (vs->GetResource() == nullptr) vs->AttachResource(probe_vs_);
      if (ps->GetResource() == nullptr) ps->AttachResource(probe_ps_);
    }
    material->SetShaders(1, vs, ps);
    material->Finish();
  }
}

KtEnv* Model::CurrentEnv() { return KtGraphicGetCurrentEnv(); }

int32_t Model::Rebuild() {
  // The engine's rebuild links the meshes to their nodes first: the
  // components' copies read the nodes' game records.
  const int32_t result = Kt2Model::Rebuild();
  // Before the copies are made: a receiving node's shadow copy draws the same pair.
  _GiveLightProbeShaders();
  SetUpComponents();
  if (Kt2ModelScene* scene = GetModelScene()) {
    default_layer_.SetUp(scene);
    alpha_layer_.SetUp();
    hdr_alpha_layer_.SetUp();
    scene->SetDrawWord(0, 0);
    scene->SetDrawWord(1, uint32_t(ConstantId("_kt_world_view_matrix")));
    scene->SetDrawWord(2, uint32_t(ConstantId("_kt_world_view_projection_matrix")));
    // The probe's slot shows black until the first finished texels.
    std::vector<uint32_t> flags;
    for (uint32_t m = 0; m < GetMaterialCount(); ++m) {
      if (const auto* material = dynamic_cast<const ModelMaterial*>(GetMaterial(m))) flags.push_back(material->GetFlags());
    }
    light_probe_.SetUp(flags.data(), int32_t(flags.size()));
    if (light_probe_.IsNeeded() != 0) light_probe_.UploadTexture(nullptr);
    sea_.SetUp();
    monitor_.SetUp();
  }
  light_map_.SetUp();
  for (uint32_t i = 0; i < GetCollisionMeshCount(); ++i) {
    if (auto* mesh = dynamic_cast<ModelCollisionMesh*>(GetCollisionMesh(i))) {
      if (GetModelScene() != nullptr) mesh->CaptureTransform(GetModelScene()->GetWorldMatrix());
    }
  }
  // The trees draw through jobs (each job keeps a copy of the pass's
  // draw-parameter block).
  SetOptions(GetOptions() | kOptionDrawJobs);
  return result;
}

void Model::SetUpComponents() {
  DestroyDrawSlotTables();
  ao_colour_.used = 0;
  shadow_depth_.has_casters = 0;
  if (GetMaterialCount() == 0) return;
  CreateDrawSlotTables();
  hsl_.SetUp(*this);
  ability_effect_.SetSlotsFromModel();
  for (uint32_t t = 0; t < GetSceneTreeCount(); ++t) {
    auto* tree = dynamic_cast<ModelSceneTree*>(GetSceneTree(t));
    for (uint32_t m = 0; m < GetMeshCount(); ++m) {
      Kt2ModelMesh* mesh = GetMesh(m);
      auto* material = dynamic_cast<ModelMaterial*>(mesh->GetMaterial());
      if (material == nullptr) continue;
      // The node that carries the mesh gives the copies its game record.
      const ModelNodeRecord* record = nullptr;
      if (tree != nullptr && mesh->GetNode() != nullptr && tree->GetNodeCount() > 0 &&
          mesh->GetNode() >= tree->GetNode(0) && mesh->GetNode() <= tree->GetNode(tree->GetNodeCount() - 1)) {
        record = tree->GetRecord(uint32_t(mesh->GetNode() - tree->GetNode(0)));
      }
      if (t > 0 && record == nullptr) continue;
      // A node that casts (1) or casts only (2) lists the model with the shadow server.
      if (record != nullptr && (record->shadow_caster == 1 || record->shadow_caster == 2)) shadow_depth_.has_casters = 1;
      shadow_depth_.PrepareMaterial(material, record, &shader_);
      shadow_receive_.PrepareMaterial(*this, material, record, &shader_);
      projection_map_.PrepareMaterial(material, record, &shader_);
      edge_.PrepareMaterial(material, record, &shader_);
      ao_colour_.PrepareMaterial(material, record, &shader_);
      silhouette_.PrepareMaterial(material, record, &shader_);
      offscreen_.PrepareMaterial(material, record, &shader_);
      concentration_.PrepareMaterial(material, record, &shader_);
      bloom_.PrepareMaterial(material, record, &shader_);
    }
  }
  // The effects' variants need a model with room for four slots of them (45 draw slots).
  if (GetDrawSlotCount() >= 45) ability_effect_.SetUpMaterials();
}

uint32_t Model::LightMapTrees::GetGameTreeCount() const { return model_->GetSceneTreeCount(); }

ModelSceneTree* Model::LightMapTrees::GetGameTree(uint32_t index) const {
  return dynamic_cast<ModelSceneTree*>(model_->GetSceneTree(index));
}

ModelMaterial* Model::GetComponentCopy(const ModelMaterial* material, uint32_t k) const {
  const ModelDrawSlotRecord* record = material != nullptr ? material->GetDrawSlotLink() : nullptr;
  return record != nullptr ? record->Get(k) : nullptr;
}

void Model::Draw(int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
  const int32_t mode = GetMaskMode();
  const bool replaced = mode >= 0 && mode <= 1 && silhouette_.visible[mode] != 0 && silhouette_.mode == 0;
  if (replaced) {
    const ModelDrawParams* params =
        user_data != nullptr && user_data_size == kParamsSize ? reinterpret_cast<const ModelDrawParams*>(user_data)
                                                              : nullptr;
    constexpr uint32_t kPassesThatDraw = ModelDrawParams::kShadowDepth | ModelDrawParams::kSilhouette;
    if (params == nullptr || (params->pass_flags & kPassesThatDraw) == 0) return;
  }
  ModelDrawParams own;
  if (user_data == nullptr) {
    FillDrawParams(&own, true, &ShadowServerCascades::Get());
    user_data = reinterpret_cast<const uint8_t*>(&own);
    user_data_size = kParamsSize;
  }
  ModelAbstract::Draw(mask_set, extra, user_data, user_data_size);
}

void Model::DrawMaskSet0(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
  ModelDrawParams own;
  ModelDrawParams* params = nullptr;
  if (user_data != nullptr && user_data_size == kParamsSize) {
    // The layers change the block's fields while they draw and put them back.
    own = *reinterpret_cast<const ModelDrawParams*>(user_data);
    params = &own;
  }
  if (alpha_layer_.GetLayerCount() == 0) {
    Draw(0, extra, params != nullptr ? reinterpret_cast<const uint8_t*>(params) : user_data,
         params != nullptr ? kParamsSize : user_data_size);
    return;
  }
  alpha_layer_.DrawLayers(CurrentEnv(), extra, params, kParamsSize, 0);
}

void Model::DrawBothSets(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
  DrawMaskSet1(extra, user_data, user_data_size);
  const auto* params =
      user_data != nullptr && user_data_size == kParamsSize ? reinterpret_cast<const ModelDrawParams*>(user_data)
                                                            : nullptr;
  KtEnv* env = CurrentEnv();
  if (params != nullptr && (params->pass_flags & ModelDrawParams::kEdge) != 0 && env != nullptr) env->SetDepthWrite(0);
  DrawMaskSet0(extra, user_data, user_data_size);
  if (hdr_alpha_layer_.GetLayerCount() > 0) {
    ModelDrawParams copy;
    if (params != nullptr) copy = *params;
    hdr_alpha_layer_.DrawLayers(env, extra, params != nullptr ? &copy : nullptr, kParamsSize, 0);
  }
}

void Model::ComputeAndSolveFootIk() {
  foot_ik_.Create();
  foot_ik_.Compute();
  foot_ik_.Solve();
  foot_ik_.UpdateBlend();
}

void Model::UpdateCloth(float rate, uint32_t steps) {
  if (cloth_enabled != 0) Kt2Model::UpdateCloth(rate, steps);
}

void Model::FinishCloth() {
  if (cloth_enabled != 0) Kt2Model::FinishCloth();
}

void Model::FinishSkinning() {
  FinishCloth();
  for (uint32_t i = 0; i < GetSceneTreeCount(); ++i) {
    if (auto* tree = dynamic_cast<ModelSceneTree*>(GetSceneTree(i))) tree->SaveDisplayStates();
  }
  // The engine model hands its skinned meshes their bone matrices.
  Kt2Model::FinishSkinning();
  for (uint32_t i = 0; i < GetSceneTreeCount(); ++i) {
    if (auto* tree = dynamic_cast<ModelSceneTree*>(GetSceneTree(i))) tree->RestoreDisplayStates();
  }
}

bool Model::ToonTextureName(const char* material_name, char* buffer, uint32_t size) {
  const char* name = material_name != nullptr ? material_name : "(unattached)";
  if (std::strchr(name, '(') != nullptr) return false;
  const int written = std::snprintf(buffer, size, "toon_param_%s.bmp", name);
  // A name too long for the buffer would look up a cut name: none is looked up.
  return written > 0 && uint32_t(written) < size;
}

int32_t Model::_AttachToon(const Kt2ResourceFile* file, int32_t which, bool attach) {
  if (file == nullptr) return 0;
  int32_t changed = 0;
  for (uint32_t i = 0; i < GetMaterialCount(); ++i) {
    auto* material = dynamic_cast<ModelMaterial*>(GetMaterial(i));
    if (material == nullptr || material->GetBaseMaterial() != nullptr) continue;
    const Kt2ResourceItem* block = material->GetResource();
    char name[256];
    if (!ToonTextureName(block != nullptr ? block->GetName() : nullptr, name, sizeof(name))) continue;
    const Kt2ResourceItem* found = file->FindItem(kKt2TypeTexture, name);
    if (found == nullptr) continue;
    if (attach) {
      if (!material->HasFlag(ModelMaterial::kToon)) continue;
      Kt2ModelTexture* texture = AddTexture(found, 0);
      if (texture == nullptr) continue;
      if (which == 0) material->SetFirstToonTexture(texture);
      if (which == 1) material->SetSecondToonTexture(texture);
      ++changed;
    } else {
      // Only a texture this file supplied is taken away.
      Kt2ModelTexture* texture = FindTexture(found->GetNameHash());
      const Kt2ModelTexture* held = which == 0 ? material->GetFirstToonTexture() : material->GetSecondToonTexture();
      if (texture == nullptr || held != texture) continue;
      if (which == 0) material->SetFirstToonTexture(nullptr);
      if (which == 1) material->SetSecondToonTexture(nullptr);
      ++changed;
    }
  }
  return changed;
}

void Model::SetShadowGroup(int32_t group) {
  shadow_depth_.SetGroupOffset(group);
  edge_.SetGroupOffset(group);
  ao_colour_.SetGroupOffset(group);
}

int32_t Model::SetAOColorGroupOnly(int32_t group) {
  ao_colour_.SetGroupOffset(group);
  shadow_depth_.SetGroupOffset(0);
  edge_.SetGroupOffset(0);
  return 0;
}

void Model::ResetState(int32_t time, int32_t argument) {
  frame_flag_.Set(0);
  update_frame_flags = 0;
  if (Kt2ModelScene* scene = GetModelScene()) {
    if (Kt2ModelClothManager* cloth = scene->GetClothManager()) cloth->Reset();
  }
  StopAbilityEffect(time, argument);
  ResetMaterials();
  for (uint32_t i = 0; i < GetCollisionMeshCount(); ++i) {
    if (auto* mesh = dynamic_cast<ModelCollisionMesh*>(GetCollisionMesh(i))) mesh->ApplyGroup();
  }
}

Model* Model::Clone() const {
  Model* copy = new (std::nothrow) Model(ModelItemFactory::GetInstance(), 3);
  if (copy == nullptr) return nullptr;
  // Files the owner bound beside the pack (a stage is many files) come first,
  // in their order, as they did here.
  const Kt2ResourceFile* in_pack[2] = {pack_.GetEntry(ModelResourceSetupPack::kModel),
                                       pack_.GetEntry(ModelResourceSetupPack::kSecondaryModel)};
  for (uint32_t i = 0; i < GetResourceFileCount(); ++i) {
    const Kt2ResourceFile* file = GetResourceFile(i);
    if (file != nullptr && file != in_pack[0] && file != in_pack[1]) copy->AddResourceFile(file, nullptr, 0);
  }
  ModelResourceSetuper().SetUp(copy, pack_);
  return copy;
}

bool Model::CreateCollision(const Kt2ResourceFile* file) {
  if (collision_ != nullptr || file == nullptr || file->GetItemCount(kKt2TypeOpVolumeTree) <= 0) return false;
  const auto* data = dynamic_cast<const ModelVolumeTreeData*>(file->GetItem(kKt2TypeOpVolumeTree, 0));
  if (data == nullptr) return false;
  collision_.reset(new (std::nothrow) ModelCollision(*data, *this));
  return collision_ != nullptr;
}

bool Model::GetBounds(KtVector* minimum, KtVector* maximum) const {
  *minimum = KtVector{0, 0, 0, 1};
  *maximum = KtVector{0, 0, 0, 1};
  bool any = false;
  for (uint32_t i = 0; i < GetSceneTreeCount(); ++i) {
    const Kt2ModelSceneTree* tree = GetSceneTree(i);
    if (tree->GetNodeCount() == 0) continue;
    const Kt2ModelSceneTreeNode* root = tree->GetNode(0);
    if (!any) {
      *minimum = root->box_minimum;
      *maximum = root->box_maximum;
      any = true;
      continue;
    }
    minimum->x = root->box_minimum.x < minimum->x ? root->box_minimum.x : minimum->x;
    minimum->y = root->box_minimum.y < minimum->y ? root->box_minimum.y : minimum->y;
    minimum->z = root->box_minimum.z < minimum->z ? root->box_minimum.z : minimum->z;
    maximum->x = root->box_maximum.x > maximum->x ? root->box_maximum.x : maximum->x;
    maximum->y = root->box_maximum.y > maximum->y ? root->box_maximum.y : maximum->y;
    maximum->z = root->box_maximum.z > maximum->z ? root->box_maximum.z : maximum->z;
  }
  return any;
}

void Model::SetEdgeChangeType(int32_t type, bool enable) {
  if (type == -1) return;
  for (uint32_t i = 0; i < GetSceneTreeCount(); ++i) {
    if (auto* tree = dynamic_cast<ModelSceneTree*>(GetSceneTree(i))) tree->SetEdgeChangeType(type, enable);
  }
}

void Model::CopyParameters(Model* target) const {
  if (target == nullptr) return;
  target->toon_dark_intensity = toon_dark_intensity;
  target->toon_colour_intensity = toon_colour_intensity;
  for (int32_t i = 0; i < 2; ++i) {
    target->direction_offset[i] = direction_offset[i];
    target->default_direction_offset[i] = default_direction_offset[i];
  }
  for (int32_t i = 0; i < 4; ++i) {
    target->ao_colour_.colour[i] = ao_colour_.colour[i];
    target->silhouette_.colour[i] = silhouette_.colour[i];
  }
  target->edge_.active = edge_.active;
  target->edge_.distance_mode = edge_.distance_mode;
  target->edge_.fixed_colour = edge_.fixed_colour;
  target->edge_.fixed_width = edge_.fixed_width;
  for (int32_t i = 0; i < 3; ++i) target->edge_.keys[i] = edge_.keys[i];
}

}  // namespace Op
