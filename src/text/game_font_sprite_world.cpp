// The 3D side of a font sprite: its world matrix (pivot, rotation or
// billboard, scale, position) and where its glyph corners land on the
// virtual screen, for the 3D draw and the 3D queries.
#include <cmath>
#include <cstring>

#include "kernel/engine_math.h"
#include "kernel/matrix_functions.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_cameras.h"
#include "text/game_font_sprite_math.h"

namespace {

// rotation(x, y, z) in degrees, axis order Z, X, Y (Z applied first).
KtMatrix Rotation(float x, float y, float z) {
  const KtVector angles{font_sprite_math::Rad(x), font_sprite_math::Rad(y), font_sprite_math::Rad(z), 0.0f};
  KtQuaternion q;
  EulerToQuaternion(&q, &angles, kKtEulerZXY);
  KtMatrix m;
  QuaternionToMatrix(&m, &q);
  return m;
}

// S x R x T: scale rows, then the translation row.
KtMatrix ScaleRotateTranslate(const float* s, const KtMatrix& r, const float* t) {
  KtMatrix m = r;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 3; ++col) m.m[row][col] *= s[row];
    m.m[row][3] = 0.0f;
  }
  m.m[3][0] = t[0];
  m.m[3][1] = t[1];
  m.m[3][2] = t[2];
  m.m[3][3] = 1.0f;
  return m;
}

// M = S x R x T x P: the pivot transform P (3D outside view space) after the
// sprite's own scale, rotation (or billboard) and position.
void ComputeWorld(const FontSpritePlacement& sprite, const float* view_matrix, float* out) {
  KtMatrix m;
  MatrixIdentity(&m);
  if (sprite.draw_3d != 0 && sprite.view_space == 0) {
    const float* pr = sprite.pivot_rotation;
    const KtMatrix pivot = Rotation(pr[0], GameFontSpriteWrapAngle(pr[1] + 180.0f), pr[2]);
    m = ScaleRotateTranslate(sprite.pivot_scale, pivot, sprite.pivot_position);
  }
  KtMatrix r = Rotation(sprite.rotation[0], sprite.rotation[1], sprite.rotation[2]);
  if (sprite.billboard != 0 && view_matrix != nullptr) {
    // The camera's forward axis: (0, 0, 1) through the inverse of the view.
    KtMatrix view, camera_world;
    std::memcpy(&view, view_matrix, sizeof(view));
    MatrixInverse(&camera_world, &view, true);
    const KtVector forward{camera_world.m[2][0], camera_world.m[2][1], camera_world.m[2][2], 0.0f};
    KtVector angles;
    DirectionToAngles(&angles, &forward);
    angles.z = angles.w = 0.0f;
    KtQuaternion q;
    EulerToQuaternion(&q, &angles, kKtEulerZXY);
    QuaternionToMatrix(&r, &q);
  }
  // One layout pixel is 0.01 scene units; layout y (down) becomes scene y (up).
  const float s[3] = {0.01f * sprite.scale[0], -0.01f * sprite.scale[1], 0.01f * sprite.scale[2]};
  const KtMatrix srt = ScaleRotateTranslate(s, r, sprite.position);
  MatrixMultiply(&m, &srt, &m);
  std::memcpy(out, &m, sizeof(m));
}

}  // namespace

void GameFontSprite::BuildWorldMatrix(const float* view_matrix) { ComputeWorld(Placement(), view_matrix, world); }

FontSpritePlacement GameFontSprite::Placement() const {
  FontSpritePlacement p;
  p.draw_3d = draw_3d;
  p.view_space = view_space;
  p.billboard = billboard;
  p.depth_test = depth_test;
  p.camera = camera;
  for (int32_t k = 0; k < 4; ++k) {
    p.position[k] = position[k];
    p.rotation[k] = rotation[k];
    p.scale[k] = scale[k];
    p.pivot_position[k] = pivot_position[k];
    p.pivot_rotation[k] = pivot_rotation[k];
    p.pivot_scale[k] = pivot_scale[k];
  }
  return p;
}

void GameFontSprite::GetQueryWorldMatrix(const FontSpritePlacement& placement, float* out) {
  const int32_t camera = placement.camera;
  if (camera < 0 || camera > 2) {
    KtMatrix identity;
    MatrixIdentity(&identity);
    std::memcpy(out, &identity, sizeof(identity));
    return;
  }
  KtMatrix captured;
  const bool has_captured = FontSpriteCapturedViewMatrix(camera, &captured);
  ComputeWorld(placement, has_captured ? &captured.m[0][0] : nullptr, out);
}

bool GameFontSprite::ProjectLocal(const FontSpritePlacement& placement, const float* world_matrix, float x, float y,
                                  float* out) {
  KtMatrix m;
  std::memcpy(&m, world_matrix, sizeof(m));
  float scene[4];
  for (int32_t col = 0; col < 4; ++col) scene[col] = x * m.m[0][col] + y * m.m[1][col] + m.m[3][col];
  const KtVector point{scene[0], scene[1], scene[2], scene[3]};
  KtVector projected{0.0f, 0.0f, 0.0f, 0.0f};
  const int32_t view = placement.camera >= 0 && placement.camera <= 2 ? placement.camera : 0;
  if (!FontSpriteProject(view, placement.view_space != 0, point, &projected)) return false;
  out[0] = projected.x;
  out[1] = projected.y;
  out[2] = projected.z;
  return true;
}
