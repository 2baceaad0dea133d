#include "collision/tests/swept_strip_mesh.h"

#include <cstddef>

#include "collision/tests/lane_math.h"

namespace {

namespace lanes = collision_lanes;

// The sign of each box axis at a corner, by the corner numbering.
struct CornerSigns {
  float x, y, z;
};
CornerSigns SignsOf(int corner) {
  return CornerSigns{(corner & 1) != 0 ? 1.0f : -1.0f, (corner & 4) != 0 ? 1.0f : -1.0f,
                     (corner & 2) != 0 ? 1.0f : -1.0f};
}

void ObbCorners(const KtObb& box, KtVector* corners) {
  const KtVector& h = box.half_extents;
  for (int i = 0; i < 8; ++i) {
    const CornerSigns s = SignsOf(i);
    KtVector p = lanes::Mad(box.center, box.axes[0], s.x * h.x);
    p = lanes::Mad(p, box.axes[1], s.y * h.y);
    p = lanes::Mad(p, box.axes[2], s.z * h.z);
    p.w = box.center.w;
    corners[i] = p;
  }
}

void AabbCorners(const KtAabb& box, KtVector* corners) {
  for (int i = 0; i < 8; ++i) {
    corners[i] = KtVector{(i & 1) != 0 ? box.maximum.x : box.minimum.x, (i & 4) != 0 ? box.maximum.y : box.minimum.y,
                          (i & 2) != 0 ? box.maximum.z : box.minimum.z, 1.0f};
  }
}

KtAabb PointBounds(const KtVector* points, int count) {
  KtAabb b{points[0], points[0]};
  for (int i = 1; i < count; ++i) {
    b.minimum = lanes::Min(b.minimum, points[i]);
    b.maximum = lanes::Max(b.maximum, points[i]);
  }
  return b;
}

// The record of a pair's points under one of the pair index lists.
template <size_t N>
void PairStrips(KtStripMesh* out, const KtAabb& bounds, const uint16_t (&indices)[N], KtVector* points) {
  out->bounds = bounds;
  out->index_count = static_cast<int32_t>(N);
  out->indices = indices;
  out->points = points;
}

}  // namespace

const uint16_t SegmentPairStripIndices[4] = {0, 1, 2, 3};
const uint16_t TrianglePairStripIndices[10] = {4, 5, 0, 1, 2, 4, 5, 3, 2, 0};
// One strip a line: the boxes' +x and -x corners, then the three joining
// strips.
// clang-format off
const uint16_t BoxPairStripIndices[51] = {
    15, 13, 11, 9, 3, 1, 7, 5, 15, 13, 14, 12, 10, 8, 2, 0, 6, 4, 14, 12, StripRestartIndex,
    0, 1, 2, 3, 6, 7, 4, 5, 0, 1, 8, 9, 10, 11, 14, 15, 6, 7, StripRestartIndex,
    9, 8, 13, 12, 5, 4, StripRestartIndex,
    2, 3, 10, 11};
// clang-format on

void ObbPairStripMesh(KtStripMesh* out, const KtObb& first, const KtObb& second, KtVector* points) {
  ObbCorners(first, points);
  ObbCorners(second, points + 8);
  KtAabb a, b;
  ComputeObbAabb(&a, first);
  ComputeObbAabb(&b, second);
  PairStrips(out, KtAabb{lanes::Min(a.minimum, b.minimum), lanes::Max(a.maximum, b.maximum)}, BoxPairStripIndices,
             points);
}

void AabbPairStripMesh(KtStripMesh* out, const KtAabb& first, const KtAabb& second, KtVector* points) {
  AabbCorners(first, points);
  AabbCorners(second, points + 8);
  PairStrips(out, KtAabb{lanes::Min(first.minimum, second.minimum), lanes::Max(first.maximum, second.maximum)},
             BoxPairStripIndices, points);
}

void SegmentPairStripMesh(KtStripMesh* out, const KtSegment& first, const KtSegment& second, KtVector* points) {
  points[0] = first.point0;
  points[1] = first.point1;
  points[2] = second.point0;
  points[3] = second.point1;
  PairStrips(out, PointBounds(points, 4), SegmentPairStripIndices, points);
}

void TrianglePairStripMesh(KtStripMesh* out, const KtTriangle& first, const KtTriangle& second, KtVector* points) {
  points[0] = first.corner0;
  points[1] = first.corner1;
  points[2] = first.corner2;
  points[3] = second.corner0;
  points[4] = second.corner1;
  points[5] = second.corner2;
  PairStrips(out, PointBounds(points, 6), TrianglePairStripIndices, points);
}

void BuildSweptStripMesh(KtStripMesh* out, const KtStripMesh& in, uint16_t offset, uint16_t* indices) {
  const uint16_t* source = in.indices;
  const int32_t n = in.index_count > 0 ? in.index_count : 0;
  const KtVector* points = in.points;
  KtAabb bounds = in.bounds;
  int32_t w = 0;
  auto moved = [offset](uint16_t i) { return uint16_t(i + offset); };
  auto zip = [&](uint16_t i) {
    indices[w++] = i;
    indices[w++] = moved(i);
  };
  // The strips at the start pose.
  for (int32_t k = 0; k < n; ++k) indices[w++] = source[k];
  indices[w++] = StripRestartIndex;
  // The same strips at the end pose.
  for (int32_t k = 0; k < n; ++k) {
    if (source[k] == StripRestartIndex) {
      indices[w++] = StripRestartIndex;
      continue;
    }
    const uint16_t m = moved(source[k]);
    indices[w++] = m;
    bounds.minimum = lanes::Min(bounds.minimum, points[m]);
    bounds.maximum = lanes::Max(bounds.maximum, points[m]);
  }
  indices[w++] = StripRestartIndex;
  // Every vertex zipped with its moved copy: the strips' inner edges.
  for (int32_t k = 0; k < n; ++k) {
    if (source[k] == StripRestartIndex) {
      indices[w++] = StripRestartIndex;
    } else {
      zip(source[k]);
    }
  }
  indices[w++] = StripRestartIndex;
  // The even positions: one boundary chain of each strip.
  for (int32_t k = 0; k < n; k += 2) {
    if (source[k] == StripRestartIndex) {
      indices[w++] = StripRestartIndex;
    } else {
      zip(source[k]);
    }
    if (k + 1 < n && source[k + 1] == StripRestartIndex) indices[w++] = StripRestartIndex;
  }
  indices[w++] = StripRestartIndex;
  // The odd positions: the other chain.
  for (int32_t k = 0; k < n; k += 2) {
    if (source[k] == StripRestartIndex) indices[w++] = StripRestartIndex;
    if (k + 1 < n) {
      if (source[k + 1] == StripRestartIndex) {
        indices[w++] = StripRestartIndex;
      } else {
        zip(source[k + 1]);
      }
    }
  }
  out->bounds = bounds;
  out->index_count = w;
  out->indices = indices;
  out->points = points;
}
