#include "kernel/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>

#include "kernel/engine_math.h"

namespace {

// Marsaglia's xor128 as published, written out independently of the engine's.
struct Xor128 {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
  uint32_t Next() {
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    return w = w ^ (w >> 19) ^ (t ^ (t >> 8));
  }
};

// A state whose next step yields `raw`: with x = 0 the step is w ^ (w >> 19),
// which v ^ (v >> 19) undoes.
KtRandom StateYielding(uint32_t raw) { return KtRandom{0, 0, 0, raw ^ (raw >> 19)}; }

KtRandom Seeded(uint32_t seed) {
  KtRandom r{};
  SeedRandomState(&r, seed);
  return r;
}

TEST(Random, SeedZeroGivesThePublishedStateAndSequence) {
  KtRandom r = Seeded(0);
  EXPECT_EQ(r.x, 123456789u);
  EXPECT_EQ(r.y, 362436069u);
  EXPECT_EQ(r.z, 521288629u);
  EXPECT_EQ(r.w, 88675123u);

  EXPECT_EQ(RandomRaw31(&r), int32_t(3701687786u & 0x7FFFFFFFu));

  KtRandom s = Seeded(0);
  Xor128 reference;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomNext(&s), reference.Next()) << "step " << i;
}

TEST(Random, SeedMixesRotationsIntoTheDefaultState) {
  const KtRandom r = Seeded(0x12345678u);
  EXPECT_EQ(r.x, 0x12345678u ^ 123456789u);
  EXPECT_EQ(r.y, 0x34567812u ^ 362436069u);
  EXPECT_EQ(r.z, 0x78123456u ^ 521288629u);
  EXPECT_EQ(r.w, 0x56781234u ^ 88675123u);
}

TEST(Random, StateYieldingHelperWorks) {
  for (uint32_t raw : {0u, 1u, 0x80000000u, 0xFFFFFF80u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
    KtRandom r = StateYielding(raw);
    EXPECT_EQ(RandomNext(&r), raw);
  }
}

TEST(Random, UnitFloatRoundsTheRawValueToFloat) {
  struct Case {
    uint32_t raw;
    float expected;
  };
  const Case cases[] = {
      {0, 0.0f},
      {0x80000000u, 0.5f},
      {0xFFFFFF00u, 0x1.fffffep-1f},  // largest value below 1
      {0xFFFFFF7Fu, 0x1.fffffep-1f},  // still rounds down
      {0xFFFFFF80u, 1.0f},            // 2^32 - 128 rounds up to 2^32
      {0xFFFFFFFFu, 1.0f},
  };
  for (const Case& c : cases) {
    KtRandom r = StateYielding(c.raw);
    EXPECT_EQ(RandomUnitFloat(&r), c.expected) << std::hex << c.raw;
    EXPECT_EQ(RandomToUnitFloat(c.raw), c.expected) << std::hex << c.raw;
  }
}

TEST(Random, FloatFormsScaleTheUnitValue) {
  KtRandom r = StateYielding(0x40000000u);  // 0.25
  EXPECT_EQ(RandomFloat(&r, 8.0f), 2.0f);
  r = StateYielding(0x40000000u);
  EXPECT_EQ(RandomFloatRange(&r, 10.0f, 30.0f), 15.0f);
  r = StateYielding(0x40000000u);
  EXPECT_EQ(RandomFloatRange(&r, 30.0f, 10.0f), 25.0f);

  KtRandom s = Seeded(7);
  for (int i = 0; i < 2000; ++i) {
    const float v = RandomFloatRange(&s, -3.0f, 5.0f);
    ASSERT_GE(v, -3.0f);
    ASSERT_LE(v, 5.0f);
  }
}

TEST(Random, UnseededStateGivesZeroOrMin) {
  KtRandom r{};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(RandomNext(&r), 0u);
    EXPECT_EQ(RandomUnitFloat(&r), 0.0f);
    EXPECT_EQ(RandomFloat(&r, 9.0f), 0.0f);
    EXPECT_EQ(RandomFloatRange(&r, -2.5f, 7.0f), -2.5f);
    EXPECT_EQ(RandomRaw31(&r), 0);
    EXPECT_EQ(RandomSignedInt(&r, -17), 0);
    EXPECT_EQ(RandomIntRange(&r, 4, 9), 4);
    EXPECT_EQ(RandomIntRange(&r, 9, 4), 9);
  }
}

TEST(Random, IntegerFormsTakeTheRemainderOfThe31BitValue) {
  struct Case {
    uint32_t raw;
    int32_t start, end;  // RandomIntRange(start, end)
    int32_t expected;
  };
  const Case cases[] = {
      {0x80000007u, 10, 13, 13},  // top bit dropped: 7 mod 4 = 3
      {7u, 13, 10, 10},           // reversed: 13 - 3
      {123u, 3, 3, 3},
      {0xFFFFFFFFu, -5, 5, -5 + int32_t(0x7FFFFFFFu % 11u)},
  };
  for (const Case& c : cases) {
    KtRandom r = StateYielding(c.raw);
    EXPECT_EQ(RandomIntRange(&r, c.start, c.end), c.expected) << c.start << ".." << c.end;
  }
  KtRandom r = StateYielding(9u);
  EXPECT_EQ(RandomSignedInt(&r, -4), -4);  // 9 mod 5 = 4, negated
  r = StateYielding(9u);
  EXPECT_EQ(RandomSignedInt(&r, 4), 4);
  r = StateYielding(0xFFFFFFFFu);
  EXPECT_EQ(RandomRaw31(&r), INT32_MAX);

  // The plain 32-bit formula, wherever it does not overflow.
  const int32_t bounds[][2] = {{0, 1}, {-1000, 1000}, {77, -5}, {-1'000'000'000, 1'000'000'000}, {INT32_MAX, 1}};
  KtRandom a = Seeded(2024), b = Seeded(2024);
  for (const auto& bound : bounds) {
    for (int i = 0; i < 100; ++i) {
      const int32_t d = bound[1] - bound[0];
      const int32_t raw31 = int32_t(RandomNext(&a) & 0x7FFFFFFFu);
      const int32_t expected = bound[0] + (raw31 % ((d < 0 ? -d : d) + 1)) * (d < 0 ? -1 : 1);
      ASSERT_EQ(RandomIntRange(&b, bound[0], bound[1]), expected) << bound[0] << ".." << bound[1];
    }
  }
}

TEST(Random, RangesStayInBoundsAndReachEveryValue) {
  struct Case {
    int32_t start, end;
  };
  const Case cases[] = {{5, 2}, {2, 5}, {3, 3}, {-4, 0}, {0, -4}, {-3, 3}};
  KtRandom r = Seeded(12345);
  for (const Case& c : cases) {
    const int32_t lo = std::min(c.start, c.end), hi = std::max(c.start, c.end);
    std::set<int32_t> seen;
    for (int i = 0; i < 500; ++i) {
      const int32_t v = RandomIntRange(&r, c.start, c.end);
      ASSERT_GE(v, lo) << c.start << ".." << c.end;
      ASSERT_LE(v, hi) << c.start << ".." << c.end;
      seen.insert(v);
    }
    EXPECT_EQ(int64_t(seen.size()), int64_t(hi) - lo + 1) << c.start << ".." << c.end;
  }

  for (int32_t n : {-4, 4, 0}) {
    std::set<int32_t> seen;
    for (int i = 0; i < 500; ++i) {
      const int32_t v = RandomSignedInt(&r, n);
      ASSERT_GE(v, std::min(0, n));
      ASSERT_LE(v, std::max(0, n));
      seen.insert(v);
    }
    EXPECT_EQ(int32_t(seen.size()), (n < 0 ? -n : n) + 1) << n;
  }
}

// Spans of 2^31 and more overflowed 32-bit arithmetic; they must stay inside the bounds.
TEST(Random, ExtremeBoundsStayInRange) {
  struct Case {
    int32_t start, end;
  };
  const Case cases[] = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {-10, INT32_MAX},       {INT32_MAX, -10},
                        {INT32_MIN, 10},        {10, INT32_MIN},        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
  const uint32_t raws[] = {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x40000000u, 0xC0000001u};
  for (const Case& c : cases) {
    const int32_t lo = std::min(c.start, c.end), hi = std::max(c.start, c.end);
    for (uint32_t raw : raws) {
      KtRandom r = StateYielding(raw);
      const int32_t v = RandomIntRange(&r, c.start, c.end);
      EXPECT_GE(v, lo) << c.start << ".." << c.end << " raw " << raw;
      EXPECT_LE(v, hi) << c.start << ".." << c.end << " raw " << raw;
    }
  }
  for (int32_t n : {INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
    for (uint32_t raw : raws) {
      KtRandom r = StateYielding(raw);
      const int32_t v = RandomSignedInt(&r, n);
      EXPECT_GE(v, std::min(0, n)) << n << " raw " << raw;
      EXPECT_LE(v, std::max(0, n)) << n << " raw " << raw;
    }
  }
  KtRandom r = StateYielding(0x7FFFFFFFu);
  EXPECT_EQ(RandomIntRange(&r, INT32_MIN, INT32_MAX), -1);  // start + the whole 31-bit value
}

TEST(Random, GlobalFormsStepTheGlobalState) {
  KtRandom* global = GetRandomState();
  const KtRandom saved = *global;

  SeedRandom(99);
  KtRandom local = Seeded(99);
  EXPECT_EQ(global->x, local.x);
  EXPECT_EQ(global->w, local.w);
  EXPECT_EQ(RandomRaw31(), RandomRaw31(&local));
  EXPECT_EQ(RandomUnitFloat(), RandomUnitFloat(&local));
  EXPECT_EQ(RandomFloat(3.0f), RandomFloat(&local, 3.0f));
  EXPECT_EQ(RandomFloatRange(-1.0f, 2.0f), RandomFloatRange(&local, -1.0f, 2.0f));
  EXPECT_EQ(RandomSignedInt(-9), RandomSignedInt(&local, -9));
  EXPECT_EQ(RandomIntRange(7, -7), RandomIntRange(&local, 7, -7));

  *global = KtRandom{};
  EXPECT_EQ(RandomRaw31(), 0);
  EXPECT_EQ(RandomFloatRange(4.0f, 8.0f), 4.0f);
  EXPECT_EQ(RandomIntRange(-3, 3), -3);

  *global = saved;
}

// Sphere points: both angles uniform and drawn a first, the radius of a point
// in the sphere drawn before them (the effects' random sequences follow it).
TEST(Random, SpherePointsDrawTheirValuesInOrder) {
  SeedRandom(1234);
  const float a = RandomUnitFloat() * 6.2831855f;
  const float b = RandomUnitFloat() * 6.2831855f;
  SeedRandom(1234);
  KtVector p{0, 0, 0, 5};
  RandomSpherePoint(&p, 2.0f);
  EXPECT_FLOAT_EQ(p.x, std::cos(b) * std::sin(a) * 2.0f);
  EXPECT_FLOAT_EQ(p.y, std::sin(b) * std::sin(a) * 2.0f);
  EXPECT_FLOAT_EQ(p.z, std::cos(a) * 2.0f);
  EXPECT_FLOAT_EQ(p.w, 5);

  SeedRandom(99);
  const float r = RandomFloat(3.0f);
  const float a2 = RandomUnitFloat() * 6.2831855f;
  const float b2 = RandomUnitFloat() * 6.2831855f;
  SeedRandom(99);
  RandomPointInSphere(&p, 3.0f);
  EXPECT_EQ(p.x, std::cos(b2) * std::sin(a2) * r);
  EXPECT_EQ(p.y, std::sin(b2) * std::sin(a2) * r);
  EXPECT_EQ(p.z, std::cos(a2) * r);
  for (int i = 0; i < 100; ++i) {
    RandomPointInSphere(&p, 3.0f);
    EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 3.0f + 1e-4f);
    EXPECT_EQ(p.w, 1.0f);
  }
  RandomSpherePoint(nullptr, 1.0f);
  RandomPointInSphere(nullptr, 1.0f);
}

}  // namespace
