#pragma once
// The catch games' 2D collision geometry on the 1920 x 1080 virtual screen:
// letters are circles, fish are horizontal capsules. The games move their
// objects themselves (sub-steps, push-out); these are the swept hit tests and
// the nearest-contact candidates they call. Every comparison keeps its
// strictness (< against <=): the games' bisections depend on it.
//
// A direction between coinciding points has no value; the tests and the
// contact candidates reject such a pair instead of producing a NaN normal.

struct CatchVec {
  float x = 0.0f, y = 0.0f;
};

struct CatchSegment {
  CatchVec p0, p1;
};

struct CatchTriangle {
  CatchVec c0, c1, c2;
};

// A circle has half_axis 0; a capsule is every point within the radius of its
// horizontal axis (centre.x -/+ half_axis, centre.y).
struct CatchShape {
  float radius = 0.0f;
  float half_axis = 0.0f;
};

CatchShape CatchMakeCircle(float diameter);
CatchShape CatchMakeCapsule(float length, float thickness);
CatchSegment CatchCapsuleAxis(CatchVec centre, float half_axis);

CatchVec CatchVecAdd(CatchVec a, CatchVec b);
float CatchDot(CatchVec a, CatchVec b);
// (b.y - c.y)(a.x - c.x) - (a.y - c.y)(b.x - c.x): the side of a against line c-b.
float CatchCross(CatchVec a, CatchVec b, CatchVec c);
float CatchDistSq(CatchVec a, CatchVec b);
// (a - b) / |a - b|; false (and (0, 0)) when the points coincide.
bool CatchDirection(CatchVec a, CatchVec b, CatchVec* out);

CatchVec CatchClosestPointOnSegment(const CatchSegment& s, CatchVec p);
float CatchPointSegmentDistSq(const CatchSegment& s, CatchVec p);
// Strict crossing: touching, shared end points and collinear overlaps are not.
bool CatchSegmentsCross(const CatchSegment& a, const CatchSegment& b);
// Strictly inside: a point on an edge is outside.
bool CatchPointInTriangle(const CatchTriangle& t, CatchVec p);
bool CatchTriangleSegmentIntersect(const CatchTriangle& t, const CatchSegment& s);
float CatchSegmentDistSq(const CatchSegment& a, const CatchSegment& b);
float CatchTriangleSegmentDistSq(const CatchTriangle& t, const CatchSegment& s);
// Unit vector from s2 towards s1 along the shortest of four candidates;
// false (and (0, 0)) when that candidate has no length.
bool CatchSegmentContactNormal(const CatchSegment& s1, const CatchSegment& s2, CatchVec* out);

// Swept tests: does the object at p, moving by v, run into the one at q?
bool CatchCircleSweepHit(const CatchShape& shape, CatchVec q, CatchVec p, CatchVec v);
bool CatchCapsuleSweepHit(const CatchShape& shape, CatchVec q, CatchVec p, CatchVec v);

// Contact candidates, called for every other object in turn: the candidate
// replaces *best (and writes *normal, pointing from p towards q) when its
// squared distance is not above *best and the move heads towards it. Start
// *best at the largest float; ties go to the later object.
bool CatchCircleContact(const CatchShape& shape, float* best, CatchVec* normal, CatchVec q, CatchVec p, CatchVec v);
bool CatchCapsuleContact(const CatchShape& shape, float* best, CatchVec* normal, CatchVec q, CatchVec p, CatchVec v);
