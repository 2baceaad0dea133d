#pragma once
// One particle emitter of the particle manager: in full its particles, their
// texture ("particle.srd"), the emission parameters and the world placement
// its owner writes. So far the root keeps what the manager and the screen
// composition read (capacity, name, active, layer, pause, the slot it lives
// in); emission and drawing come with the particles.
#include <cstdint>

struct KtPassNode;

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
  // The 3D draw of the living particles into the node (the screen
  // composition's passes 2 and 17); nothing is drawn until particles exist.
  void Draw3D(KtPassNode* /*node*/, float /*sort_key*/) {}

  int32_t active = 0;    // emits, steps and is drawn (owner)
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
