// q7tool model render: an engine model's resource container set up as the
// game sets a model up (items, scene trees, materials with their shaders,
// the model declaration manager) and drawn through it into an offscreen
// picture as the game draws its models: the trees' draw jobs in a draw batch
// on the job server's draw workers (each with its environment, as the game
// server gives them), the mesh drawer's commands gathered from every
// drawing thread, the GPU.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_mesh_draw.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "resource/game_shader_set.h"
#include "platform/gpu/gpu_context.h"
#include "platform/png.h"
#include "graphics/graphic_server.h"
#include "kernel/job.h"
#include "resource/model_data.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "model_render_lights.h"
#include "tool_common.h"
#include "tool_render_engine.h"

namespace {

constexpr int32_t kLargestSide = 4096;

// "X,Y,Z" or "X,Y,Z,TX,TY,TZ": three or six finite numbers.
bool ParseCamera(const char* text, Kt2ModelRenderView* view) {
  std::vector<float> values;
  const char* at = text;
  for (;;) {
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(at, &end);
    if (end == at || errno != 0 || !std::isfinite(v) || values.size() == 6) return false;
    values.push_back(v);
    if (*end == '\0') break;
    if (*end != ',') return false;
    at = end + 1;
  }
  if (values.size() != 3 && values.size() != 6) return false;
  view->has_eye = true;
  for (int k = 0; k < 3; ++k) view->eye[k] = values[k];
  if (values.size() == 6) {
    view->has_target = true;
    for (int k = 0; k < 3; ++k) view->target[k] = values[3 + k];
  }
  return true;
}

bool ParseSize(const char* text, Kt2ModelRenderView* view) {
  char* end = nullptr;
  const long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0' || w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) return false;
  view->width = int32_t(w);
  view->height = int32_t(h);
  return true;
}

// The shaders and the declaration manager of the "Model2" module for the
// command's run.
struct ModelModule {
  ModelModule() {
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
  }
  ~ModelModule() {
    Kt2ModelVertexDeclarationManager::Destroy();
    Kt2ModelShaders::Destroy();
  }
};

// The game's shader set, for the game model's passes.
struct GameShaders {
  GameShaders() { CreateGameShaderSet(); }
  ~GameShaders() { ReleaseGameShaderSet(); }
};

// Sets the trees' attach names from their "AttachName" attributes.
void SetAttachNames(Kt2Model& model) {
  for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
    Kt2ModelSceneTree* tree = model.GetSceneTree(i);
    const Kt2ResourceAttribute* attach = tree->GetResource()->FindAttribute("AttachName");
    if (attach != nullptr && attach->value_size > 0 && attach->value[attach->value_size - 1] == 0)
      tree->SetAttachName(reinterpret_cast<const char*>(attach->value));
  }
}

}  // namespace

int ModelRenderCommand(int argc, char** argv) {
  std::vector<const char*> positional;
  Kt2ModelRenderView view;
  platform::GpuBackendKind backend = platform::GpuBackendKind::kVulkan;
  long frame = -1;
  bool game = false;
  const char* pass_name = nullptr;
  const char* lights_path = nullptr;
  const char* probe_path = nullptr;
  bool shadows = false;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--frame") == 0 && has_value) {
      char* end = nullptr;
      const char* text = argv[++i];
      frame = std::strtol(text, &end, 10);
      if (end == text || *end != '\0' || frame < 0 || frame > 1000000)
        return ToolError("model render: --frame takes a whole number from 0 to 1000000, not \"%s\"", text);
    } else if (std::strcmp(argv[i], "--camera") == 0 && has_value) {
      const char* text = argv[++i];
      if (!ParseCamera(text, &view))
        return ToolError("model render: --camera takes EX,EY,EZ or EX,EY,EZ,TX,TY,TZ, not \"%s\"", text);
    } else if (std::strcmp(argv[i], "--size") == 0 && has_value) {
      const char* text = argv[++i];
      if (!ParseSize(text, &view))
        return ToolError("model render: --size takes WxH, each 1 to %d, not \"%s\"", kLargestSide, text);
    } else if (std::strcmp(argv[i], "--gpu") == 0 && has_value) {
      const char* name = argv[++i];
      if (!ToolParseGpu(name, &backend)) return ToolError("model render: unknown GPU \"%s\" (vulkan or null)", name);
    } else if (std::strcmp(argv[i], "--game") == 0) {
      game = true;
    } else if (std::strcmp(argv[i], "--pass") == 0 && has_value) {
      pass_name = argv[++i];
    } else if (std::strcmp(argv[i], "--lights") == 0 && has_value) {
      lights_path = argv[++i];
    } else if (std::strcmp(argv[i], "--shadows") == 0) {
      shadows = true;
    } else if (std::strcmp(argv[i], "--probe") == 0 && has_value) {
      probe_path = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      ToolError("model render: unknown option \"%s\" (or it lacks its value)", argv[i]);
      return 2;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 2) return ToolUsageError("model", "render");
  Op::ModelPass pass = Op::ModelPass::kColour;
  if (shadows && lights_path == nullptr) return ToolError("model render: --shadows needs --lights (its sun casts them)");
  // The scene's light falls on the game's model, as on the stage's.
  const bool lit = lights_path != nullptr || probe_path != nullptr;
  if (lit && pass_name != nullptr) return ToolError("model render: --lights and --probe light the colour pass, not --pass");
  if (lit) game = true;
  if (pass_name != nullptr && !game) return ToolError("model render: --pass needs --game");
  if (pass_name != nullptr && !Op::ParseModelPass(pass_name, &pass))
    return ToolError("model render: unknown pass \"%s\" (edge, silhouette, concentration, bloom, aocolor, sea or offscreen)",
                     pass_name);
  const std::string input = positional[0], output = positional[1];

  std::vector<uint8_t> srd, srdi, srdv;
  std::string error;
  if (!ToolReadResourceContainer(input, &srd, &srdi, &srdv, &error)) return ToolError("%s", error.c_str());
  if (!ToolCheckResourceContainer(srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                                  srdv.empty() ? nullptr : srdv.data(), srdv.size(), &error))
    return ToolError("%s: %s", input.c_str(), error.c_str());

  ToolRenderEngine engine;
  if (!engine.Start(backend, "model render", &error)) return ToolError("model render: %s", error.c_str());
  // The game's draw workers, before anything draws; gone after the model.
  Kt2ModelRenderWorkers workers;
  if (!workers.Start(kKtJobThreadsPerClass, &error)) return ToolError("model render: %s", error.c_str());
  // Read before the model is made and gone after it: the model's drawer and
  // probe instance are its.
  ModelRenderLights lights;
  if (lit && !lights.Load(lights_path, probe_path, shadows, &error)) return ToolError("%s", error.c_str());
  ModelModule module;
  Kt2ResourceFile file;
  if (!Kt2ResourceFile::Load(&file, srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                             srdv.empty() ? nullptr : srdv.data(), srdv.size(), Kt2ResourceFactory::GetInstance()))
    return ToolError("%s: the game's loader refuses it", input.c_str());

  std::vector<uint8_t> rgba;
  if (game) {
    GameShaders game_shaders;
    Op::Model model;
    model.AddResourceFile(&file, nullptr, 0);
    if (model.GetSceneTreeCount() == 0 || model.GetMeshCount() == 0)
      return ToolError("%s: no scene tree with meshes to draw", input.c_str());
    SetAttachNames(model);
    model.Rebuild();
    if (frame >= 0) {
      if (file.GetModelAnimation(0) == nullptr) return ToolError("%s: no animation to play", input.c_str());
      Kt2ModelAnimation* animation = model.CreateAnimation(1, 256, 64);
      if (animation == nullptr || animation->GetTrack(0) == nullptr)
        return ToolError("model render: no memory for the animation");
      animation->GetTrack(0)->time = float(frame);
      model.StartAnimation();
      model.ApplyAnimation(0);
    }
    model.UpdateWorldMatrices();
    for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
      model.GetSceneTree(i)->SetCulling(1);
      model.GetSceneTree(i)->SetCullMode(1);
    }
    if (lit && !lights.Attach(model, &error)) return ToolError("%s", error.c_str());
    Op::ModelPassRender draw(model, pass);
    draw.Prepare();
    ModelRenderLights::LitDraw lit_draw(lights, draw);
    view.draw = lit ? static_cast<Kt2IModelRenderDraw*>(&lit_draw) : &draw;
    if (!Kt2ModelRenderOffscreen(engine.server(), model, view, &rgba, &error))
      return ToolError("model render: %s", error.c_str());
    if (pass != Op::ModelPass::kColour && model.GetDrawer().GetDrawCount() == 0)
      return ToolError("model render: the model drew nothing");
    if (lights.HasLights() && !lit_draw.IsLit()) return ToolError("model render: the light pass could not be drawn");
    model.DeleteAnimation();
    if (!platform::WritePng(output, uint32_t(view.width), uint32_t(view.height), rgba.data(),
                            uint32_t(view.width) * 4, &error))
      return ToolError("%s: %s", output.c_str(), error.c_str());
    return 0;
  }
  Kt2ModelMeshDraw drawer;
  {
    Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
    model.AddResourceFile(&file, nullptr, 0);
    if (model.GetSceneTreeCount() == 0 || model.GetMeshCount() == 0)
      return ToolError("%s: no scene tree with meshes to draw", input.c_str());
    for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
      Kt2ModelSceneTree* tree = model.GetSceneTree(i);
      const Kt2ResourceAttribute* attach = tree->GetResource()->FindAttribute("AttachName");
      if (attach != nullptr && attach->value_size > 0 && attach->value[attach->value_size - 1] == 0)
        tree->SetAttachName(reinterpret_cast<const char*>(attach->value));
    }
    model.SetMeshDrawer(&drawer);
    model.Rebuild();
    if (frame >= 0) {
      const bool animated = file.GetModelAnimation(0) != nullptr;
      if (!animated && model.GetClothCount() == 0) return ToolError("%s: no animation to play", input.c_str());
      if (!Kt2ModelPlayToFrame(model, animated, int32_t(frame), &error))
        return ToolError("model render: %s", error.c_str());
    } else {
      // The bind pose: the skinned meshes take the joints' resting matrices.
      model.FinishSkinning();
    }
    model.UpdateWorldMatrices();
    // The view's culling: nodes outside the camera's frustum are not drawn.
    for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
      model.GetSceneTree(i)->SetCulling(1);
      model.GetSceneTree(i)->SetCullMode(1);
    }
    engine.server()->GetDevice()->ClearCallRecord();
    if (!Kt2ModelRenderOffscreen(engine.server(), model, view, &rgba, &error))
      return ToolError("model render: %s", error.c_str());
    model.DeleteAnimation();
  }
  if (!platform::WritePng(output, uint32_t(view.width), uint32_t(view.height), rgba.data(), uint32_t(view.width) * 4,
                          &error))
    return ToolError("%s: %s", output.c_str(), error.c_str());
  return 0;
}
