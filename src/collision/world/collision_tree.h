#pragma once
// KtCollisionTree: a stack of uniform grid levels over a box (finest first,
// each further level halving the counts, rounding up, down to one root cell).
// The grid only decides where an entry is filed; cell bounds are refitted
// from what the cells hold, so the queries walk a loose bounding-box
// hierarchy. So far sphere and box entries, which is what the scene lights'
// point-light search needs.
#include <cstdint>
#include <memory>

#include "collision/world/collision_tree_node.h"

// A sphere record an entry points at; owned by the caller, who keeps it alive
// while it is filed.
struct alignas(16) KtCollisionSphere {
  KtVector centre;  // w = 1
  float radius;
};

// What a query hands each overlapping shape entry; return true to stop.
class KtCollisionTreeVisitor {
 public:
  virtual ~KtCollisionTreeVisitor() = default;
  virtual bool Visit(KtCollisionTreeNode* cell, uint32_t entry_index) = 0;
};

class KtCollisionTree {
 public:
  KtCollisionTree() = default;
  ~KtCollisionTree() = default;
  KtCollisionTree(const KtCollisionTree&) = delete;
  KtCollisionTree& operator=(const KtCollisionTree&) = delete;

  // Cells of every level for these counts (the root level included).
  static int32_t GetCellCount(int32_t nx, int32_t ny, int32_t nz);
  // Builds the levels over [minimum, maximum]; counts below 1 are taken as
  // 1. Empties the tree of everything filed before.
  void Init(const KtVector& minimum, const KtVector& maximum, int32_t nx, int32_t ny, int32_t nz);
  // Frees the cells; the tree is empty (no root) until the next Init.
  void Clear();
  KtCollisionTreeNode* GetRoot() const { return root_; }
  int32_t GetLevelCount() const { return level_count_; }

  // The grid cell for a box: the finest level on which the box spans at most
  // two cells on every axis, at the cell of its centre; outside boxes are
  // clamped into the border cells.
  KtCollisionTreeNode* FindCell(const KtVector& minimum, const KtVector& maximum) const;
  KtCollisionTreeNode* FindSphereCell(const KtCollisionSphere& sphere) const;
  // Files a sphere entry (kind 1) with the id; the cell that holds it, or
  // null when the cell and all its ancestors are full (16 entries each):
  // without an overflow pool a crowded cell hands its entry up.
  KtCollisionTreeNode* InsertSphere(KtCollisionSphere* sphere, uint32_t id);
  // Takes the sphere's entry out of `cell` (marking it for a refit).
  static void RemoveSphere(KtCollisionTreeNode* cell, const KtCollisionSphere* sphere);
  // Moves the entry from its old cell to the cell that fits the sphere now;
  // the new cell (null when refused, see InsertSphere).
  KtCollisionTreeNode* MoveSphere(KtCollisionSphere* sphere, uint32_t id, KtCollisionTreeNode* old_cell);

  // Refits the marked cells, then hands every shape entry whose bounds
  // overlap the box to the visitor, until it asks to stop.
  void Query(const KtVector& minimum, const KtVector& maximum, KtCollisionTreeVisitor* visitor);

  // Marks a cell and its ancestors for a refit, up to the first marked one.
  static void MarkDirty(KtCollisionTreeNode* cell);
  // Recomputes the bounds of marked cells from their entries.
  static void Refit(KtCollisionTreeNode* cell);

 private:
  struct Level {
    int32_t nx, ny, nz;
    KtCollisionTreeNode* first;
  };
  KtCollisionTreeNode* _Insert(KtCollisionTreeNode* cell, KtCollisionSphere* sphere, uint32_t id);

  std::unique_ptr<KtCollisionTreeNode[]> cells_;
  std::unique_ptr<Level[]> levels_;
  int32_t level_count_ = 0;
  KtCollisionTreeNode* root_ = nullptr;
  KtVector origin_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector cell_size_{1.0f, 1.0f, 1.0f, 1.0f};
};
