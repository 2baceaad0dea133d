#include "kernel/camera.h"

#include "kernel/matrix_functions.h"

KtCamera::KtCamera() {
  MatrixIdentity(&view_);
  MatrixIdentity(&inverse_view_);
}

KtVector KtCamera::GetPosition() {
  Refresh();
  const float* row = inverse_view_.m[3];
  return KtVector{row[0], row[1], row[2], row[3]};
}

void KtCamera::Refresh() {
  if (dirty_ == 0) return;
  Update();
  dirty_ = 0;
}

void KtCameraLookAt::Update() {
  // The roll turns the up vector about the viewing direction; a zero-length
  // direction gives the identity turn.
  KtQuaternion turn;
  QuaternionFromAxisAngle(&turn, target_.x - eye_.x, target_.y - eye_.y, target_.z - eye_.z, roll_);
  KtVector up;
  QuaternionTransformVector(&up, &up_, &turn);
  MatrixLookAt(&view_, &eye_, &target_, &up);
  MatrixInverse(&inverse_view_, &view_, false);
}

void KtCameraLookAt::SetEye(float x, float y, float z) {
  eye_ = KtVector{x, y, z, 1.0f};
  SetDirty();
}

void KtCameraLookAt::SetTarget(float x, float y, float z) {
  target_ = KtVector{x, y, z, 1.0f};
  SetDirty();
}

void KtCameraLookAt::SetUp(float x, float y, float z) {
  up_ = KtVector{x, y, z, 0.0f};
  SetDirty();
}

void KtCameraLookAt::SetRoll(float radians) {
  roll_ = radians;
  SetDirty();
}
