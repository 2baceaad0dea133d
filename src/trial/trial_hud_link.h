#pragma once
// The trial HUD's calls that the trial's own objects make. The HUD sits above
// this layer and implements them (TrialHud); this base draws nothing and
// reports every effect done, so what waits on the HUD goes on without one.
#include <cstdint>

class TrialHudLink {
 public:
  virtual ~TrialHudLink() = default;
  // The shot's look (0-3) and the play speed of its effects.
  virtual void SetWeapon(int32_t /*kind*/, float /*speed*/) {}
  // Effect `type` of the debate HUD at a point of the virtual screen; type 14
  // is a hit mark, `index` (0-2) its slot.
  virtual void PlayDebateEffect(int32_t /*type*/, const float /*position*/[2], int32_t /*index*/) {}
  // 1 once the hit mark of that slot has finished.
  virtual int32_t IsDebateEffectDone(int32_t /*index*/) { return 1; }
};
