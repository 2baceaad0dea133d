#include "trial/hit_reactions.h"

#include "kernel/log.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace {

// The sound each kind starts with.
constexpr const char* kHitSounds[HitReactions::kKindCount] = {"Q7_SE_304", "Q7_SE_351", "Q7_SE_350", "Q7_SE_352"};
constexpr const char* kHeavyHitEndSound = "Q7_SE_353";  // kind 3's, once its mark has finished
constexpr int32_t kQuietWhilePlaying = 1;                // this kind's sound never starts twice over itself
constexpr int32_t kSoundsAtEnd = 3;
constexpr float kMarkSpeed = 2.0f;

}  // namespace

void HitReaction::Update(TrialHudLink& hud, TrialSoundCalls& sounds) {
  if (kind < 0 || kind >= HitReactions::kKindCount) {
    active = 0;  // only Add checks the kind; a kind written since has no sounds to play
    return;
  }
  if (step == kStart) {
    const char* sound = kHitSounds[kind];
    if (kind != kQuietWhilePlaying || !sounds.IsSePlaying(sound)) sounds.PlaySe(sound);
    hud.SetWeapon(kind, kMarkSpeed);
    const float point[2] = {x, y};
    hud.PlayDebateEffect(HitReactions::kHitMarkEffect, point, index);
    step = kRunning;
  } else if (step == kRunning && hud.IsDebateEffectDone(index) != 0) {
    if (kind == kSoundsAtEnd) sounds.PlaySe(kHeavyHitEndSound);
    done = 1;
    step = kIdle;
  }
}

HitReactions::~HitReactions() {
  for (HitReaction* reaction : reactions_) delete reaction;
}

int32_t HitReactions::Add(int32_t kind, const float point[2]) {
  if (kind < 0 || kind >= kKindCount) {
    KtLog(KtLogLevel::kWarning, "HitReactions: no hit reaction of kind %d", kind);
    return -1;
  }
  if (cooldown_ > 0) return -1;
  int32_t slot = 0;
  while (slot < kSlotCount && reactions_[slot] != nullptr && reactions_[slot]->active != 0) ++slot;
  if (slot == kSlotCount) return -1;
  if (reactions_[slot] == nullptr) reactions_[slot] = new HitReaction;
  HitReaction& reaction = *reactions_[slot];
  reaction = HitReaction{kind, HitReaction::kStart, slot, 1, 0, point[0], point[1]};
  ++count_;
  cooldown_ = kCooldownFrames;
  return slot;
}

void HitReactions::Update(TrialHudLink& hud, TrialSoundCalls& sounds) {
  if (cooldown_ > 0) --cooldown_;
  for (HitReaction*& reaction : reactions_) {
    if (reaction == nullptr) continue;
    if (reaction->active != 0) reaction->Update(hud, sounds);
    if (reaction->active == 0) {
      delete reaction;
      reaction = nullptr;
    }
  }
}

int32_t HitReactions::FirstDone(float out[2]) const {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    const HitReaction* reaction = reactions_[slot];
    if (reaction == nullptr || reaction->active == 0 || reaction->done == 0) continue;
    out[0] = reaction->x;
    out[1] = reaction->y;
    return slot;
  }
  return -1;
}

bool HitReactions::NoneActive() const {
  for (const HitReaction* reaction : reactions_) {
    if (reaction != nullptr && reaction->active != 0) return false;
  }
  return true;
}
