#pragma once
// LensFlareManager: the stage's ten lens flares, each with its number and an
// enabled flag that the story switches (LIG "LensFlare"). Made on first use,
// never deleted by the game (tests Destroy it). Until the flares draw, the
// manager keeps their flags.
//
// Logic thread only.
#include <cstdint>

#include "kernel/lazy_singleton.h"

class LensFlareManager : public KtLazySingleton<LensFlareManager> {
 public:
  static constexpr int32_t kFlareCount = 10;
  static constexpr const char* kSingletonName = "LensFlareManager";

  // Sets the enabled flag of every flare whose number is n.
  void SetFlareEnabled(int32_t n, int32_t on);
  // Flare i (0-9): its number (i unless the stage gives another) and flag; -1 / 0 outside.
  void SetFlareNumber(int32_t i, int32_t n);
  int32_t GetFlareNumber(int32_t i) const { return i >= 0 && i < kFlareCount ? flares_[i].number : -1; }
  int32_t IsFlareEnabled(int32_t i) const { return i >= 0 && i < kFlareCount ? flares_[i].enabled : 0; }

 private:
  friend class KtLazySingleton<LensFlareManager>;
  LensFlareManager();
  struct Flare {
    int32_t number = 0;
    int32_t enabled = 0;
  };
  Flare flares_[kFlareCount];
};
