#pragma once
// Cameras: an object that turns its inputs into a view matrix and the inverse
// of it. Owners change the inputs and mark the camera dirty; the next reader
// rebuilds the matrices (Refresh). The game server keeps one default camera,
// the game's camera code its own; the draw code copies a camera's matrices
// into the render state of the view it draws.
#include <cstdint>

#include "kernel/engine_math.h"

class KtCamera {
 public:
  // Both matrices identity, not dirty.
  KtCamera();
  virtual ~KtCamera() = default;

  // Rebuilds the view matrix and its inverse from the inputs; leaves dirty
  // alone (Refresh clears it).
  virtual void Update() = 0;
  // The camera's position in world space: the last row of the inverse view,
  // brought up to date first when dirty.
  virtual KtVector GetPosition();

  // Update and clear dirty, when dirty.
  void Refresh();
  void SetDirty() { dirty_ = 1; }
  int32_t IsDirty() const { return dirty_; }
  // As last built: callers that need them current call Refresh first.
  const KtMatrix& GetViewMatrix() const { return view_; }
  const KtMatrix& GetInverseViewMatrix() const { return inverse_view_; }

 protected:
  int32_t dirty_ = 0;
  KtMatrix view_;
  KtMatrix inverse_view_;
};

// A camera at `eye` looking at `target`, `up` turned by `roll` radians about
// the viewing direction. The setters mark it dirty.
class KtCameraLookAt : public KtCamera {
 public:
  void Update() override;
  // The eye itself, whatever the matrices hold.
  KtVector GetPosition() override { return eye_; }

  // w is forced: 1 for points, 0 for the up direction.
  void SetEye(float x, float y, float z);
  void SetTarget(float x, float y, float z);
  void SetUp(float x, float y, float z);
  void SetRoll(float radians);

  const KtVector& GetEye() const { return eye_; }
  const KtVector& GetTarget() const { return target_; }
  const KtVector& GetUp() const { return up_; }
  float GetRoll() const { return roll_; }

 private:
  KtVector eye_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector target_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector up_{0.0f, 1.0f, 0.0f, 0.0f};
  float roll_ = 0.0f;
};
