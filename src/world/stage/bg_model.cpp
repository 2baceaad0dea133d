#include "world/stage/bg_model.h"
#include "world/stage/lens_flare_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/file.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "graphics/draw_entries.h"
#include "kernel/log.h"
#include "model/kt2_model_animation.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "shell/render_command_queue.h"
#include "world/characters/chara_model.h"
#include "world/exploration/tansaku_manager.h"
#include "world/characters/view_camera_handover.h"

// ---------------------------------------------------------------- the stage

void BgModel::_SetUpStageObjects(const PackageIndex& package) {
  for (BgModelStageObject* object : objects_) {
    if (object != nullptr) object->Setup(&package, place_.GetSettings(), stage_model_);
  }
}

void BgModel::_RequestCharacters() {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr) return;
  for (const BgModelPlace::CharaPoint& point : place_.GetCharaPoints()) {
    CharaLoad load{};
    load.point = point;
    if (point.id < 0 || point.id > 999) continue;
    std::snprintf(load.path, sizeof(load.path), "%s/stand_%03d_%03d.KTC", "model/chara", point.id, 0);
    if (!FileExists(load.path)) {
      KtLog(KtLogLevel::kWarning, "BgModel: no package %s for the stage's character %d", load.path, point.id);
      continue;
    }
    if (!packages->IsRequested(load.path) && !packages->Request(load.path, kMemoryModelChara)) continue;
    charas_.push_back(load);
  }
}

void BgModel::_PollCharacters() {
  PackageManager* packages = PackageManager::GetInstance();
  // From the package's hand-over (state 3) on, while the stage stays.
  if (packages == nullptr || current_name_[0] == '\0' || load_state_ < kLoadWaitModel || load_state_ > kLoadLoaded)
    return;
  for (CharaLoad& chara : charas_) {
    if (chara.done) continue;
    if (packages->IsFailed(chara.path)) {
      KtLog(KtLogLevel::kError, "BgModel: the character package %s cannot be loaded", chara.path);
      chara.done = true;
    } else if (packages->IsLoaded(chara.path)) {
      chara.done = true;
      if (const PackageIndex* package = packages->Find(chara.path)) AddStageCharacter(*package, chara.point);
    }
  }
}

bool BgModel::AddStageCharacter(const PackageIndex& package, const BgModelPlace::CharaPoint& point) {
  // The logic frame it comes in: the window thread's first step of it counts from there.
  const uint64_t frame = RenderCommandQueue::Instance().logic_frame_counter();
  if (!stage_model_.AddCharacter(package, point.id, point.position, point.yaw, point.scale, frame)) return false;
  follows_.push_back(CharaFollow{point.id, false, {}, {}, {point.position[0], point.position[1], point.position[2]}});
  return true;
}

bool BgModel::FindStageCharacter(int32_t chara, float (&position)[3]) const {
  for (const CharaFollow& follow : follows_) {
    if (follow.id != chara) continue;
    std::memcpy(position, follow.standing, sizeof(position));
    return true;
  }
  return false;
}

void BgModel::_FollowCharaModels() {
  CharaModelManager* models = follows_.empty() ? nullptr : CharaModelManager::GetInstance();
  for (CharaFollow& follow : follows_) {
    const CharaModel* model = models != nullptr ? models->FindCharaModel(follow.id) : nullptr;
    if (model == nullptr) {
      follow.seen = false;
      continue;
    }
    const bool changed = std::memcmp(follow.position, model->position, sizeof(follow.position)) != 0 ||
                         std::memcmp(follow.rotation, model->rotation, sizeof(follow.rotation)) != 0;
    std::memcpy(follow.position, model->position, sizeof(follow.position));
    std::memcpy(follow.rotation, model->rotation, sizeof(follow.rotation));
    // The first sight of a model only notes where it is: the character
    // stands at its point until the model is moved.
    if (follow.seen && changed) {
      stage_model_.PlaceCharacter(follow.id, follow.position, follow.rotation[1]);
      std::memcpy(follow.standing, follow.position, sizeof(follow.standing));
    }
    follow.seen = true;
  }
}

void BgModel::_StepStageObjects() {
  for (BgModelStageObject* object : objects_) {
    if (object != nullptr) object->Update(visible_ != 0, stage_model_);
  }
}

BgModelStageObject* BgModel::GetStageObject(int32_t n) {
  return n >= 0 && n < kStageObjectCount ? objects_[n] : nullptr;
}

BgModelStageObject* BgModel::CreateStageObject(int32_t n) {
  BgModelStageObject* object = GetStageObject(n);
  if (object != nullptr) object->MarkModelMade();
  return object;
}

void BgModel::SetStageObjectVisible(int32_t n, int32_t visible) {
  if (BgModelStageObject* object = GetStageObject(n)) object->visible = visible;
}

// ---------------------------------------------------------------- the stage animation

namespace {

const char* const kStageAnimationFiles[2] = {"anime_in.san", "anime_loop.san"};

}  // namespace

void BgModel::_ResetStageAnimation() {
  for (int32_t kind = 0; kind < 2; ++kind) {
    animation_present_[kind] = 0;
    stage_animations_[kind] = nullptr;
  }
  animation_playing_ = 0;
  animation_kind_ = 0;
  animation_speed_ = 1.0f;
  animation_frame_ = 0.0f;
  animation_end_ = 0.0f;
  // The stage model goes with the stage: what it was handed goes with it.
  animation_sent_ = BgModelObjAnime{};
}

void BgModel::SetUpStageAnimations(const PackageIndex& package) {
  _ResetStageAnimation();
  for (int32_t kind = 0; kind < 2; ++kind) {
    // An entry that is there but could not be read still counts as present:
    // it plays as an animation of no frames, so nothing waits for it.
    const PackageEntry* entry = package.FindEntry(kStageAnimationFiles[kind]);
    animation_present_[kind] = entry != nullptr && entry->kind == kPackageKindAnimation ? 1 : 0;
    stage_animations_[kind] = animation_present_[kind] != 0 ? entry->animation : nullptr;
    if (animation_present_[kind] != 0 && stage_animations_[kind] == nullptr)
      KtLog(KtLogLevel::kWarning, "BgModel: the stage's %s cannot be read; it plays no frames",
            kStageAnimationFiles[kind]);
  }
}

int32_t BgModel::SelectAnimation(int32_t kind) {
  if (kind != kStageAnimationIn && kind != kStageAnimationLoop) return 0;
  const int32_t present = animation_present_[kind];
  if (present == 0) {
    animation_frame_ = 0.0f;
    animation_end_ = 0.0f;
  } else if (animation_playing_ == 0 || animation_kind_ != kind) {
    const Kt2ModelAnimationData* animation = stage_animations_[kind];
    animation_playing_ = 1;
    animation_kind_ = kind;
    animation_frame_ = 0.0f;
    animation_end_ = animation != nullptr && animation->GetDuration() > 0.0f ? animation->GetDuration() : 0.0f;
    // A new command: the window thread plays it from frame 0 (or stops the
    // stage's animation when the file could not be read).
    BgModelObjAnime block;
    block.serial = ++animation_serial_;
    block.animation = animation;
    block.play_mode = kind == kStageAnimationIn ? Kt2ModelAnimation::kOnce : Kt2ModelAnimation::kLoop;
    block.frame = 0.0f;
    animation_sent_ = block;
    slots_->PostStageAnimation(block);
  }
  for (BgModelStageObject* object : objects_) {
    if (object != nullptr && object->HasModel()) object->PlayAnime(kind, kind != kStageAnimationIn ? 1 : 0, 0.0f);
  }
  return present;
}

int32_t BgModel::IsAnimationFinished() const {
  if (animation_playing_ == 0 || animation_kind_ == kStageAnimationLoop) return 1;
  if (animation_frame_ < animation_end_) return 0;
  for (const BgModelStageObject* object : objects_) {
    if (object != nullptr && object->HasModel() && !object->IsAnimeFinished()) return 0;
  }
  return 1;
}

void BgModel::_StepStageAnimation() {
  if (animation_playing_ == 0) return;
  const float end = animation_end_;
  float frame = animation_frame_ + animation_speed_;
  if (animation_kind_ == kStageAnimationIn) {
    // Played once: it holds on its last frame.
    frame = std::min(frame, end);
  } else if (end > 0.0f) {
    frame = std::fmod(frame, end);
    if (frame < 0.0f) frame += end;
  } else {
    frame = 0.0f;
  }
  if (frame < 0.0f) frame = 0.0f;
  animation_frame_ = frame;
  if (animation_sent_.animation == nullptr || animation_sent_.frame == frame) return;
  animation_sent_.frame = frame;
  slots_->PostStageAnimation(animation_sent_);
}

void BgModel::SelectLightSet(int32_t group, int32_t set) {
  if (group >= 0 && group < kLightGroupCount) light_sets_[group] = set;
}

void BgModel::DeselectLightSet(int32_t group, int32_t set) {
  if (group >= 0 && group < kLightGroupCount && light_sets_[group] == set) light_sets_[group] = -1;
}

int32_t BgModel::GetSelectedLightSet(int32_t group) const {
  return group >= 0 && group < kLightGroupCount ? light_sets_[group] : -1;
}

// ---------------------------------------------------------------- the touch filter

void BgModel::SetTouchFilter(const TouchFilterModelFields& fields) {
  {
    std::lock_guard<std::mutex> hold(touch_filter_lock_);
    touch_filter_ = fields;
  }
  touch_filter_flag_.store(1);
}

TouchFilterModelFields BgModel::GetTouchFilter() {
  std::lock_guard<std::mutex> hold(touch_filter_lock_);
  return touch_filter_;
}
