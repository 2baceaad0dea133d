#include "shell/game_view_postprocess.h"

#include <cstring>

#include "graphics/env.h"
#include "kernel/engine_servers.h"
#include "kernel/log.h"
#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_effect.h"
#include "postprocess/postprocess_heat_shimmer.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_settings.h"
#include "postprocess/postprocess_touch_filter.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/view_target_clear.h"
#include "tables/game_resident_manager.h"

namespace {

// Records a plain copy from `source` into `destination` at `node`.
bool RecordCopy(KtEnv* env, KtPassNode* node, KtRenderTarget* source, KtRenderTarget* destination) {
  return KtPostprocessServer::GetInstance() != nullptr &&
         KtPostprocessServer::CopyTargetAt(env, node, source, destination);
}

bool PostEdit(GameServer* server, int32_t view, int32_t priority, const void* block, size_t size, float weight,
              int32_t post) {
  const ViewPostprocessEdit edit{server, block, static_cast<uint32_t>(size), view, priority,
                                 weight, kViewPostprocessCheckWord, post};
  return server->queue().Post(&ApplyViewPostprocessEdit, &edit, sizeof(edit));
}

}  // namespace

namespace {

constexpr const char* kHeatShimmerTexture = "postprocess_heat_shimmer_texture.srd";

// The inputs of one node's draw; the work buffers it borrowed go back with it.
class NodeInputs {
 public:
  NodeInputs(const ViewPostprocessNode& n, KtRenderTarget* source, KtRenderTarget* destination,
             KtRenderTarget* depth, const ViewPostprocessTargets& targets) {
    KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
    KtRenderTarget* scene_color = targets.scene_color;
    inputs_.source = n.kind == kPostprocessKindDepthLinear ? depth : source;
    inputs_.destination = destination;
    if (n.reads_depth) {
      inputs_.depth = depth;
      inputs_.near_clip = targets.near_clip;
      inputs_.far_clip = targets.far_clip;
    }
    if (n.kind == kPostprocessKindHeatShimmer) inputs_.weight = n.weight;
    switch (n.kind) {
      case 6: case 7: case 27: case 28:
        if (postprocess != nullptr) inputs_.high_luminance = postprocess->GetHighLuminanceTarget();
        break;
      case 17:
        if (postprocess != nullptr) inputs_.destination = postprocess->GetHighLuminanceTarget();
        break;
      case 18:
        if (postprocess != nullptr) inputs_.destination = postprocess->GetAverageLuminanceTarget();
        break;
      case 9: case 30:
        if (GameResidentManager* resident = GameResidentManager::GetInstance())
          inputs_.texture = resident->GetTexture(kHeatShimmerTexture, 0);
        break;
      case 20: case 37: case 38:
        for (int32_t i = 0; i < 3; ++i) _Borrow(postprocess, scene_color, 2);
        break;
      case 40:
        // The texture GameRenderManager holds for it is not part of the program yet.
        for (int32_t shift = 1; shift <= 4; ++shift) _Borrow(postprocess, scene_color, shift);
        break;
      case 41:
        inputs_.touch_target = TouchFilterTextures::GetInstance()->GetCurrentTarget();
        break;
      default:
        break;
    }
  }
  ~NodeInputs() {
    KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
    for (int32_t i = 0; i < inputs_.work_count; ++i)
      if (postprocess != nullptr && inputs_.work[i] != nullptr) postprocess->ReleaseWorkBufferOf(inputs_.work[i], 0);
  }
  NodeInputs(const NodeInputs&) = delete;
  NodeInputs& operator=(const NodeInputs&) = delete;
  const KtPostprocessDrawInputs& get() const { return inputs_; }

 private:
  void _Borrow(KtPostprocessServer* postprocess, KtRenderTarget* like, int32_t shift) {
    if (inputs_.work_count >= KtPostprocessDrawInputs::kWorkCapacity) return;
    inputs_.work[inputs_.work_count++] =
        postprocess != nullptr && like != nullptr ? postprocess->AcquireWorkBufferLike(like, shift) : nullptr;
  }

  KtPostprocessDrawInputs inputs_;
};

// The animated wrappers (and the engine heat shimmer) step once per logic frame.
KtPostprocessEffect* StepNode(ViewPostprocessNode& n, int32_t logic_frames) {
  KtPostprocessEffect* effect = n.effect.get();
  if (n.anime != nullptr) {
    n.anime->Update(logic_frames);
    effect = &n.anime->effect();
  }
  if (n.kind == kPostprocessKindHeatShimmer || n.kind == kPostprocessKindAnimeHeatShimmer) {
    if (auto* shimmer = dynamic_cast<KtPostprocessHeatShimmer*>(effect))
      for (int32_t i = 0; i < logic_frames; ++i) shimmer->Step();
  }
  return effect;
}

}  // namespace

int32_t RunViewPostprocessChain(KtEnv* env, const ViewPostprocessChain& chain, KtPassNode* node,
                                const ViewPostprocessTargets& targets, bool clear_output_depth,
                                int32_t logic_frames) {
  if (env == nullptr || node == nullptr) return 0;
  KtRenderTarget* destinations[2] = {targets.scene_color, targets.scratch};
  int32_t current = 0;
  KtRenderTarget* source = targets.scene_color;
  KtRenderTarget* depth_stencil = targets.scene_depth;
  // Inside a region the passes keep to the pixels of its stencil reference.
  const bool region = targets.region != nullptr && targets.region->has_region != 0;
  const int32_t stencil_mode = region ? kKtPostprocessStencilEqual : kKtPostprocessStencilAlways;
  const int32_t stencil_reference = region ? targets.region->stencil_reference : 0;
  int32_t recorded = 0;
  for (ViewPostprocessNode* n = chain.first(); n != nullptr; n = n->next) {
    if (n->output_start) {
      depth_stencil = targets.output_depth;
      destinations[0] = targets.output_color;
    }
    if (n->flips_target) current ^= 1;
    KtRenderTarget* destination = destinations[current];
    if (n->output_start && clear_output_depth) RecordTargetClear(env, node, nullptr, targets.output_depth, 0, false);
    KtPostprocessEffect* effect = StepNode(*n, logic_frames);
    const ViewPostprocessRegionDefaults defaults = n->region_defaults;
    const bool pushed =
        defaults != ViewPostprocessRegionDefaults::kNone &&
        KtPushRegionPassDefaults(defaults == ViewPostprocessRegionDefaults::kWithDepthStencil ? depth_stencil : nullptr,
                                 1, stencil_mode, stencil_reference);
    env->PushState();
    env->SetRenderTarget(kKtRenderTargetColor0, destination);
    env->SetRenderTarget(kKtRenderTargetDepth, depth_stencil);
    bool drawn = false;
    if (effect != nullptr && n->kind != kPostprocessKindCopy) {
      const NodeInputs inputs(*n, source, destination, depth_stencil, targets);
      drawn = effect->Draw(env, node, inputs.get()) != nullptr;
    }
    // The copy node, and until an effect draws for itself, its picture passes on unchanged.
    if (!drawn && n->makes_picture) drawn = RecordCopy(env, node, source, destination);
    env->PopState();
    if (pushed) KtPopPassDefaults();
    if (drawn) ++recorded;
    source = destination;
  }
  return recorded;
}

void ApplyViewPostprocessEdit(void* payload) {
  ViewPostprocessEdit edit;
  std::memcpy(&edit, payload, sizeof(edit));
  if (edit.check != kViewPostprocessCheckWord || edit.server == nullptr) return;
  if (edit.view < 0 || edit.view >= kGameViewSlotCount) return;
  ViewPostprocessChain& chain =
      edit.post != 0 ? edit.server->GetViewPostChain(edit.view) : edit.server->GetView3DChain(edit.view);
  chain.Edit(edit.block, edit.size, edit.priority, edit.weight, /*output_stage=*/edit.post == 0);
}

bool GameServer::SetViewPostprocess(int32_t view, int32_t priority, const void* block, size_t size, float weight) {
  if (view < 0 || view >= kGameViewSlotCount) return false;
  return PostEdit(this, view, priority, block, size, weight, 0);
}

bool GameServer::SetViewPostChain(int32_t view, int32_t priority, const void* block, size_t size, float weight) {
  if (view < 0 || view >= kGameViewSlotCount) return false;
  return PostEdit(this, view, priority, block, size, weight, 1);
}

bool GameServer::SetViewFillPostprocess(int32_t view) {
  size_t size = 0;
  const uint8_t* block = ViewFillPostprocessBlock(&size);
  return SetViewPostprocess(view, 0, block, size, 1.0f);
}

bool GameServer::SetPostEffect(int32_t slot, int32_t enable, const void* data, size_t size, float parameter) {
  if (slot < 0 || slot >= kPostEffectSlots) return false;
  // Above the story's layers (priority 3): the effect covers the whole picture of the view.
  if (enable == 0 || data == nullptr || size == 0) return SetViewPostprocess(slot, kPostEffectPriority, nullptr, 0, 1.0f);
  return SetViewPostprocess(slot, kPostEffectPriority, data, size, parameter);
}

void GameServer::ResetViewPostprocess() {
  // The chains are the window thread's: the reset goes through the queue too.
  GameServer* server = this;
  queue_.Post(
      [](void* payload) {
        GameServer* self = nullptr;
        std::memcpy(&self, payload, sizeof(self));
        for (int32_t view = 0; view < kGameViewSlotCount; ++view) {
          self->view_chains_[view][0].Clear();
          self->view_chains_[view][1].Clear();
        }
      },
      &server, sizeof(server));
}

namespace {

// The chains' other destination: with view targets on, the frame target is
// the scene itself, so a work buffer like it (given back after the run);
// otherwise the view's own target, which the view does not draw into then.
class ChainScratch {
 public:
  ChainScratch(const GameViews& views, int32_t view, KtRenderTarget* frame) {
    if (views.IsViewTargetsOn() == 0) {
      target_ = views.GetViewTarget(view);
    } else if (KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance(); postprocess && frame) {
      target_ = borrowed_ = postprocess->AcquireWorkBufferLike(frame, 0);
    }
  }
  ~ChainScratch() {
    if (borrowed_ == nullptr) return;
    if (KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance())
      postprocess->ReleaseWorkBufferOf(borrowed_, 0);
  }
  ChainScratch(const ChainScratch&) = delete;
  ChainScratch& operator=(const ChainScratch&) = delete;
  KtRenderTarget* target() const { return target_; }

 private:
  KtRenderTarget* target_ = nullptr;
  KtRenderTarget* borrowed_ = nullptr;
};

}  // namespace

bool GameServer::ApplyView3DChain(int32_t view) {
  if (!IsViewDrawn(view)) return false;  // also false for a view outside 0-7
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  KtEnv* env = main_env();
  KtPassNode* node = views_.GetView3dppNode(view);
  if (graphic == nullptr || env == nullptr || node == nullptr) return false;
  // The frame target stands where the screen's colour target is meant: the
  // frame's end shows it.
  KtRenderTarget* frame = graphic->GetFrameTarget();
  ViewPostprocessTargets targets;
  targets.scene_color = graphic->GetRenderColorTarget();
  targets.scene_depth = graphic->GetRenderDepthTarget();
  targets.output_color = views_.GetViewOutputTarget(view, frame);
  targets.output_depth = graphic->GetDisplayDepthTarget();
  targets.region = &views_.GetViewRegion(view);
  targets.near_clip = views_.GetViewNearClip(view);
  targets.far_clip = views_.GetViewFarClip(view);
  const ViewPostprocessChain& chain = view_chains_[view][0];
  // Without a chain, and without view targets, the scene is where it belongs already.
  if (chain.empty()) return RecordCopy(env, node, targets.scene_color, targets.output_color);
  const ChainScratch scratch(views_, view, frame);
  targets.scratch = scratch.target();
  return RunViewPostprocessChain(env, chain, node, targets, /*clear_output_depth=*/true,
                                 queue_.logic_frames_this_window_frame()) > 0;
}

bool GameServer::ApplyViewPostChain(int32_t view) {
  if (!ViewTargetExists(views_, view)) return false;
  const ViewPostprocessChain& chain = view_chains_[view][1];
  if (chain.empty()) return false;
  if (CaptureHidesViewLayers(displayed_captures_, view)) return false;
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  KtEnv* env = main_env();
  KtPassNode* node = views_.GetViewPostNode(view);
  if (graphic == nullptr || env == nullptr || node == nullptr) return false;
  KtRenderTarget* frame = graphic->GetFrameTarget();
  ViewPostprocessTargets targets;
  targets.scene_color = targets.output_color = views_.GetViewOutputTarget(view, frame);
  targets.scene_depth = targets.output_depth = graphic->GetDisplayDepthTarget();
  const ChainScratch scratch(views_, view, frame);
  targets.scratch = scratch.target();
  return RunViewPostprocessChain(env, chain, node, targets, /*clear_output_depth=*/false,
                                 queue_.logic_frames_this_window_frame()) > 0;
}
