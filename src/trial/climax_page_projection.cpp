#include "trial/climax_page_projection.h"

#include "kernel/engine_math.h"
#include "kernel/matrix_functions.h"
#include "shell/view_matrix_sets.h"

namespace {

constexpr float kDegrees = 3.1415927f / 180.0f;
constexpr float kWorldUnitsPerFlashUnit = 0.01f;

// The page point in the world, in the draw's own order: the angles turned
// about z, x, y (order 4), then the scale per row, y flipped, then the
// translation.
KtVector PagePointInWorld(const FlashPlacement& placement, float x, float y) {
  const KtVector angles{placement.rotation[0] * kDegrees, placement.rotation[1] * kDegrees,
                        placement.rotation[2] * kDegrees, 0.0f};
  KtQuaternion q;
  EulerToQuaternion(&q, &angles, kKtEulerZXY);
  KtMatrix turn;
  QuaternionToMatrix(&turn, &q);
  const float sx = kWorldUnitsPerFlashUnit * placement.scale[0];
  const float sy = -kWorldUnitsPerFlashUnit * placement.scale[1];
  KtVector world{0.0f, 0.0f, 0.0f, 1.0f};
  world.x = x * sx * turn.m[0][0] + y * sy * turn.m[1][0] + placement.position[0];
  world.y = x * sx * turn.m[0][1] + y * sy * turn.m[1][1] + placement.position[1];
  world.z = x * sx * turn.m[0][2] + y * sy * turn.m[1][2] + placement.position[2];
  return world;
}

}  // namespace

void ProjectClimaxPagePoint(const FlashPlacement& placement, float x, float y, const KtMatrix& view_projection,
                            float out[2]) {
  KtVector screen{};
  ProjectWithMatrix(&screen, PagePointInWorld(placement, x, y), view_projection);
  out[0] = screen.x;
  out[1] = screen.y;
}

KtMatrix ClimaxCameraViewProjection() {
  const KtVector eye{0.0f, 0.0f, 0.0f, 1.0f}, target{0.0f, 0.0f, 1.0f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
  KtMatrix view, projection, both;
  MatrixLookAt(&view, &eye, &target, &up);
  MatrixPerspectiveFov(&projection, 60.0f, 1.0f, kVirtualScreenHeight / kVirtualScreenWidth, 0.1f, 5000.0f);
  MatrixMultiply(&both, &view, &projection);
  return both;
}

void ProjectClimaxPagePoint(const FlashPlacement& placement, float x, float y, float out[2]) {
  static const KtMatrix camera = ClimaxCameraViewProjection();
  ProjectClimaxPagePoint(placement, x, y, camera, out);
}
