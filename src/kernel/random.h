#pragma once
// Random numbers: Marsaglia's xorshift128 mixed with a 32-bit seed. One global
// generator serves the game; the same operations work on a caller's own state.
#include <cstdint>

struct KtVector;

struct KtRandom {
  uint32_t x, y, z, w;  // all zero until seeded, and then every draw is 0
};

// The global generator. It has no lock: steps taken on different threads interleave.
KtRandom* GetRandomState();
void SeedRandom(uint32_t seed);
// [0, 1]: raw values of 2^32 - 128 and above round up to exactly 1.0.
float RandomUnitFloat();
float RandomFloat(float max);
float RandomFloatRange(float min, float max);
int32_t RandomRaw31();
// Between 0 and n inclusive, whatever the sign of n.
int32_t RandomSignedInt(int32_t n);
// Between start and end inclusive, in either order.
int32_t RandomIntRange(int32_t start, int32_t end);

// (cos b sin a r, sin b sin a r, cos a r) with both angles uniform on the
// global generator, a drawn first: not spread evenly over the sphere, and the
// game's random sequences (and the particle effects' looks) depend on that.
// out->w is left alone.
void RandomSpherePoint(KtVector* out, float radius);
// RandomSpherePoint with a radius uniform in [0, radius) drawn before the
// angles, and w = 1.
void RandomPointInSphere(KtVector* out, float radius);

// The same on a given state.
void SeedRandomState(KtRandom* state, uint32_t seed);
// One step of the generator: the new w.
uint32_t RandomNext(KtRandom* state);
float RandomUnitFloat(KtRandom* state);
float RandomFloat(KtRandom* state, float max);
float RandomFloatRange(KtRandom* state, float min, float max);
int32_t RandomRaw31(KtRandom* state);
int32_t RandomSignedInt(KtRandom* state, int32_t n);
int32_t RandomIntRange(KtRandom* state, int32_t start, int32_t end);

// A raw draw as a fraction: the u32 rounded to float, times 2^-32.
inline float RandomToUnitFloat(uint32_t raw) { return float(raw) * 0x1p-32f; }
