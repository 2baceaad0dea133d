#include "kernel/random.h"

#include <atomic>
#include <bit>
#include <cmath>

#include "kernel/engine_math.h"

namespace {

KtRandom g_random;

// Word access through relaxed atomics: the global state is stepped without a
// lock from several threads, and a lost step is harmless but a torn word is not.
uint32_t Load(uint32_t& word) { return std::atomic_ref<uint32_t>(word).load(std::memory_order_relaxed); }
void Store(uint32_t& word, uint32_t value) { std::atomic_ref<uint32_t>(word).store(value, std::memory_order_relaxed); }

// Remainder of a 31-bit draw by abs(span) + 1, signed like span. The span is
// 64-bit so that the extreme bounds neither overflow nor leave the range.
int64_t SpanStep(uint32_t raw, int64_t span) {
  const int64_t value = int64_t(raw & 0x7FFFFFFFu);
  const int64_t modulus = (span < 0 ? -span : span) + 1;
  const int64_t step = value % modulus;
  return span < 0 ? -step : step;
}

}  // namespace

KtRandom* GetRandomState() { return &g_random; }

void SeedRandomState(KtRandom* state, uint32_t seed) {
  Store(state->x, seed ^ 0x075BCD15u);
  Store(state->y, std::rotl(seed, 8) ^ 0x159A55E5u);
  Store(state->z, std::rotr(seed, 8) ^ 0x1F123BB5u);
  Store(state->w, std::rotl(seed, 16) ^ 0x05491333u);
}

uint32_t RandomNext(KtRandom* state) {
  const uint32_t x = Load(state->x);
  const uint32_t t = x ^ (x << 11);
  Store(state->x, Load(state->y));
  Store(state->y, Load(state->z));
  uint32_t w = Load(state->w);
  Store(state->z, w);
  w = w ^ (w >> 19) ^ t ^ (t >> 8);
  Store(state->w, w);
  return w;
}

float RandomUnitFloat(KtRandom* state) { return RandomToUnitFloat(RandomNext(state)); }

float RandomFloat(KtRandom* state, float max) { return RandomToUnitFloat(RandomNext(state)) * max; }

float RandomFloatRange(KtRandom* state, float min, float max) {
  return min + RandomToUnitFloat(RandomNext(state)) * (max - min);
}

int32_t RandomRaw31(KtRandom* state) { return int32_t(RandomNext(state) & 0x7FFFFFFFu); }

int32_t RandomSignedInt(KtRandom* state, int32_t n) { return int32_t(SpanStep(RandomNext(state), n)); }

int32_t RandomIntRange(KtRandom* state, int32_t start, int32_t end) {
  return int32_t(start + SpanStep(RandomNext(state), int64_t(end) - int64_t(start)));
}

void SeedRandom(uint32_t seed) { SeedRandomState(&g_random, seed); }
float RandomUnitFloat() { return RandomUnitFloat(&g_random); }
float RandomFloat(float max) { return RandomFloat(&g_random, max); }
float RandomFloatRange(float min, float max) { return RandomFloatRange(&g_random, min, max); }
int32_t RandomRaw31() { return RandomRaw31(&g_random); }
int32_t RandomSignedInt(int32_t n) { return RandomSignedInt(&g_random, n); }
int32_t RandomIntRange(int32_t start, int32_t end) { return RandomIntRange(&g_random, start, end); }

void RandomSpherePoint(KtVector* out, float radius) {
  if (out == nullptr) return;
  constexpr float kTwoPi = 6.2831855f;
  const float a = RandomUnitFloat() * kTwoPi;
  const float b = RandomUnitFloat() * kTwoPi;
  out->x = std::cos(b) * std::sin(a) * radius;
  out->y = std::sin(b) * std::sin(a) * radius;
  out->z = std::cos(a) * radius;
}

void RandomPointInSphere(KtVector* out, float radius) {
  if (out == nullptr) return;
  RandomSpherePoint(out, RandomFloat(radius));
  out->w = 1.0f;
}
