// Which contacts hold a physics object up: a corner of three, a crease of
// two, one floor, then every other contact it is driven into. The supports
// take up the acceleration along their normals, and the velocity they can
// stop within the remaining time is stopped (a corner), turned along the
// crease (two) or stripped of its part into the obstacle (one), so a resting
// object stays at rest instead of jittering.
#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/world/physics_object.h"

namespace {

namespace lanes = collision_lanes;

// Determinants below this leave the normals without a basis.
constexpr float kSupportDeterminantThreshold = 1.0f / 262144.0f;

// The numerators of p's coordinates in the basis (a, b, c) by Cramer's rule;
// each divided by dot(cross(a, b), c) gives the coordinate.
struct SupportNumerators {
  float a, b, c;
};
SupportNumerators SupportNumeratorsOf(const KtVector& p, const KtVector& a, const KtVector& b, const KtVector& c) {
  return SupportNumerators{lanes::Dot(lanes::Cross(p, b), c), lanes::Dot(lanes::Cross(a, p), c),
                    lanes::Dot(lanes::Cross(a, b), p)};
}

// All three coordinates above 0, for a determinant d of either sign.
bool SupportInsideCone(const SupportNumerators& n, float d) { return n.a * d > 0.0f && n.b * d > 0.0f && n.c * d > 0.0f; }

// |k * t * n| lane by lane (x, y, z).
KtVector SupportStoppingReach(float k, float t, const KtVector& n) {
  return lanes::Abs(KtVector{k * t * n.x, k * t * n.y, k * t * n.z, 0.0f});
}

bool SupportWithinLanes(const KtVector& v, const KtVector& reach, float e) {
  return std::fabs(v.x) <= reach.x + e && std::fabs(v.y) <= reach.y + e && std::fabs(v.z) <= reach.z + e;
}

}  // namespace

int32_t KtPhysicsObject::FindSupports() {
  support_count = 0;
  cell.RefitBounds();
  if (cell.empty != 0) return 0;

  const int32_t n = contact_count < kKtPhysicsMaxContacts ? contact_count : kKtPhysicsMaxContacts;
  const float t = float(remaining) * (1.0f / 16384.0f) * (1.0f / 64.0f);
  const float e = t * (1.0f / 64.0f);
  const KtVector& v = velocity;
  const KtVector& a = acceleration;
  // Where the object would go over the remaining time, unsupported.
  const KtVector h{v.x * t + a.x * t * t * 0.5f, v.y * t + a.y * t * t * 0.5f, v.z * t + a.z * t * t * 0.5f, a.w};

  // A corner: the first triple whose cone h drives into.
  for (int32_t j = 0; j < n; ++j) {
    const KtVector& nj = contacts[j].normal;
    for (int32_t l = j + 1; l < n; ++l) {
      const KtVector& nl = contacts[l].normal;
      for (int32_t u = l + 1; u < n; ++u) {
        const KtVector& nu = contacts[u].normal;
        const float d = lanes::Dot(lanes::Cross(nj, nl), nu);
        if (std::fabs(d) < kSupportDeterminantThreshold) continue;
        if (!SupportInsideCone(SupportNumeratorsOf(h, nj, nl, nu), d)) continue;
        const SupportNumerators ca = SupportNumeratorsOf(a, nj, nl, nu);
        const float cj = ca.a / d;
        const float cl = ca.b / d;
        const float cu = ca.c / d;
        int32_t outside = -1;
        for (int32_t x = 0; x < n && outside < 0; ++x) {
          if (x == j || x == l || x == u) continue;
          if (!SupportInsideCone(SupportNumeratorsOf(contacts[x].normal, nj, nl, nu), d)) outside = x;
        }
        support_contact[0] = j;
        support_contact[1] = l;
        support_contact[2] = u;
        support_coefficient[0] = cj;
        support_coefficient[1] = cl;
        support_coefficient[2] = cu;
        if (outside >= 0) {
          support_contact[3] = outside;
          support_coefficient[3] = 0.0f;
          velocity = KtVector{};
          support_count = 4;
          return support_count;
        }
        const KtVector reach =
            lanes::Add(lanes::Add(SupportStoppingReach(cj, t, nj), SupportStoppingReach(cl, t, nl)), SupportStoppingReach(cu, t, nu));
        if (SupportWithinLanes(v, reach, e)) {
          velocity = KtVector{};
          support_count = 3;
          return support_count;
        }
      }
    }
  }

  // A crease: the first pair h drives into whose supports stop the velocity
  // across their common edge.
  for (int32_t k = 0; k < n && support_count == 0; ++k) {
    const KtVector& nk = contacts[k].normal;
    for (int32_t m = k + 1; m < n; ++m) {
      const KtVector& nm = contacts[m].normal;
      const KtVector b = lanes::Cross(nk, nm);
      const float d = lanes::Dot(b, b);
      if (std::fabs(d) < kSupportDeterminantThreshold) continue;
      if (!(lanes::Dot(lanes::Cross(h, nm), b) / d > 0.0f) || !(lanes::Dot(lanes::Cross(nk, h), b) / d > 0.0f)) {
        continue;
      }
      const float ck = lanes::Dot(lanes::Cross(a, nm), b) / d;
      const float cm = lanes::Dot(lanes::Cross(nk, a), b) / d;
      const KtVector edge = lanes::Scale0(b, 1.0f / std::sqrt(d));
      const KtVector along = lanes::Scale0(edge, lanes::Dot(edge, v));
      const KtVector across = lanes::Sub0(v, along);
      if (SupportWithinLanes(across, lanes::Add(SupportStoppingReach(ck, t, nk), SupportStoppingReach(cm, t, nm)), e)) {
        support_contact[0] = k;
        support_contact[1] = m;
        support_coefficient[0] = ck;
        support_coefficient[1] = cm;
        velocity = along;
        support_count = 2;
        break;
      }
    }
  }

  // A floor: the first contact h drives into that stops the velocity into it.
  for (int32_t l = 0; l < n && support_count == 0; ++l) {
    const KtVector& nl = contacts[l].normal;
    if (!(lanes::Dot(nl, h) > 0.0f)) continue;
    const float cl = lanes::Dot(nl, a);
    const float r = lanes::Dot(nl, v);
    if (std::fabs(cl * t) + e >= std::fabs(r)) {
      support_contact[0] = l;
      support_coefficient[0] = cl;
      velocity.x -= r * nl.x;
      velocity.y -= r * nl.y;
      velocity.z -= r * nl.z;
      support_count = 1;
    }
  }

  // Every other contact the object is driven into takes its share too (the
  // slots hold at most kKtPhysicsMaxSupports).
  for (int32_t l = 0; l < n && support_count < kKtPhysicsMaxSupports; ++l) {
    bool taken = false;
    for (int32_t i = 0; i < support_count; ++i) taken = taken || support_contact[i] == l;
    if (taken || !(lanes::Dot(contacts[l].normal, h) > 0.0f)) continue;
    support_contact[support_count] = l;
    support_coefficient[support_count] = lanes::Dot(contacts[l].normal, a);
    ++support_count;
  }
  return support_count;
}
