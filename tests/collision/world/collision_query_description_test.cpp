// The query and locate statements of collision descriptions: every query
// shape's reports as "value:sub" in report order (worked out by hand from the
// geometry below), a stopping callback and none, a described cell as the
// start, the located cells by name, the strip element helpers through `test`,
// and the statements' refusals.
#include <gtest/gtest.h>

#include <string>

#include "writers/collision_description.h"

namespace collision_query_description_cases {

// An 8 x 8 x 8 grid of unit cells (levels 8, 4, 2, 1: the root is L3):
// a sphere (value 1), a capsule along x (2), a box (3), a triangle at z = 1
// (4), an oriented box at (6, 2, 6) (5), a strip of four triangles at z = 6
// over x 0..2, y 0..1 (6) and a cell placed by a quarter turn about z at
// (6, 6, 4) holding a sphere 1 along its x, at (6, 7, 4) in the tree (42).
constexpr const char* kWorld =
    "tree T 0 0 0 8 8 8 8 8 8 2\n"
    "sphere s1 1 1 1 0.5\n"
    "capsule c1 3 1 1 5 1 1 0.25\n"
    "aabb b1 1 3 1 2 4 2\n"
    "triangle t1 5 5 1 7 5 1 5 7 1\n"
    "obb o1 0.5 0.5 0.5 1 0 0 0 1 0 0 0 1 6 2 6\n"
    "points grid 0 0 6 1 0 6 0 1 6 1 1 6 2 0 6 2 1 6\n"
    "stripmesh m grid 0 1 2 3 4 5\n"
    "transform turn 0 1 0 -1 0 0 0 0 1 6 6 4\n"
    "cell sub turn\n"
    "sphere inner 1 0 0 0.25\n"
    "append sub inner 42\n"
    "add T s1 1\nadd T c1 2\nadd T b1 3\nadd T t1 4\nadd T o1 5\nadd T m 6\nadd T sub 99\n"
    "sphere q1 1 1 1.6 0.2\n"
    "capsule qm 0.6 0.6 5.5 0.6 0.6 6.5 0.05\n"
    "segment qs 1.5 0.3 5 1.5 0.3 7\n"
    "sphere qi 6 7 4.2 0.1\n"
    "plane pz 0 0 1 6\n"
    "ray rd 6.2 2.2 10 0 0 -1\n"
    "triangle qt 6 5.5 0 6 5.5 2 5.2 5.5 2\n"
    "thicktriangle qtt 1 3 2.3 2 3 2.3 1 4 2.3 0.5\n"
    "obb qo 0.5 0.5 0.5 1 0 0 0 1 0 0 0 1 4 1 1\n"
    "aabb qa 0.5 1.4 0.5 1.5 3.5 1.5\n"
    "sphere far 7.5 7.5 0.5 0.2\n";

std::string RunWorld(const std::string& statements) {
  CollisionRunOptions options;
  std::string out;
  CollisionRunFault fault;
  EXPECT_TRUE(RunCollisionDescription(std::string(kWorld) + statements, options, &out, &fault))
      << fault.line << ": " << fault.reason;
  return out;
}

TEST(ShapeQuery, DescriptionQueriesPrintTheirReportsInOrder) {
  EXPECT_EQ(RunWorld("query T q1\nquery T qm\nquery T qs\nquery T qi\nquery T pz\nquery T rd\nquery T qt\n"
                     "query T qtt\nquery T qo\nquery T qa\nquery T far\n"),
            "query T q1 : 0 | 1:0\n"
            "query T qm : 0 | 6:1\n"
            "query T qs : 0 | 6:2\n"
            "query T qi : 0 | 42:0\n"
            "query T pz : 0 | 6:0 6:1 6:2 6:3 5:0\n"
            "query T rd : 0 | 5:0\n"
            "query T qt : 0 | 4:0\n"
            "query T qtt : 0 | 3:0\n"
            "query T qo : 0 | 2:0\n"
            "query T qa : 0 | 1:0 3:0\n"
            "query T far : 0 | -\n");
  EXPECT_EQ(RunWorld("query T pz stop=2\nquery T pz nocb\nquery T far nocb\nquery sub qi\nquery sub q1\n"),
            "query T pz stop=2 : 1 | 6:0 6:1\n"
            "query T pz nocb : 1\n"
            "query T far nocb : 0\n"
            "query sub qi : 0 | 42:0\n"
            "query sub q1 : 0 | -\n");
}

TEST(OverlapCell, DescriptionLocationsNameTheirCells) {
  // The plane meets the bounds of two of the root's children; the placed cell
  // holds its sphere itself.
  EXPECT_EQ(RunWorld("locate T q1\nlocate T pz\nlocate T qi\nlocate sub qi\nlocate T far\n"),
            "locate T q1 : L0(1,1,1)\n"
            "locate T pz : L3(0,0,0)\n"
            "locate T qi : sub\n"
            "locate sub qi : sub\n"
            "locate T far : null\n");
}

TEST(StripMesh, DescriptionTestsCallTheElementHelpers) {
  EXPECT_EQ(RunWorld("points line 0 0 0 0 0 1 0 0 2\nstripmesh l line 0 1 2 - 0 1\n"
                     "test StripTriangleValid m 0\ntest StripTriangleValid l 0\ntest StripEdgeValid l 4\n"
                     "test StripEdgeSegment l 4\ntest StripEdgeSegment l 6\ntest StripTriangle m 2\n"
                     "test CapsuleStripMeshOverlap qm m\n"),
            "test StripTriangleValid m 0 : 1\n"
            "test StripTriangleValid l 0 : 0\n"
            "test StripEdgeValid l 4 : 1\n"
            "test StripEdgeSegment l 4 : 1 | 0 0 0 0 0 1\n"
            "test StripEdgeSegment l 6 : 0 | -\n"
            "test StripTriangle m 2 : 1 | 0 1 6 1 1 6 2 0 6 0 0 -1\n"
            "test CapsuleStripMeshOverlap qm m : 1\n");
}

TEST(ShapeQuery, DescriptionQueriesRefuseWhatIsNoQuery) {
  struct Refusal {
    const char* text;
    const char* reason;
  };
  const Refusal cases[] = {
      {"point p 0 0 0\nquery T p\n",
       "query takes an aabb, obb, capsule, segment, plane, ray, sphere, triangle, "
       "thicktriangle, cylinder, disc, stripmesh or thickstripmesh, not a point"},
      {"query T q1 stop=0\n", "\"stop=0\" is neither stop=N (N from 1) nor nocb"},
      {"query T q1 often\n", "\"often\" is neither"},
      {"query X q1\n", "no tree or cell named \"X\""},
      {"query s1 q1\n", "\"s1\" is a sphere, not a tree or a cell"},
      {"locate T q1 nocb\n", "locate takes a tree or a cell and a shape"},
      {"locate T\n", "locate needs a tree or a cell and a shape"},
      {"query T nothing\n", "no shape named \"nothing\""},
  };
  for (const Refusal& c : cases) {
    CollisionRunOptions options;
    std::string out;
    CollisionRunFault fault;
    EXPECT_FALSE(RunCollisionDescription(std::string(kWorld) + c.text, options, &out, &fault)) << c.text;
    EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << fault.reason;
  }
}

}  // namespace collision_query_description_cases
