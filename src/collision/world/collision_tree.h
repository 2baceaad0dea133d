#pragma once
// KtCollisionTree: a stack of uniform grid levels over one box, finest level
// first, each next level halving the counts (rounding up) down to a 1 x 1 x 1
// root. The grid only decides where an entry is filed (the finest level on
// which its bounds span at most two cells, at its centre's cell); cells refit
// their bounds from what they hold, so queries walk a loose bounding-box
// hierarchy. A full cell (16 entries) spills into cells of an overflow pool
// allocated with the grid, chained below it. Cells, pool, pool flags and
// level table live in one block; the tree owns only that block, the shapes
// belong to the callers and must outlive their entries.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

struct KtCollisionTreeLevel {
  int32_t nx;
  int32_t ny;
  int32_t nz;
  KtCollisionTreeNode* first;
};

class KtCollisionTree {
 public:
  KtCollisionTree() = default;
  virtual ~KtCollisionTree();
  KtCollisionTree(const KtCollisionTree&) = delete;
  KtCollisionTree& operator=(const KtCollisionTree&) = delete;

  // Bytes Init needs for these counts: the cells of every level, the pool,
  // its flags and the level table. 0 for counts below 1 or a negative pool.
  static int64_t GetMemorySize(int32_t nx, int32_t ny, int32_t nz, int32_t pool_count);
  // Builds the levels over the bounds. With memory null the block comes from
  // the Kernel heap and is the tree's; otherwise the caller's memory (16-byte
  // aligned, GetMemorySize bytes) is used and stays the caller's. A tree set
  // up before is released first. 0 (and no tree) for counts below 1, a
  // negative pool or no memory.
  int32_t Init(const KtAabb* bounds, int32_t nx, int32_t ny, int32_t nz, int32_t pool_count, void* memory);
  // Frees the tree's own block; the tree has no cells until the next Init.
  void Release();
  // Forgets the cells without freeing anything.
  int32_t Detach();

  KtCollisionTreeNode* GetRoot() const { return root_; }
  KtCollisionTreeNode* GetPool() const { return pool_; }
  int32_t GetPoolCount() const { return pool_count_; }
  // 1 while pool cell i is in use.
  int32_t IsPoolCellUsed(int32_t i) const { return i >= 0 && i < pool_count_ ? pool_used_[i] : 0; }
  int32_t GetLevelCount() const { return level_count_; }
  const KtCollisionTreeLevel* GetLevel(int32_t i) const { return i >= 0 && i < level_count_ && levels_ ? &levels_[i] : nullptr; }
  // The grid cell (x, y, z) of a level; null outside it.
  KtCollisionTreeNode* GetGridCell(int32_t level, int32_t x, int32_t y, int32_t z) const;
  const KtVector& GetOrigin() const { return origin_; }
  const KtVector& GetCellSize() const { return cell_size_; }

  // The grid cell for bounds (clamped into the border cells; bounds whose max
  // lies below their min give the finest level).
  KtCollisionTreeNode* FindCell(const KtAabb* bounds) const;
  KtCollisionTreeNode* FindCellForObb(const KtObb* box) const;
  KtCollisionTreeNode* FindCellForCapsule(const KtCapsule* capsule) const;
  KtCollisionTreeNode* FindCellForSphere(const KtSphere* sphere) const;
  KtCollisionTreeNode* FindCellForTriangle(const KtTriangle* triangle) const;
  KtCollisionTreeNode* FindCellForBox(const KtAabb* box) const;
  KtCollisionTreeNode* FindCellForStripMesh(const KtStripMesh* mesh) const;
  KtCollisionTreeNode* FindCellForThickStripMesh(const KtThickStripMesh* mesh) const;
  // Refits the cell, then finds the cell for its bounds in world space.
  KtCollisionTreeNode* FindCellForSubtree(KtCollisionTreeNode* cell) const;

  // The cell of the chain below `cell` that takes the next entry, linking a
  // fresh pool cell when the chain's last cell holds 15; null when the pool
  // has no free cell.
  KtCollisionTreeNode* GetInsertCell(KtCollisionTreeNode* cell);

  // Files a shape at the cell its bounds give (marking it dirty). 0 when
  // refused: the pool has no free cell (one warning).
  int32_t AddObb(const KtObb* box, uint64_t value);
  int32_t AddCapsule(const KtCapsule* capsule, uint64_t value);
  int32_t AddSphere(const KtSphere* sphere, uint64_t value);
  int32_t AddTriangle(const KtTriangle* triangle, uint64_t value);
  int32_t AddBox(const KtAabb* box, uint64_t value);
  int32_t AddStripMesh(const KtStripMesh* mesh, uint64_t value);
  int32_t AddThickStripMesh(const KtThickStripMesh* mesh, uint64_t value);
  // A sub-tree that is the cell it would be filed at or one of that cell's
  // ancestors (this tree's root, say) is refused (0).
  int32_t AddSubtree(KtCollisionTreeNode* cell, uint64_t value);

  // Takes a shape out, starting at the cell its bounds give now. 0 when it is
  // not found there (nothing changes).
  int32_t RemoveObb(const KtObb* box);
  int32_t RemoveCapsule(const KtCapsule* capsule);
  int32_t RemoveSphere(const KtSphere* sphere);
  int32_t RemoveTriangle(const KtTriangle* triangle);
  int32_t RemoveBox(const KtAabb* box);
  int32_t RemoveStripMesh(const KtStripMesh* mesh);
  int32_t RemoveThickStripMesh(const KtThickStripMesh* mesh);
  int32_t RemoveSubtree(KtCollisionTreeNode* cell);

  // Refiles a shape that moved from old_cell (where it was filed) to the cell
  // its bounds give now, as the new pointer in place of old_pointer (null:
  // the same pointer). Within the same cell with the same pointer nothing
  // changes and nothing is marked: the caller marks the cell. 0 when the
  // entry is not found (nothing changes) or the new cell refuses it (it stays
  // in its old chain).
  int32_t MoveObb(const KtObb* box, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveCapsule(const KtCapsule* capsule, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveSphere(const KtSphere* sphere, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveTriangle(const KtTriangle* triangle, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveBox(const KtAabb* box, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveStripMesh(const KtStripMesh* mesh, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveThickStripMesh(const KtThickStripMesh* mesh, KtCollisionTreeNode* old_cell, const void* old_pointer);
  int32_t MoveSubtree(KtCollisionTreeNode* cell, KtCollisionTreeNode* old_cell, const void* old_pointer);

  // The common bodies; the cells are grid cells (heads of chains). Remove
  // finds the entry in the chain below `cell` or in an ancestor of it; a hole
  // is filled from the end of the chain only when the entry sat in the chain.
  int32_t Remove(KtCollisionTreeNode* cell, const void* pointer);
  int32_t Move(KtCollisionTreeNode* new_cell, KtCollisionTreeNode* old_cell, const void* pointer,
               const void* old_pointer);
  // The cell of the chain below `cell` (or the ancestor of it) that holds the
  // entry: where a caller whose shape moved within its cell marks the change.
  // Null when none holds it.
  KtCollisionTreeNode* FindEntryCell(KtCollisionTreeNode* cell, const void* pointer) const;
  // Empties the tree: every entry but the grid links goes, every pool cell
  // returns to the pool; emptied cells stay dirty until the next refit.
  void RemoveAll();

 private:
  void _BuildLevels(KtCollisionTreeNode* first, int32_t nx, int32_t ny, int32_t nz);
  int32_t _Add(int32_t kind, const void* pointer, const KtAabb& bounds, uint64_t value);
  // Remove's steps without the hole being refilled by a moved entry's caller:
  // the removed entry comes back in *removed.
  int32_t _Take(KtCollisionTreeNode* cell, const void* pointer, KtCollisionTreeEntry* removed);
  int32_t _Append(KtCollisionTreeNode* target, const KtCollisionTreeEntry& entry);
  void _ClearCell(KtCollisionTreeNode* cell);
  void _FreeOverflowCell(KtCollisionTreeNode* cell);
  bool _IsGridLink(const KtCollisionTreeEntry& entry) const;
  int32_t _PoolIndex(const KtCollisionTreeNode* cell) const;

  void* block_ = nullptr;
  int32_t pool_count_ = 0;
  int32_t level_count_ = 0;
  KtVector origin_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector cell_size_{1.0f, 1.0f, 1.0f, 1.0f};
  KtCollisionTreeNode* root_ = nullptr;
  KtCollisionTreeNode* pool_ = nullptr;
  int32_t* pool_used_ = nullptr;
  KtCollisionTreeLevel* levels_ = nullptr;
};
