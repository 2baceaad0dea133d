// The contact and hit traversals of a physics object: each shape of its
// cell, grown by the contact skin, queried against each tree of the list.
//
// A cell of the object under transforms has its shapes carried into the
// tree's (world) frame by the matrix that places the cell there, the way
// the cull places its bounds; a transformed child of such a cell composes
// its own transform first, then the parent's matrix.
#include "collision/tests/lane_math.h"
#include "collision/world/physics_query_callbacks.h"
#include "collision/world/physics_shape_kinds.h"

namespace {

namespace lanes = collision_lanes;
using namespace physics_shape_kinds;

constexpr KtTransform kIdentity{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

enum class Traversal { kContacts, kHits };

// The offset of the shapes under test: none for contacts, displacementHigh
// for hits.
KtVector OffsetOf(Traversal mode, const KtPhysicsObject& object) {
  if (mode == Traversal::kHits) {
    const KtVector& d = object.displacement_high;
    return KtVector{d.x, d.y, d.z, 0.0f};
  }
  return KtVector{};
}

// The object's cell against the tree's root bounds, grown by the skin and
// moved by the offset.
int32_t CullPasses(const KtCollisionTreeNode& cell, const KtTransform* m, const KtVector& offset,
                   const KtCollisionTreeNode& root) {
  if (m == nullptr) {
    KtAabb grown = cell.bounds;
    InflateAabbInPlace(&grown, kKtPhysicsContactSkin);
    TranslatePairInPlace(&grown, offset);
    return AabbOverlap(grown, root.bounds);
  }
  KtObb placed;
  TransformAabbToObb(&placed, *m, cell.bounds);
  AddScalarXyzInPlace(&placed.half_extents, kKtPhysicsContactSkin);
  TranslateObbInPlace(&placed, offset);
  return AabbObbOverlap(root.bounds, placed);
}

template <class Kind, int32_t (*Callback)(KtPhysicsQuery&, KtCollisionTreeNode*, int32_t, int32_t)>
void QueryShape(const KtPhysicsTreeRef& ref, const KtCollisionTreeEntry& entry, const KtTransform* m,
                const KtVector& offset, KtPhysicsQuery& query) {
  typename Kind::Shape shape = Kind::Make(entry, m);
  Kind::Move(&shape, offset);
  const typename Kind::Grown grown = Kind::Grow(shape, kKtPhysicsContactSkin);
  KtPhysicsCallback<KtPhysicsQuery, Callback> callback(&query);
  Kind::Query(grown, ref.root, &callback);
}

template <Traversal Mode>
void Walk(const KtPhysicsTreeRef& ref, const KtTransform* m, KtCollisionTreeNode* cell, KtPhysicsQuery& query) {
  const KtVector offset = OffsetOf(Mode, *query.object);
  if (CullPasses(*cell, m, offset, *ref.root) == 0) return;
  constexpr bool kHits = Mode == Traversal::kHits;
  // The count is read again at each step.
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      KtCollisionTreeNode* child = entry.Cell();
      if (child->active == 0 || child->empty != 0) continue;
      if (child->transform != nullptr) {
        const KtTransform composed = PlacementInFrame(*child->transform, m);
        Walk<Mode>(ref, &composed, child, query);
      } else {
        Walk<Mode>(ref, m, child, query);
      }
      continue;
    }
    if (entry.kind < kKtCollisionEntrySphere || entry.kind > kKtCollisionEntryOrientedBox) continue;
    query.cell = cell;
    query.entry = i;
    query.has_transform = m != nullptr ? 1 : 0;
    query.matrix = m != nullptr ? *m : kIdentity;
    switch (entry.kind) {
      case kKtCollisionEntrySphere:
        QueryShape<SphereKind, kHits ? &OnHitSphere : &OnContactSphere>(ref, entry, m, offset, query);
        break;
      case kKtCollisionEntryCapsule:
        QueryShape<CapsuleKind, kHits ? &OnHitCapsule : &OnContactCapsule>(ref, entry, m, offset, query);
        break;
      case kKtCollisionEntryBox:
        if (m != nullptr) {
          QueryShape<BoxInFrameKind, kHits ? &OnHitBoxInFrame : &OnContactBoxInFrame>(ref, entry, m, offset, query);
        } else {
          QueryShape<BoxKind, kHits ? &OnHitBox : &OnContactBox>(ref, entry, m, offset, query);
        }
        break;
      case kKtCollisionEntryTriangle:
        QueryShape<TriangleKind, kHits ? &OnHitTriangle : &OnContactTriangle>(ref, entry, m, offset, query);
        break;
      default:
        QueryShape<ObbKind, kHits ? &OnHitObb : &OnContactObb>(ref, entry, m, offset, query);
        break;
    }
  }
}

// The query of a traversal: the object, its cell's world matrix when it has
// one.
KtPhysicsQuery MakeQuery(KtPhysicsObject* object, KtTransform* m) {
  KtPhysicsQuery query;
  query.object = object;
  KtMatrix world;
  query.has_transform = object->cell.GetWorldTransform(&world);
  query.matrix = query.has_transform != 0 ? TransformOfMatrix(world) : kIdentity;
  *m = query.matrix;
  return query;
}

// Every tree in turn (refit first), walked in the object's placement when it
// has one.
template <Traversal Mode>
void WalkTrees(KtPhysicsObject* object, const KtPhysicsTreeRef* refs, int32_t n) {
  KtTransform m;
  KtPhysicsQuery query = MakeQuery(object, &m);
  const KtTransform* placed = query.has_transform != 0 ? &m : nullptr;
  for (int32_t r = 0; r < n; ++r) {
    if (refs[r].root == nullptr) continue;
    refs[r].root->RefitBounds();
    query.owner = refs[r].owner;
    Walk<Mode>(refs[r], placed, &object->cell, query);
  }
}

}  // namespace

void KtPhysicsObject::CollectContacts(const KtPhysicsTreeRef* refs, int32_t n) {
  contact_count = 0;
  cell.RefitBounds();
  if (cell.empty != 0) return;
  WalkTrees<Traversal::kContacts>(this, refs, n);
}

void KtPhysicsObject::CollectHits(const KtPhysicsTreeRef* refs, int32_t n) {
  hit = 0;
  // The time-of-impact search has just refit the object's cell.
  if (cell.empty != 0) return;
  WalkTrees<Traversal::kHits>(this, refs, n);
}

void KtPhysicsObject::ContactsInCell(const KtPhysicsTreeRef& ref, KtCollisionTreeNode* c, KtPhysicsQuery& query) {
  Walk<Traversal::kContacts>(ref, nullptr, c, query);
}
void KtPhysicsObject::ContactsInFrame(const KtPhysicsTreeRef& ref, const KtTransform& m, KtCollisionTreeNode* c,
                                      KtPhysicsQuery& query) {
  Walk<Traversal::kContacts>(ref, &m, c, query);
}
void KtPhysicsObject::HitsInCell(const KtPhysicsTreeRef& ref, KtCollisionTreeNode* c, KtPhysicsQuery& query) {
  Walk<Traversal::kHits>(ref, nullptr, c, query);
}
void KtPhysicsObject::HitsInFrame(const KtPhysicsTreeRef& ref, const KtTransform& m, KtCollisionTreeNode* c,
                                  KtPhysicsQuery& query) {
  Walk<Traversal::kHits>(ref, &m, c, query);
}
