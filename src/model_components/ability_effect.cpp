#include "model_components/ability_effect.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "graphics/env.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_material.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"

namespace Op {
namespace {

constexpr const char* kPhaseNames[3] = {"m_in", "m_loop", "m_out"};
// "COLORMAP%d" and the like with 0: the phase materials hold their textures by these.
constexpr const char* kSamplerNames[kAbilityTextureTypeCount] = {
    "COLORMAP0", "TRANSPARENCYMAP0", "AMBIENTCOLOR0", "NORMALMAP0", "REFLECTMAP0", "INCANDESCENCEMAP0",
};
// The order the end time is collected in: colour, transparency,
// incandescence, ambient colour, normal, reflect.
constexpr int32_t kEndTimeOrder[kAbilityTextureTypeCount] = {0, 1, 5, 2, 3, 4};

}  // namespace

const AbilityEffectDefaultTextures& AbilityEffectDefaultTextures::None() {
  static const AbilityEffectDefaultTextures none;
  return none;
}

AbilityEffect::AbilityEffect(int32_t type) : type_(type) {}

AbilityEffect::~AbilityEffect() { AbilityEffect::Release(); }

bool AbilityEffect::PhaseMaterialName(int32_t sub_phase, int32_t set_index, char* buffer, uint32_t size) {
  if (sub_phase < 0 || sub_phase > 2 || buffer == nullptr || size == 0) return false;
  const int written = std::snprintf(buffer, size < 32 ? size : 32, "%s%d", kPhaseNames[sub_phase], set_index);
  return written > 0 && uint32_t(written) < (size < 32 ? size : 32);
}

const char* AbilityEffect::SamplerName(int32_t texture_type) {
  return texture_type >= 0 && texture_type < kAbilityTextureTypeCount ? kSamplerNames[texture_type] : nullptr;
}

bool AbilityEffect::SetUp(const Kt2ResourceFile* file) {
  Release();
  if (file == nullptr) return false;
  model_.reset(new (std::nothrow) Kt2Model(Kt2ModelItemFactory::GetDefault(), 0));
  if (model_ == nullptr) return false;
  file_ = file;
  model_->AddResourceFile(file, nullptr, 0);
  model_->Rebuild();
  if (Kt2ModelAnimation* animation = model_->CreateAnimation(1, 1, 32)) {
    if (Kt2ModelAnimation::Track* track = animation->GetTrack(0)) {
      track->time_step = 2.0f;
      // The effect runs the clock itself: track 0 plays whatever phase it sets.
      track->playing = true;
      track->weight = 1.0f;
    }
  }
  for (int32_t i = 0; i < kSetCount; ++i) {
    sets_[i].reset(new (std::nothrow) AbilityEffectTextureSet);
    if (sets_[i] == nullptr) continue;
    sets_[i]->index = i;
    _BuildSet(sets_[i].get());
  }
  set_up_ = 1;
  return true;
}

void AbilityEffect::_BuildSet(AbilityEffectTextureSet* set) const {
  const Kt2ModelAnimation* animation = model_->GetAnimation();
  const Kt2ModelAnimationData* data = nullptr;
  if (animation != nullptr && animation->GetTrack(0) != nullptr) data = animation->GetTrack(0)->motion;
  for (int32_t p = 0; p < 3; ++p) {
    AbilityEffectPhaseRecord& record = set->phases[p];
    record = AbilityEffectPhaseRecord{};
    char name[32];
    if (!PhaseMaterialName(p, set->index, name, sizeof(name))) continue;
    record.material = model_->FindMaterial(KtStringHash(name));
    if (record.material == nullptr) continue;
    for (int32_t t = 0; t < kAbilityTextureTypeCount; ++t) {
      record.textures[t] = record.material->GetTextureInfoBySampler(kSamplerNames[t]);
    }
    // The phase ends with the last key of the texture-pattern tracks of its attributes.
    if (data == nullptr || data->GetEvents() == nullptr) continue;
    for (int32_t k : kEndTimeOrder) {
      const Kt2ModelTextureInfo* info = record.textures[k];
      if (info == nullptr || info->GetResource() == nullptr) continue;
      const uint32_t id = info->GetResource()->GetNameHash();
      for (uint32_t e = 0; e < data->GetEventCount(); ++e) {
        const AnimationEvent& event = data->GetEvents()[e];
        if (event.kind != 2 || event.name_hash != id || event.key_count == 0 || event.times == nullptr) continue;
        record.end_time = std::max(record.end_time, event.times[event.key_count - 1]);
      }
    }
  }
}

void AbilityEffect::Release() {
  for (auto& set : sets_) set.reset();
  if (model_ != nullptr && file_ != nullptr) model_->RemoveResourceFile(file_);
  file_ = nullptr;
  model_.reset();
  set_up_ = 0;
}

float AbilityEffect::GetTime() const {
  const Kt2ModelAnimation* a = model_ != nullptr ? model_->GetAnimation() : nullptr;
  return a != nullptr && a->GetTrack(0) != nullptr ? a->GetTrack(0)->time : 0.0f;
}

float AbilityEffect::GetTimeSpeed() const {
  const Kt2ModelAnimation* a = model_ != nullptr ? model_->GetAnimation() : nullptr;
  return a != nullptr && a->GetTrack(0) != nullptr ? a->GetTrack(0)->time_step : 0.0f;
}

int32_t AbilityEffect::GetPlayMode() const {
  const Kt2ModelAnimation* a = model_ != nullptr ? model_->GetAnimation() : nullptr;
  return a != nullptr && a->GetTrack(0) != nullptr ? a->GetTrack(0)->play_mode : 0;
}

void AbilityEffect::_SetClock(float time, float speed, int32_t mode) {
  Kt2ModelAnimation* a = model_ != nullptr ? model_->GetAnimation() : nullptr;
  Kt2ModelAnimation::Track* track = a != nullptr ? a->GetTrack(0) : nullptr;
  if (track == nullptr) return;
  track->time = time;
  track->time_step = speed;
  track->play_mode = mode;
}

void AbilityEffect::_Play(int32_t sub_phase) {
  sub_phase_ = sub_phase;
  _SetClock(0.0f, scale_ * rate_, sub_phase == AbilityEffectTextureSet::kLoop ? Kt2ModelAnimation::kLoop
                                                                              : Kt2ModelAnimation::kOnce);
}

void AbilityEffect::_Hold(int32_t sub_phase, float time) {
  rate_ = 0.0f;
  sub_phase_ = sub_phase;
  _SetClock(time, 0.0f, Kt2ModelAnimation::kOnce);
}

int32_t AbilityEffect::EnterPhase() {
  const AbilityEffectTextureSet* set = GetCurrentTextureSet();
  auto has = [&](int32_t p) { return set != nullptr && set->phases[p].material != nullptr; };
  if (phase_ == kPhaseIn) {
    if (has(AbilityEffectTextureSet::kIn)) {
      _Play(AbilityEffectTextureSet::kIn);
      return 1;
    }
    phase_ = kPhaseLoop;
  }
  if (phase_ == kPhaseLoop) {
    if (has(AbilityEffectTextureSet::kLoop)) {
      _Play(AbilityEffectTextureSet::kLoop);
      return 1;
    }
    // No loop: the last picture of the in phase, else the first of the out phase, stays.
    if (has(AbilityEffectTextureSet::kIn)) {
      _Hold(AbilityEffectTextureSet::kIn, set->phases[AbilityEffectTextureSet::kIn].end_time);
      return 1;
    }
    if (has(AbilityEffectTextureSet::kOut)) {
      _Hold(AbilityEffectTextureSet::kOut, 0.0f);
      return 1;
    }
  } else if (phase_ == kPhaseOut) {
    if (has(AbilityEffectTextureSet::kOut)) {
      _Play(AbilityEffectTextureSet::kOut);
      return 1;
    }
  } else if (phase_ != kPhaseIdle) {
    return 1;
  }
  flags_ &= ~(kFlagPlaying | kFlagPaused);
  phase_ = kPhaseIdle;
  set_index_ = 0;
  sub_phase_ = 0;
  rate_ = 0.0f;
  scale_ = 1.0f;
  return 0;
}

int32_t AbilityEffect::Advance() {
  if (!IsPlaying() || IsPaused()) return 0;
  const AbilityEffectTextureSet* set = GetCurrentTextureSet();
  const float t = GetTime();
  const float e = set != nullptr ? set->phases[sub_phase_].end_time : 0.0f;
  if (t < e) return phase_ != kPhaseIdle ? 1 : 0;
  if (phase_ == kPhaseLoop && finish_loop_ == 0) {
    // A set without a loop material holds the picture it entered the loop
    // phase with; wrapping would switch it to the empty loop record.
    if (set == nullptr || set->phases[AbilityEffectTextureSet::kLoop].material == nullptr) return 1;
    sub_phase_ = AbilityEffectTextureSet::kLoop;
    _SetClock(e > 0.0f ? t - e : 0.0f, GetTimeSpeed(), Kt2ModelAnimation::kLoop);
  } else {
    phase_ = (phase_ + 1) % 4;
    EnterPhase();
  }
  return phase_ != kPhaseIdle ? 1 : 0;
}

void AbilityEffect::Start(int32_t set_index, int32_t phase, float rate) {
  if (set_up_ == 0) return;
  // Ten sets: another index would read past them.
  if (set_index < 0 || set_index >= kSetCount) return;
  rate_ = rate;
  set_index_ = set_index;
  phase_ = phase;
  if (EnterPhase() != 0) flags_ |= kFlagPlaying;
}

int32_t AbilityEffect::Update() {
  if (set_up_ == 0) return 0;
  const int32_t r = Advance();
  updated_ = r;
  if (r != 0 && model_ != nullptr) {
    Kt2ModelAnimation* a = model_->GetAnimation();
    Kt2ModelAnimation::Track* track = a != nullptr ? a->GetTrack(0) : nullptr;
    if (track != nullptr) {
      track->time_step = scale_ * rate_;
      // A file without animation data still has phases that end: the
      // effect steps the clock itself.
      if (track->motion == nullptr) track->time += track->time_step;
    }
    model_->UpdateAnimation();
    model_->StartAnimation();
  }
  return r;
}

void AbilityEffect::Draw() {
  if (set_up_ != 0 && updated_ != 0 && model_ != nullptr) model_->ApplyAnimation(1);
}

void AbilityEffect::SetParameter(const AbilityEffectParameter* block, uint32_t size) {
  if (block == nullptr || size < sizeof(AbilityEffectParameter)) return;
  half_extents_ = block->half_extents;
}

const Kt2ResourceItem* AbilityEffect::GetTexture(int32_t type) const {
  if (!IsPlaying() || type < 0 || type >= kAbilityTextureTypeCount) return nullptr;
  const AbilityEffectTextureSet* set = GetCurrentTextureSet();
  if (set == nullptr) return nullptr;
  const Kt2ModelTextureInfo* info = set->phases[sub_phase_].textures[type];
  if (info == nullptr) return nullptr;
  const Kt2ModelTexture* texture = info->GetPatternTexture(info->GetPatternIndex());
  return texture != nullptr ? texture->GetResource() : nullptr;
}

int32_t AbilityEffect::BindTexture(KtEnv* env, int32_t slot, int32_t type, int32_t use_default) {
  if (set_up_ == 0 || !IsPlaying()) return 0;
  const Kt2ResourceItem* texture = GetTextureOverride(type);
  if (texture == nullptr) texture = GetTexture(type);
  if (texture == nullptr && use_default != 0 && type >= 0 && type < kAbilityTextureTypeCount &&
      type != kAbilityTextureReflect) {
    texture = defaults_->GetDefaultTexture(type);
  }
  if (env != nullptr) env->SetTexture(slot, texture);
  return 1;
}

void AbilityEffect::Attach(Model* model, int32_t node) {
  flags_ |= kFlagAttached;
  target_model_ = model;
  target_node_ = node;
}

void AbilityEffect::Detach() {
  ResetPlayback();
  target_node_ = 0;
  half_extents_ = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  flags_ &= ~kFlagAttached;
}

void AbilityEffect::ResetPlayback() {
  flags_ &= ~(kFlagPlaying | kFlagPaused);
  scale_ = 1.0f;
  phase_ = kPhaseIdle;
  set_index_ = 0;
  sub_phase_ = 0;
  rate_ = 0.0f;
}

void AbilityEffect::SetPaused(bool paused) {
  if (paused) {
    flags_ |= kFlagPaused;
  } else {
    flags_ &= ~kFlagPaused;
  }
}

}  // namespace Op
