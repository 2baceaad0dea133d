#pragma once
// Op::DefaultTextureSet: the game model's stand-in textures, made once at
// start-up from texture 0 of the resident files "dummy_black.srd",
// "dummy_normal.srd" and "dummy_distortion.srd" and kept process-wide.
// Materials without their own toon textures use the black one; the material
// hook binds the first entry where a material has no binary-fade texture.
// Three reference slots hold what the set keeps alive (a holder counts one
// reference); Release clears the entries and drops them.
#include <cstdint>

#include "resource/gx_reference_count_object.h"

class Kt2ResourceFile;
class Kt2Texture;

namespace Op {

class DefaultTextureSet {
 public:
  enum : uint32_t { kFirst = 0, kBlack = 1, kNormal = 2, kDistortion = 3, kSpare = 4, kEntryCount = 5 };
  static constexpr uint32_t kReferenceCount = 3;
  static constexpr const char* kFileNames[3] = {"dummy_black.srd", "dummy_normal.srd", "dummy_distortion.srd"};

  // Once: later calls return the set made first. A null texture (a file the
  // resident data lacks) leaves its entry empty.
  static DefaultTextureSet* Create(Kt2Texture* black, Kt2Texture* normal, Kt2Texture* distortion);
  // The start-up's: texture 0 of each of the three resident files (in the
  // order of kFileNames); a missing file or one without textures is logged
  // and leaves its entry empty.
  static DefaultTextureSet* CreateFromFiles(const Kt2ResourceFile* black, const Kt2ResourceFile* normal,
                                            const Kt2ResourceFile* distortion);
  static DefaultTextureSet* GetInstance();  // null before Create
  static void Destroy();

  // The entry, null outside 0-4 or when empty.
  Kt2Texture* Get(uint32_t entry) const { return entry < kEntryCount ? entries_[entry] : nullptr; }
  // Slot 0-2 takes `object` (a reference added), the old one released.
  void SetReference(uint32_t slot, GX::GxReferenceCountObject* object);
  GX::GxReferenceCountObject* GetReference(uint32_t slot) const {
    return slot < kReferenceCount ? references_[slot] : nullptr;
  }
  void Release();

 private:
  DefaultTextureSet() = default;
  ~DefaultTextureSet() { Release(); }

  Kt2Texture* entries_[kEntryCount] = {};
  GX::GxReferenceCountObject* references_[kReferenceCount] = {};
};

}  // namespace Op
