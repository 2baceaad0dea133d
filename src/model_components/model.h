#pragma once
// Op::Model: the game's model. Every character, stage and object the world
// draws is one: the engine model (through Op::ModelAbstract) with the game's
// components: the shader files, the default and alpha layers, the outline,
// silhouette, concentration, bloom, AO-colour and hemisphere-light passes,
// the sea, monitor and offscreen passes, the foot IK and the per-frame step
// bits. It is filled from a resource pack by Op::ModelResourceSetuper and
// stepped by Op::ModelUpdater (its Op::ModelUpdateTarget), and draws through
// its own mesh drawer (Op::ModelMeshDrawer), which picks each pass's copy of a
// material and runs the draw hooks.
//
//   Op::Model model;                            // the game item factory
//   Op::ModelResourceSetupPack pack;
//   pack.SetEntry(Op::ModelResourceSetupPack::kModel, &file);
//   Op::ModelResourceSetuper().SetUp(&model, pack);
//   model.GetEdge().active = 1;
//   model.DrawMaskSet1(...); model.GetEdge().DrawPass(env, nullptr, nullptr);
#include <cstdint>
#include <memory>

#include "model_components/model_abstract.h"
#include "model_components/model_ability_effect.h"
#include "model_components/model_alpha_layer.h"
#include "model_components/model_collision.h"
#include "model_components/model_draw_hooks.h"
#include "model_components/model_foot_ik.h"
#include "model_components/model_light_components.h"
#include "model_components/model_outline.h"
#include "model_components/model_projection_map.h"
#include "model_components/model_screen_passes.h"
#include "model_components/model_shader.h"
#include "model_components/model_shadow_depth.h"
#include "model_components/model_shadow_receive.h"
#include "model_components/model_updater.h"

class Kt2ResourceFile;
class Kt2ModelTexture;
class Kt2VertexShader;
class Kt2PixelShader;

namespace Op {

class ModelVertexAnimationNodes;

class Model : public ModelAbstract, public ModelUpdateTarget {
 public:
  static constexpr uint32_t kDrawSlots = 9;
  // Size of the draw-parameter block a pass hands to the meshes.
  static constexpr int32_t kParamsSize = int32_t(sizeof(ModelDrawParams));

  explicit Model(Kt2IModelItemFactory* factory = ModelItemFactory::GetInstance(), int32_t cache_argument = 3);
  ~Model() override;

  // Full set-up once the files are bound: the engine's rebuild, the
  // components' copies, the layers, sea and monitor nodes, draw jobs.
  int32_t Rebuild() override;
  // The silhouette takes the model's place while it is shown in mode 0.
  void Draw(int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) override;
  void DrawMaskSet0(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) override;
  void DrawBothSets(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) override;

  // Op::ModelUpdateTarget.
  Kt2Model* GetEngineModel() override { return this; }
  bool AddShaderFile(const Kt2ResourceFile* file) override { return shader_.AddFile(file); }
  bool AttachToonTexture1(const Kt2ResourceFile* file) override { return _AttachToon(file, 0, true) != 0; }
  bool AttachToonTexture2(const Kt2ResourceFile* file) override { return _AttachToon(file, 1, true) != 0; }
  bool IsFootIkEnabled() const override { return foot_ik_.mode != 0; }
  void ComputeAndSolveFootIk() override;
  void ApplyFootIk() override { foot_ik_.Apply(); }
  // The cloth of this frame laid onto its joints first: the skinning hands
  // the drawer the matrices the cloth moved.
  void FinishSkinning() override;
  void UpdateAbilityEffect() override { ability_effect_.Update(); }
  // A reset stops the active effect at once.
  void StopAbilityEffect(int32_t, int32_t) override { ability_effect_.Stop(); }
  void DrawAbilityEffect() override { ability_effect_.Draw(); }
  bool AddLightMapFile(const Kt2ResourceFile* file) override { return light_map_.AddFile(file); }
  // Nothing while the cloth is disabled (cloth_enabled 0).
  void UpdateCloth(float rate, uint32_t steps = 1) override;
  void FinishCloth() override;

  // The number of materials that took (or lost) a toon texture.
  int32_t DetachToonTexture1(const Kt2ResourceFile* file) { return _AttachToon(file, 0, false); }
  int32_t DetachToonTexture2(const Kt2ResourceFile* file) { return _AttachToon(file, 1, false); }
  // "toon_param_<material name>.bmp" into `buffer`; false (nothing to look
  // for) when the name has a "(" or does not fit.
  static bool ToonTextureName(const char* material_name, char* buffer, uint32_t size);

  void SetUpComponents();
  void SetShadowGroup(int32_t group);
  int32_t SetAOColorGroupOnly(int32_t group);
  // Back to the state after set-up: this frame's step bits cleared, the cloth
  // asked to start again from its rest pose, the ability effect stopped with
  // (time, argument), the materials' colours reset, each collision mesh's
  // group applied.
  void ResetState(int32_t time = 0, int32_t argument = 0);
  // Every material's rim colours and scalars back to their stored defaults,
  // both adjustment colours to 1.
  void ResetMaterials();
  // A new model set up from the pack this one was set up from (and the files
  // bound to this one beside the pack, the same resources); null when it
  // cannot be made. It shares nothing else with this model.
  Model* Clone() const;
  void KeepPack(const ModelResourceSetupPack& pack) override { pack_ = pack; }
  const ModelResourceSetupPack& GetPack() const { return pack_; }
  // The collision object of the file's first volume-tree block, only when the
  // model has none yet; true when one was made.
  bool CreateCollision(const Kt2ResourceFile* file);
  ModelCollision* GetCollision() const { return collision_.get(); }
  // The union of the scene trees' root boxes; false (both corners at
  // (0, 0, 0, 1)) when no tree has nodes.
  bool GetBounds(KtVector* minimum, KtVector* maximum) const;
  void SetEdgeChangeType(int32_t type, bool enable);
  void CopyParameters(Model* target) const;

  // Material-wide setters: the value stored on every material of the model
  // (copies included). Colours are the "adjustmentColor" pair, rim colours
  // "rimLightColor" and "rimLightColor2".
  void SetMaterialColor(const KtVector& colour);
  void SetFirstColor(float r, float g, float b);
  void SetFirstColorComponent(uint32_t component, float value);
  void SetFirstColorAlpha(float a) { SetFirstColorComponent(3, a); }
  void SetSecondColor(float r, float g, float b);
  void SetSecondColor(const KtVector& colour) { SetSecondColor(colour.x, colour.y, colour.z); }
  void SetSecondColorComponent(uint32_t component, float value);
  void ResetFirstColor();
  void ResetFirstColorAlpha() { SetFirstColorComponent(3, 1.0f); }
  void ResetSecondColor();
  // `which`: 0 the rim light, 1 the second rim light.
  void SetRimLightColor(int32_t which, const KtVector& colour);
  void SetRimLightColorComponent(int32_t which, uint32_t component, float value);
  void SetRimLightIntensity(int32_t which, float value);
  void ResetRimLightColor(int32_t which);
  void ResetRimLightIntensity(int32_t which);
  void SetBinaryThreshold(float value);
  void SetBinaryFadeThreshold(float value);
  void SetTransparencyFadeAlpha(float value);
  void SetLightAnimationValues(float first, float second);
  void SetSpecularPower(float value);
  void SetSpecularIntensity(float value);
  // The toon selector of every material, its shadow copy and its draw-slot copies.
  void SetToonTextureSelect(int32_t value);
  // 1 when some material has flag 0x2000 (hatching) / 0x400 (wants a toon texture).
  int32_t HasAnyToonHatchingMaterial() const;
  int32_t HasAnyToonMaterial() const;
  void CopyDefaultDirectionOffsets() {
    direction_offset[0] = default_direction_offset[0];
    direction_offset[1] = default_direction_offset[1];
  }

  ModelShader& GetShader() { return shader_; }
  ModelAbilityEffect& GetAbilityEffect() { return ability_effect_; }
  // The swaying nodes whose "windPower" the draws set (none: nothing set); the owner keeps them.
  void SetVertexAnimation(const ModelVertexAnimationNodes* nodes) { vertex_animation_ = nodes; }
  const ModelVertexAnimationNodes* GetVertexAnimation() const { return vertex_animation_; }
  ModelDefaultLayer& GetDefaultLayer() { return default_layer_; }
  ModelAlphaLayer& GetAlphaLayer() { return alpha_layer_; }
  ModelHdrAlphaLayer& GetHdrAlphaLayer() { return hdr_alpha_layer_; }
  ModelEdge& GetEdge() { return edge_; }
  ModelSea& GetSea() { return sea_; }
  ModelMonitor& GetMonitor() { return monitor_; }
  ModelHsl& GetHsl() { return hsl_; }
  ModelAOColor& GetAOColor() { return ao_colour_; }
  ModelSilhouette& GetSilhouette() { return silhouette_; }
  ModelUpdateFrameFlag& GetFrameFlag() { return frame_flag_; }
  ModelFootIk& GetFootIk() { return foot_ik_; }
  ModelOffscreen& GetOffscreen() { return offscreen_; }
  ModelConcentration& GetConcentration() { return concentration_; }
  ModelBloomNdr& GetBloom() { return bloom_; }
  ModelMeshDrawer& GetDrawer() { return drawer_; }
  ModelShadowDepth& GetShadowDepth() { return shadow_depth_; }
  ModelShadowReceive& GetShadowReceive() { return shadow_receive_; }
  const ModelShadowReceive& GetShadowReceive() const { return shadow_receive_; }
  ModelProjectionMap& GetProjectionMap() { return projection_map_; }
  ModelLightMap& GetLightMap() { return light_map_; }
  const ModelLightMap& GetLightMap() const { return light_map_; }
  ModelLightProbe& GetLightProbe() { return light_probe_; }
  const ModelLightProbe& GetLightProbe() const { return light_probe_; }
  // The draw-slot table of `material` (its copies by component index).
  ModelMaterial* GetComponentCopy(const ModelMaterial* material, uint32_t k) const;

  // The environment the drawing thread records with (the bound one).
  static KtEnv* CurrentEnv();

  // Own fields.
  int32_t depth_rule = 0;
  int32_t light_mode = 1;
  int32_t light_group = -1;
  KtVector direction_offset[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
  KtVector default_direction_offset[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
  float toon_dark_intensity = 1.0f;
  float toon_colour_intensity = 1.0f;
  int32_t cloth_enabled = 1;

 private:
  int32_t _AttachToon(const Kt2ResourceFile* file, int32_t which, bool attach);
  template <typename F>
  void _ForEachMaterial(F&& f) const;

  ModelShader shader_;
  ModelAbilityEffect ability_effect_{this, 9, 9};
  const ModelVertexAnimationNodes* vertex_animation_ = nullptr;
  ModelDefaultLayer default_layer_;
  ModelAlphaLayer alpha_layer_;
  ModelHdrAlphaLayer hdr_alpha_layer_;
  ModelEdge edge_;
  ModelSea sea_;
  ModelMonitor monitor_;
  ModelHsl hsl_;
  ModelAOColor ao_colour_;
  ModelSilhouette silhouette_;
  ModelUpdateFrameFlag frame_flag_;
  ModelFootIk foot_ik_;
  ModelOffscreen offscreen_;
  ModelConcentration concentration_;
  ModelBloomNdr bloom_;
  ModelMeshDrawer drawer_;
  ModelResourceSetupPack pack_;
  ModelShadowDepth shadow_depth_;
  ModelShadowReceive shadow_receive_;
  ModelProjectionMap projection_map_;
  // The light maps see the game trees of this model.
  class LightMapTrees : public ModelTreeLightMapNodes::Trees {
   public:
    explicit LightMapTrees(const Model* model) : model_(model) {}
    uint32_t GetGameTreeCount() const override;
    ModelSceneTree* GetGameTree(uint32_t index) const override;

   private:
    const Model* model_;
  };
  LightMapTrees light_map_trees_{this};
  ModelTreeLightMapNodes light_map_nodes_{&light_map_trees_};
  ModelLightMap light_map_{&light_map_nodes_};
  ModelLightProbe light_probe_;
  // The pair a probe-lit material draws with when it names no shaders of its
  // own: one pair shared by every model of the process that uses it, taken at
  // the model's first such material and given back with the model (the last
  // model to give it back releases it, so the pair never outlives the device
  // its models draw on). Both null while the model holds none.
  void _GiveLightProbeShaders();
  Kt2VertexShader* probe_vs_ = nullptr;
  Kt2PixelShader* probe_ps_ = nullptr;
  std::unique_ptr<ModelCollision> collision_;
};

}  // namespace Op
