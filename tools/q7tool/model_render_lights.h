#pragma once
// q7tool model render's scene light: a light array file (".lar") made into
// the scene-light manager the game's stage makes of its package's entry,
// registered as the current one, and the stage's light pass laid over the
// drawn model (its ambient, directional and point lights, the model's
// point-lit materials taking their nearest lights from the manager); with
// shadows, the game's shadow server fitted to the view and the model drawn
// into the sun's cascades as the stage's casters are; a light-probe set
// (".lps") whose instance lights the model's probe-lit materials at the
// centre of its bounds.
#include <memory>
#include <string>
#include <vector>

#include "kernel/task.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt_light_probe.h"
#include "world/stage/bg_stage_light_pass.h"
#include "world/stage/bg_stage_lights.h"
#include "world/stage/bg_stage_model.h"

namespace Op {
class Model;
}

class ModelRenderLights {
 public:
  ModelRenderLights();
  ~ModelRenderLights();
  ModelRenderLights(const ModelRenderLights&) = delete;
  ModelRenderLights& operator=(const ModelRenderLights&) = delete;

  // After the engine has started: reads the files (null: not given), the
  // lights' shared resources made first, and steps the manager's tree once.
  // False with one line's reason naming the file when one cannot be read or
  // is damaged, or when shadows are asked of lights without a directional one.
  bool Load(const char* lights_path, const char* probe_path, bool shadows, std::string* error);
  bool HasLights() const { return lights_.GetManager() != nullptr; }

  // After the model is built: the game's shadow server (with shadows), the
  // probe instance given to the model and updated at the centre of its
  // bounds, and the model's drawer that can also draw its depth alone. False
  // with the reason.
  bool Attach(Op::Model& model, std::string* error);

  // What the frame draws: `inner` (the model's colour), then the light pass.
  class LitDraw final : public Kt2IModelRenderDraw {
   public:
    LitDraw(ModelRenderLights& owner, Kt2IModelRenderDraw& inner) : owner_(owner), inner_(inner) {}
    void Draw(KtEnv& env, Kt2Model& model, int32_t mask_set) override;
    // Whether the light pass was recorded.
    bool IsLit() const { return lit_; }

   private:
    ModelRenderLights& owner_;
    Kt2IModelRenderDraw& inner_;
    bool lit_ = false;
  };

 private:
  class Caster;
  void _Detach();

  KtTask root_{static_cast<KtTask*>(nullptr), "model render"};
  BgStageLights lights_;
  std::unique_ptr<KtLightProbe> probe_;
  bool shadows_ = false;
  bool module_ = false;
  bool render_manager_ = false;
  bool manager_list_ = false;
  Op::Model* model_ = nullptr;
  // After the model in destruction order (the caller's model goes first).
  std::unique_ptr<BgStageMeshDraw> drawer_;
  std::unique_ptr<Caster> caster_;
  std::unique_ptr<BgStageLightPass> pass_ = std::make_unique<BgStageLightPass>();
};
