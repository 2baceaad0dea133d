#pragma once
// Plain reference arithmetic for tests of the engine's matrices (row vectors,
// p x M): written out here, not taken from the code under test.
#include "kernel/engine_math.h"

namespace q7test {

inline KtMatrix Identity() { return KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// a x b.
inline KtMatrix Mul(const KtMatrix& a, const KtMatrix& b) {
  KtMatrix out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
  return out;
}

// Row vector times matrix.
inline KtVector Transform(const KtVector& v, const KtMatrix& m) {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4] = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) out[c] += in[k] * m.m[k][c];
  return KtVector{out[0], out[1], out[2], out[3]};
}

}  // namespace q7test
