#include "collision/world/physics_object.h"

KtTransform TransformOfMatrix(const KtMatrix& m) {
  return KtTransform{{m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3]},
                     {m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]},
                     {m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]},
                     {m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]}};
}

KtPhysicsObject::KtPhysicsObject() { Reset(); }

KtPhysicsObject::~KtPhysicsObject() = default;

int32_t KtPhysicsObject::Reset() {
  cell.active = 1;
  cell.empty = 1;
  cell.dirty = 1;
  cell.parent = nullptr;
  cell.transform = nullptr;
  cell.count = 0;
  cell.user = CollisionTreeValueOf(this);
  velocity = KtVector{};
  acceleration = KtVector{};
  remaining = 0;
  contact_count = 0;
  support_count = 0;
  hit = 0;
  return 0;
}

void KtPhysicsObject::GetAcceleration(KtVector* out) const {
  KtVector a = acceleration;
  const int32_t n = support_count < kKtPhysicsMaxSupports ? support_count : kKtPhysicsMaxSupports;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = support_contact[i];
    if (c < 0 || c >= kKtPhysicsMaxContacts) continue;
    const KtVector& normal = contacts[c].normal;
    const float k = support_coefficient[i];
    a.x -= k * normal.x;
    a.y -= k * normal.y;
    a.z -= k * normal.z;
  }
  *out = a;
}
