#pragma once
// `q7tool collision test DESC.json`: narrow-phase tests of strip meshes
// described in JSON, read into a collision description (its points, strip
// meshes and shapes, then one `narrow` statement a query) and run by it.
//
//   {"meshes": [{"name": "floor", "points": [[x, y, z], ...],
//                "indices": [0, 1, 2, 65535, ...], "radius": r}, ...],
//    "queries": [{"test": "CapsuleStripMeshReport", "mesh": "floor",
//                 "capsule": [[x, y, z], [x, y, z], r], "callback": true,
//                 "stop_after": N}, ...]}
//
// 65535 ends a strip; a mesh with a radius is thick (its bounds grown by it).
// A query names its shape by its kind: "capsule" [p0, p1, r], "sphere"
// [c, r], "segment" [p0, p1] or "ray" [o, d], the one its test takes.
// "callback" (default true) and "stop_after" (the report that answers
// nonzero) belong to the tests that report. One line a query, numbered from
// 0, as the narrow statement prints it (collision_narrow_statements.h).
//
// Refused with a reason: anything but this JSON (a cut file included),
// unknown keys, indices past the points, a strip starting with 65535, an
// unknown test, a thick test on a mesh without a radius, a shape of another
// kind.
#include <string>
#include <string_view>

// The description the JSON reads as; false with the reason.
bool CollisionTestJsonToDescription(std::string_view json, std::string* description, std::string* error);
// Reads and runs it, appending the lines to *out; false with the reason.
bool RunCollisionTestJson(std::string_view json, std::string* out, std::string* error);
