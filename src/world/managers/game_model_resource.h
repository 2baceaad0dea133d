#pragma once
// GameModelResource: the resource files one game model draws with, by slot:
// slot 0 the shader file, slot 1 the model file. The files belong to their
// package; the resource only points at them while the package is loaded.
#include <cstdint>

class Kt2ResourceFile;

class GameModelResource {
 public:
  static constexpr int32_t kSlotCount = 2;
  static constexpr int32_t kShaderSlot = 0;
  static constexpr int32_t kModelSlot = 1;

  // Empty: the files are stored one by one with SetResource.
  GameModelResource() = default;
  // The files of slots 0 and 1 (either may be null: the model then draws nothing).
  GameModelResource(Kt2ResourceFile* shader_file, Kt2ResourceFile* model_file);

  // Stores the file of slot 0-1 (kShaderSlot, kModelSlot); other slots are ignored.
  void SetResource(int32_t slot, Kt2ResourceFile* file) {
    if (slot >= 0 && slot < kSlotCount) files_[slot] = file;
  }

  // Slot 0-1; null outside or when empty.
  Kt2ResourceFile* GetFile(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? files_[slot] : nullptr; }
  // True when both files are there.
  bool IsComplete() const { return files_[0] != nullptr && files_[1] != nullptr; }

 private:
  Kt2ResourceFile* files_[kSlotCount] = {};
};
