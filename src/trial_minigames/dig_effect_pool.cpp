#include "trial_minigames/dig_effect_pool.h"

#include "flash/flash_slots.h"

DigGameEffectPool::DigGameEffectPool() {
  for (int32_t i = 0; i < kInstanceCount; ++i) {
    slots_[i] = -1;
    instance_states_[i] = kNotLoaded;
  }
}

void DigGameEffectPool::Setup(const DigEffectFlash& flash) {
  flash_ = flash;
  state_ = kLoading;
  for (int32_t& s : instance_states_) s = kNotLoaded;
}

void DigGameEffectPool::Step(FlashSlots& flash) {
  switch (state_) {
    case kLoading: {
      int32_t requested = 0;
      for (int32_t i = 0; i < kInstanceCount && requested < kLoadsPerFrame; ++i) {
        if (instance_states_[i] != kNotLoaded) continue;
        slots_[i] = flash.LoadFromMemory(flash_.data, flash_.size, flash_.textures, nullptr, 0, "dig_effect", -1);
        instance_states_[i] = kRequested;
        ++requested;
      }
      if (requested == 0) state_ = kWaiting;
      break;
    }
    case kWaiting: {
      int32_t ready = 0;
      for (int32_t i = 0; i < kInstanceCount; ++i) {
        if (instance_states_[i] == kRequested && flash.IsLoaded(slots_[i])) {
          flash.SetLayer(slots_[i], -1);
          flash.SetPriority(slots_[i], 100);
          instance_states_[i] = kReady;
        }
        // A refused or failed load never gives a player: it counts as settled
        // (and never plays), so the pool does not wait for it forever.
        if (instance_states_[i] == kRequested && (slots_[i] < 0 || flash.IsFailed(slots_[i])))
          instance_states_[i] = kNotLoaded;
        ready += instance_states_[i] != kRequested;
      }
      if (ready == kInstanceCount) state_ = kIdle;
      break;
    }
    case kReleasing:
      ReleaseAll(flash);
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void DigGameEffectPool::Update(FlashSlots& flash) {
  for (int32_t i = 0; i < kInstanceCount; ++i) {
    if (instance_states_[i] == kPlaying && flash.IsPlayEnd(slots_[i])) {
      flash.GotoLabel(slots_[i], kStop, 1);
      instance_states_[i] = kStopping;
    } else if (instance_states_[i] == kStopping && flash.IsPlayEnd(slots_[i])) {
      instance_states_[i] = kReady;
    }
  }
}

bool DigGameEffectPool::Play(FlashSlots& flash, uint32_t label, float x, float y) {
  for (int32_t i = 0; i < kInstanceCount; ++i) {
    if (instance_states_[i] != kReady) continue;
    flash.SetPosition(slots_[i], x, y);
    flash.GotoLabel(slots_[i], label, 1);
    instance_states_[i] = kPlaying;
    return true;
  }
  return false;
}

void DigGameEffectPool::ReleaseAll(FlashSlots& flash) {
  for (int32_t i = 0; i < kInstanceCount; ++i) {
    if (slots_[i] != -1) flash.Release(slots_[i]);
    slots_[i] = -1;
    instance_states_[i] = kNotLoaded;
  }
}
