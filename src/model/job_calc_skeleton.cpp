#include "model/job_calc_skeleton.h"

#include <cmath>

#include "kernel/matrix_functions.h"

namespace {

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Rotation rows of `rot` times the 3x3 of p; translation t carried through p.
inline void ComposeModel(KtMatrix* out, const KtMatrix& local, const KtMatrix& p) {
  for (int k = 0; k < 3; ++k) {
    const float x = local.m[k][0], y = local.m[k][1], z = local.m[k][2];
    for (int c = 0; c < 4; ++c) out->m[k][c] = x * p.m[0][c] + y * p.m[1][c] + z * p.m[2][c];
  }
  const float x = local.m[3][0], y = local.m[3][1], z = local.m[3][2];
  for (int c = 0; c < 4; ++c) out->m[3][c] = x * p.m[0][c] + y * p.m[1][c] + z * p.m[2][c] + p.m[3][c];
}

}  // namespace

void ClampJointRotation(KtMatrix* m, const JointLimit& limit) {
  KtQuaternion q;
  QuaternionFromMatrix(&q, m);
  const float w = q.w < -1.0f ? -1.0f : (q.w > 1.0f ? 1.0f : q.w);
  const float h = std::acos(w);
  const float s = std::sin(h);
  float r[3] = {0.0f, 0.0f, 0.0f};
  if (s > 1e-6f) {
    r[0] = q.x * (h / s);
    r[1] = q.y * (h / s);
    r[2] = q.z * (h / s);
  }
  const float l2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  const float length = l2 > 0.0f ? std::sqrt(l2) : 0.0f;
  float k[3] = {0.5f, 0.5f, 0.5f};
  if (l2 > 0.0f && length > 0.0f) {
    for (int i = 0; i < 3; ++i) k[i] = 0.5f * std::fabs(r[i]) / length;
  }
  const float* lo = &limit.minimum.x;
  const float* hi = &limit.maximum.x;
  for (int i = 0; i < 3; ++i) {
    // A limit is a full angle; k turns it into this axis's half-angle share.
    const float low = k[i] * lo[i], high = k[i] * hi[i];
    r[i] = r[i] < low ? low : r[i];
    r[i] = r[i] > high ? high : r[i];
  }
  const float c2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  const float L = c2 > 0.0f ? std::sqrt(c2) : 0.0f;
  KtQuaternion out{0.0f, 0.0f, 0.0f, 1.0f};
  if (L > 1e-6f) {
    const float f = std::sin(L) / L;
    out = KtQuaternion{r[0] * f, r[1] * f, r[2] * f, std::cos(L)};
  }
  const KtVector translation{m->m[3][0], m->m[3][1], m->m[3][2], m->m[3][3]};
  QuaternionToMatrix(m, &out);
  m->m[3][0] = translation.x;
  m->m[3][1] = translation.y;
  m->m[3][2] = translation.z;
  m->m[3][3] = translation.w;
}

bool SkeletonCodesValid(const int8_t* codes, uint32_t count) {
  int32_t depth = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t code = codes[i];
    if (code < 0) {
      if (++depth > kKtSkeletonMaxDepth) return false;
    } else if (code > 0) {
      depth -= code;
      if (depth < 0) return false;
    }
  }
  return true;
}

void CalcSkeletonMatrices(const SkeletonCalcArrays& a) {
  if (a.count == 0) return;
  const KtMatrix* stack[kKtSkeletonMaxDepth + 1];
  stack[0] = &kIdentity;
  int32_t top = 0;
  for (uint32_t i = 0; i < a.count; ++i) {
    const KtMatrix& parent = *stack[top];
    KtMatrix& local = a.local[i];
    if (a.mode == 0 && (a.flags[i] & 1) != 0) {
      KtMatrix& pose = a.pose[i];
      if (a.limits != nullptr && a.limits[i] != nullptr) ClampJointRotation(&pose, *a.limits[i]);
      const KtMatrix& bind = a.bind_local[i];
      // The pose's rotation first, then the bind rotation; its offset is added, not rotated.
      for (int k = 0; k < 3; ++k) {
        const float x = pose.m[k][0], y = pose.m[k][1], z = pose.m[k][2];
        for (int c = 0; c < 4; ++c) local.m[k][c] = x * bind.m[0][c] + y * bind.m[1][c] + z * bind.m[2][c];
      }
      local.m[3][0] = bind.m[3][0] + pose.m[3][0];
      local.m[3][1] = bind.m[3][1] + pose.m[3][1];
      local.m[3][2] = bind.m[3][2] + pose.m[3][2];
      local.m[3][3] = pose.m[3][3];
    }
    ComposeModel(&a.model[i], local, parent);
    ComposeModel(&a.skinning[i], a.inverse_bind[i], a.model[i]);
    a.flags[i] = 0xFF;
    const int32_t code = a.codes[i];
    if (code < 0) {
      if (top < kKtSkeletonMaxDepth) stack[++top] = &a.model[i];
    } else if (code > 0) {
      top = code > top ? 0 : top - code;
    }
  }
}

KtJobCalcSkeleton::KtJobCalcSkeleton() : KtJob("KtJobCalcSkeleton", kKtJobKindImmediate, kKtJobClassHigh, 0) {}

KtJobCalcSkeleton::~KtJobCalcSkeleton() { Wait(1); }

void KtJobCalcSkeleton::SetUp(int32_t mode, KtMatrix* local, KtMatrix* pose, KtMatrix* model,
                              const KtMatrix* bind_local, const KtMatrix* inverse_bind, KtMatrix* skinning,
                              uint32_t count, const JointLimit* const* limits, const int8_t* codes, uint8_t* flags) {
  arrays_ = SkeletonCalcArrays{mode, local, pose, model, bind_local, inverse_bind, skinning, count, limits, codes, flags};
}

uint64_t KtJobCalcSkeleton::Push(int32_t wait) { return KtJobPush(this, wait, 100); }

void KtJobCalcSkeleton::Execute() { CalcSkeletonMatrices(arrays_); }
