// The collision description reader behind q7tool collision: faults refused at
// their line with a reason, a tree built outside it dumped with its values'
// names, and the function table (one entry a name). The answers of the shapes
// and trees themselves are checked by the e2e against hand-worked lines.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "collision/world/collision_tree.h"
#include "writers/collision_description.h"

namespace collision_description_test_cases {

using namespace std::string_view_literals;

struct Refusal {
  std::string_view text;
  int line;
  const char* reason;
};

TEST(CollisionDescription, RefusesAFaultAtItsLineWithAReason) {
  const Refusal cases[] = {
      {"tree T 0 0 0 1 1 1 1 1 1 0\nsphere T 0 0 0 1\n", 2, "\"T\" is defined already"},
      {"sphere T 0 0 0 1\ntree T 0 0 0 1 1 1 1 1 1 0\n", 2, "\"T\" is defined already"},
      {"point p 1 2 3\n\n# note\npoint q 1 2 3\x00\n"sv, 4, "a NUL byte"},
      {"cell a\ncell b\nappend a b 1\nappend b a 2\n", 4, "\"a\" holds \"b\" already"},
      {"cell a\nappend a a 1\n", 2, "a cell cannot hold itself"},
      {"tree T 0 0 0 1 1 1 1 1 1 0\ncell a\nadd T a 1\nadd T a 2\n", 4, "sits in a cell already"},
      {"tree T 0 0 0 8 8 8 1000 1000 1000 0\n", 1, "bytes, more than"},
      {"tree A 0 0 0 8 8 8 10 10 10 0\ntree B 0 0 0 8 8 8 10 10 10 0\n", 2, "left of 1048576"},
      {"tree T 0 0 0 1 1 1 1 1 1 -1\n", 1, "counts below 1 or a negative pool"},
      {"tree T 0 0 0 1 1 1 1 1 1 0\ncell a\nadd T a 1\nmove T a 1 0 0\n", 4, "has no transform to move"},
      {"points q 0 0 0\nstripmesh m q - -\n", 2, "names no point"},
      {"points q 0 0 0\nstripmesh m q 65535\n", 2, "is not an index"},
      {"sphere s 0 0 0 1\naabb b 0 0 0 1 1 1\nappend s b 1\n", 3, "not a cell"},
      {"sphere s 0 0 0 1\ntest SphereSphereOverlap s\n", 2, "SphereSphereOverlap: missing argument"},
      {"triangle t 0 0 0 1 0 0 0 1 0 0.5\n", 1, "triangle takes 9 numbers"},
      {"thicktriangle k 0 0 0 1 0 0 0 1 0 0.1\ntest MakeThickTriangleEdgeCapsule k 0 3\n", 2, "an index past"},
      {"dump T\n", 1, "no tree named \"T\""},
      {"resolve r 0 -1 0\n", 1, "planes of 4 numbers"},
      {"resolve r 0 -1 0 x\n", 1, "\"x\" is not a number"},
      {"supports s 0 0 0 0 -9.8 0 -1 0 -1 0\n", 1, "\"-1\" is not a remaining time"},
      {"supports s 0 0 0 0 -9.8 0 16384 0 -1\n", 1, "normals of 3 numbers"},
  };
  for (const Refusal& c : cases) {
    CollisionRunOptions options;
    options.max_tree_bytes = int64_t(1) << 20;
    std::string out;
    CollisionRunFault fault;
    EXPECT_FALSE(RunCollisionDescription(c.text, options, &out, &fault)) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << c.text << " gave: " << fault.reason;
  }
}

TEST(CollisionDescription, PrintsUntilTheFaultAndAChecksAgrees) {
  const std::string text = "sphere s 0 0 0 1\ntest SphereSphereOverlap s s\ntest Nothing\n";
  CollisionRunOptions options;
  std::string out;
  CollisionRunFault fault, checked;
  EXPECT_FALSE(RunCollisionDescription(text, options, &out, &fault));
  EXPECT_EQ(out, "test SphereSphereOverlap s s : 1\n");
  EXPECT_FALSE(RunCollisionDescription(text, options, nullptr, &checked));
  EXPECT_EQ(checked.line, 3);
  EXPECT_EQ(checked.reason, fault.reason);
}

// A tree from outside, as q7tool's --stage gives: "stage" with named values.
class MeshNames : public CollisionValueNames {
 public:
  std::string Name(uint64_t value) const override { return value == 0 ? "0" : "mesh" + std::to_string(value); }
};

TEST(CollisionDescription, StageTreeCollisionTreeDumpNamesItsValues) {
  KtCollisionTree stage;
  const KtAabb bounds{{0, 0, 0, 1}, {4, 4, 4, 1}};
  ASSERT_TRUE(stage.Init(&bounds, 2, 2, 2, 0, nullptr));
  const KtAabb ground{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}};
  const KtAabb crate{{3, 3, 3, 1}, {3.5f, 3.5f, 3.5f, 1}};
  ASSERT_TRUE(stage.AddBox(&ground, 0));
  ASSERT_TRUE(stage.AddBox(&crate, 7));
  MeshNames names;
  CollisionRunOptions options;
  options.stage = &stage;
  options.stage_values = &names;
  std::string out;
  CollisionRunFault fault;
  ASSERT_TRUE(RunCollisionDescription("sphere probe 3.2 3.2 3.2 0.1\nfindcell stage probe\ndump stage\n", options,
                                      &out, &fault))
      << fault.reason;
  EXPECT_EQ(out,
            "findcell stage probe : L0(1,1,1)\n"
            "stage cell L0(0,0,0) n=1 bounds=0.5 0.5 0.5 1 1 1 : k3:0\n"
            "stage cell L0(1,1,1) n=1 bounds=3 3 3 3.5 3.5 3.5 : k3:mesh7\n"
            "stage pool\n");
  // The description may not define a second "stage".
  EXPECT_FALSE(RunCollisionDescription("point stage 0 0 0\n", options, &out, &fault));
  EXPECT_EQ(fault.line, 1);
}

TEST(CollisionDescription, EveryTestFunctionIsOneEntryCalledByItsName) {
  std::istringstream names(CollisionTestFunctionNames());
  std::set<std::string> seen;
  std::string name;
  while (std::getline(names, name)) {
    EXPECT_TRUE(seen.insert(name).second) << name << " listed twice";
    // With no arguments every function asks for its first one (or, taking
    // none, would run): the name reaches its own entry.
    CollisionRunOptions options;
    std::string out;
    CollisionRunFault fault;
    EXPECT_FALSE(RunCollisionDescription("test " + name + "\n", options, &out, &fault));
    EXPECT_EQ(fault.reason.rfind(name + ": missing argument", 0), 0u) << fault.reason;
  }
  for (const char* part : {"ObbObbOverlap", "CapsuleAabbOverlap", "FrustumAabbClassify", "ViewFrustumSphereTest",
                           "RayToLongSegment", "TriangleCircumsphere", "MakeViewFrustum", "MakeTriangle",
                           "SphereSphereOverlap", "PlanePlaneIntersect"}) {
    EXPECT_EQ(seen.count(part), 1u) << part;
  }
}

}  // namespace collision_description_test_cases
