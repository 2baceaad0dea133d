#pragma once
// The trial fonts' host in the game: packages through the package manager
// (category 7), fonts set on the game's font manager and bound or released
// on the window thread. Handed in by the owner of the trial scene.
#include "trial/trial_fonts.h"

class PackageManager;

class GameTrialFontHost final : public TrialFontHost {
 public:
  explicit GameTrialFontHost(PackageManager& packages) : packages_(packages) {}
  void Request(const char* package) override;
  Package GetState(const char* package) override;
  bool IsRequested(const char* package) override;
  void Release(const char* package) override;
  bool SetFontTexture(int32_t slot, const char* package, const char* table_entry, const char* image_entry) override;
  void BindExtraFonts() override;
  void ReleaseExtraFonts() override;

 private:
  PackageManager& packages_;
};
