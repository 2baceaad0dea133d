#pragma once
// The matrices of views 0-2 as last drawn, for projecting points onto the
// 1920 x 1080 virtual screen (origin top left, y down) from any thread. The
// window thread stores them while it draws a view; the projections read a
// copy taken under the store's lock (the last drawn frame, never a mix), and
// so do the readers of the matrices themselves.
#include <cstdint>

#include "kernel/engine_math.h"

struct KtEnv;

constexpr int32_t kViewMatrixSetCount = 3;
constexpr float kVirtualScreenWidth = 1920.0f;
constexpr float kVirtualScreenHeight = 1080.0f;

struct ViewMatrixSets {
  KtMatrix view_projection[kViewMatrixSetCount];
  KtMatrix view[kViewMatrixSetCount];
  // A fixed 60-degree field of view with the view's clips, aspect scale 1.
  KtMatrix fixed_projection[kViewMatrixSetCount];
};

// A copy of the nine matrices, taken under the store's lock.
ViewMatrixSets GetViewMatrixSets();
// All nine to identity (at start-up, before any view is drawn).
void ResetViewMatrices();
// The data half of the per-view store: copies the three matrices of one view.
// A view outside 0-2 is ignored.
void SetViewMatrices(int32_t view, const KtMatrix& view_projection, const KtMatrix& view_matrix,
                     const KtMatrix& fixed_projection);

// out = (x, y, depth) on the virtual screen; out->w is left alone. The point's
// own w is used. A w within 0.001 of zero becomes +0.001, so a point behind
// the camera keeps its negative w. A view outside 0-2 leaves out untouched.
void ProjectToVirtualScreen(KtVector* out, const KtVector& point, int32_t view);
void ProjectViewSpaceToVirtualScreen(KtVector* out, const KtVector& point, int32_t view);
// The same through any matrix.
void ProjectWithMatrix(KtVector* out, const KtVector& point, const KtMatrix& matrix);
// The per-view store, while the frame draws view `view` into `env` with its
// camera set: the environment's view-projection (brought up to date) and view
// matrix, and a 60-degree projection with the view's clips (made inside a
// pushed state, so the environment's own projection is untouched).
void StoreViewMatrices(KtEnv* env, int32_t view, float near_clip, float far_clip);

// A copy of the view's stored view matrix, taken under the store's lock;
// false (out untouched) for a view outside 0-2.
bool GetViewMatrix(int32_t view, KtMatrix* out);
