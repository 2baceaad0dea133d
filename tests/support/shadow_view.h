#pragma once
// Fits a shadow server's cascades to a view as the stage's pass does: a
// look-at camera from `eye` to `target` (up +y) with a vertical field of view
// of `fov` degrees. What the server's Update says (false: it took no view).
#include "kernel/camera.h"
#include "kernel/engine_math.h"
#include "model_components/shadow_server.h"

namespace q7test {

inline bool FitShadowServerToView(Op::ShadowServer& server, const KtVector& eye, const KtVector& target, float fov) {
  KtCameraLookAt look;
  look.SetEye(eye.x, eye.y, eye.z);
  look.SetTarget(target.x, target.y, target.z);
  look.SetUp(0, 1, 0);
  Op::ShadowView view;
  view.camera = &look;
  view.eye = eye;
  view.target = target;
  view.field_of_view = fov;
  return server.Update(0, &view);
}

}  // namespace q7test
