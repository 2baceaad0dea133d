#include "graphics/camera_block.h"

#include <cmath>

#include "kernel/matrix_functions.h"

void KtCameraBlockReset(KtCameraBlock* block) {
  *block = KtCameraBlock{};
  for (KtMatrix& m : block->matrices) MatrixIdentity(&m);
  block->field_of_view = kKtDefaultFieldOfView;
  block->near_z = kKtDefaultNear;
  block->far_z = kKtDefaultFar;
  block->aspect_x = 1.0f;
  block->aspect_y = 1.0f;
}

void KtScreenBlockReset(KtScreenBlock* block, float width, float height) {
  *block = KtScreenBlock{};
  block->aspect_x = 1.0f;
  // Without a target yet, the screen's own ratio keeps the projection finite.
  block->aspect_y = width > 0.0f && height > 0.0f ? height / width : 1.0f;
  block->virtual_width = width;
  block->virtual_height = height;
  block->virtual_half_width = width * 0.5f;
  block->virtual_half_height = height * 0.5f;
  block->screen_width = width;
  block->screen_height = height;
  block->screen_half_width = width * 0.5f;
  block->screen_half_height = height * 0.5f;
}

void KtComputeFrustumTerms(float* terms, float field_of_view, float near_z, float screen_width, float screen_height) {
  const float d = field_of_view * 3.1415927f / 180.0f * 0.5f;
  const float sin_d = std::sin(d);
  const float cos_d = std::cos(d);
  // g = sin e and h = cos e of the vertical half angle e, where
  // tan e = (height / width) tan d.
  const float wide = screen_width * cos_d / sin_d;
  const float sum = wide * wide + screen_height * screen_height;
  const float g = sum > 0.0f && std::isfinite(sum) ? screen_height / std::sqrt(sum) : 0.0f;
  const float h = 1.0f - g * g > 0.0f ? std::sqrt(1.0f - g * g) : 0.0f;
  terms[0] = cos_d;
  terms[1] = -cos_d;
  terms[2] = h;
  terms[3] = -h;
  terms[4] = sin_d;
  terms[5] = sin_d;
  terms[6] = g;
  terms[7] = g;
  KtVector edge{sin_d / cos_d, h > 0.0f ? g / h : 0.0f, 1.0f, 0.0f};
  Vec3Normalize(&edge, &edge);
  terms[8] = edge.x;
  terms[9] = edge.y;
  terms[10] = edge.z;
  terms[11] = 0.0f;
  terms[12] = near_z;
  terms[13] = edge.z > 0.0f ? near_z / edge.z : 0.0f;
}

bool KtFrustumTermsSphereVisible(const float* terms, const KtVector& center, float radius) {
  if (center.z + radius < terms[12]) return false;
  for (int32_t i = 0; i < 4; ++i) {
    const float across = i < 2 ? center.x : center.y;
    if (terms[i] * across + terms[i + 4] * center.z + radius < 0.0f) return false;
  }
  return true;
}
