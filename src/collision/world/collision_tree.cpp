#include "collision/world/collision_tree.h"

#include <cmath>
#include <cstring>
#include <new>

#include "collision/tests/pair_frames.h"
#include "kernel/heap.h"

namespace {

int32_t Halve(int32_t n) { return (n + 1) / 2; }

// Levels for these counts, the root level included.
int32_t CountLevels(int32_t nx, int32_t ny, int32_t nz, int64_t* cells) {
  int32_t levels = 0;
  int64_t total = 0;
  for (;;) {
    total += int64_t(nx) * ny * nz;
    ++levels;
    if (nx == 1 && ny == 1 && nz == 1) break;
    nx = Halve(nx);
    ny = Halve(ny);
    nz = Halve(nz);
  }
  if (cells != nullptr) *cells = total;
  return levels;
}

int64_t FlagBytes(int32_t pool_count) {
  // The level table after the flags holds pointers: keep it on 16 bytes.
  return (int64_t(pool_count) * int64_t(sizeof(int32_t)) + 15) & ~int64_t(15);
}

// floor((p - origin) / size) as an int32; what no int32 holds (infinities,
// NaN included) becomes the most negative one; then clamped into 0..count-1.
int32_t CellCoordinate(float p, float origin, float size, int32_t count) {
  const float f = std::floor((p - origin) / size);
  int32_t c = (f >= -2147483648.0f && f < 2147483648.0f) ? static_cast<int32_t>(f) : INT32_MIN;
  if (c < 0) c = 0;
  if (c >= count) c = count - 1;
  return c;
}

int32_t HighestBit(uint32_t v) {
  int32_t bit = 0;
  for (int32_t i = 0; i < 32; ++i)
    if ((v >> i) & 1u) bit = i;
  return bit;
}

}  // namespace

KtCollisionTree::~KtCollisionTree() { Release(); }

int64_t KtCollisionTree::GetMemorySize(int32_t nx, int32_t ny, int32_t nz, int32_t pool_count) {
  if (nx < 1 || ny < 1 || nz < 1 || pool_count < 0) return 0;
  int64_t cells = 0;
  const int32_t levels = CountLevels(nx, ny, nz, &cells);
  return (cells + pool_count) * int64_t(sizeof(KtCollisionTreeNode)) + FlagBytes(pool_count) +
         int64_t(levels) * int64_t(sizeof(KtCollisionTreeLevel));
}

void KtCollisionTree::Release() {
  if (block_ != nullptr) KtHeapFree(block_);
  Detach();
}

int32_t KtCollisionTree::Detach() {
  block_ = nullptr;
  pool_count_ = 0;
  root_ = nullptr;
  levels_ = nullptr;
  pool_ = nullptr;
  pool_used_ = nullptr;
  return 0;
}

int32_t KtCollisionTree::Init(const KtAabb* bounds, int32_t nx, int32_t ny, int32_t nz, int32_t pool_count,
                              void* memory) {
  // A second set-up gives the first block back rather than losing it.
  Release();
  level_count_ = 0;
  const int64_t size = GetMemorySize(nx, ny, nz, pool_count);
  // Counts below 1 would never halve down to the root.
  if (bounds == nullptr || size <= 0) return 0;
  if (memory == nullptr) {
    memory = KtHeap::GetHeapTable()[kKtHeapKernel].Alloc(uint64_t(size), 16, 1, "buffer");
    if (memory == nullptr) return 0;
    block_ = memory;
  }
  int64_t cells = 0;
  const int32_t levels = CountLevels(nx, ny, nz, &cells);
  auto* first = static_cast<KtCollisionTreeNode*>(memory);
  // Cells are plain records: give every byte a value before the first use.
  std::memset(memory, 0, size_t(size));
  for (int64_t i = 0; i < cells + pool_count; ++i) new (&first[i]) KtCollisionTreeNode();
  _BuildLevels(first, nx, ny, nz);
  pool_count_ = pool_count;
  root_ = first + (cells - 1);
  pool_ = root_ + 1;
  pool_used_ = reinterpret_cast<int32_t*>(pool_ + pool_count);
  levels_ = reinterpret_cast<KtCollisionTreeLevel*>(reinterpret_cast<uint8_t*>(pool_used_) + FlagBytes(pool_count));
  KtCollisionTreeNode* at = first;
  for (int32_t l = 0; l < levels; ++l) {
    levels_[l] = KtCollisionTreeLevel{nx, ny, nz, at};
    at += int64_t(nx) * ny * nz;
    nx = Halve(nx);
    ny = Halve(ny);
    nz = Halve(nz);
  }
  origin_ = bounds->minimum;
  const KtCollisionTreeLevel& finest = levels_[0];
  cell_size_ = KtVector{(bounds->maximum.x - bounds->minimum.x) / float(finest.nx),
                        (bounds->maximum.y - bounds->minimum.y) / float(finest.ny),
                        (bounds->maximum.z - bounds->minimum.z) / float(finest.nz), 1.0f};
  return 1;
}

void KtCollisionTree::_BuildLevels(KtCollisionTreeNode* first, int32_t nx, int32_t ny, int32_t nz) {
  // Level by level (finest first), each coarse cell linking its existing
  // children in z, y, x order with the finer level's first cell as the value.
  {
    int64_t cells = 0;
    CountLevels(nx, ny, nz, &cells);
    for (int64_t i = 0; i < cells; ++i) first[i].Initialize();
  }
  KtCollisionTreeNode* level_first = first;
  for (;;) {
    const int64_t n = int64_t(nx) * ny * nz;
    ++level_count_;
    if (nx == 1 && ny == 1 && nz == 1) return;
    const int32_t cx = Halve(nx), cy = Halve(ny), cz = Halve(nz);
    KtCollisionTreeNode* coarse = level_first + n;
    const uint64_t value = CollisionTreeValueOf(level_first);
    for (int32_t z = 0; z < cz; ++z)
      for (int32_t y = 0; y < cy; ++y)
        for (int32_t x = 0; x < cx; ++x) {
          KtCollisionTreeNode* parent = coarse + (x + int64_t(cx) * (y + int64_t(cy) * z));
          for (int32_t dz = 0; dz < 2; ++dz)
            for (int32_t dy = 0; dy < 2; ++dy)
              for (int32_t dx = 0; dx < 2; ++dx) {
                const int32_t fx = 2 * x + dx, fy = 2 * y + dy, fz = 2 * z + dz;
                if (fx >= nx || fy >= ny || fz >= nz) continue;
                parent->AttachChild(level_first + (fx + int64_t(nx) * (fy + int64_t(ny) * fz)), value);
              }
        }
    level_first = coarse;
    nx = cx;
    ny = cy;
    nz = cz;
  }
}

KtCollisionTreeNode* KtCollisionTree::GetGridCell(int32_t level, int32_t x, int32_t y, int32_t z) const {
  const KtCollisionTreeLevel* l = GetLevel(level);
  if (l == nullptr || x < 0 || y < 0 || z < 0 || x >= l->nx || y >= l->ny || z >= l->nz) return nullptr;
  return l->first + (x + int64_t(l->nx) * (y + int64_t(l->ny) * z));
}

KtCollisionTreeNode* KtCollisionTree::FindCell(const KtAabb* bounds) const {
  if (root_ == nullptr || bounds == nullptr) return nullptr;
  const KtCollisionTreeLevel& finest = levels_[0];
  const float* lo = &bounds->minimum.x;
  const float* hi = &bounds->maximum.x;
  const float* o = &origin_.x;
  const float* s = &cell_size_.x;
  const int32_t n[3] = {finest.nx, finest.ny, finest.nz};
  int32_t centre[3];
  int32_t span = 0;
  bool negative = true;
  for (int i = 0; i < 3; ++i) {
    centre[i] = CellCoordinate((lo[i] + hi[i]) * 0.5f, o[i], s[i], n[i]);
    const int32_t a = CellCoordinate(lo[i], o[i], s[i], n[i]);
    const int32_t b = CellCoordinate(hi[i], o[i], s[i], n[i]);
    span = b - a > span ? b - a : span;
    negative = negative && b - a < 0;
  }
  // A max corner at least a cell below the min corner on every axis has no
  // span: such bounds go to the finest level.
  const int32_t level = negative ? 0 : HighestBit(uint32_t(span));
  return GetGridCell(level, centre[0] >> level, centre[1] >> level, centre[2] >> level);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForObb(const KtObb* box) const {
  KtAabb b;
  ComputeObbAabb(&b, *box);
  return FindCell(&b);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForCapsule(const KtCapsule* capsule) const {
  KtAabb b;
  ComputeCapsuleAabb(&b, *capsule);
  return FindCell(&b);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForSphere(const KtSphere* sphere) const {
  KtAabb b;
  ComputeSphereAabb(&b, *sphere);
  return FindCell(&b);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForTriangle(const KtTriangle* triangle) const {
  KtAabb b;
  ComputeTriangleAabb(&b, *triangle);
  return FindCell(&b);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForBox(const KtAabb* box) const { return FindCell(box); }

KtCollisionTreeNode* KtCollisionTree::FindCellForStripMesh(const KtStripMesh* mesh) const {
  return FindCell(&mesh->bounds);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForThickStripMesh(const KtThickStripMesh* mesh) const {
  return FindCell(&mesh->bounds);
}

KtCollisionTreeNode* KtCollisionTree::FindCellForSubtree(KtCollisionTreeNode* cell) const {
  cell->RefitBounds();
  KtMatrix world;
  if (!cell->GetWorldTransform(&world)) return FindCell(&cell->bounds);
  const KtTransform placement{{world.m[0][0], world.m[0][1], world.m[0][2], world.m[0][3]},
                              {world.m[1][0], world.m[1][1], world.m[1][2], world.m[1][3]},
                              {world.m[2][0], world.m[2][1], world.m[2][2], world.m[2][3]},
                              {world.m[3][0], world.m[3][1], world.m[3][2], world.m[3][3]}};
  KtAabb placed;
  TransformAabb(&placed, cell->bounds, placement);
  return FindCell(&placed);
}
