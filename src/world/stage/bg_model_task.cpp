#include "world/stage/bg_model_task.h"

#include <new>

#include "postprocess/postprocess_touch_filter.h"
#include "shell/game_server.h"
#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "world/stage/bg_model_place.h"
#include "world/stage/bg_stage_model.h"
#include "world/stage/lens_flare_manager.h"

namespace {

// What the slot asks of its model object, in one place.
//
// The model object of a slot: a child of the slot holding the model of the
// resource, set up as it is made (so ready the frame after), shown by its
// draw-flag bit 0. The stage's task steps and draws it with the stage's own
// updater, drawer and passes (its plants, its animation track driven by the
// logic thread, the touch and sea passes), so the object's own frame hooks
// and passes stay off: a second step or draw of the same model would move
// its animation twice and draw it twice.
constexpr int32_t kSynchronous = 0;

GameModelObject* MakeSlotModel(KtTask* parent, GameModelResource* resource, int32_t animation_size) {
  GameModelObject* model =
      new (std::nothrow) GameModelObject(parent, resource, nullptr, nullptr, animation_size, kSynchronous);
  if (model == nullptr) return nullptr;
  model->ClearFlags(GameModelObject::kFlagShown);
  model->SetViewMask(0);
  model->SetStateBits(kKtTaskPhase2Off | kKtTaskPhase3Off);
  return model;
}

bool IsSlotModelReady(const GameModelObject* model) {
  return model != nullptr && model->IsReady() != 0 && model->IsKilled() == 0 && !model->IsDead();
}

void SetSlotModelShown(GameModelObject* model, bool shown) {
  if (shown)
    model->SetFlags(GameModelObject::kFlagShown);
  else
    model->ClearFlags(GameModelObject::kFlagShown);
}

// Its phase-2 hook, which would turn the kill into the dead bit, is off: the
// slot sets the dead bit itself, and the task tree frees it two frames later.
void KillSlotModel(GameModelObject* model) {
  model->Kill();
  static_cast<KtTask*>(model)->Kill();
}

// A shown sky draws white into the offscreen buffer and in the early pass;
// the stage black, so the pick colours of what stands on it show.
void PrepareSkyModel(GameModelObject* model) {
  model->SetOffscreenColor(0, KtVector{1.0f, 1.0f, 1.0f, 1.0f});
  model->SetOffscreenMode(0);
  model->SetEarlyPass(1);
}
void PrepareStageModel(GameModelObject* model) {
  model->SetOffscreenColor(1, KtVector{0.0f, 0.0f, 0.0f, 1.0f});
  model->SetOffscreenMode(0);
}

BgModelTaskLinks g_no_links;

}  // namespace

void BgModelGameTaskLinks::SetupLensFlares() {
  if (place_ == nullptr) return;
  if (LensFlareManager* flares = LensFlareManager::Peek()) flares->SetupFromStage(place_->GetLensFlares());
}

void BgModelGameTaskLinks::ApplyTouchFilter() {
  if (place_ != nullptr) TouchFilterTextures::GetInstance()->SetupFromStage(place_->GetTouchFilter());
}

void BgModelGameTaskLinks::KillLensFlares() {
  if (place_ == nullptr) return;
  if (LensFlareManager* flares = LensFlareManager::Peek()) flares->KillAll();
}

void BgModelGameTaskLinks::SetTouchFilterEnabled(int32_t on) {
  if (place_ != nullptr) TouchFilterTextures::GetInstance()->SetEnabled(on);
}

void BgModelGameTaskLinks::SetViewPostprocess(int32_t view, const void* block, size_t size) {
  if (server_ != nullptr) server_->SetViewPostprocess(view, 0, block, block != nullptr ? size : 0, 1.0f);
}

void BgModelGameTaskLinks::ModelShown(BgModelTask& slot, GameModelObject* model) {
  if (stage_ == nullptr) return;
  if (slot.IsSky() != 0)
    stage_->AddGuest(model);
  else if (slot.IsThird() == 0)
    stage_->ShowSlotModel(model);
}

void BgModelGameTaskLinks::ModelReleasing(BgModelTask& slot, GameModelObject* model, bool alive) {
  if (stage_ == nullptr) return;
  if (slot.IsSky() != 0)
    stage_->RemoveGuest(model, alive);
  else if (slot.IsThird() == 0)
    stage_->ReleaseSlotModel(model, alive);
}

BgModelTask::BgModelTask(KtTask* parent, int32_t sky, int32_t third, BgModelTaskLinks* links)
    : KtTask(parent, "BgModelTask"), sky_(sky), third_(third), links_(links != nullptr ? links : &g_no_links) {}

BgModelTask::~BgModelTask() {
  // The model is a child: the task tree may have freed it before this task.
  if (model_ != nullptr) {
    bool alive = false;
    for (KtTask* child = GetFirstChild(); child != nullptr; child = child->GetNext()) alive = alive || child == model_;
    if (state_ == kStateShown) links_->ModelReleasing(*this, model_, alive);
    if (alive) KillSlotModel(model_);
  }
  model_ = nullptr;
  delete resource_;
  resource_ = nullptr;
}

void BgModelTask::SetResources(const Kt2ResourceFile* model, const Kt2ResourceFile* texture,
                               const Kt2ResourceFile* shader, const void* post_process, size_t post_process_size) {
  // While the model is being made the files are kept too: it is released as
  // soon as it is made, and the newest files are made after it (a hand-over
  // dropped here would leave a released stage shown, or a new one never).
  if (model == model_file_) return;
  model_file_ = model;
  texture_file_ = texture;
  shader_file_ = shader;
  post_process_ = post_process;
  post_process_size_ = post_process != nullptr ? post_process_size : 0;
  resources_changed_ = 1;
}

void BgModelTask::SetPostProcessApplied(int32_t applied) {
  if (applied == post_process_applied_) return;
  post_process_applied_ = applied;
  if (applied == 0) {
    for (int32_t view = 0; view < kViewCount; ++view) links_->SetViewPostprocess(view, nullptr, 0);
  } else if (post_process_ != nullptr) {
    for (int32_t view = 0; view < kViewCount; ++view)
      links_->SetViewPostprocess(view, post_process_, post_process_size_);
  }
}

void BgModelTask::SetLinks(BgModelTaskLinks* links) { links_ = links != nullptr ? links : &g_no_links; }

GameModelObject* BgModelTask::GetModel() const { return IsSlotModelReady(model_) ? model_ : nullptr; }

void BgModelTask::PrePhase1() {
  _Step();
  if (GameModelObject* model = GetModel()) SetSlotModelShown(model, visible_ != 0);
}

void BgModelTask::_Step() {
  switch (state_) {
    case kStateEmpty:
      if (model_file_ != nullptr) state_ = kStateCreate;
      break;
    case kStateCreate: {
      resource_ = new (std::nothrow) GameModelResource();
      if (resource_ == nullptr) break;  // tried again next frame
      resource_->SetResource(GameModelResource::kModelSlot, const_cast<Kt2ResourceFile*>(model_file_));
      resource_->SetResource(GameModelResource::kShaderSlot, const_cast<Kt2ResourceFile*>(shader_file_));
      resource_->SetResource(GameModelResource::kTextureSlot, const_cast<Kt2ResourceFile*>(texture_file_));
      made_model_file_ = model_file_;
      model_ = MakeSlotModel(this, resource_, sky_ != 0 || third_ != 0 ? kSmallAnimation : kStageAnimation);
      if (model_ == nullptr) {
        delete resource_;
        resource_ = nullptr;
        break;
      }
      state_ = kStateWait;
      break;
    }
    case kStateWait:
      if (!IsSlotModelReady(model_)) break;
      if (model_file_ != made_model_file_) {
        state_ = kStateRelease;
        break;
      }
      if (sky_ != 0) {
        PrepareSkyModel(model_);
      } else if (third_ == 0) {
        PrepareStageModel(model_);
        links_->SetupLensFlares();
        links_->ApplyTouchFilter();
        if (post_process_ != nullptr) {
          post_process_applied_ = 0;
          SetPostProcessApplied(1);
        }
      }
      resources_changed_ = 0;
      state_ = kStateShown;
      links_->ModelShown(*this, model_);
      break;
    case kStateShown:
      if (resources_changed_ != 0) state_ = kStateRelease;
      break;
    case kStateRelease:
      if (_IsStageSlot()) {
        if (post_process_applied_ != 0) {
          // Off on the views even without data now: the preset set came with
          // the files before.
          post_process_applied_ = 0;
          for (int32_t view = 0; view < kViewCount; ++view) links_->SetViewPostprocess(view, nullptr, 0);
        }
        links_->KillLensFlares();
        links_->SetTouchFilterEnabled(0);
      }
      if (model_ != nullptr) {
        links_->ModelReleasing(*this, model_, true);
        KillSlotModel(model_);
      }
      model_ = nullptr;
      release_counter_ = 0;
      state_ = kStateDrain;
      break;
    case kStateDrain:
      if (++release_counter_ < kReleaseFrames) break;
      delete resource_;
      resource_ = nullptr;
      if (model_file_ == nullptr) resources_changed_ = 0;
      state_ = kStateEmpty;
      break;
    default:
      state_ = kStateEmpty;
      break;
  }
}
