#include "shell/view_matrix_sets.h"

#include "graphics/camera_block.h"
#include "graphics/env.h"

#include <mutex>

namespace {

ViewMatrixSets g_sets;
// The window thread stores while the logic thread projects: each store and
// each reader's copy is taken under this lock.
std::mutex g_sets_lock;

// A copy of one stored matrix, taken under the lock.
KtMatrix Stored(const KtMatrix (&matrices)[kViewMatrixSetCount], int32_t view) {
  std::lock_guard<std::mutex> hold(g_sets_lock);
  return matrices[view];
}

KtMatrix Identity() {
  KtMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

bool ValidView(int32_t view) { return view >= 0 && view < kViewMatrixSetCount; }

}  // namespace

ViewMatrixSets GetViewMatrixSets() {
  std::lock_guard<std::mutex> hold(g_sets_lock);
  return g_sets;
}

void ResetViewMatrices() {
  std::lock_guard<std::mutex> hold(g_sets_lock);
  for (int32_t view = 0; view < kViewMatrixSetCount; ++view) {
    g_sets.view_projection[view] = Identity();
    g_sets.view[view] = Identity();
    g_sets.fixed_projection[view] = Identity();
  }
}

void SetViewMatrices(int32_t view, const KtMatrix& view_projection, const KtMatrix& view_matrix,
                     const KtMatrix& fixed_projection) {
  if (!ValidView(view)) return;
  std::lock_guard<std::mutex> hold(g_sets_lock);
  g_sets.view_projection[view] = view_projection;
  g_sets.view[view] = view_matrix;
  g_sets.fixed_projection[view] = fixed_projection;
}

void StoreViewMatrices(KtEnv* env, int32_t view, float near_clip, float far_clip) {
  if (env == nullptr || !ValidView(view)) return;
  env->UpdateViewProjection();
  const KtCameraBlock* camera = env->camera();
  if (camera == nullptr) return;
  const KtMatrix view_projection = camera->matrices[kKtCameraViewProjection];
  const KtMatrix view_matrix = camera->matrices[kKtCameraView];
  env->PushState();
  env->SetProjection(60.0f, near_clip, far_clip, 1.0f, 1.0f);
  env->UpdateProjection();
  const KtMatrix fixed = env->camera() != nullptr ? env->camera()->matrices[kKtCameraProjection] : Identity();
  env->PopState();
  SetViewMatrices(view, view_projection, view_matrix, fixed);
}

void ProjectWithMatrix(KtVector* out, const KtVector& point, const KtMatrix& matrix) {
  if (out == nullptr) return;
  const float in[4] = {point.x, point.y, point.z, point.w};
  float clip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) clip[column] += in[row] * matrix.m[row][column];
  }
  float w = clip[3];
  if (w > -0.001f && w < 0.001f) w = 0.001f;
  out->x = (clip[0] / w + 1.0f) * 0.5f * kVirtualScreenWidth;
  out->y = (clip[1] / w - 1.0f) * -0.5f * kVirtualScreenHeight;
  out->z = w;
}

void ProjectToVirtualScreen(KtVector* out, const KtVector& point, int32_t view) {
  if (ValidView(view)) ProjectWithMatrix(out, point, Stored(g_sets.view_projection, view));
}

void ProjectViewSpaceToVirtualScreen(KtVector* out, const KtVector& point, int32_t view) {
  if (ValidView(view)) ProjectWithMatrix(out, point, Stored(g_sets.fixed_projection, view));
}

bool GetViewMatrix(int32_t view, KtMatrix* out) {
  if (!ValidView(view) || out == nullptr) return false;
  *out = Stored(g_sets.view, view);
  return true;
}
