#pragma once
// The physics object's solver statements of a collision description (see
// collision_description.h), run on planes and normals given in the line:
//   resolve N (nx ny nz separation)...
//       the penetration solver on those planes (normals normalised, a zero
//       one passed on as it is; separations below 0 count as 0; at most 20):
//       "resolve N : | x y z", the displacement found
//   supports N vx vy vz ax ay az remaining (nx ny nz)...
//       support selection for an object (a sphere of radius 0.25 at the
//       origin) with that velocity, acceleration, remaining time in units and
//       contacts of those normals (at most 20): "supports N : n | i:c ... |
//       velocity | effective acceleration", "-" for no supports
#include <string>
#include <vector>

namespace collision_description {

// Whether the statement's first word is one of these.
bool IsSolverStatement(const std::string& word);
// Runs it: false with the reason, else the line to print.
bool RunSolverStatement(const std::vector<std::string>& words, std::string* line, std::string* error);

}  // namespace collision_description
