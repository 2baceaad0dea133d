#include "model_render_lights.h"

#include "graphics/env.h"
#include "model/kt2_model_scene_tree.h"
#include "model/light_module.h"
#include "model/sh_basis.h"
#include "model_components/game_render_manager.h"
#include "model_components/light_manager_list.h"
#include "model_components/model.h"
#include "model_components/shadow_server.h"
#include "tool_common.h"

namespace {

// The set's light at once rather than smoothed in over the frames, as a
// still picture of a model that has stood there a while.
constexpr float kProbeRate = 1.0f;

}  // namespace

// The model as the sun's one caster: its depth alone through its drawer, the
// whole trees (a caster beside the view throws its shadow into it), as the
// stage draws its models into the cascades.
class ModelRenderLights::Caster final : public Op::ShadowCaster {
 public:
  Caster(Op::Model& model, BgStageMeshDraw& drawer) : model_(model), drawer_(drawer) {}
  int32_t HasCasters(int32_t, int32_t) override { return 1; }
  void DrawShadowDepth(const KtFrustum&, int32_t, int32_t) override {
    SetDepthOnly(true);
    model_.DrawMaskSet1(nullptr, nullptr, 0);
    model_.WaitJobs();
    SetDepthOnly(false);
  }

 private:
  void SetDepthOnly(bool on) {
    for (uint32_t i = 0; i < model_.GetSceneTreeCount(); ++i) model_.GetSceneTree(i)->SetCulling(on ? 0 : 1);
    drawer_.SetDepthOnly(on);
  }
  Op::Model& model_;
  BgStageMeshDraw& drawer_;
};

ModelRenderLights::ModelRenderLights() = default;

ModelRenderLights::~ModelRenderLights() {
  // The pass's targets and the shared light resources go while the device lives.
  pass_.reset();
  lights_.Release();
  if (manager_list_) Op::Light::DestroyManagerList();
  if (render_manager_) GameRenderManager::Destroy();
  if (module_) LightModuleSoftFinal();
}

bool ModelRenderLights::Load(const char* lights_path, const char* probe_path, bool shadows, std::string* error) {
  shadows_ = shadows;
  if (lights_path != nullptr) {
    // The list the game's start-up makes, which the stage's manager joins.
    manager_list_ = !Op::Light::ManagerListExists();
    Op::Light::CreateManagerList();
    // The lights' shared resources, made at start-up before any light: a
    // light made without its kind's resource draws nothing.
    LightModuleSoftInit();
    module_ = true;
    std::vector<uint8_t> bytes;
    if (!ToolReadFile(lights_path, &bytes, error)) return false;
    std::string why;
    if (bytes.empty() || !lights_.SetUpFromBytes(bytes.data(), bytes.size(), nullptr, 0, &root_, &why)) {
      *error = std::string(lights_path) + ": " + (bytes.empty() ? std::string("an empty light array") : why);
      return false;
    }
    if (lights_.GetManager() == nullptr) {
      *error = std::string(lights_path) + ": no light records";
      return false;
    }
    // One frame of the manager's tree, as the game steps it before the
    // frame draws: the point lights filed in their tree by their bounds.
    KtTaskWalkPhase(&root_, 2);
    if (shadows) {
      Op::Light::Manager* manager = lights_.GetManager();
      bool sun = false;
      manager->ForEachLiveNode(manager->GetGroup(Op::Light::kLightDirectional), [&](Op::Light::Node* node) {
        const Kt2Light* light = node->GetLight();
        if (light != nullptr && light->GetEnable() != 0 && light->GetKind() == kKt2LightDirectional) sun = true;
      });
      if (!sun) {
        *error = std::string(lights_path) + ": no directional light to cast the shadows";
        return false;
      }
    }
  }
  if (probe_path != nullptr) {
    std::vector<uint8_t> bytes;
    if (!ToolReadFile(probe_path, &bytes, error)) return false;
    BgStageLights reader;
    std::string why;
    if (bytes.empty() || !reader.SetUpFromBytes(nullptr, 0, bytes.data(), bytes.size(), &root_, &why) ||
        reader.GetProbe() == nullptr) {
      *error = std::string(probe_path) + ": " + (bytes.empty() ? std::string("an empty probe set") : why);
      return false;
    }
    probe_ = reader.TakeProbe();
  }
  return true;
}

bool ModelRenderLights::Attach(Op::Model& model, std::string* error) {
  model_ = &model;
  if (HasLights()) {
    if (shadows_) {
      // The game's shadow server with the settings the render manager gives it.
      render_manager_ = GameRenderManager::GetInstance() == nullptr;
      GameRenderManager::Create();
      if (Op::ShadowServer::GetInstance() == nullptr) {
        *error = "model render: the shadow server could not be made";
        return false;
      }
    }
    drawer_ = std::make_unique<BgStageMeshDraw>(&model);
    model.SetMeshDrawer(drawer_.get());
    caster_ = std::make_unique<Caster>(model, *drawer_);
  }
  if (probe_ != nullptr) {
    BuildShBasisTable();
    Op::ModelLightProbe& component = model.GetLightProbe();
    if (component.IsNeeded() == 0) {
      *error = "model render: --probe: no material of the model is lit by the light probe";
      return false;
    }
    if (!component.SetProbe(probe_.get())) {
      *error = "model render: --probe: the probe set has no free instance";
      return false;
    }
    component.SetRate(kProbeRate);
    float eye[3], centre[3];
    Kt2ModelFrameBounds(model, 45.0f, eye, centre);
    // Without a job server each update finishes its evaluation at once.
    component.Update(centre);
    if (component.GetProbeTexels() == nullptr) component.Update(centre);
    if (component.GetProbeTexels() == nullptr) {
      *error = "model render: --probe: the probe evaluation did not finish";
      return false;
    }
  }
  return true;
}

void ModelRenderLights::LitDraw::Draw(KtEnv& env, Kt2Model& model, int32_t mask_set) {
  if (owner_.probe_ != nullptr && owner_.model_ != nullptr) owner_.model_->GetLightProbe().RecordUpload(env, nullptr);
  inner_.Draw(env, model, mask_set);
  model.WaitJobs();
  if (owner_.caster_ != nullptr) {
    if (owner_.shadows_) {
      lit_ = owner_.pass_->Record(env, *owner_.caster_);
    } else {
      // No casters: the cascades stay empty and nothing is shadowed.
      Op::ShadowCaster none;
      lit_ = owner_.pass_->Record(env, none);
    }
  }
}
