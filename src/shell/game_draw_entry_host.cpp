#include "shell/game_draw_entry_host.h"

#include "flash/game_screen_manager.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/offscreen_manager.h"
#include "kernel/camera.h"
#include "kernel/engine_servers.h"
#include "model_components/game_render_manager.h"
#include "postprocess/postprocess_touch_filter.h"
#include "shell/game_server.h"
#include "shell/view_matrix_sets.h"
#include "shell/window_frame.h"

namespace {

// The draw entries' nodes in the game's pass arrays.
constexpr int32_t kViewPassOf[kKtDrawNodeCount] = {
    kViewPassInit, kViewPassSdw0,     kViewPassSdw1,    kViewPassOpaq,     kViewPassProj,  kViewPassSea,
    kViewPassTran, kViewPassTran2,    kViewPassAnhd,    kViewPassAnhd2,    kViewPassBloom, kViewPassConsOpaq,
    kViewPassCons, kViewPassConsTran, kViewPassOpaqcha, kViewPassOpaqcha2, kViewPass3dui,
};

bool ValidSlot(int32_t view) { return view >= 0 && view < kGameViewSlotCount; }

KtIGraphicServer* Graphic() { return KtGetEngineServers().graphic; }

}  // namespace

int32_t GameDrawEntryHost::GetViewCount() { return server_.views().GetViewCount(); }

bool GameDrawEntryHost::IsViewDrawn(int32_t view) { return server_.IsViewDrawn(view); }

void GameDrawEntryHost::SetCurrentView(int32_t view, int32_t drawn_count) {
  GameViews& views = server_.views();
  views.BeginViewDraw(view);
  views.SetViewsDrawnBefore(drawn_count);
  if (GameScreenManager* screen = GameScreenManager::GetInstance())
    screen->SetCurrentView(view, GetViewNode(view, kKtDrawNodeOpaq), GetViewNode(view, kKtDrawNode3dui));
}

void GameDrawEntryHost::GetViewStencil(int32_t view, int32_t* enable, int32_t* reference) {
  const bool valid = ValidSlot(view);
  *enable = valid ? server_.views().GetViewRegion(view).has_region : 0;
  *reference = valid ? server_.views().GetViewRegion(view).stencil_reference : 0;
}

void GameDrawEntryHost::GetViewProjection(int32_t view, float* field_of_view, float* near_z, float* far_z) {
  const GameViews& views = server_.views();
  *field_of_view = views.GetViewFieldOfView(view);
  *near_z = views.GetViewNearClip(view);
  *far_z = views.GetViewFarClip(view);
}

bool GameDrawEntryHost::GetViewMatrices(int32_t view, KtMatrix* view_matrix, KtMatrix* inverse_view) {
  KtCamera* camera = server_.views().GetViewCamera(view, server_.camera());
  if (camera == nullptr) return false;
  camera->Refresh();  // only when marked changed
  *view_matrix = camera->GetViewMatrix();
  *inverse_view = camera->GetInverseViewMatrix();
  return true;
}

KtPassNode* GameDrawEntryHost::GetViewNode(int32_t view, KtDrawEntryNode node) {
  if (!ValidSlot(view) || node < 0 || node >= kKtDrawNodeCount) return nullptr;
  return server_.views().GetViewPassNode(kViewPassOf[node], view);
}

void* GameDrawEntryHost::GetViewOutputTarget(int32_t view) {
  if (!ValidSlot(view)) return nullptr;
  KtIGraphicServer* graphic = Graphic();
  // Without view targets: the frame target, which the end of the frame copies
  // onto the back buffer (what is drawn into the back buffer is covered).
  return server_.views().GetViewOutputTarget(view, graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr);
}

void* GameDrawEntryHost::GetRenderColorTarget() {
  KtIGraphicServer* graphic = Graphic();
  return graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr;
}

void* GameDrawEntryHost::GetRenderDepthTarget() {
  KtIGraphicServer* graphic = Graphic();
  return graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr;
}

void GameDrawEntryHost::RunPhase3(int32_t pass) { RunTaskPhase3(pass); }

void GameDrawEntryHost::CaptureViewMatrices(int32_t view) {
  const GameViews& views = server_.views();
  StoreViewMatrices(env_, view, views.GetViewNearClip(view), views.GetViewFarClip(view));
}

void GameDrawEntryHost::OffscreenPass() {
  GameRenderManager* render = GameRenderManager::GetInstance();
  if (render != nullptr && render->GetOffscreenManager() != nullptr)
    render->GetOffscreenManager()->DrawPass(env_, this);
}

void DrawGameViews(GameServer& server) {
  GameDrawEntryHost host(server, server.main_env());
  KtDrawEntries(server.main_env(), &host);
  // The nodes die with the frame: no view is current for the screen elements any more.
  if (GameScreenManager* screen = GameScreenManager::GetInstance()) screen->SetCurrentView(0, nullptr, nullptr);
}

bool ComputeFrameViewProjection(GameServer& server, int32_t view, KtMatrix* out) {
  KtEnv* env = server.main_env();
  if (env == nullptr || out == nullptr || view < 0 || view >= kViewMatrixSetCount) return false;
  const GameViews& views = server.views();
  env->PushState();
  // The target first: its aspect is the projection's.
  if (KtIGraphicServer* graphic = Graphic()) env->SetRenderTarget(kKtRenderTargetColor0, graphic->GetRenderColorTarget());
  env->SetProjection(views.GetViewFieldOfView(view), views.GetViewNearClip(view), views.GetViewFarClip(view), 1.0f,
                     1.0f);
  if (KtCamera* camera = views.GetViewCamera(view, server.camera())) {
    camera->Refresh();  // only when marked changed
    env->SetViewMatrix(camera->GetViewMatrix(), &camera->GetInverseViewMatrix());
  }
  env->UpdateViewProjection();
  const KtCameraBlock* camera = env->camera();
  if (camera != nullptr) *out = camera->matrices[kKtCameraViewProjection];
  env->PopState();
  return camera != nullptr;
}

bool GameDrawEntryHost::IsTouchFilterActive() { return TouchFilterTextures::GetInstance()->IsActive(); }

void* GameDrawEntryHost::GetTouchFilterTarget() { return TouchFilterTextures::GetInstance()->GetCurrentTarget(); }

bool GameDrawEntryHost::IsBloomActive() {
  const GameRenderManager* render = GameRenderManager::GetInstance();
  return render != nullptr && render->IsBloomActive();
}

void* GameDrawEntryHost::GetBloomColorTarget() {
  const GameRenderManager* render = GameRenderManager::GetInstance();
  return render != nullptr ? render->GetBloomColorTarget() : nullptr;
}

void* GameDrawEntryHost::GetBloomDepthTarget() {
  const GameRenderManager* render = GameRenderManager::GetInstance();
  return render != nullptr ? render->GetBloomDepthTarget() : nullptr;
}

bool GameDrawEntryHost::ClearBloomColor(KtPassNode* node, float sort_key) {
  GameRenderManager* render = GameRenderManager::GetInstance();
  return render != nullptr && env_ != nullptr && render->ClearBloomColor(*env_, node, sort_key);
}
