#pragma once
// The three stand-in textures that flash players bind where a flash file names
// no texture of its own: black, a flat normal map and a neutral distortion
// map, from the resident files "dummy_black.srd", "dummy_normal.srd" and
// "dummy_distortion.srd". Created once after the resident data has loaded.
// A file the resident data lacks is logged and its texture stays null; the
// flash player then draws without it.
#include <cstdint>

class Kt2ResourceFile;
class Kt2Texture;

class FlashDummyTextures {
 public:
  enum Kind : int32_t { kBlack = 0, kNormal = 1, kDistortion = 2, kKindCount = 3 };

  static FlashDummyTextures* Create();  // once; later calls return the same object
  static FlashDummyTextures* GetInstance();  // null before Create
  static void Destroy();  // tests

  static const char* GetFileName(int32_t kind);  // null outside the kinds
  // Texture 0 of the kind's file, and the file; null when absent or outside the kinds.
  Kt2Texture* GetTexture(int32_t kind) const;
  Kt2ResourceFile* GetFile(int32_t kind) const;
  int32_t GetMissingCount() const { return missing_count_; }

 private:
  FlashDummyTextures();

  Kt2ResourceFile* files_[kKindCount] = {};
  Kt2Texture* textures_[kKindCount] = {};
  int32_t missing_count_ = 0;
};
