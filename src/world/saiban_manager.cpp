#include "world/saiban_manager.h"

#include <cstdio>

SaibanCamera* SaibanManager::GetCamera(int32_t view) { return view >= 0 && view < kViews ? &cameras_[view] : nullptr; }

void SaibanManager::SetCriminalVoice(const char* name) {
  std::snprintf(stage_.criminal_voice, sizeof(stage_.criminal_voice), "%s", name != nullptr ? name : "");
}

void SaibanCamera::SetTarget(int32_t chara, int32_t seat, int32_t frames, int32_t blend, int32_t /*a*/, float /*b*/,
                             int32_t /*c*/) {
  // A blend only makes sense from the seat the camera already looks at.
  const bool same_seat = target_.seat == seat;
  const int32_t count = target_.count + 1;
  target_ = Target{chara, seat, frames, blend != 0 && same_seat ? 1 : 0, count};
}

void SaibanCamera::StartShake(int32_t frames, float amplitude) {
  shake_amplitude_ = amplitude;
  shake_frames_ = frames;
}

void SaibanCamera::StopShake(int32_t frames) {
  shake_frames_ = frames;
  if (frames == 0) shake_amplitude_ = 0.0f;
}
