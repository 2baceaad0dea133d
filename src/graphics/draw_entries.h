#pragma once
// The draw entries: the fixed sequence of passes the window thread runs for
// every drawn view of a frame. Each pass pushes the render state, selects the
// view's pass node, sets targets, stencil and depth state, runs task phase 3
// with its pass number and pops the state. Twelve draw switches turn groups of
// passes off; a switch change is latched after the frame's passes, so it takes
// effect from the next frame, and switch 0 going off clears the shadow map once.
//
// The views, the task tree and the game's managers (shadows, scene lights,
// bloom, touch filter, concentration view, offscreen pass) live above the
// graphics core; the game hands them in through KtDrawEntryHost.
#include <cstdint>

#include "kernel/engine_math.h"

struct KtEnv;
struct KtPassNode;

constexpr int32_t kKtDrawSwitchCount = 12;

// Switch 0 shadows (pass 0, the shadow map, the shadow update), 1 pass 1,
// 2 pass 2, 3 pass 3 (sea), 4 passes 4, 5, 7, 8, 5 passes 9, 10, 6 pass 17,
// 7 pass 11 (offscreen), 8 pass 15 (bloom), 9 pass 16 (touch filter),
// 10 passes 12-14 (concentration view), 11 pass 18.
void KtSetDrawSwitch(int32_t index, int32_t value);
// Every switch and latched value 1, every went-off flag 0.
void KtResetDrawSwitches();
int32_t KtGetDrawSwitch(int32_t index);         // 0 outside 0-11
int32_t KtGetDrawSwitchLatched(int32_t index);  // 0 outside
int32_t KtGetDrawSwitchWentOff(int32_t index);  // 0 outside
// The end of the draw entries: latched = value, went-off = 1 for a switch that just went to 0.
void KtLatchDrawSwitches();

// The view pass nodes the entries select (the game's per-view nodes).
enum KtDrawEntryNode : int32_t {
  kKtDrawNodeInit,
  kKtDrawNodeSdw0,
  kKtDrawNodeSdw1,
  kKtDrawNodeOpaq,
  kKtDrawNodeProj,
  kKtDrawNodeSea,
  kKtDrawNodeTran,
  kKtDrawNodeTran2,
  kKtDrawNodeAnhd,
  kKtDrawNodeAnhd2,
  kKtDrawNodeBloom,
  kKtDrawNodeConsOpaq,
  kKtDrawNodeCons,
  kKtDrawNodeConsTran,
  kKtDrawNodeOpaqcha,
  kKtDrawNodeOpaqcha2,
  kKtDrawNode3dui,
  kKtDrawNodeCount,
};

// What the draw entries ask of the game. Targets are the graphics core's
// render targets (opaque here). The optional managers default to absent.
class KtDrawEntryHost {
 public:
  virtual ~KtDrawEntryHost() = default;
  virtual int32_t GetViewCount() = 0;
  virtual bool IsViewDrawn(int32_t view) = 0;
  // The view being drawn and how many views were drawn before it this frame.
  virtual void SetCurrentView(int32_t view, int32_t drawn_count) = 0;
  virtual void GetViewStencil(int32_t view, int32_t* enable, int32_t* reference) = 0;
  virtual void GetViewProjection(int32_t view, float* field_of_view, float* near_z, float* far_z) = 0;
  // The view's camera, brought up to date when marked changed; false without one.
  virtual bool GetViewMatrices(int32_t view, KtMatrix* view_matrix, KtMatrix* inverse_view) = 0;
  virtual KtPassNode* GetViewNode(int32_t view, KtDrawEntryNode node) = 0;
  virtual void* GetViewOutputTarget(int32_t view) = 0;
  virtual void* GetRenderColorTarget() = 0;
  virtual void* GetRenderDepthTarget() = 0;
  // Task phase 3 with the pass number.
  virtual void RunPhase3(int32_t pass) = 0;

  virtual bool HasShadowServer() { return false; }
  virtual void ShadowFrameBegin() {}
  virtual void ShadowUpdate(int32_t /*view*/) {}
  virtual void ShadowMapSetup() {}
  // Draws the shadow depth pass of the view and clears the frame's caster data.
  virtual void ShadowDepthPass(int32_t /*view*/) {}
  // The scene-light managers' steps; the begin step pushes the render state, the end step pops it.
  virtual void SceneLightBegin() {}
  virtual void SceneLightEnd() {}
  virtual bool IsConcentrationActive() { return false; }
  virtual bool IsTouchFilterActive() { return false; }
  virtual void* GetTouchFilterTarget() { return nullptr; }
  // The bloom manager exists and is active.
  virtual bool IsBloomActive() { return false; }
  virtual void* GetBloomColorTarget() { return nullptr; }
  virtual void* GetBloomDepthTarget() { return nullptr; }
  // The bloom pass's colour clear recorded by the game (into `node` at
  // `sort_key`, ahead of the pass's draws); false: the entries clear the
  // colour with the depth themselves.
  virtual bool ClearBloomColor(KtPassNode* /*node*/, float /*sort_key*/) { return false; }
  // The offscreen pass (pass 11); called for view 0 while switch 7 is latched on.
  virtual void OffscreenPass() {}
  virtual void CaptureViewMatrices(int32_t /*view*/) {}
};

// All passes of all views into `env` (the window thread's), then the latch.
void KtDrawEntries(KtEnv* env, KtDrawEntryHost* host);
