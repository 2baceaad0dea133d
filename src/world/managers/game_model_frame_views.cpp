#include "world/managers/game_model_frame_views.h"

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/matrix_functions.h"
#include "shell/game_server.h"
#include "world/characters/camera_manager.h"

int32_t GameModelFrameViews::GetCurrentView() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->views().GetCurrentView() : 0;
}

KtVector GameModelFrameViews::ProjectToCurrentView(const KtVector& point) {
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr || env->state() == nullptr) return GameModelViews::ProjectToCurrentView(point);
  env->UpdateViewProjection();
  const KtCameraBlock* camera = env->camera();
  if (camera == nullptr) return GameModelViews::ProjectToCurrentView(point);
  KtVector out;
  Vec4Transform(&out, &point, &camera->matrices[kKtCameraViewProjection]);
  return out;
}

float GameModelFrameViews::GetCameraYaw(int32_t view) {
  const CameraManager* cameras = CameraManager::GetInstance();
  if (cameras == nullptr) return 0.0f;
  for (int32_t i = 0; i < CameraManager::kCameraCount; ++i) {
    const GameCamera* camera = cameras->GetCamera(i);
    if (camera != nullptr && camera->IsEnabled() && camera->GetViewIndex() == view) return camera->GetYaw();
  }
  return 0.0f;
}

GameModelFrameViews* GameModelFrameViews::GetInstance() {
  static GameModelFrameViews views;
  return &views;
}
