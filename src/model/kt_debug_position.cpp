#include "model/kt_debug_position.h"

int32_t KtDebugPosition::NextBuffer() {
  int32_t missed = 0;
  for (int32_t i = 0; i < 2; ++i) {
    selector_ ^= 1u;
    if ((flags_ & (1u << selector_)) != 0) break;
    ++missed;
  }
  return missed;
}

const KtMatrix& KtDebugPosition::Identity() {
  static const KtMatrix m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  return m;
}

const KtVector& KtDebugPosition::Forward() {
  static const KtVector v = {0.0f, 0.0f, 1.0f, 0.0f};
  return v;
}

const KtVector& KtDebugPosition::Origin() {
  static const KtVector v = {0.0f, 0.0f, 0.0f, 1.0f};
  return v;
}
