#include "world/stage/bg_model_stage_object.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "model/kt2_model_animation.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "world/stage/stage_settings.h"

namespace {

bool KindInRange(int32_t kind) { return kind >= 0 && kind < BgModelStageObject::kAnimeKindCount; }

// Object n's file of animation kind 0-5.
void AnimeFileName(int32_t n, int32_t kind, char (&name)[32]) {
  if (kind == 0) {
    std::snprintf(name, sizeof(name), "obj%03d_in.san", n);
  } else if (kind == 1) {
    std::snprintf(name, sizeof(name), "obj%03d_loop.san", n);
  } else {
    std::snprintf(name, sizeof(name), "obj%03d_anime%03d.san", n, kind - 2);
  }
}

float LengthOf(const Kt2ModelAnimationData* data) {
  return data != nullptr && data->GetDuration() > 0.0f ? data->GetDuration() : 0.0f;
}

}  // namespace

BgModelStageObject::BgModelStageObject(int32_t number) : number_(number) {}

const Kt2ResourceFile* BgModelStageObject::FindTexture(const PackageIndex& package, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof(name), "obj%03d_model.srd", n);
  const Kt2ResourceFile* model = package.GetResourceFile(name);
  if (model == nullptr) return nullptr;
  std::snprintf(name, sizeof(name), "obj%03d_texture.srd", n);
  if (const Kt2ResourceFile* own = package.GetResourceFile(name)) return own;
  // A model file without textures of its own and without a texture file of
  // its own reads the stage's.
  return model->GetTextureCount() == 0 ? package.GetResourceFile("model_texture.srd") : nullptr;
}

void BgModelStageObject::_ResetAnime() {
  playing_ = false;
  kind_ = -1;
  loop_ = 0;
  speed = 1.0f;
  frame = 0.0f;
  end_frame_ = 0.0f;
  anime_on_ = false;
  for (int32_t kind = 0; kind < kAnimeKindCount; ++kind) {
    animation_present_[kind] = 0;
    animations_[kind] = nullptr;
    lengths_[kind] = 0.0f;
  }
}

void BgModelStageObject::Setup(const PackageIndex* package, const StageSettings& settings, BgStageModel& stage) {
  package_ = package;
  model_present_ = false;
  model_ready_ = false;
  visible = 0;
  if (package == nullptr) return;
  char name[32];
  std::snprintf(name, sizeof(name), "obj%03d_model.srd", number_);
  const PackageEntry* model = package->FindEntry(name);
  if (model != nullptr && model->kind == kPackageKindResource && model->resource_file != nullptr) {
    model_present_ = true;
    std::snprintf(name, sizeof(name), "obj%03d_shader.srd", number_);
    const Kt2ResourceFile* shader = package->GetResourceFile(name);
    // The model is made at once; one whose files hold no model blocks is
    // never ready, so the stage's load does not finish on a broken object
    // silently (the stage model logs it).
    model_ready_ = stage.SetObjectModel(number_, model->resource_file, FindTexture(*package, number_), shader);
  }
  for (int32_t kind = 0; kind < kAnimeKindCount; ++kind) {
    AnimeFileName(number_, kind, name);
    animations_[kind] = package->GetAnimation(name);
    animation_present_[kind] = animations_[kind] != nullptr ? 1 : 0;
    lengths_[kind] = LengthOf(animations_[kind]);
  }
  if (!model_present_) return;
  if (const StageBackgroundObject* record = settings.GetBackgroundObjects().FindById(number_)) {
    for (int i = 0; i < 3; ++i) position[i] = record->position[i];
    rotation[1] = record->yaw;
    scale[0] = record->scale[0];
    scale[1] = record->scale[1];
  }
}

void BgModelStageObject::Release(BgStageModel& stage) {
  if (model_present_) stage.SetObjectModel(number_, nullptr, nullptr, nullptr);
  package_ = nullptr;
  model_present_ = false;
  model_ready_ = false;
  visible = 0;
  for (int i = 0; i < 3; ++i) {
    position[i] = 0.0f;
    rotation[i] = 0.0f;
    scale[i] = 1.0f;
  }
  _ResetAnime();
  // The stage model's side went with the stage: the next one is handed the
  // whole state again.
  anime_sent_ = BgModelObjAnime{};
  placement_sent_ = BgModelObjPlacement{};
}

void BgModelStageObject::MarkModelMade() {
  model_present_ = true;
  model_ready_ = true;
}

void BgModelStageObject::SetAnimeLength(int32_t kind, float frames) {
  if (!KindInRange(kind)) return;
  lengths_[kind] = frames > 0.0f ? frames : 0.0f;
  animation_present_[kind] = lengths_[kind] > 0.0f || animations_[kind] != nullptr ? 1 : 0;
}

float BgModelStageObject::GetAnimeLength(int32_t kind) const { return KindInRange(kind) ? lengths_[kind] : 0.0f; }

int32_t BgModelStageObject::HasAnime(int32_t kind) const { return KindInRange(kind) ? animation_present_[kind] : 0; }

const Kt2ModelAnimationData* BgModelStageObject::GetAnimeData(int32_t kind) const {
  return KindInRange(kind) ? animations_[kind] : nullptr;
}

void BgModelStageObject::PlayAnime(int32_t kind, int32_t loop, float start_frame) {
  frame = 0.0f;
  end_frame_ = 0.0f;
  if (!KindInRange(kind) || !model_present_ || animation_present_[kind] == 0) return;
  frame = start_frame < 0.0f ? 0.0f : start_frame;
  playing_ = true;
  kind_ = kind;
  loop_ = loop;
  end_frame_ = lengths_[kind];
  anime_on_ = true;
  ++anime_serial_;
}

void BgModelStageObject::SetAnimeFrame(float value) {
  if (value == frame) return;
  frame = value;
}

void BgModelStageObject::StopAnime() {
  frame = 0.0f;
  end_frame_ = 0.0f;
  anime_on_ = false;
  ++anime_serial_;
}

void BgModelStageObject::_Step() {
  // An end of 0: stopped, or a file without frames; nothing moves.
  if (!playing_ || !anime_on_ || speed == 0.0f || end_frame_ <= 0.0f) return;
  if (!model_present_ || !model_ready_) return;
  const float last = end_frame_;
  float next = frame + speed;
  if (loop_ != 0) {
    next = std::fmod(next, last);
    if (next < 0.0f) next += last;
  } else if (next > last) {
    next = last;
  } else if (next < 0.0f) {
    next = 0.0f;
  }
  frame = next;
}

BgModelObjPlacement BgModelStageObject::MakePlacement(bool stage_visible) const {
  BgModelObjPlacement block;
  block.visible = visible != 0 && stage_visible ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    block.position[i] = position[i];
    block.rotation[i] = rotation[i];
    block.scale[i] = scale[i];
  }
  return block;
}

bool BgModelStageObject::_TakeChangedAnime(BgModelObjAnime* out) {
  if (!model_present_ || !model_ready_) return false;
  BgModelObjAnime block;
  block.serial = anime_serial_;
  // What the last play started, held at its last frame once played
  // through, until a stop.
  block.animation = anime_on_ && KindInRange(kind_) ? animations_[kind_] : nullptr;
  block.play_mode = loop_ != 0 ? Kt2ModelAnimation::kLoop : Kt2ModelAnimation::kOnce;
  block.frame = frame;
  if (block.serial == anime_sent_.serial && block.animation == anime_sent_.animation &&
      block.play_mode == anime_sent_.play_mode && std::memcmp(&block.frame, &anime_sent_.frame, sizeof(float)) == 0)
    return false;
  anime_sent_ = block;
  *out = block;
  return true;
}

void BgModelStageObject::Update(bool stage_visible, BgStageModel& stage) {
  // A model not made yet gets the placement the moment it is.
  if (package_ == nullptr || !model_present_ || model_ready_) {
    const BgModelObjPlacement block = MakePlacement(stage_visible);
    if (std::memcmp(&block, &placement_sent_, sizeof(block)) != 0) {
      placement_sent_ = block;
      ++placement_posts_;
      stage.PostObjectPlacement(number_, block);
    }
  }
  _Step();
  BgModelObjAnime anime;
  if (_TakeChangedAnime(&anime)) stage.PostObjectAnimation(number_, anime);
}
