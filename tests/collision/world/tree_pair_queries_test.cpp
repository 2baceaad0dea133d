// Tree-versus-tree queries: the pairs of two trees, placed or not, equal a
// scan of every entry of B against every entry of A (each A entry alone in a
// cell placed into the B entry's frame, through the same query); the
// placement each pair carries; disjoint roots; the location of one tree in
// another; the self query of a cell.
#include "collision/world/tree_pair_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "collision/world/strip_mesh_tree_queries.h"
#include "collision/world/tree_query.h"
#include "mesh_query_world.h"

namespace tree_pair_query_cases {

using mesh_query_world::D;
using mesh_query_world::P;
using Pairs = std::vector<std::tuple<uint64_t, int32_t, uint64_t, int32_t>>;  // value A, sub A, value B, sub B

// The placement of B's reported cell in A's start cell's contents, worked
// out from the cells' world matrices (m: B's frame in A's, null: the same).
KtTransform ExpectedPlacement(const KtCollisionTreeNode* a_start, const KtTransform* m,
                              const KtCollisionTreeNode* cell_b) {
  KtTransform b = mesh_query_world::CellPlacement(cell_b);
  if (m != nullptr) {
    KtTransform placed;
    ComposePlacements(&placed, b, *m);
    b = placed;
  }
  KtTransform out;
  RelativePlacement(&out, b, mesh_query_world::CellPlacement(a_start));
  return out;
}

struct Recorder : KtTreePairCallback {
  const KtCollisionTreeNode* a_start = nullptr;
  const KtTransform* m = nullptr;
  Pairs pairs;
  int32_t stop_at = 0;
  float worst_placement = 0.0f;
  int32_t wrong_null = 0;
  int32_t OnPair(KtCollisionTreeNode* cell_a, int32_t entry_a, int32_t sub_a, const KtTransform* placement,
                 KtCollisionTreeNode* cell_b, int32_t entry_b, int32_t sub_b) override {
    pairs.emplace_back(cell_a->entries[entry_a].value, sub_a, cell_b->entries[entry_b].value, sub_b);
    const KtTransform expected = ExpectedPlacement(a_start, m, cell_b);
    if (placement == nullptr) {
      wrong_null += mesh_query_world::Identity(expected) ? 0 : 1;
    } else {
      worst_placement = std::max(worst_placement, mesh_query_world::TransformDifference(*placement, expected));
    }
    return stop_at != 0 && int32_t(pairs.size()) == stop_at ? 1 : 0;
  }
};

// What one query reports: A's entry (value, sub).
struct Hits : KtTreeQueryCallback {
  std::vector<std::pair<uint64_t, int32_t>> hits;
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t i, int32_t sub) override {
    hits.emplace_back(cell->entries[i].value, sub);
    return 0;
  }
};
struct MeshHits : KtMeshQueryCallback {
  std::vector<std::tuple<uint64_t, int32_t, int32_t>> hits;  // value A, element of B, element of A
  int32_t OnElement(const KtStripMesh&, int32_t element, const KtTransform*, KtCollisionTreeNode* cell, int32_t i,
                    int32_t other) override {
    hits.emplace_back(cell->entries[i].value, element, other);
    return 0;
  }
};

// Every entry of B against every entry of A: the A entry alone in a cell
// placed into the frame of the B entry's cell, queried with the B entry.
Pairs PairScan(KtCollisionTreeNode* a_start, const KtTransform* m, KtCollisionTreeNode* b_start) {
  std::vector<KtCollisionTreeNode*> a_cells, b_cells;
  mesh_query_world::Cells(a_start, &a_cells);
  mesh_query_world::Cells(b_start, &b_cells);
  Pairs out;
  for (KtCollisionTreeNode* b : b_cells) {
    KtTransform b_world = mesh_query_world::CellPlacement(b);
    if (m != nullptr) {
      KtTransform placed;
      ComposePlacements(&placed, b_world, *m);
      b_world = placed;
    }
    for (int32_t j = 0; j < b->count; ++j) {
      const KtCollisionTreeEntry& eb = b->entries[j];
      if (eb.kind == kKtCollisionEntryCell) continue;
      for (KtCollisionTreeNode* a : a_cells) {
        KtTransform a_in_b;
        RelativePlacement(&a_in_b, mesh_query_world::CellPlacement(a), b_world);
        for (int32_t i = 0; i < a->count; ++i) {
          const KtCollisionTreeEntry& ea = a->entries[i];
          if (ea.kind == kKtCollisionEntryCell) continue;
          KtCollisionTreeNode alone;
          alone.Initialize();
          alone.transform = &a_in_b;
          alone.AppendEntry(ea.kind, ea.pointer, ea.value);
          if (eb.kind == kKtCollisionEntryStripMesh || eb.kind == kKtCollisionEntryThickStripMesh) {
            MeshHits hits;
            if (eb.kind == kKtCollisionEntryStripMesh) {
              QueryTreeStripMesh(eb.StripMesh(), &alone, &hits);
            } else {
              QueryTreeThickStripMesh(eb.ThickStripMesh(), &alone, &hits);
            }
            for (const auto& [value, element, other] : hits.hits) out.emplace_back(value, other, eb.value, element);
            continue;
          }
          Hits hits;
          switch (eb.kind) {
            case kKtCollisionEntrySphere:
              QueryTreeSphere(eb.Sphere(), &alone, &hits);
              break;
            case kKtCollisionEntryCapsule:
              QueryTreeCapsule(eb.Capsule(), &alone, &hits);
              break;
            case kKtCollisionEntryBox:
              QueryTreeAabb(eb.Box(), &alone, &hits);
              break;
            case kKtCollisionEntryTriangle:
              QueryTreeTriangle(eb.Triangle(), &alone, &hits);
              break;
            default:
              QueryTreeObb(eb.OrientedBox(), &alone, &hits);
              break;
          }
          for (const auto& [value, sub] : hits.hits) out.emplace_back(value, sub, eb.value, 0);
        }
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

void ExpectPairsEqualTheScan(KtCollisionTreeNode* a, const KtTransform* m, KtCollisionTreeNode* b, const char* what) {
  Recorder all;
  all.a_start = a;
  all.m = m;
  const int32_t result = m == nullptr ? QueryTreeTree(a, b, &all) : QueryTreeTreePlaced(a, *m, b, &all);
  EXPECT_EQ(result, 0) << what;
  Pairs got = all.pairs;
  std::sort(got.begin(), got.end());
  const Pairs scan = PairScan(a, m, b);
  EXPECT_GT(scan.size(), 4u) << what;
  EXPECT_EQ(got, scan) << what;
  EXPECT_EQ(all.wrong_null, 0) << what;
  EXPECT_LT(all.worst_placement, 1e-5f) << what;
  EXPECT_EQ(m == nullptr ? QueryTreeTree(a, b, nullptr) : QueryTreeTreePlaced(a, *m, b, nullptr), 1) << what;
  Recorder first;
  first.a_start = a;
  first.m = m;
  first.stop_at = 1;
  EXPECT_EQ(m == nullptr ? QueryTreeTree(a, b, &first) : QueryTreeTreePlaced(a, *m, b, &first), 1) << what;
  EXPECT_EQ(first.pairs.size(), 1u) << what;
}

TEST(TreePair, PairsEqualAScanOfAllEntriesPlacedOrNot) {
  mesh_query_world::World wa(3085), wb(4085);
  KtCollisionTreeNode* ra = wa.tree.GetRoot();
  KtCollisionTreeNode* rb = wb.tree.GetRoot();
  ExpectPairsEqualTheScan(ra, nullptr, rb, "two roots");
  ExpectPairsEqualTheScan(ra, nullptr, &wb.sub, "a placed B");
  ExpectPairsEqualTheScan(&wa.sub, nullptr, rb, "a placed A");
  ExpectPairsEqualTheScan(&wa.sub, nullptr, &wb.sub, "both placed");
  const KtTransform m{D(0, 1, 0), D(-1, 0, 0), D(0, 0, 1), P(7.5f, 0.5f, 0.25f)};
  ExpectPairsEqualTheScan(ra, &m, rb, "B's frame placed");
  ExpectPairsEqualTheScan(&wa.sub, &m, &wb.sub, "B's frame placed, both placed");
}

TEST(TreePair, PartCases) {
  mesh_query_world::World wa(3085), wb(4085);
  // Roots apart: 0 at once, nothing called.
  const KtTransform far{D(1, 0, 0), D(0, 1, 0), D(0, 0, 1), P(100, 0, 0)};
  Recorder none;
  none.a_start = wa.tree.GetRoot();
  none.m = &far;
  EXPECT_EQ(QueryTreeTreePlaced(wa.tree.GetRoot(), far, wb.tree.GetRoot(), &none), 0);
  EXPECT_TRUE(none.pairs.empty());
  // An empty start cell answers 0.
  KtCollisionTreeNode empty;
  empty.Initialize();
  EXPECT_EQ(QueryTreeTree(wa.tree.GetRoot(), &empty, nullptr), 0);
  EXPECT_EQ(QueryTreeTree(&empty, wa.tree.GetRoot(), nullptr), 0);
  EXPECT_EQ(LocateTreeTree(&empty, wa.tree.GetRoot()), nullptr);
  EXPECT_EQ(QueryTreeSelf(&empty), 0);
}

TEST(TreePair, LocationAndSelfQuery) {
  // A: a root with a sphere at x = -6, a child moved to x = 2 holding a
  // sphere at its origin, a child holding a sphere at x = 4.
  mesh_query_world::LocationTree tree;
  KtCollisionTreeNode &a = tree.root, &a_moved = tree.moved, &a_fourth = tree.fourth;
  const KtTransform& at_two = tree.at_two;
  struct Case {
    const char* what;
    KtVector centre;
    float radius;
    KtCollisionTreeNode* cell;
  };
  const Case cases[] = {
      {"the moved child's sphere", P(2, 0, 0.8f), 0.4f, &a_moved},
      {"the other child's sphere", P(4, 0.8f, 0), 0.4f, &a_fourth},
      {"the root's own sphere", P(-6, 0, 0.8f), 0.4f, &a},
      {"both children", P(3, 0, 0), 0.8f, &a},
      {"nothing", P(0, 4, 0), 0.4f, nullptr},
  };
  for (const Case& c : cases) {
    // B: the ball inside a cell placed by a turn about z (its centre turned back).
    const KtTransform turn{D(0, 1, 0), D(-1, 0, 0), D(0, 0, 1), P(0, 0, 0)};
    const KtSphere ball{P(c.centre.y, -c.centre.x, c.centre.z), c.radius};
    KtCollisionTreeNode b;
    b.Initialize();
    b.transform = &turn;
    ASSERT_EQ(b.AppendSphere(&ball, 9), 1);
    EXPECT_EQ(LocateTreeTree(&a, &b), c.cell) << c.what;
    EXPECT_EQ(QueryTreeTree(&a, &b, nullptr), c.cell != nullptr ? 1 : 0) << c.what;
  }

  // The self query: two plain shapes overlapping are never examined; a
  // shape against a child's contents, two children against each other are.
  const KtSphere s0{P(0, 0, 0), 1.0f}, s1{P(0.5f, 0, 0), 1.0f};
  KtCollisionTreeNode plain;
  plain.Initialize();
  plain.AppendSphere(&s0, 1);
  plain.AppendSphere(&s1, 2);
  EXPECT_EQ(QueryTreeSelf(&plain), 0);
  KtCollisionTreeNode shape_and_child, child;
  shape_and_child.Initialize(), child.Initialize();
  child.transform = &at_two;
  const KtSphere at_origin{P(0, 0, 0), 0.5f};
  child.AppendSphere(&at_origin, 3);  // at x = 2 once placed
  const KtSphere reaching{P(1, 0, 0), 1.0f};
  shape_and_child.AppendSphere(&reaching, 1);
  ASSERT_EQ(shape_and_child.AttachChild(&child, 0), 1);
  EXPECT_EQ(QueryTreeSelf(&shape_and_child), 1) << "x 0..2 against 1.5..2.5";
  const KtSphere small{P(0, 0, 0), 0.2f};
  shape_and_child.entries[0].pointer = &small;
  shape_and_child.MarkDirty();
  EXPECT_EQ(QueryTreeSelf(&shape_and_child), 0);
  // Two children: one placed at x = 2, one holding a sphere at x = 2.8.
  const KtSphere near_two{P(2.8f, 0, 0), 0.2f};
  KtCollisionTreeNode two_children, other;
  two_children.Initialize(), other.Initialize();
  other.AppendSphere(&near_two, 4);
  child.parent->RemoveEntry(&child);
  ASSERT_EQ(two_children.AttachChild(&child, 0), 1);
  ASSERT_EQ(two_children.AttachChild(&other, 0), 1);
  EXPECT_EQ(QueryTreeSelf(&two_children), 0) << "0.8 apart, radii 0.5 and 0.2";
  const KtSphere touching_two{P(2.8f, 0, 0), 0.35f};
  other.entries[0].pointer = &touching_two;
  other.MarkDirty();
  EXPECT_EQ(QueryTreeSelf(&two_children), 1);
}

}  // namespace tree_pair_query_cases
