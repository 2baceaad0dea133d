#pragma once
// The game's side of the draw entries (graphics/draw_entries.h): the views,
// their cameras, pass nodes and targets come from the game server, the passes
// run task phase 3, and each drawn view's matrices are kept for projecting
// points onto the screen. DrawFramePasses runs the entries once per frame from
// boot state 3 on.
//
// The managers the entries also call are reached here as far as they exist:
// the screen manager learns the view being drawn (the 3D draws of its
// elements in passes 2 and 17), and the game render manager's offscreen
// manager draws the picking pass, its bloom manager the bloom pass (pass 15).
// The shadow server, the scene-light managers and the concentration view keep
// KtDrawEntryHost's defaults (absent, inactive, nothing drawn); each joins
// here by overriding its hook.
#include <cstdint>

#include "graphics/draw_entries.h"

class GameServer;
struct KtEnv;

class GameDrawEntryHost final : public KtDrawEntryHost {
 public:
  // `env` is the window thread's environment the passes record into.
  GameDrawEntryHost(GameServer& server, KtEnv* env) : server_(server), env_(env) {}

  int32_t GetViewCount() override;
  bool IsViewDrawn(int32_t view) override;
  void SetCurrentView(int32_t view, int32_t drawn_count) override;
  // The view's region flag turns the stencil test on, against its reference.
  void GetViewStencil(int32_t view, int32_t* enable, int32_t* reference) override;
  void GetViewProjection(int32_t view, float* field_of_view, float* near_z, float* far_z) override;
  // The view's camera, else the engine's default camera.
  bool GetViewMatrices(int32_t view, KtMatrix* view_matrix, KtMatrix* inverse_view) override;
  KtPassNode* GetViewNode(int32_t view, KtDrawEntryNode node) override;
  void* GetViewOutputTarget(int32_t view) override;
  void* GetRenderColorTarget() override;
  void* GetRenderDepthTarget() override;
  void RunPhase3(int32_t pass) override;
  void CaptureViewMatrices(int32_t view) override;
  // The offscreen manager's pass, when the game render manager exists.
  void OffscreenPass() override;
  // The touch filter's TOUCH pass while its switch is applied on and its
  // target exists, into that target.
  bool IsTouchFilterActive() override;
  void* GetTouchFilterTarget() override;
  // The bloom pass while the game render manager's bloom manager is on, into
  // its half-size targets, its colour cleared by the render manager's screen pass.
  bool IsBloomActive() override;
  void* GetBloomColorTarget() override;
  void* GetBloomDepthTarget() override;
  bool ClearBloomColor(KtPassNode* node, float sort_key) override;

 private:
  GameServer& server_;
  KtEnv* env_;
};

// The frame's 3D views: the draw entries with the game's host into the
// server's main environment (DrawFramePasses calls it from boot state 3 on).
void DrawGameViews(GameServer& server);

// The view-projection view `view` draws with this frame, set up the way its
// draw sets it (its field of view and clips, its camera else the default one,
// the frame target's aspect) inside a pushed state of the server's
// environment. Window thread, once the frame's cameras are posed (task phase
// 1), so that what is laid out over the picture follows the camera the
// picture is drawn with rather than the last drawn frame's. False (out
// untouched) without an environment or a view outside 0-2.
bool ComputeFrameViewProjection(GameServer& server, int32_t view, KtMatrix* out);
