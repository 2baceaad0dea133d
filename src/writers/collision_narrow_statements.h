#pragma once
// The narrow-phase statement of a collision description (see
// collision_description.h): one strip-mesh test run on a mesh and a shape.
//   narrow I TEST MESH SHAPE [nocb|stop=N]
//       TEST one of the capsule, sphere, segment and ray tests against strip
//       meshes (CollisionNarrowTestNames) with a stripmesh (a thick test: a
//       thickstripmesh, its bounds grown by its radius; a thin test takes a
//       thick mesh's strips) and a shape of the test's kind. Prints
//       "I TEST result=R reports=P,P..." (triangle positions in report
//       order, "none" for none; the N-th report answers nonzero), with nocb
//       or for a test that takes no callback "I TEST result=R", and for the
//       nearest hits "I TEST result=1 t=T pos=K" or "I TEST result=0".
#include <string>
#include <vector>

#include "writers/collision_shape.h"

namespace collision_description {

bool IsNarrowStatement(const std::string& word);
// Runs it: false with the reason, else the line to print.
bool RunNarrowStatement(const std::vector<std::string>& words, const ShapeMap& shapes, std::string* line,
                        std::string* error);
// Whether the test is known, and what it takes: its shape's kind and whether
// its mesh is thick.
bool FindNarrowTest(const std::string& name, ShapeKind* shape, bool* thick);
// The test names, one a line.
std::string CollisionNarrowTestNames();

}  // namespace collision_description
