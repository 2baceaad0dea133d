#include "shell/window_frame.h"

#include "graphics/env.h"
#include "flash/game_screen_manager.h"
#include "kernel/engine_servers.h"
#include "kernel/task_server.h"
#include "graphics/pass_node.h"
#include "postprocess/postprocess_fade_cover.h"
#include "postprocess/postprocess_fxaa.h"
#include "postprocess/postprocess_server.h"
#include "shell/game_draw_entry_host.h"
#include "shell/game_server.h"
#include "text/game_font_manager.h"

namespace {

// The 2D layers: 10 + n into view n's INIT pass, 20 + n into its OPAQ pass, n
// into its DISP pass, -1 into INTEGRATE and -2 into DISPLAY.
constexpr int32_t kLayerViewInit = 10;
constexpr int32_t kLayerViewOpaq = 20;
constexpr int32_t kLayerIntegrate = -1;
constexpr int32_t kLayerDisplay = -2;

KtTaskServer* Tasks() { return KtTaskServer::GetInstance(); }

// Draws one 2D layer with the given targets, inside a push and pop of the render state.
void DrawLayerWith(KtEnv* env, GameScreenManager* screen, int32_t layer, KtPassNode* node, KtRenderTarget* color,
                   KtRenderTarget* depth) {
  if (screen == nullptr) return;
  if (env != nullptr) {
    env->PushState();
    env->SetRenderTarget(kKtRenderTargetColor0, color);
    env->SetRenderTarget(kKtRenderTargetDepth, depth);
  }
  // Every element draws with sort key 0: within a node they keep the list's order.
  screen->Draw2D(node, layer, 0.0f);
  if (env != nullptr) env->PopState();
}

}  // namespace

void RunTaskPhase3(int32_t pass) {
  if (KtTaskServer* tasks = Tasks()) tasks->RunPhase3(pass);
}

void RunWindowFrame(GameServer& server) {
  server.BeginFrame();
  SetupFrameCameras(server);
  RecordViewPostprocessPasses(server);
  DrawFramePasses(server);
  RecordScreenCaptures(server);
  server.EndFrame(server.GetPresentInterval());
}

void SetupFrameCameras(GameServer& server) {
  KtEnv* env = server.main_env();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (env != nullptr) {
    env->SetRenderTarget(kKtRenderTargetColor0, graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr);
    for (int32_t slot = 1; slot < 4; ++slot) env->SetRenderTarget(slot, nullptr);
    env->SetRenderTarget(kKtRenderTargetDepth, graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr);
  }
  // The environment's projection and camera matrices join the reset with the camera layer.
  server.views().ResetViewProjections();
  server.views().BuildFramePassNodes(env);
  if (KtTaskServer* tasks = Tasks()) tasks->RunPhase1();
}

bool RecordFxaaPass(GameServer& server) {
  KtPostprocessFXAA* fxaa = server.fxaa();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (fxaa == nullptr) return false;
  if (!fxaa->IsActive() || graphic == nullptr) {
    // Switched off: its work buffer can serve the captures and the view targets.
    fxaa->ReleaseWorkBuffer();
    return false;
  }
  // The 3D picture of the frame target, before the screen's 2D layers.
  return fxaa->Record(server.main_env(), server.views().GetFxaaNode(), graphic->GetFrameTarget());
}

void RecordViewPostprocessPasses(GameServer& server) {
  for (int32_t view = 0; view < server.views().GetViewCount(); ++view) {
    server.ApplyView3DChain(view);
    server.ApplyViewPostChain(view);
  }
  RecordFxaaPass(server);
  if (KtTaskServer* tasks = Tasks()) tasks->RunPhase2();
}

void DrawFramePasses(GameServer& server) {
  // The screen's draw list; it starts with the font manager's frame reset
  // (font base sizes for this frame's layouts, empty number buffers).
  GameScreenManager* screen = GameScreenManager::GetInstance();
  if (screen != nullptr) {
    screen->BuildDrawList();
  } else if (GameFontManager* fonts = GameFontManager::GetInstance()) {
    fonts->ResetFrame();
  }
  // The 3D views (the draw entries' passes), from boot state 3 on.
  if (server.GetBootState() == kBootStateInitialised) DrawGameViews(server);

  KtEnv* env = server.main_env();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  KtRenderTarget* render_color = graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr;
  KtRenderTarget* render_depth = graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr;
  KtRenderTarget* display_depth = graphic != nullptr ? graphic->GetDisplayDepthTarget() : nullptr;
  GameViews& views = server.views();
  const DisplayedCaptures& captures = server.GetDisplayedCaptures();

  for (int32_t view = 0; view < views.GetViewCount() && view < kGameFrameViewCount; ++view) {
    if (views.GetViewTarget(view) == nullptr || CaptureHidesViewLayers(captures, view)) continue;
    views.BeginViewDraw(view);
    DrawLayerWith(env, screen, kLayerViewInit + view, views.GetViewInitNode(view), render_color, render_depth);
    DrawLayerWith(env, screen, kLayerViewOpaq + view, views.GetViewOpaqNode(view), render_color, render_depth);
    // Without view targets the DISP layer draws into the frame target, like
    // the view's 3D output passes: the back buffer is covered by the frame's end.
    DrawLayerWith(env, screen, view, views.GetViewDispNode(view), views.GetViewOutputTarget(view, render_color),
                  views.IsViewTargetsOn() != 0 ? display_depth : render_depth);
  }
  views.EndViewDraws();

  // The screen-wide layers draw into the frame target: the end of the frame
  // copies it onto the back buffer (letterboxed), over anything drawn there.
  if (!CaptureHidesIntegrateLayer(captures))
    DrawLayerWith(env, screen, kLayerIntegrate, views.Get2DCamera(), render_color, render_depth);
  if (!CaptureHidesDisplayLayer(captures))
    DrawLayerWith(env, screen, kLayerDisplay, views.GetFront2DCamera(), render_color, render_depth);
  RecordFadeCoverPass(server);
  if (KtTaskServer* tasks = Tasks()) tasks->RunPhase3();
}

bool RecordFadeCoverPass(GameServer& server) {
  KtPostprocessFadeCover* fade = server.fade_cover();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  KtPassNode* node = server.views().GetFront2DCamera();
  if (fade == nullptr || graphic == nullptr || node == nullptr) return false;
  const FadeScreenCover cover = FadeScreenManager::GetShownCover();
  KtRenderTarget* still = cover.still != 0 ? server.captures().GetCaptureTexture() : nullptr;
  // The 2D items and a displayed capture draw at key 0, the capture of the
  // screen as displayed at the far end: the cover between them.
  const bool larger_first = node->sort_mode == 1 || node->sort_mode == 3;
  return fade->Record(server.main_env(), node, graphic->GetRenderColorTarget(), still, cover, larger_first ? -1.0f : 1.0f);
}

void RecordScreenCaptures(GameServer& server) {
  // The displayed captures go over the live picture first, so that a capture
  // taken while another is shown copies what the screen shows.
  server.captures().DrawCapturedViews(server.main_env());
  server.captures().RecordCaptures(server.main_env());
  if (KtTaskServer* tasks = Tasks()) tasks->RunPhase4();
}
