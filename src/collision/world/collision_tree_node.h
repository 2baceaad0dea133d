#pragma once
// KtCollisionTreeNode: one cell of a collision tree. A cell holds up to 16
// entries, each a shape record its caller owns or another cell, and bounds
// recomputed from them (refit) whenever the cell is dirty. Every ancestor of
// a dirty cell is dirty. A cell may carry a rigid KtTransform that places
// everything below it (its bounds and entries are in the transform's local
// frame).
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "kernel/engine_math.h"

enum KtCollisionTreeEntryKind : int32_t {
  kKtCollisionEntryCell = 0,
  kKtCollisionEntrySphere = 1,
  kKtCollisionEntryCapsule = 2,
  kKtCollisionEntryBox = 3,
  kKtCollisionEntryTriangle = 4,
  kKtCollisionEntryOrientedBox = 5,
  kKtCollisionEntryStripMesh = 6,
  kKtCollisionEntryThickStripMesh = 7,
};

struct KtCollisionTreeNode;

// pointer is the record of the kind (a cell for kind 0); the accessors read
// it as that record. value is the caller's; for a link to a grid child it is
// the address of that finer level's first cell, for an overflow link the
// address of the tree's pool.
struct KtCollisionTreeEntry {
  int32_t kind;
  const void* pointer;
  uint64_t value;

  KtCollisionTreeNode* Cell() const { return static_cast<KtCollisionTreeNode*>(const_cast<void*>(pointer)); }
  const KtSphere* Sphere() const { return static_cast<const KtSphere*>(pointer); }
  const KtCapsule* Capsule() const { return static_cast<const KtCapsule*>(pointer); }
  const KtAabb* Box() const { return static_cast<const KtAabb*>(pointer); }
  const KtTriangle* Triangle() const { return static_cast<const KtTriangle*>(pointer); }
  const KtObb* OrientedBox() const { return static_cast<const KtObb*>(pointer); }
  const KtStripMesh* StripMesh() const { return static_cast<const KtStripMesh*>(pointer); }
  const KtThickStripMesh* ThickStripMesh() const { return static_cast<const KtThickStripMesh*>(pointer); }
};

// The address of a record as a 64-bit entry value.
inline uint64_t CollisionTreeValueOf(const void* address) { return uint64_t(reinterpret_cast<uintptr_t>(address)); }

struct alignas(16) KtCollisionTreeNode {
  static constexpr int32_t kMaxEntries = 16;

  KtAabb bounds;          // written by RefitBounds only
  int32_t active = 1;     // 0: left out of the parent's bounds and skipped by queries
  int32_t empty = 1;      // set by refit when no entry gave bounds
  int32_t dirty = 1;      // the bounds must be recomputed
  KtCollisionTreeNode* parent = nullptr;
  const KtTransform* transform = nullptr;
  int32_t count = 0;
  uint64_t user = 0;      // the owner's word; the tree never reads it
  KtCollisionTreeEntry entries[kMaxEntries];

  // A fresh cell: active, empty, dirty, no parent, transform or entries (the
  // bounds are left for the first refit).
  void Initialize();

  // Recomputes the bounds of this cell and its dirty descendants, depth first.
  void RefitBounds();
  // Marks the cell and its ancestors dirty, up to the first dirty one.
  void MarkDirty();
  // Removes the first entry with this pointer (a child cell loses its parent);
  // later entries move down. Nothing when absent; marks nothing.
  void RemoveEntry(const void* pointer);
  int32_t FindEntry(const void* pointer) const;
  int32_t FindEntryByValue(uint64_t value) const;
  int32_t FindEntryByKind(int32_t kind) const;
  KtCollisionTreeNode* GetTopCell();
  // The product of the transforms of this cell and its ancestors, this cell's
  // first (row vectors); the identity when none has one. 1 when any was met.
  int32_t GetWorldTransform(KtMatrix* out) const;
  // Takes the child from its old parent and links it here with the value. A
  // full cell refuses (0, the child stays where it was), and so does a child
  // that is this cell or one of its ancestors (a loop); marks nothing.
  int32_t AttachChild(KtCollisionTreeNode* child, uint64_t value);

  // Appends a shape entry; 0 (nothing changed) when the cell is full. No dirty
  // marking: the caller manages the cell.
  int32_t AppendSphere(const KtSphere* sphere, uint64_t value);
  int32_t AppendCapsule(const KtCapsule* capsule, uint64_t value);
  int32_t AppendBox(const KtAabb* box, uint64_t value);
  int32_t AppendTriangle(const KtTriangle* triangle, uint64_t value);
  int32_t AppendObb(const KtObb* box, uint64_t value);
  int32_t AppendStripMesh(const KtStripMesh* mesh, uint64_t value);
  int32_t AppendThickStripMesh(const KtThickStripMesh* mesh, uint64_t value);
  // Any kind; the common body of the appends.
  int32_t AppendEntry(int32_t kind, const void* pointer, uint64_t value);
};

// The bounds an entry of kinds 1 to 7 contributes; 0 for other kinds (and for
// kind 0, whose child is bounded by the refit).
int32_t ComputeEntryAabb(KtAabb* out, const KtCollisionTreeEntry& entry);
