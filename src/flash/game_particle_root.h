#pragma once
// One particle emitter of the particle manager: in full its particles, their
// texture ("particle.srd"), the emission parameters and the world placement
// its owner writes. So far the root keeps what the manager and the screen
// composition read (capacity, name, layer, pause, the slot it lives in);
// emission and drawing come with the particles.
#include <cstdint>

class GameParticleRoot {
 public:
  static constexpr int32_t kNameSize = 100;
  static constexpr const char* kUnnamed = "Name Unknown";

  // `name` null: kUnnamed; a longer one is cut to fit.
  GameParticleRoot(int32_t capacity, const char* name, int32_t slot);
  virtual ~GameParticleRoot() = default;
  GameParticleRoot(const GameParticleRoot&) = delete;
  GameParticleRoot& operator=(const GameParticleRoot&) = delete;

  // Once per logic frame while the slot is live.
  void Update() { ++update_count_; }

  int32_t GetCapacity() const { return capacity_; }
  const char* GetName() const { return name_; }
  int32_t GetSlot() const { return slot_; }
  int32_t layer = 0;     // the screen composition's layer (owner)
  int32_t priority = 0;  // its sort key within the layer (owner)
  int32_t paused = 0;    // set by the manager's pause of a layer
  int32_t GetUpdateCount() const { return update_count_; }

 private:
  int32_t capacity_;
  int32_t slot_;
  int32_t update_count_ = 0;
  char name_[kNameSize] = {};
};
