#include "trial/trial_effect_slots.h"

#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/degree_math.h"

namespace {

constexpr int32_t kGroup = 6;
constexpr int32_t kShowDelay = 15;
constexpr int32_t kPlayOutFrames = 8;

bool HasPostEffect(int32_t slot) { return slot == 10 || slot == 11; }

}  // namespace

bool TrialEffectSlots::RequestLoad(int32_t slot, const char* const names[kPlayers]) {
  if (slot < 0 || slot >= kSlots) return false;
  for (int32_t j = 0; j < kPlayers; ++j) {
    if (names[j] == nullptr || memchr(names[j], '\0', kNameSize) == nullptr) return false;
  }
  Slot& s = slots_[slot];
  for (int32_t j = 0; j < kPlayers; ++j) std::snprintf(s.names[j], kNameSize, "%s", names[j]);
  s.state = kLoad;
  s.timer = 0;
  return true;
}

void TrialEffectSlots::SetState(int32_t slot, int32_t state) {
  if (slot >= 0 && slot < kSlots && state >= kFree && state <= kRelease) slots_[slot].state = state;
}

bool TrialEffectSlots::Show(int32_t slot, int32_t parameter) {
  if (slot < 0 || slot >= kSlots || slots_[slot].state != kIdle) return false;
  slots_[slot].parameter = parameter;
  slots_[slot].state = kShow;
  return true;
}

int32_t TrialEffectSlots::AreSettled() const {
  for (const Slot& s : slots_) {
    if (s.state == kLoad || s.state == kLoading) return 0;
  }
  return 1;
}

void TrialEffectSlots::TakeDownShown() {
  for (Slot& s : slots_) {
    if (s.state == kShown) s.state = kTakeDown;
  }
}

void TrialEffectSlots::ReleaseAll() {
  for (Slot& s : slots_) {
    if (s.state != kFree) s.state = kRelease;
  }
}

void TrialEffectSlots::ReleaseNow(FlashSlots& flash) {
  for (Slot& s : slots_) {
    for (int32_t& id : s.ids) {
      if (id != -1) flash.Release(id);
      id = -1;
    }
    s.state = kFree;
  }
}

void TrialEffectSlots::_PostEffect(int32_t slot, int32_t fade_in, int32_t fade_out, TrialEffectWorld& world) const {
  if (!HasPostEffect(slot)) return;
  const int32_t timing[6] = {fade_in, 0, fade_out, 0, 0, fade_out};
  world.SetPostEffect(slot == 10 ? 14 : 15, timing);
}

void TrialEffectSlots::_Follow(int32_t slot, int32_t speaker, FlashSlots& flash, TrialEffectWorld& world) const {
  const Slot& s = slots_[slot];
  for (int32_t j = 0; j < 2; ++j) {
    if (j == 1 && slot != 19) break;
    const int32_t id = s.ids[j];
    if (id == -1) continue;
    flash.SetLayer(id, 0);
    flash.SetDraw3D(id, 1);
    flash.SetDepthTest(id, 1);
    float a[3], rot[3];
    if (!world.GetSpeakerModel(speaker, a, rot)) continue;
    float position[4], scale[4], angles[4];
    if (j == 0) {
      const float yaw = world.GetCameraYaw();
      const float p[4] = {a[0] + SinDeg(yaw), a[1], a[2] + CosDeg(yaw), 1.0f};
      const float sc[4] = {0.1f, 0.1f, 1.0f, 1.0f};
      const float an[4] = {rot[0], rot[1] + 180.0f, rot[2], 0.0f};
      std::memcpy(position, p, sizeof p), std::memcpy(scale, sc, sizeof sc), std::memcpy(angles, an, sizeof an);
    } else {
      const float p[4] = {a[0], a[1] + 0.2f, a[2], 1.0f};
      const float sc[4] = {0.18f, 0.18f, 1.0f, 1.0f};
      const float an[4] = {rot[0] + 56.0f, rot[1] + 180.0f, rot[2], 0.0f};
      std::memcpy(position, p, sizeof p), std::memcpy(scale, sc, sizeof sc), std::memcpy(angles, an, sizeof an);
    }
    flash.Set3DPosition(id, position);
    flash.Set3DScale(id, scale);
    flash.Set3DAngles(id, angles);
  }
}

void TrialEffectSlots::Step(float speed, int32_t speaker, FlashSlots& flash, TrialEffectWorld& world) {
  for (int32_t i = 0; i < kSlots; ++i) {
    Slot& s = slots_[i];
    auto each = [&](auto&& fn) {
      for (int32_t j = 0; j < kPlayers; ++j) {
        if (s.ids[j] != -1) fn(j, s.ids[j]);
      }
    };
    auto all_ended = [&] {
      bool ended = true;
      each([&](int32_t, int32_t id) { ended = ended && flash.IsPlayEnd(id); });
      return ended;
    };
    switch (s.state) {
      case kLoad:
        for (int32_t j = 0; j < kPlayers; ++j) {
          if (std::strcmp(s.names[j], "non") == 0 || s.names[j][0] == '\0') {
            s.ids[j] = -1;
            continue;
          }
          char path[256];
          std::snprintf(path, sizeof path, "flash/trial/%s%s", s.names[j], ".ktc");
          s.ids[j] = flash.Load(path, kGroup, -1);
        }
        s.state = kLoading;
        break;
      case kLoading: {
        bool loaded = true;
        // A player that can never load is dropped: its slot shows the others.
        each([&](int32_t j, int32_t id) {
          if (flash.IsFailed(id)) {
            flash.Release(id);
            s.ids[j] = -1;
          } else if (!flash.IsLoaded(id)) {
            loaded = false;
          }
        });
        if (loaded) s.state = kIdle;
        break;
      }
      case kShow:
        if (s.timer < kShowDelay) {
          ++s.timer;
          break;
        }
        each([&](int32_t j, int32_t id) {
          flash.GotoLabelName(id, "fl_in", 1);
          flash.SetPlaySpeed(id, speed);
          flash.SetLayer(id, 0);
          flash.SetPriority(id, j);
          flash.SetPosition(id, 960.0f, 544.0f);
          if (i == 0 && j == 2) flash.SetRotation(id, static_cast<float>(s.parameter));
        });
        _PostEffect(i, 1, 0, world);
        s.timer = 0;
        s.state = kShown;
        break;
      case kShown:
        _Follow(i, speaker, flash, world);
        each([&](int32_t, int32_t id) { flash.SetPlaySpeed(id, speed); });
        break;
      case kTakeDown:
        each([&](int32_t, int32_t id) { flash.GotoLabelName(id, "fl_out", 0); });
        s.timer = 0;
        s.state = kTakingDown;
        break;
      case kTakingDown:
        if (!all_ended()) break;
        each([&](int32_t, int32_t id) {
          flash.GotoLabelName(id, "fl_stop", 1);
          flash.SetPlaySpeed(id, speed);
        });
        _PostEffect(i, 0, 1, world);
        s.timer = 0;
        s.state = kIdle;
        break;
      case kPlayOut:
        each([&](int32_t, int32_t id) {
          flash.GotoLabelName(id, "fl_out", 1);
          flash.SetPlaySpeed(id, speed);
        });
        _PostEffect(i, 0, 4, world);
        s.state = kPlayingOut;
        break;
      case kPlayingOut:
        if (all_ended() || s.timer >= kPlayOutFrames) {
          each([&](int32_t, int32_t id) { flash.GotoLabelName(id, "fl_stop", 1); });
          s.state = kIdle;
          s.timer = 0;
        } else {
          s.timer = static_cast<int32_t>(static_cast<float>(s.timer) + speed);
        }
        break;
      case kRelease:
        each([&](int32_t j, int32_t id) {
          _PostEffect(i, 0, 1, world);
          flash.Release(id);
          s.ids[j] = -1;
        });
        s.state = kFree;
        break;
      default:
        break;
    }
  }
}
