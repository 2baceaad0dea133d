// The camera and screen blocks of the environment's render state: setters
// and the lazy rebuild of the projection, the view x projection
// and the frustum terms.
#include <cstring>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/matrix_functions.h"

KtCameraBlock* KtEnv::GetWritableCamera() { return state_ != nullptr ? state_->GetWritableCamera() : nullptr; }
KtScreenBlock* KtEnv::GetWritableScreen() { return state_ != nullptr ? state_->GetWritableScreen() : nullptr; }

const KtCameraBlock* KtEnv::camera() const { return state_ != nullptr ? state_->camera : nullptr; }
const KtScreenBlock* KtEnv::screen() const { return state_ != nullptr ? state_->screen : nullptr; }
uint32_t KtEnv::state_flags() const { return state_ != nullptr ? state_->flags : 0; }

void KtEnv::ChangeStateFlags(uint32_t set, uint32_t clear) {
  if (state_ != nullptr) state_->flags = (state_->flags | set) & ~clear;
}

void KtEnv::SetProjection(float field_of_view, float near_z, float far_z, float aspect_x, float aspect_y) {
  if (state_ != nullptr && state_->camera != nullptr) {
    const KtCameraBlock& c = *state_->camera;
    if (c.field_of_view == field_of_view && c.near_z == near_z && c.far_z == far_z && c.aspect_x == aspect_x &&
        c.aspect_y == aspect_y)
      return;
  }
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  camera->field_of_view = field_of_view;
  camera->near_z = near_z;
  camera->far_z = far_z;
  camera->aspect_x = aspect_x;
  camera->aspect_y = aspect_y;
  state_->flags |= kKtStateProjectionDirty | kKtStateViewProjectionDirty | kKtStateFrustumDirty;
}

void KtEnv::SetViewMatrix(const KtMatrix& view, const KtMatrix* inverse_view) {
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  camera->matrices[kKtCameraView] = view;
  if (inverse_view != nullptr) {
    camera->matrices[kKtCameraInverseView] = *inverse_view;
  } else {
    MatrixInverse(&camera->matrices[kKtCameraInverseView], &view, true);
  }
  // The frustum terms live in view space and do not depend on the view.
  state_->flags = (state_->flags & ~uint32_t{kKtStateViewNotSet}) | kKtStateViewProjectionDirty;
}

void KtEnv::UpdateProjection() {
  if (state_ == nullptr || state_->camera == nullptr || state_->screen == nullptr) return;
  if ((state_->flags & kKtStateKeepProjection) != 0 || (state_->flags & kKtStateProjectionDirty) == 0) return;
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  // The screen's y scale is the target's height-to-width ratio, which makes
  // the field of view horizontal.
  const KtScreenBlock& screen = *state_->screen;
  const float sx = camera->aspect_x * screen.aspect_x;
  const float sy = camera->aspect_y * screen.aspect_y;
  KtMatrix& projection = camera->matrices[kKtCameraProjection];
  MatrixPerspectiveFov(&projection, camera->field_of_view, sx, sy, camera->near_z, camera->far_z);
  MatrixInverse(&camera->matrices[kKtCameraInverseProjection], &projection, true);
  state_->flags &= ~uint32_t{kKtStateProjectionDirty};
}

void KtEnv::UpdateViewProjection() {
  if (state_ == nullptr || state_->camera == nullptr) return;
  if ((state_->flags & kKtStateViewProjectionDirty) == 0) return;
  if (GetWritableCamera() == nullptr) return;
  UpdateProjection();
  KtCameraBlock* camera = state_->camera;
  KtMatrix& view_projection = camera->matrices[kKtCameraViewProjection];
  MatrixMultiply(&view_projection, &camera->matrices[kKtCameraView], &camera->matrices[kKtCameraProjection]);
  MatrixInverse(&camera->matrices[kKtCameraInverseViewProjection], &view_projection, true);
  state_->flags &= ~uint32_t{kKtStateViewProjectionDirty};
}

void KtEnv::UpdateFrustumTerms() {
  if (state_ == nullptr || state_->camera == nullptr || state_->screen == nullptr) return;
  if ((state_->flags & kKtStateKeepFrustum) != 0 || (state_->flags & kKtStateFrustumDirty) == 0) return;
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  const KtScreenBlock& screen = *state_->screen;
  KtComputeFrustumTerms(camera->frustum_terms, camera->field_of_view, camera->near_z, screen.screen_width,
                        screen.screen_height);
  state_->flags &= ~uint32_t{kKtStateFrustumDirty};
}

void KtEnv::SetScreenSize(float width, float height) {
  if (state_ != nullptr) state_->SetScreenSize(width, height);
}
