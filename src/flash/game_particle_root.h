#pragma once
// One particle emitter of the particle manager: a fixed pool of particles in
// the root's local space, their texture ("particle.srd" of the resident
// data), the emission parameters (GameParticleParams) and the placement its
// owner writes. The logic thread steps it once per logic frame (Update: the
// emission and every particle's step); the window thread draws its living
// particles as camera-facing quads in the screen composition's 3D passes. The
// pool and the owner's field writes are not synchronised with the draw.
//
// Fields marked (owner) are written directly by the owning code; the 3D world
// sets the position, the box, the emission period and max alive, calls Reset,
// then sets active and visible together.
#include <cstdint>
#include <memory>

#include "flash/game_particle.h"
#include "flash/game_particle_params.h"
#include "kernel/engine_math.h"

class Kt2Texture;
struct KtEnv;
struct KtPassNode;

class GameParticleRoot {
 public:
  static constexpr int32_t kNameSize = 100;
  static constexpr const char* kUnnamed = "Name Unknown";
  static constexpr const char* kTextureFile = "particle.srd";
  // One draw command carries a root's quads; the pool keeps the limit of
  // the engine's quad indices (16,383 quads), which instancing no longer needs.
  static constexpr int32_t kMaxCapacity = 16383;
  // The bytes of one particle's record in the draw (GameParticle::GetDrawRecord).
  static constexpr int32_t kDrawRecordSize = 20;
  enum SpawnShape : int32_t { kSphere = 0, kBox = 1 };  // any other value: the centre

  // `capacity` dead particles (see IsMade); `name` null: kUnnamed, a longer
  // one is cut to fit. The texture is taken from the resident data.
  GameParticleRoot(int32_t capacity, const char* name, int32_t slot);
  virtual ~GameParticleRoot() = default;
  GameParticleRoot(const GameParticleRoot&) = delete;
  GameParticleRoot& operator=(const GameParticleRoot&) = delete;

  // Whether the pool could be made: a capacity of 1 to kMaxCapacity and the memory for it.
  bool IsMade() const { return particles_ != nullptr; }
  // Copies the record's fields into the root; null is ignored.
  void ApplyParams(const GameParticleParams* params);
  // Kills every particle; the alive count, the accumulator and the timer go to 0.
  void Reset();
  int32_t CountAlive() const;
  // A new pool of `count` dead particles when the count differs from the
  // capacity (the alive count goes to 0); a count outside 1 to kMaxCapacity,
  // or one whose pool cannot be made, leaves the pool as it is.
  bool Resize(int32_t count);
  // Texture 0 of "particle.srd" again (none when it is missing), with the
  // velocity y, sphere radius, size variance, life and life variance of a new root.
  void ResetTexture();
  // Logic thread, once per logic frame: the emission and the particles' step.
  void Update();
  // Window thread: the living particles into `node` with `sort_key`, one
  // instanced draw command of quads facing the current view's camera. Record
  // memory is taken for the alive count: particles made alive behind the root's back
  // beyond it are not drawn. What it records is the same whether it copies
  // the last step's records or walks the pool.
  void Draw3D(KtPassNode* node, float sort_key);

  // One emission (the accumulated time in intervals) and one spawn; true when a particle was spawned.
  void Emit();
  bool Spawn();

  int32_t GetCapacity() const { return capacity_; }
  // The pool for direct changes: the next spawn searches it from the start
  // again, and the next draw reads the pool, rather than the lists of the
  // dead and of the draw's records the last step made (ask for it again after
  // a step: those do not see changes through a pointer kept from before).
  GameParticle* GetParticles() {
    first_dead_ = 0;
    records_valid_ = dead_valid_ = false;
    return particles_.get();
  }
  const GameParticle* GetParticles() const { return particles_.get(); }
  const char* GetName() const { return name_; }
  int32_t GetSlot() const { return slot_; }

  int32_t max_alive = 0;  // emission waits while this many live (owner; = capacity)
  Kt2Texture* texture = nullptr;
  float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1
  int32_t spawn_shape = kSphere;            // (owner)
  KtVector position{0.0f, 0.0f, 0.0f, 1.0f};  // the root's place in the world (owner)
  float sphere_radius = 1.0f;
  KtVector box_min{0.0f, 0.0f, 0.0f, 1.0f};  // (owner)
  KtVector box_max{0.0f, 0.0f, 0.0f, 1.0f};  // (owner)
  // From the parameter record.
  KtVector velocity{0.0f, 0.001f, 0.0f, 1.0f};
  float velocity_variance = 0.0f;
  KtVector velocity_limit{0.0f, 0.0f, 0.0f, 1.0f};
  float limit_variance = 0.0f;
  KtVector acceleration{0.0f, 0.0f, 0.0f, 1.0f};
  float acceleration_variance = 0.0f;
  float size = 1.0f;
  float size_variance = 0.2f;
  float color_a[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float color_b[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float add_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // "_kt_color"
  int32_t final_flash = 0;
  int32_t emission_on = 1;
  int32_t radial = 0;
  int32_t alive_count = 0;
  float life = 120.0f;  // frames
  float life_variance = 0.3f;
  float time_step = 1.0f;  // the time one update adds
  float emission_accumulator = 0.0f;
  float emission_interval = 0.0f;
  float spread = 0.0f;
  int32_t burst_odds = 0;
  float burst_spread = 0.0f;
  float burst_lift = 0.0f;
  float emission_timer = 0.0f;
  float emission_period = 1.0f;  // (owner)
  int32_t active = 0;            // emits, steps and is drawn (owner)
  int32_t visible = 0;           // drawn while active (owner)
  int32_t paused = 0;            // set by the manager's pause of a layer
  float draw_alpha = 1.0f;
  int32_t priority = 0;     // the screen composition's sort key within the layer (owner)
  int32_t layer = 0;        // the screen composition's layer (owner)

 private:
  void _Draw(KtEnv* env, KtPassNode* node, float sort_key, int32_t living);

  // The step's lists below, for the pool's capacity, not valid yet.
  void _AllocStepLists();
  void _CopyRecords(uint8_t* out, int32_t count) const;

  std::unique_ptr<GameParticle[]> particles_;
  // The draw's records of the living particles in pool order, as the last
  // step left them (GameParticle::GetDrawRecord with records_alpha_): the
  // draw copies them instead of walking the pool a second time in a frame.
  // Not valid after any other change to the pool, nor for another draw alpha.
  std::unique_ptr<uint8_t[]> records_;  // capacity_ x 20 bytes rounded up to 16, or null
  int32_t record_count_ = 0;
  float records_alpha_ = 0.0f;
  bool records_valid_ = false;
  // The dead particles' indices in pool order as the last step left them,
  // the spawns' next one at dead_next_: a spawn takes the first dead
  // particle without reading every living one before it. Not valid after
  // any change to the pool but the spawns.
  std::unique_ptr<uint16_t[]> dead_;  // capacity_ entries, or null
  int32_t dead_count_ = 0;
  int32_t dead_next_ = 0;
  bool dead_valid_ = false;
  int32_t capacity_;
  // No particle below this index is dead (the spawn's search starts here):
  // a spawn takes the first dead particle of the pool without scanning the
  // living ones before it every time.
  int32_t first_dead_ = 0;
  int32_t slot_;
  char name_[kNameSize] = {};
};
