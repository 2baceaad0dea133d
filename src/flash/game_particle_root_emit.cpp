// Emission: the accumulated time spent in intervals, one spawn per interval,
// each particle's start drawn from the engine's global random generator in a
// fixed order (the effects' looks depend on it).
#include <utility>

#include "flash/game_particle_root.h"
#include "kernel/random.h"

namespace {

constexpr float kMinInterval = 0.01f;
// At most this many particles of an emission asked for ahead.
constexpr int32_t kPrefetchedSpawns = 64;

// A factor with variance v from [1 - v, 1 + v]; no draw for v = 0.
float Factor(float variance) { return variance != 0.0f ? RandomFloatRange(1.0f - variance, 1.0f + variance) : 1.0f; }

KtVector Scaled(const KtVector& v, float factor) { return KtVector{v.x * factor, v.y * factor, v.z * factor, v.w}; }

}  // namespace

void GameParticleRoot::Emit() {
  if (emission_on != 0 && emission_interval < kMinInterval) emission_interval = kMinInterval;
  if (!(emission_interval > 0.0f)) return;  // emission off with no interval: nothing to count in
  emission_accumulator += time_step;
  if (dead_valid_ && emission_accumulator >= emission_interval) {
    // The particles the spawns will take, asked for before the first spawn
    // waits for its own: a full pool's dead are far apart and out of the cache.
    const float intervals = emission_accumulator / emission_interval;
    const int32_t wanted = intervals < float(kPrefetchedSpawns) ? int32_t(intervals) : kPrefetchedSpawns;
    const int32_t listed = dead_count_ - dead_next_;
    for (int32_t k = 0, n = wanted < listed ? wanted : listed; k < n; ++k) {
      const char* particle = reinterpret_cast<const char*>(&particles_[dead_[dead_next_ + k]]);
      __builtin_prefetch(particle, 1);
      __builtin_prefetch(particle + 64, 1);
    }
  }
  while (emission_accumulator >= emission_interval) {
    const bool spawned = Spawn();
    emission_accumulator -= emission_interval;
    if (!spawned) break;  // a full pool: the rest waits, the accumulator keeps it
    ++alive_count;
  }
}

bool GameParticleRoot::Spawn() {
  records_valid_ = false;
  if (spawn_shape == kBox) {
    if (box_min.x > box_max.x) std::swap(box_min.x, box_max.x);
    if (box_min.y > box_max.y) std::swap(box_min.y, box_max.y);
    if (box_min.z > box_max.z) std::swap(box_min.z, box_max.z);
  }
  if (dead_valid_) {
    // The step's list holds every dead particle: the next one at or after
    // first_dead_, or none (a particle made alive behind the root's back is
    // passed over by the search below).
    while (dead_next_ < dead_count_ && dead_[dead_next_] < first_dead_) ++dead_next_;
    first_dead_ = dead_next_ < dead_count_ ? dead_[dead_next_++] : capacity_;
  }
  while (first_dead_ < capacity_ && particles_[first_dead_].IsAlive() != 0) ++first_dead_;
  if (first_dead_ >= capacity_) return false;
  GameParticle* particle = &particles_[first_dead_++];

  KtVector offset{0.0f, 0.0f, 0.0f, 0.0f};
  if (spawn_shape == kSphere) {
    offset = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
    // Not spread evenly over the sphere, as the effects expect.
    if (sphere_radius > 0.0f) RandomPointInSphere(&offset, sphere_radius);
  } else if (spawn_shape == kBox) {
    offset.x = RandomFloatRange(box_min.x, box_max.x);
    offset.y = RandomFloatRange(box_min.y, box_max.y);
    offset.z = RandomFloatRange(box_min.z, box_max.z);
  }

  KtVector start_velocity, start_limit, start_acceleration;
  if (radial == 0) {
    start_velocity = Scaled(velocity, Factor(velocity_variance));
    start_limit = Scaled(velocity_limit, Factor(limit_variance));
    start_acceleration = Scaled(acceleration, Factor(acceleration_variance));
  } else {
    // The y components are the magnitudes along the direction from the centre.
    KtVector n;
    Vec3Normalize(&n, &offset);  // zero for an offset of zero
    start_velocity = Scaled(n, velocity.y * Factor(velocity_variance));
    start_limit = Scaled(n, velocity_limit.y * Factor(limit_variance));
    start_acceleration = Scaled(n, acceleration.y * Factor(acceleration_variance));
  }
  const float start_size =
      size_variance == 0.0f ? size : RandomFloatRange(size - size * size_variance, size + size * size_variance);
  const float u1 = RandomUnitFloat(), u2 = RandomUnitFloat();
  const float color[4] = {color_a[0] + (color_b[0] - color_a[0]) * u1, color_a[1] + (color_b[1] - color_a[1]) * u1,
                          color_a[2] + (color_b[2] - color_a[2]) * u1, color_a[3] + (color_b[3] - color_a[3]) * u2};
  // The random term is added to the life, not multiplied with it.
  const float start_life =
      life_variance == 0.0f ? life : life + RandomFloatRange(1.0f - life_variance, 1.0f + life_variance);

  const bool burst = burst_odds >= 2 && RandomSignedInt(burst_odds) == 0;
  const float push = burst ? burst_spread : spread;
  if (radial != 0 || !burst) {
    if (push > 0.0f) {
      const float d = RandomFloat(push);
      start_velocity.x = offset.x * d;
      if (radial != 0) start_velocity.y = offset.y * d;
      start_velocity.z = offset.z * d;
    }
  } else {
    if (burst_spread > 0.0f) {
      const float d = RandomFloat(burst_spread);
      start_velocity.x = offset.x * d;
      start_velocity.z = offset.z * d;
    }
    if (burst_lift > 0.0f) start_velocity.y += RandomFloat(burst_lift);
  }
  particle->Start(offset, start_velocity, start_limit, start_acceleration, start_size, color, start_life,
                  final_flash);
  return true;
}
