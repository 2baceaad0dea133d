#include "model/job_ik.h"

#include <cmath>
#include <cstring>

#include "kernel/job_animation.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/rotation_vector.h"

using namespace ktv;

namespace {

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

KtMatrix Multiply(const KtMatrix& a, const KtMatrix& b) {
  KtMatrix out;
  MatrixMultiply(&out, &a, &b);
  return out;
}

KtMatrix RigidInverse(const KtMatrix& m) {
  KtMatrix out;
  MatrixInverse(&out, &m, false);
  return out;
}

KtQuaternion RotationOf(const KtMatrix& m) {
  KtQuaternion q;
  QuaternionFromMatrix(&q, &m);
  return q;
}

void SetRotation(KtMatrix* m, const KtQuaternion& q) {
  KtMatrix r;
  QuaternionToMatrix(&r, &q);
  for (int k = 0; k < 3; ++k) SetRow(m, k, Row(r, k));
}

// d q / d v.k of q = (v sin g / g, cos g), g = |v|.
KtQuaternion RotationVectorDerivative(const KtVector& v, int k) {
  const float g = Length3(v);
  float r, o;
  if (g > 0.01f) {
    r = std::sin(g) / g;
    o = std::cos(g) / (g * g) - std::sin(g) / (g * g * g);
  } else {
    const float g2 = g * g;
    r = 1.0f - g2 / 6.0f + g2 * g2 / 120.0f;
    o = g2 / 30.0f - 0.33333334f - g2 * g2 / 840.0f;
  }
  const float vk = (&v.x)[k];
  return KtQuaternion{vk * v.x * o + (k == 0 ? r : 0.0f), vk * v.y * o + (k == 1 ? r : 0.0f),
                      vk * v.z * o + (k == 2 ? r : 0.0f), -r * vk};
}

// The derivative of QuaternionToMatrix at q along dq (3x3; row 3 and column 3 zero).
KtMatrix RotationMatrixDerivative(const KtQuaternion& q, const KtQuaternion& d) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float dx = d.x, dy = d.y, dz = d.z, dw = d.w;
  KtMatrix m = {};
  m.m[0][0] = -4.0f * (y * dy + z * dz);
  m.m[0][1] = 2.0f * (dx * y + x * dy + dz * w + z * dw);
  m.m[0][2] = 2.0f * (dx * z + x * dz - dy * w - y * dw);
  m.m[1][0] = 2.0f * (dx * y + x * dy - dz * w - z * dw);
  m.m[1][1] = -4.0f * (x * dx + z * dz);
  m.m[1][2] = 2.0f * (dy * z + y * dz + dx * w + x * dw);
  m.m[2][0] = 2.0f * (dx * z + x * dz + dy * w + y * dw);
  m.m[2][1] = 2.0f * (dy * z + y * dz - dx * w - x * dw);
  m.m[2][2] = -4.0f * (x * dx + y * dy);
  return m;
}

// Gauss-Jordan without pivoting; the damping keeps the diagonal away from 0,
// and a pivot that still vanishes (damping 0 and a singular matrix) is held
// at a tiny value instead of dividing by zero.
void InvertInPlace(float* a, float* out, int32_t s) {
  for (int32_t i = 0; i < s; ++i) {
    for (int32_t j = 0; j < s; ++j) out[i * s + j] = i == j ? 1.0f : 0.0f;
  }
  for (int32_t i = 0; i < s; ++i) {
    float pivot = a[i * s + i];
    if (std::fabs(pivot) < 1e-12f) pivot = pivot < 0.0f ? -1e-12f : 1e-12f;
    const float inv = 1.0f / pivot;
    for (int32_t j = 0; j < s; ++j) {
      a[i * s + j] *= inv;
      out[i * s + j] *= inv;
    }
    for (int32_t r = 0; r < s; ++r) {
      if (r == i) continue;
      const float f = a[r * s + i];
      if (f == 0.0f) continue;
      for (int32_t j = 0; j < s; ++j) {
        a[r * s + j] -= f * a[i * s + j];
        out[r * s + j] -= f * out[i * s + j];
      }
    }
  }
}

}  // namespace

KtJobIk::KtJobIk(int32_t member_capacity, int32_t target_count)
    : KtJob("KtJobIk", kKtJobKindImmediate, kKtJobClassHigh, 0) {
  if (member_capacity > kMaxMembers || target_count > kMaxTargets) {
    KtLog(KtLogLevel::kWarning, "model: IK job of %d members and %d targets cut to %d and %d", member_capacity,
          target_count, kMaxMembers, kMaxTargets);
  }
  capacity_ = member_capacity < 0 ? 0 : (member_capacity > kMaxMembers ? kMaxMembers : member_capacity);
  target_count_ = target_count < 0 ? 0 : (target_count > kMaxTargets ? kMaxTargets : target_count);
  MatrixIdentity(&base_);
  members_.resize(size_t(capacity_));
  for (IkMember& m : members_) {
    m.local = kIdentity;
    m.minimum = KtVector{-6.2831855f, -6.2831855f, -6.2831855f, 0.0f};
    m.maximum = KtVector{6.2831855f, 6.2831855f, 6.2831855f, 0.0f};
    m.axis_flags = 0;
    m.weights[0] = m.weights[1] = m.weights[2] = 1.0f;
    m.target_mask = 0;
    for (int8_t& c : m.columns) c = -1;
    m.first_child = m.next_sibling = m.parent = m.target = -1;
  }
  outputs_.assign(size_t(capacity_), kIdentity);
  saved_.assign(size_t(capacity_), kIdentity);
  world_.assign(size_t(capacity_), kIdentity);
  target_positions_.assign(size_t(target_count_), KtVector{0, 0, 0, 1});
  target_directions_.assign(size_t(target_count_), KtVector{0, 1, 0, 0});
  effector_axes_.assign(size_t(target_count_), KtVector{0, 1, 0, 0});
  run_positions_ = target_positions_;
  run_directions_ = target_directions_;
  effector_.assign(size_t(target_count_), -1);
  chain_head_.assign(size_t(target_count_), -1);
  member_target_.assign(size_t(capacity_) * size_t(target_count_), -1);
  order_.assign(size_t(capacity_), -1);
  slot_of_.assign(size_t(capacity_), -1);
}

KtJobIk::~KtJobIk() { Wait(1); }

int32_t KtJobIk::AddMember(int32_t parent) {
  if (member_count_ >= capacity_ || parent >= member_count_) {
    KtLog(KtLogLevel::kWarning, "model: IK member refused (%d of %d members, parent %d)", member_count_, capacity_,
          parent);
    return -1;
  }
  prepared_ = false;
  const int32_t index = member_count_++;
  IkMember& m = members_[size_t(index)];
  m.parent = int8_t(parent < 0 ? -1 : parent);
  int8_t* link = parent < 0 ? nullptr : &members_[size_t(parent)].first_child;
  if (link == nullptr) {
    if (first_root_ < 0) {
      first_root_ = index;
      return index;
    }
    int32_t r = first_root_;
    while (members_[size_t(r)].next_sibling >= 0) r = members_[size_t(r)].next_sibling;
    members_[size_t(r)].next_sibling = int8_t(index);
    return index;
  }
  while (*link >= 0) link = &members_[size_t(*link)].next_sibling;
  *link = int8_t(index);
  return index;
}

#define KT_IK_MEMBER(member)                              \
  if ((member) < 0 || (member) >= member_count_) return; \
  IkMember& m = members_[size_t(member)]

void KtJobIk::SetRotationAxes(int32_t member, int32_t x, int32_t y, int32_t z) {
  KT_IK_MEMBER(member);
  m.axis_flags = (m.axis_flags & ~0x38u) | (x ? IkMember::kRx : 0u) | (y ? IkMember::kRy : 0u) | (z ? IkMember::kRz : 0u);
}

void KtJobIk::SetTranslationAxes(int32_t member, int32_t x, int32_t y, int32_t z) {
  KT_IK_MEMBER(member);
  m.axis_flags = (m.axis_flags & ~0x7u) | (x ? IkMember::kTx : 0u) | (y ? IkMember::kTy : 0u) | (z ? IkMember::kTz : 0u);
}

void KtJobIk::SetMinAngles(int32_t member, float x, float y, float z) {
  KT_IK_MEMBER(member);
  m.minimum = KtVector{x, y, z, 0.0f};
}

void KtJobIk::SetMaxAngles(int32_t member, float x, float y, float z) {
  KT_IK_MEMBER(member);
  m.maximum = KtVector{x, y, z, 0.0f};
}

void KtJobIk::SetTranslationWeights(int32_t member, float x, float y, float z) {
  KT_IK_MEMBER(member);
  m.weights[0] = x;
  m.weights[1] = y;
  m.weights[2] = z;
}

void KtJobIk::SetEffector(int32_t member, int32_t target) {
  KT_IK_MEMBER(member);
  if (target < 0 || target >= target_count_) return;
  effector_[size_t(target)] = int8_t(member);
  m.target = int8_t(target);
}

void KtJobIk::SetMemberMatrix(int32_t member, const KtMatrix& matrix) {
  KT_IK_MEMBER(member);
  m.local = matrix;
}

#undef KT_IK_MEMBER

void KtJobIk::SetTargetPosition(int32_t target, const KtVector& v) {
  if (target >= 0 && target < target_count_) target_positions_[size_t(target)] = KtVector{v.x, v.y, v.z, 1.0f};
}

void KtJobIk::SetTargetDirection(int32_t target, const KtVector& v) {
  if (target >= 0 && target < target_count_) target_directions_[size_t(target)] = KtVector{v.x, v.y, v.z, 0.0f};
}

void KtJobIk::SetEffectorAxis(int32_t target, const KtVector& v) {
  if (target >= 0 && target < target_count_) effector_axes_[size_t(target)] = KtVector{v.x, v.y, v.z, 0.0f};
}

const KtMatrix* KtJobIk::GetOutputMatrix(int32_t member) const {
  return member >= 0 && member < member_count_ ? &outputs_[size_t(member)] : &kIdentity;
}

void KtJobIk::_MaskOf(int32_t member) {
  IkMember& m = members_[size_t(member)];
  uint32_t mask = 0;
  for (int32_t c = m.first_child; c >= 0; c = members_[size_t(c)].next_sibling) {
    _MaskOf(c);
    const IkMember& child = members_[size_t(c)];
    mask |= child.target_mask | (child.target >= 0 ? 1u << child.target : 0u);
  }
  m.target_mask = mask;
  if (mask != 0 && (mask & (mask - 1)) == 0) chain_head_[size_t(HighestBitIndex(mask))] = int8_t(member);
}

void KtJobIk::_Order(int32_t member, int32_t* slot, int32_t* column) {
  IkMember& m = members_[size_t(member)];
  const int32_t k = (*slot)++;
  slot_of_[size_t(member)] = k;
  slot_member_[size_t(k)] = member;
  for (int32_t t = 0; t < target_count_; ++t) {
    if ((m.target_mask & (1u << t)) != 0 || m.target == t) {
      order_[size_t(k)] = int8_t(member);
      member_target_[size_t(k) * size_t(target_count_) + size_t(t)] = int8_t(member);
    }
  }
  if (m.target_mask != 0) {
    for (int i = 0; i < 6; ++i) {
      if ((m.axis_flags & (1u << i)) != 0 && *column < 127) m.columns[i] = int8_t((*column)++);
    }
  }
  for (int32_t c = m.first_child; c >= 0; c = members_[size_t(c)].next_sibling) _Order(c, slot, column);
}

bool KtJobIk::Prepare() {
  _Forget();  // the runs' structure changes
  for (int8_t& h : chain_head_) h = -1;
  for (int8_t& o : order_) o = -1;
  for (int8_t& o : member_target_) o = -1;
  slot_member_.assign(size_t(capacity_), -1);
  for (int32_t t = 0; t < target_count_; ++t) {
    if (effector_[size_t(t)] < 0) KtLog(KtLogLevel::kWarning, "model: IK target %d has no effector; it is left out", t);
  }
  for (int32_t r = first_root_; r >= 0; r = members_[size_t(r)].next_sibling) _MaskOf(r);
  int32_t slot = 0, column = 0;
  for (int32_t i = 0; i < member_count_; ++i) {
    for (int8_t& c : members_[size_t(i)].columns) c = -1;
  }
  for (int32_t r = first_root_; r >= 0; r = members_[size_t(r)].next_sibling) _Order(r, &slot, &column);
  row_count_ = 3 * target_count_;
  column_count_ = column;
  const size_t m = size_t(row_count_), n = size_t(column_count_);
  const size_t s = m < n ? m : n;
  J_.assign(m * n, 0.0f);
  P_.assign(m * n, 0.0f);
  N_.assign(s * s, 0.0f);
  Ni_.assign(s * s, 0.0f);
  copy_.assign(s * s, 0.0f);
  e_.assign(m, 0.0f);
  y_.assign(m, 0.0f);
  z_.assign(n, 0.0f);
  step_.assign(n, 0.0f);
  x_.assign(n, 0.0f);
  quat_.assign(size_t(capacity_), KtVector{0, 0, 0, 1});
  rv_.assign(size_t(capacity_), KtVector{0, 0, 0, 0});
  half_min_.assign(size_t(capacity_), KtVector{0, 0, 0, 0});
  half_max_.assign(size_t(capacity_), KtVector{0, 0, 0, 0});
  prepared_ = true;
  return true;
}

uint64_t KtJobIk::Push(int32_t wait) {
  cold_start_ = first_run_;
  const uint64_t handle = KtJobPush(this, wait, 100);
  first_run_ = 0;
  return handle;
}

void KtJobIk::Execute() { Solve(); }

void KtJobIk::_ForwardKinematics() {
  // Members are added parents first, so index order is a valid walk.
  for (int32_t i = 0; i < member_count_; ++i) {
    const IkMember& m = members_[size_t(i)];
    world_[size_t(i)] = m.parent < 0 ? m.local : Multiply(m.local, world_[size_t(m.parent)]);
  }
}

bool KtJobIk::_Iterate() {
  const int32_t T = target_count_;
  const size_t m = size_t(row_count_), n = size_t(column_count_);
  _ForwardKinematics();
  bool converged = true;
  for (int32_t t = 0; t < T; ++t) {
    const int32_t f = effector_[size_t(t)];
    KtVector d{0, 0, 0, 0};
    if (f >= 0) {
      d = Sub(run_positions_[size_t(t)], Row(world_[size_t(f)], 3));
      d.w = 0.0f;
      const float L = Length3(d);
      if (L > tolerance_) {
        converged = false;
        const float want = L * step_fraction_ > tolerance_ ? L * step_fraction_ : tolerance_;
        d = Mul(d, want / L);
      }
    }
    e_[size_t(3 * t)] = d.x;
    e_[size_t(3 * t + 1)] = d.y;
    e_[size_t(3 * t + 2)] = d.z;
  }
  for (int32_t i = 0; i < member_count_; ++i) {
    const IkMember& mem = members_[size_t(i)];
    if (mem.target_mask == 0 || (mem.axis_flags & 0x38u) == 0) continue;
    KtQuaternion q = RotationOf(mem.local);
    if (q.w < 0.0f) q = KtQuaternion{-q.x, -q.y, -q.z, -q.w};
    quat_[size_t(i)] = q;
    rv_[size_t(i)] = RotationVectorFromQuaternion(q);
    half_min_[size_t(i)] = Mul(mem.minimum, 0.5f);
    half_max_[size_t(i)] = Mul(mem.maximum, 0.5f);
  }
  for (float& v : J_) v = 0.0f;
  const int32_t slots = member_count_;
  for (int32_t t = 0; t < T; ++t) {
    if (effector_[size_t(t)] < 0) continue;
    const KtVector et{e_[size_t(3 * t)], e_[size_t(3 * t + 1)], e_[size_t(3 * t + 2)], 0.0f};
    for (int32_t k = 0; k < slots; ++k) {
      const int32_t a = member_target_[size_t(k) * size_t(T) + size_t(t)];
      if (a < 0) continue;
      const IkMember& mem = members_[size_t(a)];
      if (mem.target_mask == 0) continue;
      for (int i = 0; i < 3; ++i) {
        if (mem.columns[i] < 0) continue;
        const KtMatrix& G = mem.parent >= 0 ? world_[size_t(mem.parent)] : kIdentity;
        float* col = &J_[size_t(mem.columns[i]) * m + size_t(3 * t)];
        col[0] = mem.weights[i] * G.m[i][0];
        col[1] = mem.weights[i] * G.m[i][1];
        col[2] = mem.weights[i] * G.m[i][2];
      }
      if ((mem.axis_flags & 0x38u) == 0) continue;
      KtVector E{0, 0, 0, 1};
      for (int32_t s = slots - 1; s > k; --s) {
        const int32_t b = member_target_[size_t(s) * size_t(T) + size_t(t)];
        if (b >= 0) E = Transform(E, members_[size_t(b)].local);
      }
      int32_t earlier = -1;
      for (int32_t s = k - 1; s >= 0 && earlier < 0; --s) earlier = member_target_[size_t(s) * size_t(T) + size_t(t)];
      const KtMatrix& G = earlier >= 0 ? world_[size_t(earlier)] : kIdentity;
      const KtVector& v = rv_[size_t(a)];
      for (int i = 0; i < 3; ++i) {
        const int8_t c = mem.columns[3 + i];
        if (c < 0) continue;
        const KtMatrix D = RotationMatrixDerivative(quat_[size_t(a)], RotationVectorDerivative(v, i));
        KtVector I = Transform(Transform(KtVector{E.x, E.y, E.z, 1.0f}, D), G);
        // D has no translation row: the w lane of E carries nothing through it.
        const float l2 = Dot3(I, I);
        if (l2 > 0.0f) {
          const float K = Dot3(I, et) / l2;
          const float vi = (&v.x)[i];
          if (K > 0.0f) {
            const float r = (&half_max_[size_t(a)].x)[i] - vi;
            if (r <= 0.0f) {
              I = KtVector{0, 0, 0, 0};
            } else if (K > r) {
              I = Mul(I, r / K);
            }
          } else if (K < 0.0f) {
            const float r = (&half_min_[size_t(a)].x)[i] - vi;
            if (r >= 0.0f) {
              I = KtVector{0, 0, 0, 0};
            } else if (K < r) {
              I = Mul(I, r / K);
            }
          }
        }
        float* col = &J_[size_t(c) * m + size_t(3 * t)];
        col[0] = I.x;
        col[1] = I.y;
        col[2] = I.z;
      }
    }
  }
  for (float& v : z_) v = 0.0f;
  for (int32_t t = 0; t < T; ++t) {
    const int32_t h = chain_head_[size_t(t)], f = effector_[size_t(t)];
    if (h < 0 || f < 0) continue;
    const KtVector A = Row(world_[size_t(h)], 3);
    const float reach = Length3(Sub(Row(world_[size_t(f)], 3), A));
    const float need = Length3(Sub(run_positions_[size_t(t)], A));
    if (!(reach > 0.0f && need > 0.0f && reach > need)) continue;
    float S = 0.0f;
    for (int32_t c = members_[size_t(h)].first_child; c >= 0; c = members_[size_t(c)].first_child) {
      S += Length3(Row(members_[size_t(c)].local, 3));
    }
    // A chain of no length has no middle to bend toward.
    if (!(S > 0.0f)) continue;
    for (int32_t k = slot_of_[size_t(h)] + 1; k < slots; ++k) {
      const int32_t a = member_target_[size_t(k) * size_t(T) + size_t(t)];
      if (a < 0 || a == f) continue;
      const IkMember& mem = members_[size_t(a)];
      const KtVector mid = Sub(Mul(Add(half_min_[size_t(a)], half_max_[size_t(a)]), 0.5f), rv_[size_t(a)]);
      for (int i = 0; i < 3; ++i) {
        const int8_t c = mem.columns[3 + i];
        if (c < 0) continue;
        float mi = (&mid.x)[i];
        mi = mi < -1.0f ? -1.0f : (mi > 1.0f ? 1.0f : mi);
        z_[size_t(c)] = (reach - need) * mi * null_space_gain_ / (S * S);
      }
    }
  }
  if (n != 0) {
    // J is n x m (a row per column); the smaller of the two normal matrices is inverted.
    if (n < m) {
      for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
          float s = 0.0f;
          for (size_t r = 0; r < m; ++r) s += J_[i * m + r] * J_[j * m + r];
          copy_[i * n + j] = s + (i == j ? damping_ : 0.0f);
        }
      }
      InvertInPlace(copy_.data(), Ni_.data(), int32_t(n));
      for (size_t r = 0; r < m; ++r) {
        for (size_t c = 0; c < n; ++c) {
          float s = 0.0f;
          for (size_t i = 0; i < n; ++i) s += J_[i * m + r] * Ni_[i * n + c];
          P_[r * n + c] = s;
        }
      }
    } else {
      for (size_t i = 0; i < m; ++i) {
        for (size_t j = 0; j < m; ++j) {
          float s = 0.0f;
          for (size_t c = 0; c < n; ++c) s += J_[c * m + i] * J_[c * m + j];
          copy_[i * m + j] = s + (i == j ? damping_ : 0.0f);
        }
      }
      InvertInPlace(copy_.data(), Ni_.data(), int32_t(m));
      for (size_t r = 0; r < m; ++r) {
        for (size_t c = 0; c < n; ++c) {
          float s = 0.0f;
          for (size_t i = 0; i < m; ++i) s += Ni_[r * m + i] * J_[c * m + i];
          P_[r * n + c] = s;
        }
      }
    }
    for (size_t c = 0; c < n; ++c) {
      float s = 0.0f;
      for (size_t r = 0; r < m; ++r) s += P_[r * n + c] * e_[r];
      step_[c] = s;
    }
    for (size_t r = 0; r < m; ++r) {
      float s = 0.0f;
      for (size_t c = 0; c < n; ++c) s += J_[c * m + r] * z_[c];
      y_[r] = s;
    }
    for (size_t c = 0; c < n; ++c) {
      float s = 0.0f;
      for (size_t r = 0; r < m; ++r) s += P_[r * n + c] * y_[r];
      step_[c] += z_[c] - s;
    }
  }
  for (int32_t k = 0; k < slots; ++k) {
    // Slot k holds the k-th member in depth-first order.
    const int32_t a = slot_member_[size_t(k)];
    if (a < 0) continue;
    IkMember& mem = members_[size_t(a)];
    if (mem.target_mask == 0) continue;
    for (int i = 0; i < 3; ++i) {
      if (mem.columns[i] >= 0) mem.local.m[3][i] += mem.weights[i] * step_[size_t(mem.columns[i])];
    }
    if ((mem.axis_flags & 0x38u) == 0) continue;
    KtVector v = rv_[size_t(a)];
    for (int i = 0; i < 3; ++i) {
      if (mem.columns[3 + i] >= 0) (&v.x)[i] += step_[size_t(mem.columns[3 + i])];
    }
    for (int i = 0; i < 3; ++i) {
      float& vi = (&v.x)[i];
      const float lo = (&half_min_[size_t(a)].x)[i], hi = (&half_max_[size_t(a)].x)[i];
      vi = vi < lo ? lo : (vi > hi ? hi : vi);
    }
    SetRotation(&mem.local, QuaternionFromRotationVector(v));
  }
  return converged;
}

void KtJobIk::_BuildKey() {
  key_.clear();
  auto put = [this](const void* bytes, size_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    key_.insert(key_.end(), b, b + size);
  };
  // Field by field: the structs' padding is no input.
  for (int32_t i = 0; i < member_count_; ++i) {
    const IkMember& m = members_[size_t(i)];
    put(&m.local, sizeof(m.local));
    put(&m.minimum, sizeof(m.minimum));
    put(&m.maximum, sizeof(m.maximum));
    put(&m.axis_flags, sizeof(m.axis_flags));
    put(m.weights, sizeof(m.weights));
    put(&m.target_mask, sizeof(m.target_mask));
    put(m.columns, sizeof(m.columns));
    const int8_t links[4] = {m.first_child, m.next_sibling, m.parent, m.target};
    put(links, sizeof(links));
  }
  put(&base_, sizeof(base_));
  put(target_positions_.data(), target_positions_.size() * sizeof(KtVector));
  put(target_directions_.data(), target_directions_.size() * sizeof(KtVector));
  put(effector_axes_.data(), effector_axes_.size() * sizeof(KtVector));
  put(effector_.data(), effector_.size());
  const int32_t counts[2] = {iterations_, member_count_};
  const float values[6] = {tolerance_, aim_limit_, damping_, null_space_gain_, step_fraction_, blend_};
  put(counts, sizeof(counts));
  put(values, sizeof(values));
  // A word at a time (a run's key is about a kilobyte); the memcmp decides.
  uint64_t h = key_.size();
  size_t at = 0;
  for (; at + 8 <= key_.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, key_.data() + at, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; at < key_.size(); ++at) h = (h ^ key_[at]) * 0x100000001B3ull;
  key_hash_ = h;
}

bool KtJobIk::_Recall() {
  for (const Remembered& r : remembered_) {
    if (r.hash != key_hash_ || r.key.size() != key_.size() || std::memcmp(r.key.data(), key_.data(), key_.size()) != 0)
      continue;
    for (int32_t i = 0; i < member_count_; ++i) {
      outputs_[size_t(i)] = r.outputs[size_t(i)];
      members_[size_t(i)].local = r.locals[size_t(i)];
    }
    last_iterations_ = r.iterations;
    ++remembered_runs_;
    return true;
  }
  return false;
}

void KtJobIk::_Remember() {
  if (remembered_.size() < kRememberedRuns) remembered_.emplace_back();
  Remembered& r = remembered_[next_remembered_ % remembered_.size()];
  ++next_remembered_;
  r.hash = key_hash_;
  r.key = key_;
  r.outputs.assign(outputs_.begin(), outputs_.begin() + member_count_);
  r.locals.resize(size_t(member_count_));
  for (int32_t i = 0; i < member_count_; ++i) r.locals[size_t(i)] = members_[size_t(i)].local;
  r.iterations = last_iterations_;
}

void KtJobIk::_Forget() {
  remembered_.clear();
  next_remembered_ = 0;
}

void KtJobIk::Solve() {
  if (!prepared_) return;
  // A warm start reads the last run's answer: only cold runs are remembered.
  const bool cold = cold_start_ != 0;
  if (cold) {
    _BuildKey();
    if (_Recall()) return;
  }
  _Run();
  if (cold) _Remember();
}

void KtJobIk::_Run() {
  const KtMatrix B = RigidInverse(base_);
  for (int32_t t = 0; t < target_count_; ++t) {
    run_positions_[size_t(t)] = Transform(target_positions_[size_t(t)], B);
    run_directions_[size_t(t)] = Transform(target_directions_[size_t(t)], B);
  }
  if (blend_ < 1.0f) {
    for (int32_t i = 0; i < member_count_; ++i) saved_[size_t(i)] = members_[size_t(i)].local;
  }
  if (cold_start_ == 0) {
    for (int32_t i = 0; i < member_count_; ++i) {
      IkMember& mem = members_[size_t(i)];
      if (mem.target >= 0) continue;
      const KtQuaternion a = RotationOf(mem.local), b = RotationOf(outputs_[size_t(i)]);
      KtQuaternion q;
      QuaternionSlerp(&q, &a, &b, 0.99f);
      SetRotation(&mem.local, q);
      const KtVector t = Add(Mul(Row(mem.local, 3), 0.00999999f), Mul(Row(outputs_[size_t(i)], 3), 0.99f));
      SetRow(&mem.local, 3, t);
    }
  }
  last_iterations_ = 0;
  for (int32_t it = 0; it < iterations_; ++it) {
    ++last_iterations_;
    if (_Iterate()) break;
  }
  if (aim_limit_ > 0.0f) {
    _ForwardKinematics();
    for (int32_t t = 0; t < target_count_; ++t) {
      const int32_t f = effector_[size_t(t)];
      if (f < 0) continue;
      IkMember& mem = members_[size_t(f)];
      const KtVector d = Transform(run_directions_[size_t(t)], RigidInverse(world_[size_t(f)]));
      KtQuaternion q = QuaternionFromTo(effector_axes_[size_t(t)], d);
      if (aim_limit_ < 3.1415927f && std::fabs(q.w) <= 0.999999f && q.w <= std::cos(0.5f * aim_limit_)) {
        QuaternionFromAxisAngle(&q, q.x, q.y, q.z, aim_limit_);
      }
      KtMatrix r;
      QuaternionToMatrix(&r, &q);
      mem.local = Multiply(r, mem.local);
    }
  }
  for (int32_t i = 0; i < member_count_; ++i) {
    const KtMatrix& local = members_[size_t(i)].local;
    if (blend_ >= 1.0f) {
      outputs_[size_t(i)] = local;
      continue;
    }
    const KtQuaternion a = RotationOf(saved_[size_t(i)]), b = RotationOf(local);
    KtQuaternion q;
    QuaternionSlerp(&q, &a, &b, blend_);
    KtMatrix out = local;
    SetRotation(&out, q);
    SetRow(&out, 3, Add(Mul(Row(saved_[size_t(i)], 3), 1.0f - blend_), Mul(Row(local, 3), blend_)));
    outputs_[size_t(i)] = out;
  }
}
