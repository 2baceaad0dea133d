#pragma once
// Segments, rays, capsules and points against boxes. An oriented-box form
// moves the other shape into the box's frame and tests the box (-h, +h); a ray
// is tested as its long segment (RayToLongSegment).
#include <cstdint>

#include "collision/tests/shape_records.h"

// Closed box: touching a face, edge or corner meets it.
int32_t SegmentAabbOverlap(const KtAabb& box, const KtSegment& segment);
int32_t RayAabbOverlap(const KtAabb& box, const KtRay& ray);
int32_t SegmentObbOverlap(const KtSegment& segment, const KtObb& box);
int32_t RayObbOverlap(const KtObb& box, const KtRay& ray);
// 1 when the capsule's segment comes closer to the box than the radius. A
// capsule that touches a face exactly overlaps; one whose distance to an edge
// or a corner equals the radius does not.
int32_t CapsuleAabbOverlap(const KtCapsule& capsule, const KtAabb& box);
// Only the separating axes of CapsuleAabbOverlap (the box grown with square
// corners): may answer 1 for a capsule that misses near an edge or corner.
int32_t CapsuleAabbAxisOverlap(const KtCapsule& capsule, const KtAabb& box);
int32_t CapsuleObbOverlap(const KtCapsule& capsule, const KtObb& box);
// Inside the box, faces included.
int32_t PointObbOverlap(const KtVector& point, const KtObb& box);
int32_t PointAabbOverlap(const KtVector& point, const KtAabb& box);
