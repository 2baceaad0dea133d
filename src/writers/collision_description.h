#pragma once
// The collision library driven by a readable description, one statement a
// line ('#' starts a comment): shapes defined by name with their record's
// fields in order, `test FUNCTION ARGS` calling a library function by its
// name, and trees edited and dumped. What `q7tool collision run` and
// `collision check` read, and what the fuzz target feeds.
//
// Shapes (x y z a vector; points w 1, directions w 0; numbers rounded to
// floats; a name is defined once):
//   point N x y z            sphere N c r          capsule|cylinder N p0 p1 r
//   segment N p0 p1          ray N o d             aabb N min max
//   obb N h a0 a1 a2 c       triangle N c0 c1 c2   thicktriangle N c0 c1 c2 r
//   disc N c r n             plane N n d           transform N r0 r1 r2 t
//   view N (13 numbers: side_lateral, side_depth, corner_edge x y z,
//           near_distance, corner_edge_near)
//   frustum N (8 corners x y z, 6 planes x y z w)
//   points N x y z...        stripmesh N POINTS i i - i ...
//   thickstripmesh N POINTS r i ...   ('-' ends a strip: 0xFFFF)
// A triangle's normal comes from MakeTriangle; a strip mesh holds its own copy
// of the points, bounded by the named ones, extents at least 2^-16.
//
// `test FUNCTION ARGS` prints "test FUNCTION ARGS : RESULT | OUT | ...": the
// result (none for a void function), then each output in argument order (a
// vector x y z, a plane x y z w, a record its fields in order, an output the
// function left unwritten "-"), numbers "%.6g".
//
// Trees and cells:
//   tree T min max nx ny nz pool     cell C [TRANSFORM]
//   add T SHAPE VALUE   (a cell name: a sub-tree; prints "add T S : refused")
//   remove T SHAPE      (prints "remove T S : not found" when not found)
//   move T SHAPE dx dy dz (the shape moved in place, then refiled from the
//                          grid cell it was filed at; the holding cell marked
//                          dirty; a cell moves by its transform)
//   removeall T         append C SHAPE VALUE ("append C S : refused")
//   findcell T SHAPE    prints "findcell T S : L<level>(x,y,z)" (cells print
//                       L<level>(x,y,z), P<pool index> or their name)
//   query T|C SHAPE [stop=N|nocb]
//                       the tree query of the shape's kind (aabb, obb, capsule,
//                       segment, plane, ray, sphere, triangle, thicktriangle,
//                       cylinder, disc, stripmesh, thickstripmesh)
//                       from the tree's root or the cell, its callback
//                       recording each report and answering nonzero at the
//                       N-th: "query T S : RESULT | value:sub ..." in report
//                       order ("-" for none); nocb: no callback, the result
//                       alone ("query T S nocb : RESULT"); a cylinder or a
//                       disc has no callback and prints the result alone
//                       (nocb allowed, stop=N refused); a stripmesh or
//                       thickstripmesh reports "value:element:other" (its
//                       element, the entry mesh's or 0), sorted
//   locate T|C SHAPE    where the shape first touches anything: "locate T S :
//                       CELL" (or "null")
//   raycast T RAY       the nearest entry the ray meets (RayCastTree, the ray
//                       as given: pass a unit direction): "raycast T R : 1 |
//                       distance | <value>:<sub>" (sub a strip mesh's triangle
//                       position, else 0), or "raycast T R : 0"
//   dump T              refit, then "T cell L0(3,1,2) n=N bounds=MIN MAX : "
//                       "k<kind>:<value>... c:<cell>..." for every grid cell
//                       holding more than grid links (finest level first, z
//                       outermost), then pool cells in use ("T cell P5 ..."),
//                       then "T pool 0110..."; n counts the entries listed
//                       (grid links are left out), an overflow link prints
//                       c:P<index>, a sub-tree its cell's name.
//   pair A B [nocb]     tree (or cell) A against tree (or cell) B, each entry
//                       of B a query of A: "pair A B : RESULT | valueA:subA/"
//                       "valueB:subB ..." sorted ("-" for none); nocb: the
//                       result alone
//
// The physics solver statements (resolve, supports): collision_solver_statements.h;
// the narrow-phase statement (narrow): collision_narrow_statements.h.
//
// A refused description stops at its first fault: the line and the reason.
#include <cstdint>
#include <string>
#include <string_view>

class KtCollisionTree;

// How the values of an outside tree's entries print (the default: decimal).
class CollisionValueNames {
 public:
  virtual ~CollisionValueNames() = default;
  virtual std::string Name(uint64_t value) const { return std::to_string(value); }
};

struct CollisionRunOptions {
  // A tree built outside the description, known to it as "stage" (null: none).
  KtCollisionTree* stage = nullptr;
  const CollisionValueNames* stage_values = nullptr;
  // The most memory the description's trees may take together.
  int64_t max_tree_bytes = int64_t(96) << 20;
};

struct CollisionRunFault {
  int line = 0;
  std::string reason;
};

// Reads and runs the description, appending the printed lines to *out (may be
// null: a check). False with the first fault's line and reason.
bool RunCollisionDescription(std::string_view text, const CollisionRunOptions& options, std::string* out,
                             CollisionRunFault* fault);

// The names `test` knows, one a line (for help and tests).
std::string CollisionTestFunctionNames();
