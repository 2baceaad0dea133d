#pragma once
// GameModelResource: the resource files one game model is made of, by slot:
// slot 0 the model file, slot 1 the shader file, slot 2 the texture file,
// slots 3 and 4 further files (no holder fills them); and the number of
// animation layers the model's animation gets. The files belong to their
// package; the resource only points at them while the package is loaded.
#include <cstdint>

class Kt2ResourceFile;

class GameModelResource {
 public:
  static constexpr int32_t kSlotCount = 5;
  static constexpr int32_t kModelSlot = 0;
  static constexpr int32_t kShaderSlot = 1;
  static constexpr int32_t kTextureSlot = 2;

  // Every slot empty, one animation layer.
  GameModelResource() = default;
  virtual ~GameModelResource() = default;
  GameModelResource(const GameModelResource&) = delete;
  GameModelResource& operator=(const GameModelResource&) = delete;

  // Stores the file of slot 0-4; other slots are ignored.
  void SetResource(int32_t slot, Kt2ResourceFile* file) {
    if (slot >= 0 && slot < kSlotCount) files_[slot] = file;
  }
  // Slot 0-4; null outside or when empty.
  Kt2ResourceFile* GetFile(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? files_[slot] : nullptr; }
  // True when the model file is there (a model is made of it alone).
  bool HasModel() const { return files_[kModelSlot] != nullptr; }

  // Layers of the model's animation (at least 1).
  void SetLayerCount(int32_t count) { layer_count_ = count > 0 ? count : 1; }
  int32_t GetLayerCount() const { return layer_count_; }

 private:
  Kt2ResourceFile* files_[kSlotCount] = {};
  int32_t layer_count_ = 1;
};
