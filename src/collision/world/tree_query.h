#pragma once
// How a query of a collision tree reports what it meets: one callback type
// and the context records of the capsule, segment and sphere queries (each
// begins with its shape, so a callback can read it as the plain record).
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

class KtTreeQueryCallback;

struct alignas(16) KtCapsuleQuery {
  KtCapsule capsule;
  KtVector axis;  // point1 - point0
  KtVector sum;   // point0 + point1
  float doubled_radius;
  KtTreeQueryCallback* callback;
};

struct alignas(16) KtSegmentQuery {
  KtSegment segment;
  KtVector axis;
  KtVector sum;
  KtTreeQueryCallback* callback;
};

struct alignas(16) KtSphereQuery {
  KtSphere sphere;
  float squared_radius;
  KtTreeQueryCallback* callback;
};

// The query as the walker holds it in the frame of the reported cell: one of
// the records, told by its kind.
struct KtTreeQueryShape {
  enum Kind : int32_t {
    kObb,
    kAabb,
    kCapsule,
    kSegment,
    kPlane,
    kRay,
    kSphere,
    kTriangle,
    kThickTriangle,
  };
  Kind kind;
  const void* record;

  const KtObb* Obb() const { return kind == kObb ? static_cast<const KtObb*>(record) : nullptr; }
  const KtAabb* Aabb() const { return kind == kAabb ? static_cast<const KtAabb*>(record) : nullptr; }
  const KtCapsuleQuery* Capsule() const {
    return kind == kCapsule ? static_cast<const KtCapsuleQuery*>(record) : nullptr;
  }
  const KtSegmentQuery* Segment() const {
    return kind == kSegment ? static_cast<const KtSegmentQuery*>(record) : nullptr;
  }
  const KtSphereQuery* Sphere() const { return kind == kSphere ? static_cast<const KtSphereQuery*>(record) : nullptr; }
  const KtPlane* Plane() const { return kind == kPlane ? static_cast<const KtPlane*>(record) : nullptr; }
  const KtRay* Ray() const { return kind == kRay ? static_cast<const KtRay*>(record) : nullptr; }
  const KtTriangle* Triangle() const { return kind == kTriangle ? static_cast<const KtTriangle*>(record) : nullptr; }
  const KtThickTriangle* ThickTriangle() const {
    return kind == kThickTriangle ? static_cast<const KtThickTriangle*>(record) : nullptr;
  }
};

// What a query hands each overlapping entry: the query in the cell's frame,
// the cell and the entry's index, and for a strip mesh the overlapping
// element's position in its index list (0 for a single shape). A nonzero
// answer stops the whole query.
class KtTreeQueryCallback {
 public:
  virtual ~KtTreeQueryCallback() = default;
  virtual int32_t OnEntry(const KtTreeQueryShape& query, KtCollisionTreeNode* cell, int32_t entry_index,
                          int32_t sub_index) {
    (void)query, (void)cell, (void)entry_index, (void)sub_index;
    return 0;
  }
};

// Builds the contexts from their shapes (axis, sum, doubled or squared radius).
void MakeCapsuleQuery(KtCapsuleQuery* out, const KtCapsule& capsule, KtTreeQueryCallback* callback);
void MakeSegmentQuery(KtSegmentQuery* out, const KtSegment& segment, KtTreeQueryCallback* callback);
void MakeSphereQuery(KtSphereQuery* out, const KtSphere& sphere, KtTreeQueryCallback* callback);

// The shape queries: every entry below a cell that the query shape touches,
// each through the pair test of the two shapes (strip meshes triangle by
// triangle, reporting each touching triangle's position). The entry functions
// refit the start cell first (a query writes the tree), answer 0 for an
// empty one and move the query into the start cell's frame when it has a
// transform; the walkers take the query already in the cell's frame. Cells
// are pruned by their bounds; entries are visited in cell order, child cells
// depth first at their link, each transformed child with the query moved into
// its frame; inactive or empty children and kinds above 7 are passed over.
// The count is read again at each step, so a callback may remove its entry
// (the one that takes its place is not visited in that walk). 1 when
// stopped: an overlap with no callback, or a callback that answered nonzero.
//
// The callback sees the query in the frame of the reported cell: the
// context record for capsule, segment and sphere queries; for the box query
// an oriented box (a box under a transformed cell goes on as an oriented-box
// query), except that strip meshes report the box itself.
int32_t QueryTreeAabb(const KtAabb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeObb(const KtObb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeCapsule(const KtCapsule* capsule, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeSegment(const KtSegment* segment, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreePlane(const KtPlane* plane, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeRay(const KtRay* ray, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeSphere(const KtSphere* sphere, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeTriangle(const KtTriangle* triangle, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeThickTriangle(const KtThickTriangle* triangle, KtCollisionTreeNode* cell,
                               KtTreeQueryCallback* callback);

int32_t QueryCellAabb(const KtAabb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryCellObb(const KtObb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
// The context walkers report through the context's callback.
int32_t QueryCellCapsule(const KtCapsuleQuery& query, KtCollisionTreeNode* cell);
int32_t QueryCellSegment(const KtSegmentQuery& query, KtCollisionTreeNode* cell);
int32_t QueryCellSphere(const KtSphereQuery& query, KtCollisionTreeNode* cell);
int32_t QueryCellPlane(const KtPlane& plane, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryCellRay(const KtRay& ray, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryCellTriangle(const KtTriangle& triangle, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryCellThickTriangle(const KtThickTriangle& triangle, KtCollisionTreeNode* cell,
                               KtTreeQueryCallback* callback);

// Where a shape first touches anything below a cell: going down from the
// start cell, the first cell in which the shape overlaps one of the cell's
// own entries or meets the bounds of two or more of its children; null when
// nothing overlaps (a single child met whose contents miss gives null). The
// entry functions refit the start cell and move the shape into its frame;
// the cell-bounds tests are the exact pair tests of the shape against a box.
KtCollisionTreeNode* LocateTreeAabb(KtCollisionTreeNode* cell, const KtAabb* box);
KtCollisionTreeNode* LocateTreeObb(KtCollisionTreeNode* cell, const KtObb* box);
KtCollisionTreeNode* LocateTreeCapsule(KtCollisionTreeNode* cell, const KtCapsule* capsule);
KtCollisionTreeNode* LocateTreeSegment(KtCollisionTreeNode* cell, const KtSegment* segment);
KtCollisionTreeNode* LocateTreePlane(KtCollisionTreeNode* cell, const KtPlane* plane);
KtCollisionTreeNode* LocateTreeRay(KtCollisionTreeNode* cell, const KtRay* ray);
KtCollisionTreeNode* LocateTreeSphere(KtCollisionTreeNode* cell, const KtSphere* sphere);
KtCollisionTreeNode* LocateTreeTriangle(KtCollisionTreeNode* cell, const KtTriangle* triangle);
KtCollisionTreeNode* LocateTreeThickTriangle(KtCollisionTreeNode* cell, const KtThickTriangle* triangle);
