#pragma once
// Screen geometry in degrees, shared by world, camera, UI, trial and text code.
// Every caller relies on these conventions: 0 degrees points up, angles grow
// clockwise on a screen whose y axis points down, and every angle is wrapped
// into [0, 360) before use. 2D points and vectors are packed float pairs (x, y).
#include <cstdint>

#include "kernel/engine_math.h"

// While below 0 add 360, while 360 or more subtract 360.
float WrapDegrees(float angle);
// Single-precision radians of the wrapped angle.
float DegreesToRadians(float angle);

float SinDeg(float angle);
float CosDeg(float angle);
float TanDeg(float angle);

// The screen offset of `radius` in direction `angle`: (r, 0) is (0, -r), up.
float PolarOffsetX(float radius, float angle);
float PolarOffsetY(float radius, float angle);
// Writes (PolarOffsetX, PolarOffsetY) to out[0..1]; 0 for a null out, else 1.
int32_t PolarToVector(float* out, float radius, float angle);

// The direction of (x, y) in degrees; 0 for a vector within 0.01 of zero on
// both axes. Inverts PolarToVector.
float AngleDegFromVector(float x, float y);
float AngleDegFromVectorOf(const float* pair);
// |a - b| once a is brought within 180 of b: 0 to 180.
float AngleDifference(float a, float b);

float Length2D(float x, float y);
float Length2DOf(const float* pair);
// Averages per coordinate; nothing happens when any pointer is null.
void AverageOf4Points2D(float* out, const float* a, const float* b, const float* c, const float* d);
void AverageOf3Points3D(float* out, const float* a, const float* b, const float* c);

// P within R of the segment A..B (ends are discs, comparisons inclusive).
bool IsPointNearSegment(const float* p, float r, const float* a, const float* b);
// The same with the segment given as A and the direction D = B - A.
bool IsPointNearSegmentDir(const float* p, float r, const float* a, const float* d);
// Strictly inside: a point on an edge is outside.
bool IsPointInTriangle(const float* a, const float* b, const float* c, const float* p);
// Inside by the directions from P to the corners: each turn A->B->C->A is at
// most 180 degrees, after a bounding-box rejection.
bool IsPointInTriangleByAngles(const float* a, const float* b, const float* c, const float* p);
