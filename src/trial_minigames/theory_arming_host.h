#pragma once
// What the argument battle works on: its package, the save's second
// difficulty, the text language, the random numbers and the logic thread's
// frame wait. The base has no package (a battle on it ends by the
// broken-data rule), difficulty 0, Japanese, its own seeded numbers, and
// frames that pass at once. GameTheoryArmingHost is the game's; tests derive.
#include <cstddef>
#include <cstdint>

#include "kernel/random.h"

class TheoryArmingHost {
 public:
  TheoryArmingHost() { SeedRandomState(&random_, 1); }
  virtual ~TheoryArmingHost() = default;

  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return false; }
  virtual bool IsPackageFailed(const char* /*path*/) { return true; }
  virtual void ReleasePackage(const char* /*path*/) {}
  // A file of a loaded package; null (size 0) when absent.
  virtual const void* GetPackageFile(const char* /*path*/, const char* /*name*/, size_t* size) {
    *size = 0;
    return nullptr;
  }
  // 0 easiest, 1 normal, 2 hard.
  virtual int32_t GetSecondDifficulty() { return 0; }
  // 1 Japanese, 2 English, ... 6 Korean.
  virtual int32_t GetTextLanguage() { return 1; }
  virtual KtRandom& GetRandom() { return random_; }
  virtual void WaitNextFrame() {}
  virtual bool IsQuitting() { return false; }

 private:
  KtRandom random_{};
};
