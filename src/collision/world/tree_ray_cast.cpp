#include "collision/world/tree_ray_cast.h"

#include "collision/tests/pair_frames.h"
#include "collision/tests/ray_casts.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"

namespace {

constexpr float kNoHit = 3.4028235e38f;

// Whether the ray meets the box nearer than `best`.
bool BoundsNearer(const KtRay& ray, const KtAabb& bounds, float best) {
  float t;
  return RayAabbCast(ray, bounds, &t) && t < best;
}

}  // namespace

void RayCastCell(const KtRay& ray, KtCollisionTreeNode* cell, KtRayCastHit* best) {
  // Nothing in or below a cell can be nearer than its bounds.
  if (!BoundsNearer(ray, cell->bounds, best->distance)) return;
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    float t = kNoHit;
    int32_t element = 0;
    int32_t hit = 0;
    switch (entry.kind) {
      case kKtCollisionEntryCell: {
        KtCollisionTreeNode* child = entry.Cell();
        if (child->active == 0 || child->empty != 0) break;
        if (child->transform != nullptr) {
          KtRay local;
          RayToLocal(&local, *child->transform, ray);
          RayCastCell(local, child, best);
        } else {
          RayCastCell(ray, child, best);
        }
        break;
      }
      case kKtCollisionEntrySphere:
        hit = RaySphereCast(ray, *entry.Sphere(), &t);
        break;
      case kKtCollisionEntryCapsule:
        hit = RayCapsuleCast(ray, *entry.Capsule(), &t);
        break;
      case kKtCollisionEntryBox:
        hit = RayAabbCast(ray, *entry.Box(), &t);
        break;
      case kKtCollisionEntryTriangle:
        hit = RayTriangleCast(ray, *entry.Triangle(), &t);
        break;
      case kKtCollisionEntryOrientedBox:
        hit = RayObbCast(ray, *entry.OrientedBox(), &t);
        break;
      case kKtCollisionEntryStripMesh:
        // A mesh whose bounds lie no nearer than the best is not walked.
        if (BoundsNearer(ray, entry.StripMesh()->bounds, best->distance)) {
          hit = RayHitStripMesh(ray, *entry.StripMesh(), &t, &element);
        }
        break;
      case kKtCollisionEntryThickStripMesh:
        hit = RayHitThickStripMesh(ray, *entry.ThickStripMesh(), &t, &element);
        break;
      default:
        break;
    }
    if (hit != 0 && t < best->distance) *best = KtRayCastHit{t, cell, i, element};
  }
}

int32_t RayCastTree(const KtRay& ray, KtCollisionTreeNode* cell, float* distance, KtCollisionTreeNode** hit_cell,
                    int32_t* entry_index, int32_t* sub_index) {
  if (cell == nullptr) return 0;
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  KtRayCastHit best{kNoHit, nullptr, 0, 0};
  if (cell->transform != nullptr) {
    KtRay local;
    RayToLocal(&local, *cell->transform, ray);
    RayCastCell(local, cell, &best);
  } else {
    RayCastCell(ray, cell, &best);
  }
  if (!(best.distance < kNoHit) || best.cell == nullptr) return 0;
  *distance = best.distance;
  if (hit_cell != nullptr) *hit_cell = best.cell;
  if (entry_index != nullptr) *entry_index = best.entry_index;
  if (sub_index != nullptr) *sub_index = best.sub_index;
  return 1;
}
