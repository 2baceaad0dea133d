#pragma once
// Screen regions of views: the quad that bounds a view on the screen and the
// stencil references that keep the views' pixels apart.
#include <cstdint>

// Corners of a quad in centred virtual-screen coordinates (y down), as
// (x, y) pairs in the order top-left, top-right, bottom-left, bottom-right.
constexpr int32_t kQuadFloatCount = 8;

// A region's quad is widened by this much, so the view's edge pixels are covered.
constexpr float kViewRegionInflation = 4.0f;

// Moves every corner of `quad` outward by `distance` along both edges that
// meet there (corners walked top-left, top-right, bottom-right, bottom-left).
// Where the edges are nearly parallel the corner moves along the arriving
// edge's outward normal; an edge of zero length takes the direction of the
// edge before it in that walk (or, failing that, a later one).
void InflateQuad(float quad[kQuadFloatCount], float distance);

// True when the quad's bounding box has a non-zero width and height.
bool QuadHasArea(const float quad[kQuadFloatCount]);

// The stencil reference of the next region: the serial advances, and the
// reference is serial mod 253 + 1, so 1 to 253 and never 0 (no region) or
// 254 and 255.
int32_t NextStencilReference(uint32_t* serial);
