#include "flash/game_particle_root.h"

#include <algorithm>
#include <cstdio>
#include <new>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "kernel/log.h"
#include "kernel/vector_clones.h"
#include "tables/game_resident_manager.h"

namespace {

// 32 particles, 4 KiB: what the step covers in about a memory latency.
constexpr int32_t kPrefetchAhead = 32;

// A pool of `count` dead particles; null for a count outside the bounds or without memory.
std::unique_ptr<GameParticle[]> NewPool(int32_t count) {
  if (count < 1 || count > GameParticleRoot::kMaxCapacity) return nullptr;
  return std::unique_ptr<GameParticle[]>(new (std::nothrow) GameParticle[size_t(count)]);
}

Kt2Texture* ParticleTexture() {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  Kt2Texture* texture = resident != nullptr ? resident->GetTexture(GameParticleRoot::kTextureFile, 0) : nullptr;
  if (texture == nullptr)
    KtLog(KtLogLevel::kWarning, "GameParticleRoot: \"%s\" is missing from the resident data; drawn without texture",
          GameParticleRoot::kTextureFile);
  return texture;
}

}  // namespace

GameParticleRoot::GameParticleRoot(int32_t capacity, const char* name, int32_t slot)
    : particles_(NewPool(capacity)), capacity_(particles_ != nullptr ? capacity : 0), slot_(slot) {
  max_alive = capacity_;
  _AllocStepLists();
  std::snprintf(name_, sizeof(name_), "%s", name != nullptr ? name : kUnnamed);
  if (particles_ != nullptr) texture = ParticleTexture();
}

void GameParticleRoot::ApplyParams(const GameParticleParams* params) {
  if (params == nullptr) return;
  const GameParticleParams& p = *params;
  velocity = p.velocity;
  velocity_variance = p.velocity_variance;
  velocity_limit = p.velocity_limit;
  limit_variance = p.limit_variance;
  acceleration = p.acceleration;
  acceleration_variance = p.acceleration_variance;
  size = p.size;
  size_variance = p.size_variance;
  std::copy(p.color_a, p.color_a + 4, color_a);
  std::copy(p.color_b, p.color_b + 4, color_b);
  life = p.life;
  life_variance = p.life_variance;
  emission_interval = p.emission_interval;
  spread = p.spread;
  burst_odds = p.burst_odds;
  burst_spread = p.burst_spread;
  burst_lift = p.burst_lift;
  final_flash = p.final_flash;
  emission_on = p.emission_on;
  radial = p.radial;
  draw_alpha = p.draw_alpha;
}

void GameParticleRoot::Reset() {
  for (int32_t i = 0; i < capacity_; ++i) particles_[i].SetAlive(0);
  first_dead_ = 0;
  records_valid_ = dead_valid_ = false;
  alive_count = 0;
  emission_accumulator = 0.0f;
  emission_timer = 0.0f;
}

int32_t GameParticleRoot::CountAlive() const {
  int32_t living = 0;
  for (int32_t i = 0; i < capacity_; ++i) living += particles_[i].IsAlive() != 0;
  return living;
}

bool GameParticleRoot::Resize(int32_t count) {
  if (count == capacity_) return true;
  std::unique_ptr<GameParticle[]> pool = NewPool(count);
  if (pool == nullptr) {
    KtLog(KtLogLevel::kError, "GameParticleRoot \"%s\": no pool of %d particles", name_, count);
    return false;
  }
  particles_ = std::move(pool);
  capacity_ = count;
  first_dead_ = 0;
  _AllocStepLists();
  alive_count = 0;  // the new pool is all dead
  return true;
}

static_assert(GameParticleRoot::kMaxCapacity <= 65536, "the list of the dead holds 16-bit indices");

void GameParticleRoot::_AllocStepLists() {
  records_valid_ = dead_valid_ = false;
  record_count_ = dead_count_ = dead_next_ = 0;
  // Without the memory the draw walks the pool every time, and a spawn searches it.
  const size_t bytes = (size_t(capacity_) * kDrawRecordSize + 15) / 16 * 16;
  records_.reset(capacity_ > 0 ? new (std::nothrow) uint8_t[bytes]() : nullptr);
  dead_.reset(capacity_ > 0 ? new (std::nothrow) uint16_t[size_t(capacity_)] : nullptr);
}

void GameParticleRoot::ResetTexture() {
  texture = ParticleTexture();
  const GameParticleParams defaults;
  velocity.y = defaults.velocity.y;
  sphere_radius = 1.0f;  // not a parameter
  size_variance = defaults.size_variance;
  life = defaults.life;
  life_variance = defaults.life_variance;
}

// Also built for AVX2 (no FMA: the same single-precision operations, the
// same bits), chosen at load time.
KT_AVX2_CLONES void GameParticleRoot::Update() {
  if (active == 0 || paused != 0) return;
  emission_timer += time_step;
  // Max alive may exceed the pool: the spawn then finds no dead particle.
  if (emission_on != 0 && alive_count < max_alive && emission_timer >= emission_period) {
    Emit();
    emission_timer = 0.0f;
  }
  // The draw's records are made here, while each particle is at hand, in
  // locals: the compiler cannot tell the stores from the root's fields.
  GameParticle* pool = particles_.get();
  uint16_t* dead = dead_.get();
  const int32_t capacity = capacity_;
  const float alpha = draw_alpha;
  const GameParticle::StepTime time(time_step);
  // Without the records' memory each record goes to the same scratch one.
  uint8_t scratch[kDrawRecordSize];
  uint8_t* const records = records_ != nullptr ? records_.get() : scratch;
  const size_t record_stride = records_ != nullptr ? kDrawRecordSize : 0;
  uint8_t* record = records;
  int32_t died = 0, first_dead = first_dead_, buried = 0;
  const auto step = [&](int32_t i) {
    GameParticle& particle = pool[i];
    if (particle.IsAlive() == 0) {
      if (dead != nullptr) dead[buried++] = uint16_t(i);
      return;
    }
    if (particle.Step(time)) {
      ++died;
      if (i < first_dead) first_dead = i;
      if (dead != nullptr) dead[buried++] = uint16_t(i);
      return;
    }
    particle.GetDrawRecord(alpha, record);
    record += record_stride;
  };
  int32_t i = 0;
#if defined(__SSE2__)
  // A step takes far less than a miss, and the processor's own prefetch
  // falls behind on a pool that is not in the cache: both lines of the
  // particle kPrefetchAhead on are asked for now.
  for (; i < capacity - kPrefetchAhead; ++i) {
    const char* ahead = reinterpret_cast<const char*>(pool + i + kPrefetchAhead);
    _mm_prefetch(ahead, _MM_HINT_T0);
    _mm_prefetch(ahead + 64, _MM_HINT_T0);
    step(i);
  }
#endif
  for (; i < capacity; ++i) step(i);
  const int32_t recorded = record_stride != 0 ? int32_t((record - records) / kDrawRecordSize) : 0;
  alive_count -= died;
  first_dead_ = first_dead;
  record_count_ = recorded;
  records_alpha_ = alpha;
  records_valid_ = records_ != nullptr;
  dead_count_ = buried;
  dead_next_ = 0;
  dead_valid_ = dead != nullptr;
}
