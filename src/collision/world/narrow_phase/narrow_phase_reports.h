#pragma once
// What the narrow-phase tests share besides their shapes: the two report
// forms, the forwarder through which a test run on a derived shape (or with
// its meshes swapped) reports what the caller asked about, and the one
// tolerance with its square.
//
// Report forms (both answer int32; nonzero stops the test at once):
//   ShapeReportFn: (query shape, cell, entry index, triangle position), for
//     the tests whose query is a single shape; the query handed back is the
//     caller's own (the box tests hand the box as an oriented box).
//   MeshPairReportFn: (mesh A, position in A, the matrix that took B into
//     A's frame or null, cell, entry index, position in B), for the
//     mesh-against-mesh tests.
// They are the collision tree's query callbacks: a test reports straight to
// the query that called it.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/tree_query.h"

using ShapeReportFn = KtTreeQueryCallback;
using MeshPairReportFn = KtMeshQueryCallback;

// The narrow phase's tolerances: 2^-16, and its square for squared lengths.
constexpr float kNarrowPhaseEpsilon = kKtCollisionEpsilon;
constexpr float kNarrowPhaseEpsilonSquared = kKtCollisionEpsilon * kKtCollisionEpsilon;
static_assert(kNarrowPhaseEpsilonSquared == 1.0f / 4294967296.0f);

// Passes reports on to the stored callback with the stored shape in place
// of the one it is handed: a shape report keeps its cell, entry and
// position; a mesh-pair report (ForwardMeshPairSwapped) swaps its two
// positions and tells the stored mesh A and second pointer. `reported`
// counts what went through.
class ReportForwarder : public ShapeReportFn, public MeshPairReportFn {
 public:
  ReportForwarder(ShapeReportFn* callback, const KtTreeQueryShape& shape) : shape_callback(callback), shape(shape) {}
  ReportForwarder(MeshPairReportFn* callback, const KtStripMesh& mesh_a, const KtTransform* second)
      : mesh_callback(callback), mesh_a(&mesh_a), second(second) {}

  int32_t OnEntry(const KtTreeQueryShape& query, KtCollisionTreeNode* cell, int32_t entry_index,
                  int32_t position) override;
  int32_t OnElement(const KtStripMesh& mesh, int32_t position_a, const KtTransform* placement,
                    KtCollisionTreeNode* cell, int32_t entry_index, int32_t position_b) override;

  ShapeReportFn* shape_callback = nullptr;
  MeshPairReportFn* mesh_callback = nullptr;
  KtTreeQueryShape shape{KtTreeQueryShape::kAabb, nullptr};
  const KtStripMesh* mesh_a = nullptr;
  const KtTransform* second = nullptr;
  int32_t position_b = 0;
  int32_t reported = 0;
};

// The thick-against-thick tests' adapter: the stored callback with the stored
// mesh A and second pointer, the two positions changed places (the mesh and
// second pointer it is handed are not used).
int32_t ForwardMeshPairSwapped(ReportForwarder& forwarder, const KtStripMesh& mesh_a, int32_t position_a,
                               const KtTransform* second, KtCollisionTreeNode* cell, int32_t entry_index,
                               int32_t position_b);
