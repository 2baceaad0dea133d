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

namespace {

// The stage's textures: "model_texture.srd" of the package (null without it).
const Kt2ResourceFile* StageTextureOf(const PackageIndex& package) {
  return package.GetResourceFile("model_texture.srd");
}

bool KindInRange(int32_t kind) { return kind >= 0 && kind < BgModelStageObject::kAnimeKindCount; }

}  // namespace

// ---------------------------------------------------------------- stage objects

void BgModelStageObject::SetAnimeLength(int32_t kind, float frames) {
  if (KindInRange(kind)) lengths_[kind] = frames > 0.0f ? frames : 0.0f;
}

float BgModelStageObject::GetAnimeLength(int32_t kind) const { return KindInRange(kind) ? lengths_[kind] : 0.0f; }

const Kt2ModelAnimationData* BgModelStageObject::GetAnimeData(int32_t kind) const {
  return KindInRange(kind) ? animations_[kind] : nullptr;
}

void BgModelStageObject::PlayAnime(int32_t kind, int32_t loop, float start_frame, float /*blend*/) {
  current_frame = 0.0f;
  end_frame_ = 0.0f;
  if (!KindInRange(kind) || lengths_[kind] <= 0.0f) return;
  kind_ = kind;
  loop_ = loop;
  current_frame = start_frame < 0.0f ? 0.0f : start_frame;
  end_frame_ = lengths_[kind];
  playing_ = true;
  anime_on_ = true;
  ++anime_serial_;
}

void BgModelStageObject::SetAnimeFrame(float frame) {
  if (frame == current_frame) return;
  current_frame = frame;
}

void BgModelStageObject::StopAnime() {
  current_frame = 0.0f;
  end_frame_ = 0.0f;
  playing_ = false;
  anime_on_ = false;
  ++anime_serial_;
}

bool BgModelStageObject::IsAnimeDone() const { return !playing_ || loop_ != 0 || current_frame >= end_frame_; }

void BgModelStageObject::Step() {
  // An end of 0: a play of a kind the object lacks, which shows no frames.
  if (!playing_ || end_frame_ <= 0.0f) return;
  const float last = end_frame_;
  current_frame += play_speed;
  if (current_frame < last) return;
  if (loop_ != 0) {
    current_frame -= last;
  } else {
    current_frame = last;
    playing_ = false;
  }
}

void BgModelStageObject::Setup(int32_t number, const BgModelPlace& place, const PackageIndex* package) {
  number_ = number;
  model_present_ = true;
  model_ready_ = false;
  shown = false;
  sent_ = BgModelObjPlacement{};
  if (const BgModelPlace::BackgroundObject* record = place.FindBackgroundObject(number)) {
    for (int i = 0; i < 3; ++i) position[i] = record->position[i];
    angle = record->yaw;
    scale[0] = record->scale[0];
    scale[1] = record->scale[1];
  }
  if (package == nullptr) return;
  for (int32_t kind = 0; kind < kAnimeKindCount; ++kind) {
    char name[32];
    if (kind == 0) {
      std::snprintf(name, sizeof(name), "obj%03d_in.san", number);
    } else if (kind == 1) {
      std::snprintf(name, sizeof(name), "obj%03d_loop.san", number);
    } else {
      std::snprintf(name, sizeof(name), "obj%03d_anime%03d.san", number, kind - 2);
    }
    const Kt2ModelAnimationData* data = package->GetAnimation(name);
    animations_[kind] = data;
    lengths_[kind] = data != nullptr && data->GetDuration() > 0.0f ? data->GetDuration() : 0.0f;
  }
}

bool BgModelStageObject::TakeChangedAnime(BgModelObjAnime* out) {
  if (!model_present_ || !model_ready_) return false;
  BgModelObjAnime block;
  block.serial = anime_serial_;
  // What the last play started, held at its last frame once played through,
  // until a stop.
  block.animation = anime_on_ && KindInRange(kind_) ? animations_[kind_] : nullptr;
  block.play_mode = loop_ != 0 ? Kt2ModelAnimation::kLoop : Kt2ModelAnimation::kOnce;
  block.frame = current_frame;
  if (block.serial == anime_sent_.serial && block.animation == anime_sent_.animation &&
      block.play_mode == anime_sent_.play_mode && std::memcmp(&block.frame, &anime_sent_.frame, sizeof(float)) == 0)
    return false;
  anime_sent_ = block;
  *out = block;
  return true;
}

BgModelObjPlacement BgModelStageObject::MakePlacement(bool stage_visible) const {
  BgModelObjPlacement block;
  block.visible = shown && stage_visible ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    block.position[i] = position[i];
    block.scale[i] = scale[i];
  }
  block.rotation[0] = rotation_x;
  block.rotation[1] = angle;
  block.rotation[2] = rotation_z;
  return block;
}

bool BgModelStageObject::TakeChangedPlacement(bool stage_visible, BgModelObjPlacement* out) {
  if (!model_present_ || !model_ready_) return false;
  const BgModelObjPlacement block = MakePlacement(stage_visible);
  if (std::memcmp(&block, &sent_, sizeof(block)) == 0) return false;
  sent_ = block;
  *out = block;
  return true;
}

// ---------------------------------------------------------------- the stage

void BgModel::_SetUpStageObjects(const PackageIndex& package) {
  for (int32_t n = 0; n < kStageObjectCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "obj%03d_model.srd", n);
    const PackageEntry* model = package.FindEntry(name);
    if (model == nullptr || model->kind != kPackageKindResource || model->resource_file == nullptr) continue;
    const Kt2ResourceFile* texture = FindObjectTexture(package, n);
    std::snprintf(name, sizeof(name), "obj%03d_shader.srd", n);
    const Kt2ResourceFile* shader = package.GetResourceFile(name);
    if (!stage_model_.SetObjectModel(n, model->resource_file, texture, shader)) continue;
    if (BgModelStageObject* object = CreateStageObject(n)) {
      object->Setup(n, place_, &package);
      object->SetModelReady(stage_model_.HasObjectModel(n));
    }
  }
}

const Kt2ResourceFile* BgModel::FindObjectTexture(const PackageIndex& package, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof(name), "obj%03d_model.srd", n);
  const Kt2ResourceFile* model = package.GetResourceFile(name);
  if (model == nullptr) return nullptr;
  std::snprintf(name, sizeof(name), "obj%03d_texture.srd", n);
  if (const Kt2ResourceFile* own = package.GetResourceFile(name)) return own;
  // A model file without textures of its own and without a texture file of
  // its own reads the stage's.
  return model->GetTextureCount() == 0 ? StageTextureOf(package) : nullptr;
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
    if (object == nullptr) continue;
    object->Step();
    BgModelObjPlacement block;
    if (object->TakeChangedPlacement(visible_ != 0, &block))
      stage_model_.PostObjectPlacement(object->GetNumber(), block);
    BgModelObjAnime anime;
    if (object->TakeChangedAnime(&anime)) stage_model_.PostObjectAnimation(object->GetNumber(), anime);
  }
}

BgModelStageObject* BgModel::GetStageObject(int32_t n) {
  return n >= 0 && n < kStageObjectCount ? objects_[n] : nullptr;
}

BgModelStageObject* BgModel::CreateStageObject(int32_t n) {
  if (n < 0 || n >= kStageObjectCount) return nullptr;
  if (objects_[n] == nullptr) objects_[n] = new (std::nothrow) BgModelStageObject;
  return objects_[n];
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
