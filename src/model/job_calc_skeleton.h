#pragma once
// KtJobCalcSkeleton: turns the pose of a model's combined skeleton into each
// joint's local, model-space and skinning matrix in one depth-first pass,
// clamping a joint's animated rotation to its limits on the way. The skeleton
// manager owns the arrays, hands one of its two buffer sets to SetUp, pushes
// the job and waits for it before anyone reads the results.
#include <cstdint>

#include "kernel/engine_math.h"
#include "kernel/job.h"

// Full angles per axis of the joint's rotation vector (w 0).
struct alignas(16) JointLimit {
  KtVector minimum;
  KtVector maximum;
};

// The joint tree as one signed code per joint, joints in depth-first order:
// negative, the joint has children (push its matrix); 0, the next joint is a
// sibling; k > 0, the next joint's parent is k levels up (pop k).
constexpr int32_t kKtSkeletonMaxDepth = 127;

struct SkeletonCalcArrays {
  int32_t mode = 0;  // 0: local matrices from the pose of joints whose update bit is set
  KtMatrix* local = nullptr;
  KtMatrix* pose = nullptr;  // relative to the bind pose; the clamp writes back
  KtMatrix* model = nullptr;
  const KtMatrix* bind_local = nullptr;
  const KtMatrix* inverse_bind = nullptr;
  KtMatrix* skinning = nullptr;
  uint32_t count = 0;
  const JointLimit* const* limits = nullptr;  // per joint: null or a record
  const int8_t* codes = nullptr;
  uint8_t* flags = nullptr;  // bit 0: the pose changed; 0xFF after the pass
};

// The pass itself. Codes that pop below the top level or nest past 127
// levels are held at the stack's ends (the manager refuses such trees).
void CalcSkeletonMatrices(const SkeletonCalcArrays& a);
// Limits the rotation of pose matrix m per axis; the translation row stays.
void ClampJointRotation(KtMatrix* m, const JointLimit& limit);
// 1 when the codes describe a tree the pass can walk: no pop below the top
// level, no nesting past 127 levels.
bool SkeletonCodesValid(const int8_t* codes, uint32_t count);

class KtJobCalcSkeleton : public KtJob {
 public:
  KtJobCalcSkeleton();
  ~KtJobCalcSkeleton() override;

  void SetUp(int32_t mode, KtMatrix* local, KtMatrix* pose, KtMatrix* model, const KtMatrix* bind_local,
             const KtMatrix* inverse_bind, KtMatrix* skinning, uint32_t count, const JointLimit* const* limits,
             const int8_t* codes, uint8_t* flags);
  uint64_t Push(int32_t wait);
  void Execute() override;

 private:
  SkeletonCalcArrays arrays_;
};
