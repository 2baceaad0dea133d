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
  const KtCapsuleQuery* Capsule() const { return kind == kCapsule ? static_cast<const KtCapsuleQuery*>(record) : nullptr; }
  const KtSegmentQuery* Segment() const { return kind == kSegment ? static_cast<const KtSegmentQuery*>(record) : nullptr; }
  const KtSphereQuery* Sphere() const { return kind == kSphere ? static_cast<const KtSphereQuery*>(record) : nullptr; }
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

// The box queries. The entry functions refit the start cell first (a query
// writes the tree) and answer 0 for an empty one; a box query whose start
// cell, or a child, carries a transform goes on as an oriented-box query in
// that frame. 1 when stopped: an overlap with no callback, or a callback that
// answered nonzero. Sphere, capsule, box and oriented-box entries are tested;
// triangle and strip-mesh entries are passed over until their box tests
// exist.
int32_t QueryTreeAabb(const KtAabb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryTreeObb(const KtObb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryCellAabb(const KtAabb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
int32_t QueryCellObb(const KtObb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback);
