#pragma once
// KtCollisionTreeNode: one cell of the collision world. A cell has bounds, a
// parent link and up to 16 entries, each a child cell or a shape; cells whose
// entries changed are marked and their bounds refitted on demand.
#include <cstdint>

#include "kernel/engine_math.h"

enum : int32_t {
  kKtCollisionEntryCell = 0,
  kKtCollisionEntrySphere = 1,
  kKtCollisionEntryBox = 3,
  kKtCollisionEntryMesh = 6,
};

struct KtCollisionEntry {
  int32_t kind;
  void* pointer;  // the child cell for kind 0, else the shape's owner
  uint32_t user;
};

struct alignas(16) KtCollisionTreeNode {
  static constexpr uint32_t kMaxEntries = 16;

  KtVector minimum;  // w = 1
  KtVector maximum;  // w = 1
  uint32_t level[2];
  uint32_t refit_needed;
  uint32_t refit_pending;
  KtCollisionTreeNode* parent;
  uint32_t entry_count;
  void* user;
  // Set by whoever hangs the cell under something else of theirs (a scene
  // node, for a model's volume cells); not read by the cell itself.
  const void* node_reference;
  KtCollisionEntry entries[kMaxEntries];

  // Empty bounds (minimum +F, maximum -F), level words 1, marked for refit,
  // no parent and no entries.
  void Reset();
  // Appends an entry; false (nothing changed) when the table is full.
  bool AppendEntry(int32_t kind, void* pointer, uint32_t user_value);
  // Hangs `child` under this cell: takes it from its previous parent first,
  // then appends it as a child-cell entry. False when this cell is full (the
  // child is then left without a parent).
  bool AppendChild(KtCollisionTreeNode* child);
  // Removes the entry that points at `child` (later entries move down) and
  // clears the child's parent link.
  static void RemoveEntry(KtCollisionTreeNode* cell, KtCollisionTreeNode* child);
  // Recomputes the bounds of marked cells from their child cells (recursively).
  // Shape entries keep the bounds they widened; the world grid refits those.
  static void RefitBounds(KtCollisionTreeNode* cell);
  // Marks the cell and its ancestors for a refit, up to the first that is
  // already waiting for one.
  void MarkForRefit();
  // Grows the bounds by a box.
  void GrowBounds(const KtVector& box_minimum, const KtVector& box_maximum);
};
