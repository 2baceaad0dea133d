#pragma once
// The argument battle's host in the game: the package manager's packages (as
// the anagram's host reaches them), the save's second difficulty, the game
// server's text language, the global random numbers and the logic thread's
// frame wait. Logic thread only.
#include "trial_minigames/game_anagram_host.h"
#include "trial_minigames/theory_arming_host.h"

class GameTheoryArmingHost final : public TheoryArmingHost {
 public:
  void RequestPackage(const char* path) override { packages_.RequestPackage(path); }
  bool IsPackageLoaded(const char* path) override { return packages_.IsPackageLoaded(path); }
  bool IsPackageFailed(const char* path) override { return packages_.IsPackageFailed(path); }
  void ReleasePackage(const char* path) override { packages_.ReleasePackage(path); }
  const void* GetPackageFile(const char* path, const char* name, size_t* size) override {
    return packages_.GetPackageFile(path, name, size);
  }
  int32_t GetSecondDifficulty() override { return packages_.GetSecondDifficulty(); }
  int32_t GetTextLanguage() override;
  KtRandom& GetRandom() override { return *GetRandomState(); }
  void WaitNextFrame() override { packages_.WaitNextFrame(); }
  bool IsQuitting() override { return packages_.IsQuitting(); }

 private:
  GameAnagramHost packages_{nullptr};  // its packages and pad only: no tasks
};
