#include "collision/world/collision_tree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

int32_t Halve(int32_t n) { return (n + 1) / 2; }

// floor((p - origin) / size) as an int32; what no int32 holds (infinities,
// NaN included) becomes the most negative one, then the clamp takes it in.
int32_t CellCoordinate(float p, float origin, float size, int32_t count) {
  const float f = std::floor((p - origin) / size);
  int32_t c = (f >= -2147483648.0f && f < 2147483648.0f) ? static_cast<int32_t>(f) : INT32_MIN;
  if (c < 0) c = 0;
  if (c >= count) c = count - 1;
  return c;
}

int32_t HighestBit(uint32_t v) {
  int32_t bit = 0;
  for (int32_t i = 0; i < 32; ++i) {
    if ((v >> i) & 1u) bit = i;
  }
  return bit;
}

bool Overlaps(const KtVector& a_min, const KtVector& a_max, const KtVector& b_min, const KtVector& b_max) {
  return a_min.x <= b_max.x && b_min.x <= a_max.x && a_min.y <= b_max.y && b_min.y <= a_max.y &&
         a_min.z <= b_max.z && b_min.z <= a_max.z;
}

void SphereBox(const KtCollisionSphere& s, KtVector* lo, KtVector* hi) {
  *lo = KtVector{s.centre.x - s.radius, s.centre.y - s.radius, s.centre.z - s.radius, 1.0f};
  *hi = KtVector{s.centre.x + s.radius, s.centre.y + s.radius, s.centre.z + s.radius, 1.0f};
}

// Bounds of a shape entry; false for kinds this tree does not file.
bool EntryBox(const KtCollisionEntry& entry, KtVector* lo, KtVector* hi) {
  if (entry.kind == kKtCollisionEntrySphere) {
    SphereBox(*static_cast<const KtCollisionSphere*>(entry.pointer), lo, hi);
    return true;
  }
  if (entry.kind == kKtCollisionEntryBox) {
    const auto* box = static_cast<const KtVector*>(entry.pointer);
    *lo = box[0];
    *hi = box[1];
    return true;
  }
  return false;
}

// level[1] of a cell: 1 while no entry gave it bounds.
bool IsEmpty(const KtCollisionTreeNode& cell) { return cell.level[1] != 0; }

bool Walk(KtCollisionTreeNode* cell, const KtVector& lo, const KtVector& hi, KtCollisionTreeVisitor* visitor) {
  for (uint32_t i = 0; i < cell->entry_count; ++i) {
    const KtCollisionEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      auto* child = static_cast<KtCollisionTreeNode*>(entry.pointer);
      if (IsEmpty(*child) || !Overlaps(child->minimum, child->maximum, lo, hi)) continue;
      if (Walk(child, lo, hi, visitor)) return true;
      continue;
    }
    KtVector a, b;
    if (!EntryBox(entry, &a, &b) || !Overlaps(a, b, lo, hi)) continue;
    if (visitor->Visit(cell, i)) return true;
  }
  return false;
}

}  // namespace

int32_t KtCollisionTree::GetCellCount(int32_t nx, int32_t ny, int32_t nz) {
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  nz = std::max(nz, 1);
  int32_t total = 0;
  for (;;) {
    total += nx * ny * nz;
    if (nx == 1 && ny == 1 && nz == 1) return total;
    nx = Halve(nx);
    ny = Halve(ny);
    nz = Halve(nz);
  }
}

void KtCollisionTree::Init(const KtVector& minimum, const KtVector& maximum, int32_t nx, int32_t ny, int32_t nz) {
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  nz = std::max(nz, 1);
  const int32_t total = GetCellCount(nx, ny, nz);
  cells_.reset(new KtCollisionTreeNode[total]);
  int32_t levels = 0;
  for (int32_t x = nx, y = ny, z = nz;; x = Halve(x), y = Halve(y), z = Halve(z)) {
    ++levels;
    if (x == 1 && y == 1 && z == 1) break;
  }
  levels_.reset(new Level[levels]);
  level_count_ = levels;
  KtCollisionTreeNode* first = cells_.get();
  for (int32_t k = 0, x = nx, y = ny, z = nz; k < levels; ++k, x = Halve(x), y = Halve(y), z = Halve(z)) {
    levels_[k] = Level{x, y, z, first};
    for (int32_t i = 0; i < x * y * z; ++i) first[i].Reset();
    first += x * y * z;
  }
  // Each coarse cell links its (up to 8) finer cells first, z outermost.
  for (int32_t k = 0; k + 1 < levels; ++k) {
    const Level& fine = levels_[k];
    const Level& coarse = levels_[k + 1];
    for (int32_t z = 0; z < coarse.nz; ++z) {
      for (int32_t y = 0; y < coarse.ny; ++y) {
        for (int32_t x = 0; x < coarse.nx; ++x) {
          KtCollisionTreeNode* parent = &coarse.first[x + coarse.nx * (y + coarse.ny * z)];
          for (int32_t dz = 0; dz < 2; ++dz) {
            for (int32_t dy = 0; dy < 2; ++dy) {
              for (int32_t dx = 0; dx < 2; ++dx) {
                const int32_t fx = 2 * x + dx, fy = 2 * y + dy, fz = 2 * z + dz;
                if (fx >= fine.nx || fy >= fine.ny || fz >= fine.nz) continue;
                parent->AppendChild(&fine.first[fx + fine.nx * (fy + fine.ny * fz)]);
              }
            }
          }
        }
      }
    }
  }
  root_ = &levels_[levels - 1].first[0];
  origin_ = minimum;
  cell_size_ = KtVector{(maximum.x - minimum.x) / static_cast<float>(nx), (maximum.y - minimum.y) / static_cast<float>(ny),
                        (maximum.z - minimum.z) / static_cast<float>(nz), 1.0f};
}

void KtCollisionTree::Clear() {
  cells_.reset();
  levels_.reset();
  level_count_ = 0;
  root_ = nullptr;
}

KtCollisionTreeNode* KtCollisionTree::FindCell(const KtVector& minimum, const KtVector& maximum) const {
  if (root_ == nullptr) return nullptr;
  const Level& fine = levels_[0];
  const KtVector centre{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f,
                        1.0f};
  auto coords = [&](const KtVector& p, int32_t out[3]) {
    out[0] = CellCoordinate(p.x, origin_.x, cell_size_.x, fine.nx);
    out[1] = CellCoordinate(p.y, origin_.y, cell_size_.y, fine.ny);
    out[2] = CellCoordinate(p.z, origin_.z, cell_size_.z, fine.nz);
  };
  int32_t c[3], lo[3], hi[3];
  coords(centre, c);
  coords(minimum, lo);
  coords(maximum, hi);
  const int32_t span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  // A negative span (a box turned inside out) is filed by its centre alone.
  int32_t level = span > 0 ? HighestBit(static_cast<uint32_t>(span)) : 0;
  if (level > level_count_ - 1) level = level_count_ - 1;
  const Level& at = levels_[level];
  const int32_t x = std::min(c[0] >> level, at.nx - 1);
  const int32_t y = std::min(c[1] >> level, at.ny - 1);
  const int32_t z = std::min(c[2] >> level, at.nz - 1);
  return &at.first[x + at.nx * (y + at.ny * z)];
}

KtCollisionTreeNode* KtCollisionTree::FindSphereCell(const KtCollisionSphere& sphere) const {
  KtVector lo, hi;
  SphereBox(sphere, &lo, &hi);
  return FindCell(lo, hi);
}

KtCollisionTreeNode* KtCollisionTree::_Insert(KtCollisionTreeNode* cell, KtCollisionSphere* sphere, uint32_t id) {
  for (; cell != nullptr; cell = cell->parent) {
    if (cell->AppendEntry(kKtCollisionEntrySphere, sphere, id)) {
      MarkDirty(cell);
      return cell;
    }
  }
  return nullptr;
}

KtCollisionTreeNode* KtCollisionTree::InsertSphere(KtCollisionSphere* sphere, uint32_t id) {
  if (sphere == nullptr) return nullptr;
  return _Insert(FindSphereCell(*sphere), sphere, id);
}

void KtCollisionTree::RemoveSphere(KtCollisionTreeNode* cell, const KtCollisionSphere* sphere) {
  if (cell == nullptr || sphere == nullptr) return;
  for (uint32_t i = 0; i < cell->entry_count; ++i) {
    if (cell->entries[i].pointer != sphere || cell->entries[i].kind != kKtCollisionEntrySphere) continue;
    for (uint32_t k = i + 1; k < cell->entry_count; ++k) cell->entries[k - 1] = cell->entries[k];
    --cell->entry_count;
    MarkDirty(cell);
    return;
  }
}

KtCollisionTreeNode* KtCollisionTree::MoveSphere(KtCollisionSphere* sphere, uint32_t id, KtCollisionTreeNode* old_cell) {
  if (sphere == nullptr) return nullptr;
  RemoveSphere(old_cell, sphere);
  // The old cell's bounds may have shrunk and the new one's grown: both are
  // marked, so the next query refits them.
  return _Insert(FindSphereCell(*sphere), sphere, id);
}

void KtCollisionTree::MarkDirty(KtCollisionTreeNode* cell) {
  if (cell == nullptr || cell->refit_needed != 0) return;
  for (; cell != nullptr && cell->refit_needed == 0; cell = cell->parent) cell->refit_needed = 1;
}

void KtCollisionTree::Refit(KtCollisionTreeNode* cell) {
  if (cell == nullptr || cell->refit_needed == 0) return;
  KtVector lo{FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
  KtVector hi{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
  bool empty = true;
  for (uint32_t i = 0; i < cell->entry_count; ++i) {
    const KtCollisionEntry& entry = cell->entries[i];
    KtVector a, b;
    if (entry.kind == kKtCollisionEntryCell) {
      auto* child = static_cast<KtCollisionTreeNode*>(entry.pointer);
      Refit(child);
      if (IsEmpty(*child) || child->level[0] == 0) continue;
      a = child->minimum;
      b = child->maximum;
    } else if (!EntryBox(entry, &a, &b)) {
      continue;
    }
    lo = KtVector{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z), 1.0f};
    hi = KtVector{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z), 1.0f};
    empty = false;
  }
  cell->minimum = lo;
  cell->maximum = hi;
  cell->level[1] = empty ? 1 : 0;
  cell->refit_needed = 0;
}

void KtCollisionTree::Query(const KtVector& minimum, const KtVector& maximum, KtCollisionTreeVisitor* visitor) {
  if (root_ == nullptr || visitor == nullptr) return;
  Refit(root_);
  if (IsEmpty(*root_) || !Overlaps(root_->minimum, root_->maximum, minimum, maximum)) return;
  Walk(root_, minimum, maximum, visitor);
}
