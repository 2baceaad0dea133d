#include "flash/game_flash.h"

#include <cmath>
#include <cstring>

#include "flash/game_flash_draw_services.h"
#include "flash/gx_flash_player.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/engine_math.h"
#include "kernel/error_report.h"
#include "kernel/matrix_functions.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr uint32_t kScopeColor = 0xFF00FFFF;
constexpr float kFlashUnitsPerWorldUnit = 100.0f;
// Render-state compare codes.
constexpr int32_t kCompareEqual = 2;
constexpr int32_t kCompareLessEqual = 3;
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kColorWriteRgb = 7;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// Degrees brought into [0, 360).
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped;
}

KtMatrix EulerMatrix(float x_degrees, float y_degrees, float z_degrees) {
  const KtVector angles{Radians(x_degrees), Radians(y_degrees), Radians(z_degrees), 0.0f};
  KtQuaternion q;
  EulerToQuaternion(&q, &angles, kKtEulerZXY);
  KtMatrix m;
  QuaternionToMatrix(&m, &q);
  return m;
}

// The stencil settings of the view the player belongs to.
void SetStencil(KtEnv* env, const GxFlashPlayer& player) {
  GameFlashDrawServices& shell = GameGetFlashDrawServices();
  const int32_t view = player.GetViewIndex();
  env->SetStencilEnable(shell.GetViewStencilSwitch(view), 0);
  env->SetStencilFunc(kCompareEqual, shell.GetViewStencilReference(view));
}

// The steps both draws share before their own: whether the player draws now.
bool BeginDraw(GxFlashPlayer* player, bool draw_3d) {
  if (player == nullptr || (player->draw_3d != 0) != draw_3d) return false;
  player->GetClipMaskState()->texture = nullptr;
  if (player->IsReleased()) {
    player->CountDrawSinceRelease();
    return false;
  }
  return player->active != 0 && player->visible != 0;
}

}  // namespace

void GameFlash::Compute2DTransform(const GxFlashPlayer& player, float out[6]) {
  const float sx = player.scale[0], sy = player.scale[1];
  const float rz = Radians(Wrap360(player.rotation[2]));
  const float cz = std::cos(rz), sz = std::sin(rz);
  // x and y rotations foreshorten the axes: a card turning about them.
  const float cx = std::cos(Radians(Wrap360(player.rotation[0])));
  const float cy = std::cos(Radians(Wrap360(player.rotation[1])));
  out[0] = sx * cz * cx;
  out[1] = sx * sz * cx;
  out[2] = -sy * sz * cy;
  out[3] = sy * cz * cy;
  out[4] = player.position[0];
  out[5] = player.position[1];
}

void GameFlash::Compute3DWorldMatrix(const GxFlashPlayer& player, const float* view, float out[16]) {
  KtMatrix world;
  MatrixIdentity(&world);
  if (player.use_3d_transform != 0 && player.no_3d_transform == 0) {
    // The movie faces the camera at yaw 0: its own front is turned half a turn.
    float yaw = player.angles3d[1] + 180.0f;
    if (yaw >= 360.0f) yaw -= 360.0f;
    if (yaw < 0.0f) yaw += 360.0f;
    const KtMatrix r = EulerMatrix(player.angles3d[0], yaw, player.angles3d[2]);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) world.m[row][col] = player.scale3d[row] * r.m[row][col];
    }
    world.m[3][0] = player.position3d[0];
    world.m[3][1] = player.position3d[1];
    world.m[3][2] = player.position3d[2];
    world.m[3][3] = 1.0f;
  }

  KtMatrix rotation;
  if (player.billboard == 0) {
    rotation = EulerMatrix(player.rotation[0], player.rotation[1], player.rotation[2]);
  } else {
    // Face the camera: the direction the camera looks along, in world space.
    KtMatrix view_matrix;
    if (view != nullptr) {
      std::memcpy(view_matrix.m, view, sizeof(view_matrix.m));
    } else {
      MatrixIdentity(&view_matrix);
    }
    KtMatrix inverse;
    MatrixInverse(&inverse, &view_matrix, true);
    const KtVector forward{0.0f, 0.0f, 1.0f, 0.0f};
    KtVector direction;
    Vec4Transform(&direction, &forward, &inverse);
    direction.w = 0.0f;
    KtVector angles;
    DirectionToAngles(&angles, &direction);
    KtMatrix identity;
    MatrixIdentity(&identity);
    MatrixRotateX(&rotation, &identity, std::sin(angles.x), std::cos(angles.x));
    MatrixRotateY(&rotation, &rotation, std::sin(angles.y), std::cos(angles.y));
  }

  // 100 flash units make one world unit; flash y points down.
  const float unit = 1.0f / kFlashUnitsPerWorldUnit;
  const float row_scale[3] = {unit * player.scale[0], -unit * player.scale[1], unit * player.scale[2]};
  KtMatrix local;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) local.m[row][col] = row_scale[row] * rotation.m[row][col];
  }
  local.m[3][0] = player.position[0];
  local.m[3][1] = player.position[1];
  local.m[3][2] = player.position[2];
  local.m[3][3] = 1.0f;

  KtMatrix result;
  MatrixMultiply(&result, &local, &world);
  std::memcpy(out, result.m, sizeof(result.m));
}

void GameFlash::Draw(GxFlashPlayer* player, KtPassNode* node, float sort_key) {
  if (!BeginDraw(player, false)) return;
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr) return;
  ProfileScopeBegin("GameFlash::Draw", kScopeColor, 0);
  env->PushState();
  env->ResetFixedState();
  SetStencil(env, *player);
  env->SetVirtualScreen(1920.0f, 1080.0f);
  env->SetColorWriteMask(0, kColorWriteRgb);
  env->SetAlphaBlend();
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  float transform[6];
  Compute2DTransform(*player, transform);
  player->DrawTree(node, sort_key, transform, false);
  env->PopState();
  ProfileScopeEnd();
}

void GameFlash::Draw3D(GxFlashPlayer* player, KtPassNode* node, float sort_key) {
  if (!BeginDraw(player, true)) return;
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr) return;
  ProfileScopeBegin("GameFlash::Draw3D", kScopeColor, 0);
  env->PushState();
  env->ResetFixedState();
  SetStencil(env, *player);
  env->SetAlphaBlend();
  env->SetDepthTest(player->depth_test, kCompareLessEqual);
  const int32_t layer = player->layer;
  env->SetDepthWrite((layer >= 20 && layer <= 22) || layer == 32 ? 1 : 0);
  const KtCameraBlock* camera = env->camera();
  float world[16];
  Compute3DWorldMatrix(*player, camera != nullptr ? &camera->matrices[kKtCameraView].m[0][0] : nullptr, world);
  player->SetWorldMatrix(world);
  const float identity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  player->DrawTree(node, sort_key, identity, true);
  env->PopState();
  ProfileScopeEnd();
}

void GameFlash::Reset(GxFlashPlayer* player) {
  if (player == nullptr) return;
  ProfileScopeBegin("GameFlash::Reset", kScopeColor, 0);
  player->ResetMainTimeline();
  ProfileScopeEnd();
}
