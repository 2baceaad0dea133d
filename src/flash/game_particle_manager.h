#pragma once
// The game's particle emitters in 100 slots. The logic thread creates roots
// and steps them once per logic frame; release only marks a slot, and the
// window thread deletes marked slots once per window frame (under the lock,
// so a slot never goes while the other thread looks at it), so that commands
// already posted for a root run before it is gone. Particles, emission and
// drawing are the roots' (game_particle_root.h).
#include <cstdint>
#include <mutex>

class GameParticleRoot;

class GameParticleManager {
 public:
  static constexpr int32_t kSlotCount = 100;

  static GameParticleManager* Create();  // once; later calls return the same object
  static GameParticleManager* GetInstance();  // null before Create
  static void Destroy();  // tests: deletes every root

  // A new root of `count` particles in `slot` (-1: the lowest free slot);
  // the slot, or -1 when the slot is taken or out of range, no slot is free
  // or the count is not positive. A root whose pool cannot be made (more
  // than GameParticleRoot::kMaxCapacity particles, or no memory) gives -1
  // too, and its slot is marked for deletion.
  int32_t CreateRoot(int32_t count, const char* name, int32_t slot);
  // The slot's root; null for a free slot or a number outside 0-99.
  GameParticleRoot* GetParticle(int32_t slot) const;
  // Marks the slot for deletion; free slots and numbers outside 0-99 are ignored.
  void Release(int32_t slot);
  bool IsReleaseRequested(int32_t slot) const;
  // Window thread, once per window frame: deletes every marked slot.
  void DeleteReleased();
  // Logic thread, once per logic frame: steps every root not marked for deletion.
  void Update();
  // Pauses (or resumes) the roots of a layer; layers 30-32 are never paused.
  void SetLayerPaused(int32_t layer, int32_t paused);
  int32_t GetLiveCount() const { return live_count_; }

 private:
  struct Slot {
    GameParticleRoot* root;
    bool release_requested;
  };

  GameParticleManager() = default;
  ~GameParticleManager();

  std::mutex lock_;
  Slot* slots_[kSlotCount] = {};
  int32_t live_count_ = 0;
};
