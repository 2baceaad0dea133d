#include "trial_minigames/dig_game_bg.h"

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/log.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "trial_minigames/dig_kit_commands.h"

namespace {

struct TaskCommand {
  DigGameBgTask* task;
};
struct ResourceCommand {
  DigGameBgTask* task;
  Kt2ResourceFile* resource;
};

constexpr float kBackgroundKey = 5.0f;
constexpr int32_t kTriangleStrip = 5, kCompareAlways = 7, kVsTexturedConstant = 5, kPsTexturedColour = 3;

}  // namespace

void DigGameBgTask::PrePhase3() {
  if (enabled_ == 0 || resource_ == nullptr || host_ == nullptr) return;
  const DigDrawPlace place = host_->GetBackgroundView();
  Kt2Texture* texture = resource_->GetTexture(0);
  if (place.env == nullptr || place.node == nullptr || place.env->packet() == nullptr || texture == nullptr) return;
  KtEnv* env = place.env;
  auto* v = static_cast<float*>(env->packet()->Alloc(4 * 4 * sizeof(float)));
  if (v == nullptr) return;
  env->PushState();
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  if (place.color != nullptr) env->SetRenderTarget(0, place.color);
  if (place.depth != nullptr) env->SetRenderTarget(kKtRenderTargetDepth, place.depth);
  env->SetDepthTest(1, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexturedConstant));
  env->SetPixelShader(GetBuiltinPixelShader(kPsTexturedColour));
  env->SetVertexDeclaration(GetVertexDeclarationP2T());
  env->SetTexture(0, texture);
  env->SetTextureAddress(0, 2);
  env->SetTextureFilter(0, 1);
  static const int32_t color = KtShaderParameterManager::GetInstance() != nullptr
                                   ? KtShaderParameterManager::GetInstance()->GetIndex("_kt_color")
                                   : -1;
  env->SetShaderFloat4(color, 1.0f, 1.0f, 1.0f, 1.0f);
  env->SetDefaultDrawCallback();
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    ScreenToClip(kQuad[i][0], kQuad[i][1], &v[i * 4], &v[i * 4 + 1]);
    v[i * 4 + 2] = kUv[i][0];
    v[i * 4 + 3] = kUv[i][1];
  }
  env->SetVertexStream(0, v, 4 * sizeof(float), 4);
  env->SetPrimitive(0, kTriangleStrip, 0, 4);
  env->AddDrawCommand(place.node, kBackgroundKey, 0);
  env->PopState();
}

DigGameBg::~DigGameBg() {
  // Behind every command queued before it, the slot's end kills the task a
  // queued creation made, if any.
  task_.PostFree();
  if (requested_) host_.ReleasePackage(package_.c_str());
}

void DigGameBg::Setup(const char* folder, const char* name) {
  state_ = kSetUp;
  failed_ = false;
  package_ =
      std::string("minigame/") + (folder != nullptr ? folder : "") + "/" + (name != nullptr ? name : "") + ".KTC";
  resource_name_ = std::string(name != nullptr ? name : "") + ".srd";
  dt_ = 0.0f;
}

void DigGameBg::Step() {
  switch (state_) {
    case kSetUp:
      host_.RequestPackage(package_.c_str());
      requested_ = true;
      state_ = kLoading;
      break;
    case kLoading:
      if (host_.IsPackageFailed(package_.c_str())) {
        KtLog(KtLogLevel::kError, "dig: \"%s\" could not be loaded: the game cannot run on this data",
              package_.c_str());
        host_.ReleasePackage(package_.c_str());
        requested_ = false;
        failed_ = true;
        state_ = kIdle;
        break;
      }
      if (!host_.IsPackageLoaded(package_.c_str())) break;
      task_.PostCreate(&host_, [](DigKitHost* host) { return new DigGameBgTask(host->GetTaskParent(), host); });
      state_ = kCreating;
      break;
    case kCreating:
      if (task_.Get() != nullptr) state_ = kIdle;
      break;
    case kShowing:
    case kShown:
      DigPost(
          [](void* p) {
            if (DigGameBgTask* task = static_cast<const TaskCommand*>(p)->task) task->SetEnabled(1);
          },
          TaskCommand{task_.Get()});
      state_ = kShown;
      break;
    case kFinishing:
      if (task_.Get() != nullptr) break;
      if (requested_) host_.ReleasePackage(package_.c_str());
      requested_ = false;
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void DigGameBg::Show() {
  state_ = kShowing;
  Kt2ResourceFile* resource = host_.GetPackageResource(package_.c_str(), resource_name_.c_str());
  DigPost(
      [](void* p) {
        const auto& c = *static_cast<const ResourceCommand*>(p);
        if (c.task != nullptr) c.task->SetResource(c.resource);
      },
      ResourceCommand{task_.Get(), resource});
}

void DigGameBg::Finish() {
  state_ = kFinishing;
  task_.PostKill();
}
