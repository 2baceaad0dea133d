// Cylinders and discs in collision descriptions: their queries print the
// result alone and refuse a callback word, their locations name cells, and
// the family's tests are called by name (answers worked out by hand).
#include <gtest/gtest.h>

#include <string>

#include "writers/collision_description.h"

namespace cylinder_disc_description_cases {

// A 4 x 4 x 4 grid of unit cells: a sphere at (1, 1, 1) (value 1) and a box
// over (2.5..3.5, 2.5..3.5, 0.5..1.5) (2), filed at L0(1,1,1) and L0(3,3,1);
// a disc lying on the box's top touches it, one 0.4 above it does not.
constexpr const char* kWorld =
    "tree T 0 0 0 4 4 4 4 4 4 2\n"
    "sphere s1 1 1 1 0.5\n"
    "aabb b1 2.5 2.5 0.5 3.5 3.5 1.5\n"
    "add T s1 1\nadd T b1 2\n"
    "cylinder up 1.2 0 1 1.2 3 1 0.4\n"
    "cylinder far 0.5 3.5 3 3.5 3.5 3 0.2\n"
    "disc lid 3 3 1.5 0.5 0 0 1\n"
    "disc high 3 3 1.9 0.3 0 0 1\n";

std::string RunCylinderWorld(const std::string& statements, bool* ok = nullptr, CollisionRunFault* fault = nullptr) {
  CollisionRunOptions options;
  std::string out;
  CollisionRunFault local;
  const bool done = RunCollisionDescription(std::string(kWorld) + statements, options, &out, fault ? fault : &local);
  if (ok != nullptr) *ok = done;
  return out;
}

TEST(CylinderDiscDescription, QueriesPrintTheResultAndLocationsTheirCells) {
  EXPECT_EQ(RunCylinderWorld("query T up\nquery T up nocb\nquery T far\nquery T lid\nquery T high\nlocate T up\n"
                             "locate T far\nlocate T lid\n"),
            "query T up : 1\n"
            "query T up nocb : 1\n"
            "query T far : 0\n"
            "query T lid : 1\n"
            "query T high : 0\n"
            "locate T up : L0(1,1,1)\n"
            "locate T far : null\n"
            "locate T lid : L0(3,3,1)\n");
  CollisionRunFault fault;
  bool ok = true;
  RunCylinderWorld("query T up stop=1\n", &ok, &fault);
  EXPECT_FALSE(ok);
  EXPECT_NE(fault.reason.find("no callback"), std::string::npos) << fault.reason;
}

TEST(CylinderDiscDescription, FamilyTestsByName) {
  EXPECT_EQ(RunCylinderWorld("test SphereCylinderOverlap s1 up\n"
                             "test AabbDiscOverlap b1 high\n"
                             "ray r 1.2 -5 1 0 1 0\n"
                             "test RayCylinderCast r up\n"
                             "test RayDiscCast r lid\n"
                             "test CylinderSectionDisc up 0.5\n"
                             "test CylinderCylinderOverlap up far\n"),
            "test SphereCylinderOverlap s1 up : 1\n"
            "test AabbDiscOverlap b1 high : 0\n"
            "test RayCylinderCast r up : 1 | 5\n"
            "test RayDiscCast r lid : 0 | -\n"
            "test CylinderSectionDisc up 0.5 : 1.2 1.5 1 0.4 0 1 0\n"
            "test CylinderCylinderOverlap up far : 0\n");
}

}  // namespace cylinder_disc_description_cases
