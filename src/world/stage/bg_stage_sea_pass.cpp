// The stage's sea: the water record of its setting table handed to the
// window thread, and the sea pass of each drawn view, in the order of the
// game model manager's hooks round its children: the sea's nodes, the
// refraction copy and the reflection's state before the stage draws again
// (into the reflection, through the mirrored camera), then the reflection
// closed and the surface drawn over the view's depth.
#include <algorithm>
#include <new>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/log.h"
#include "tables/game_resident_manager.h"
#include "world/stage/bg_stage_model.h"

namespace {

constexpr const char* kSeaNormalMapFile = "sea.srd";
constexpr int32_t kSeaDepthLessEqual = 3;
// A window frame far behind moves the ripples at most this many game frames.
constexpr uint64_t kSeaCatchUpFrames = 600;

}  // namespace

void BgStageModel::SetSea(const MapSeaParams* params, uint64_t logic_frame) {
  std::lock_guard<std::mutex> hold(lock_);
  has_sea_ = params != nullptr;
  if (params != nullptr) sea_ = *params;
  sea_frame_ = logic_frame;
}

bool BgStageModel::GetSea(MapSeaParams* out, uint64_t* logic_frame) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!has_sea_) return false;
  *out = sea_;
  if (logic_frame != nullptr) *logic_frame = sea_frame_;
  return true;
}

void BgStageModelTask::StepSea(uint64_t executed_marker) {
  if (sea_ == nullptr || executed_marker == BgStageModel::kNoFrame) return;
  if (sea_shown_frame_ == BgStageModel::kNoFrame || sea_shown_frame_ > executed_marker) {
    // The first step shows the ripples as far on as the frames since the
    // record came in (none when that frame is not known).
    sea_shown_frame_ = sea_record_frame_ != BgStageModel::kNoFrame && sea_record_frame_ <= executed_marker
                           ? sea_record_frame_
                           : executed_marker;
  }
  const uint64_t frames = std::min<uint64_t>(executed_marker - sea_shown_frame_, kSeaCatchUpFrames);
  for (uint64_t i = 0; i < frames && !sea_ripples_held_.load(); ++i) sea_->Update();
  sea_shown_frame_ = executed_marker;
}

void BgStageModelTask::DrawSeaPass() {
  KtEnv* env = KtEnv::GetCurrent();
  MapSeaParams params;
  uint64_t record_frame = BgStageModel::kNoFrame;
  if (env == nullptr || !stage_.GetSea(&params, &record_frame)) return;
  if (record_frame != sea_record_frame_) {
    // A new record (another stage's sea): its ripples count from its own frame.
    sea_record_frame_ = record_frame;
    sea_shown_frame_ = BgStageModel::kNoFrame;
  }
  if (sea_ == nullptr) {
    // Made once, on the window thread, the first time a stage has a sea; its
    // normal maps are both the resident picture.
    sea_.reset(new (std::nothrow) MapSea(nullptr, nullptr, nullptr, nullptr));
    if (sea_ == nullptr) return;
    const GameResidentManager* resident = GameResidentManager::GetInstance();
    Kt2ResourceFile* normal_map = resident != nullptr ? resident->GetResourceFile(kSeaNormalMapFile) : nullptr;
    if (normal_map == nullptr) KtLog(KtLogLevel::kWarning, "stage sea: no \"%s\"; the surface is not drawn", kSeaNormalMapFile);
    sea_->SetNormalMap(0, normal_map);
    sea_->SetNormalMap(1, normal_map);
  }
  sea_->SetParams(params);
  sea_->SetVisible(1);
  KtRenderState* state = env->current_state();
  auto* colour = static_cast<KtRenderTarget*>(state->render_target(kKtRenderTargetColor0));
  auto* depth = static_cast<KtRenderTarget*>(state->render_target(kKtRenderTargetDepth));
  sea_->SetupNodes(env);
  sea_->DrawRefraction(env, colour);
  sea_->BeginReflection(env);
  stage_.Draw(false);  // the collision's lines stay out of the reflection
  sea_->EndReflection(env);
  // The water lies behind what stands out of it: tested against the view's
  // depth, leaving it as it is.
  env->PushState();
  env->SetDepthTest(1, kSeaDepthLessEqual);
  env->SetDepthWrite(0);
  sea_->DrawSurface(env, depth, nullptr, nullptr);
  env->PopState();
}
