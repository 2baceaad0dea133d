#include "model/kt2_model_cloth.h"

#include <cmath>
#include <cstring>
#include <new>

#include "collision/tests/capsule_tests.h"
#include "model/box_placement.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"

namespace {

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline KtVector Cross3(const KtVector& a, const KtVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

}  // namespace

uint32_t ClothRingColumn(bool ring, uint32_t k, uint32_t n) {
  const uint32_t h = n / 2;
  if (ring) return (k & 1) == 0 ? k / 2 + h : k / 2;
  return (k & 1) == 0 ? h + (k + 1) / 2 : h - (k + 1) / 2;
}

Kt2ModelCloth::Kt2ModelCloth() { root_ = kIdentity; }

void Kt2ModelCloth::Clear() {
  ::operator delete[](particles_, std::align_val_t(16), std::nothrow);
  delete[] springs_;
  delete[] triangles_;
  ::operator delete[](slots_, std::align_val_t(16), std::nothrow);
  particles_ = nullptr;
  springs_ = nullptr;
  triangles_ = nullptr;
  slots_ = nullptr;
  columns_ = rows_ = particle_count_ = spring_count_ = 0;
  vertical_end_ = structural_end_ = shear_end_ = triangle_count_ = slot_count_ = 0;
}

void Kt2ModelCloth::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  const auto* data = resource != nullptr && resource->GetTypeId() == kKt2TypeCloth
                         ? static_cast<const Kt2ModelClothData*>(resource)
                         : nullptr;
  SetUpFromData(data);
}

bool Kt2ModelCloth::SetUpFromData(const Kt2ModelClothData* data) {
  Clear();
  attach_name_ = nullptr;
  if (data == nullptr) return true;
  const uint32_t columns = data->GetColumns(), rows = data->GetRows();
  // A grid without particles has nothing to simulate, and the job divides by its rows.
  if (columns == 0 || rows == 0 || data->GetParticleCount() != columns * rows ||
      (data->GetParticles() == nullptr)) {
    KtLog(KtLogLevel::kWarning, "model: cloth \"%s\" refused: %u columns, %u rows", data->GetName(), columns, rows);
    return false;
  }
  const bool ring = (data->GetFlags() & Kt2ModelClothData::kFlagRing) != 0 && columns > 2;
  if (!BuildGrid(columns, rows, data->GetCollisionCount(), data->GetParameter(0), ring)) return false;
  params_.damping = data->GetParameter(1);
  params_.gravity_scale = data->GetParameter(2);
  params_.bend_stiffness = data->GetParameter(3);
  params_.shear_stiffness = data->GetParameter(4);
  params_.structural_stiffness = data->GetParameter(5);
  params_.root_share = data->GetExtraParameter(0);
  params_.wind_scale = data->GetExtraParameter(1);
  params_.wind_floor = data->GetExtraParameter(2);
  params_.length_preserving = 1;
  params_.flags = data->GetFlags();
  const char* attach = data->GetAttachName();
  attach_name_ = attach != nullptr && attach[0] != '\0' ? attach : nullptr;
  for (uint32_t i = 0; i < particle_count_; ++i) {
    particles_[i].mobility = data->GetParticles()[i].mobility;
    particles_[i].max_distance = data->GetParticles()[i].max_distance;
  }
  return true;
}

bool Kt2ModelCloth::BuildGrid(uint32_t columns, uint32_t rows, uint32_t slot_count, float thickness, bool ring) {
  Clear();
  if (columns == 0 || rows == 0) return false;
  const uint32_t C = columns, R = rows;
  ring = ring && C > 2;
  const uint32_t n = ring ? C : C - 1;
  const uint32_t b = C == 1 ? 0 : (ring ? C : C - 2);
  const uint32_t vertical = C * (R - 1);
  const uint32_t horizontal = R * n;
  const uint32_t shear = 2 * n * (R - 1);
  const uint32_t vertical_bend = R > 2 ? C * (R - 2) : 0;
  const uint32_t horizontal_bend = R * b;
  const uint32_t springs = vertical + horizontal + shear + vertical_bend + horizontal_bend;
  const uint32_t triangles = 2 * n * (R - 1);

  particles_ = static_cast<ClothParticle*>(
      ::operator new[](sizeof(ClothParticle) * C * R, std::align_val_t(16), std::nothrow));
  springs_ = springs != 0 ? new (std::nothrow) ClothSpring[springs] : nullptr;
  triangles_ = triangles != 0 ? new (std::nothrow) ClothTriangle[triangles] : nullptr;
  slots_ = slot_count != 0 ? static_cast<ClothCapsule*>(::operator new[](sizeof(ClothCapsule) * slot_count,
                                                                         std::align_val_t(16), std::nothrow))
                           : nullptr;
  if (particles_ == nullptr || (springs != 0 && springs_ == nullptr) || (triangles != 0 && triangles_ == nullptr) ||
      (slot_count != 0 && slots_ == nullptr)) {
    KtLog(KtLogLevel::kError, "model: no memory for a cloth of %u x %u", C, R);
    Clear();
    return false;
  }
  columns_ = C;
  rows_ = R;
  particle_count_ = C * R;
  for (uint32_t i = 0; i < particle_count_; ++i) {
    ClothParticle& p = particles_[i];
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.position = p.previous = p.rest = KtVector{0, 0, 0, 1};
    p.mobility = 1.0f;
    p.bone = &kIdentity;
    p.inverse_bind = &kIdentity;
    p.output = kIdentity;
  }
  uint32_t s = 0;
  auto spring = [&](uint32_t a, uint32_t bb) { springs_[s++] = ClothSpring{0.0f, a, bb}; };
  for (uint32_t j = 0; j < C; ++j) {
    for (uint32_t k = 0; k + 1 < R; ++k) spring(j + k * C, j + (k + 1) * C);
  }
  vertical_end_ = s;
  for (uint32_t r = 0; r < R; ++r) {
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t m = ClothRingColumn(ring, k, n);
      spring(m + r * C, (m + 1) % C + r * C);
    }
  }
  structural_end_ = s;
  for (uint32_t r = 0; r + 1 < R; ++r) {
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t m = ClothRingColumn(ring, k, n);
      spring(m + r * C, (m + 1) % C + (r + 1) * C);
      spring((m + 1) % C + r * C, m + (r + 1) * C);
    }
  }
  shear_end_ = s;
  for (uint32_t r = 0; r + 2 < R; ++r) {
    for (uint32_t k = 0; k < C; ++k) spring(k + r * C, k + (r + 2) * C);
  }
  for (uint32_t r = 0; r < R; ++r) {
    for (uint32_t k = 0; k < b; ++k) {
      const uint32_t m = ClothRingColumn(ring, k, b);
      spring(m + r * C, (m + 2) % C + r * C);
    }
  }
  spring_count_ = s;
  uint32_t t = 0;
  for (uint32_t r = 0; r + 1 < R; ++r) {
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t m = ClothRingColumn(ring, k, n);
      const uint32_t o = (m + 1) % C;
      const uint32_t sw = (r + m) % 2;
      // The diagonal alternates like a checkerboard.
      triangles_[t++] = ClothTriangle{m + r * C, o + (r + sw) * C, m + (r + 1) * C};
      triangles_[t++] = ClothTriangle{m + (r - sw + 1) * C, o + r * C, o + (r + 1) * C};
    }
  }
  triangle_count_ = t;
  if (slots_ != nullptr) std::memset(static_cast<void*>(slots_), 0, sizeof(ClothCapsule) * slot_count);
  slot_count_ = slot_count;
  params_.thickness = thickness;
  if (ring) params_.flags |= ClothParams::kFlagRing;
  return true;
}

void Kt2ModelCloth::InitRestState() {
  for (uint32_t i = 0; i < particle_count_; ++i) {
    ClothParticle& p = particles_[i];
    p.previous = p.rest = p.position;
    p.correction = KtVector{0, 0, 0, 0};
    p.rest_frame = KtVector{0, 0, 0, 0};
  }
  for (uint32_t i = 0; i < spring_count_; ++i) {
    const KtVector d = Sub(particles_[springs_[i].b].position, particles_[springs_[i].a].position);
    const float d2 = Dot3(d, d);
    springs_[i].rest_length = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
  }
  // One row has no vertical springs: no inertia shift is allowed then, rather
  // than a division by nothing.
  float sum = 0.0f;
  for (uint32_t i = 0; i < vertical_end_; ++i) sum += springs_[i].rest_length;
  params_.follow_limit = vertical_end_ != 0 ? 0.5f / float(vertical_end_) * sum : 0.0f;
  const uint32_t C = columns_, R = rows_;
  if (C < 2) {
    for (uint32_t i = 0; i < particle_count_; ++i) {
      ClothParticle& p = particles_[i];
      if (i + 1 < particle_count_) {
        const KtVector d = Sub(particles_[i + 1].position, p.position);
        Vec3Normalize(&p.rest_frame, &d);
      } else if (i > 0) {
        p.rest_frame = particles_[i - 1].rest_frame;
      }
    }
    return;
  }
  for (uint32_t i = 0; i < R; ++i) {
    for (uint32_t j = 0; j < C; ++j) {
      const KtVector& right = particles_[(j + 1 < C ? j + 1 : j) + i * C].position;
      const KtVector& left = particles_[(j > 0 ? j - 1 : j) + i * C].position;
      const KtVector& down = particles_[j + (i + 1 < R ? i + 1 : i) * C].position;
      const KtVector& up = particles_[j + (i > 0 ? i - 1 : i) * C].position;
      const KtVector h = Sub(right, left);
      const KtVector v = Sub(down, up);
      KtVector x, normal;
      Vec3Normalize(&x, &h);
      const KtVector c = Cross3(h, v);
      Vec3Normalize(&normal, &c);
      const KtVector y = Cross3(normal, x);
      KtMatrix frame = {{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {normal.x, normal.y, normal.z, 0}, {0, 0, 0, 1}}};
      QuaternionFromMatrix(&particles_[j + i * C].rest_frame, &frame);
    }
  }
}

void Kt2ModelCloth::SetParticleMobility(uint32_t column, uint32_t row, float value) {
  if (ClothParticle* p = GetParticle(column, row)) p->mobility = value;
}

void Kt2ModelCloth::SetParticleMaxDistance(uint32_t column, uint32_t row, float value) {
  if (ClothParticle* p = GetParticle(column, row)) p->max_distance = value;
}

void Kt2ModelCloth::SetParticlePosition(uint32_t column, uint32_t row, const KtVector& position) {
  if (ClothParticle* p = GetParticle(column, row)) p->position = position;
}

void Kt2ModelCloth::SetParticleRestPosition(uint32_t column, uint32_t row, const KtVector& position) {
  if (ClothParticle* p = GetParticle(column, row)) p->rest = position;
}

void Kt2ModelCloth::SetParticleBones(uint32_t column, uint32_t row, const KtMatrix* bone,
                                     const KtMatrix* inverse_bind) {
  if (ClothParticle* p = GetParticle(column, row)) {
    p->bone = bone != nullptr ? bone : &kIdentity;
    p->inverse_bind = inverse_bind != nullptr ? inverse_bind : &kIdentity;
  }
}

void Kt2ModelCloth::SetSlotRadius(uint32_t slot, float radius) {
  if (slot < slot_count_) slots_[slot].radius = radius;
}

void Kt2ModelCloth::SetCapsule(uint32_t slot, const KtVector& a, const KtVector& b, float extension_a,
                               float extension_b) {
  if (slot >= slot_count_) return;
  ClothCapsule& c = slots_[slot];
  c.previous_a = c.a;
  c.previous_b = c.b;
  const KtVector d = Sub(b, a);
  c.a = KtVector{a.x - extension_a * d.x, a.y - extension_a * d.y, a.z - extension_a * d.z, 1.0f};
  c.b = KtVector{b.x + extension_b * d.x, b.y + extension_b * d.y, b.z + extension_b * d.z, 1.0f};
}

void Kt2ModelCloth::SetBox(const KtVector& minimum, const KtVector& maximum, const KtMatrix& matrix) {
  KtObb box;
  PlaceBoxByMatrix(&box, minimum, maximum, matrix);
  params_.box_half = box.half_extents;
  for (int i = 0; i < 3; ++i) params_.box_axes[i] = box.axes[i];
  params_.box_center = box.center;
}
