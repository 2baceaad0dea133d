#pragma once
// The game server's views: eight view slots, each an independent 3D rendering
// with its own projection values, camera override, render target, screen
// region and named pass nodes. The frame draws views 0-2. The window thread
// rebuilds the projection values and the pass nodes every frame; renderers
// find the pass they draw into through the getters here.
#include <cstdint>

#include "shell/view_region.h"

struct KtEnv;
struct KtPassNode;
class KtCamera;         // kernel/camera.h; only its address is kept here
struct KtRenderTarget;  // graphics/render_target.h

constexpr int32_t kGameViewSlotCount = 8;
constexpr int32_t kGameFrameViewCount = 3;  // views whose pass nodes the frame builds
constexpr float kViewDefaultFieldOfView = 60.0f;
constexpr float kViewDefaultNearClip = 0.1f;
constexpr float kViewDefaultFarClip = 5000.0f;

// The 22 passes of a view, in the order of the node arrays (3DPP follows
// TRAN2 here; the nodes are created with 3DPP after TOUCHCHA).
enum ViewPass : int32_t {
  kViewPassInit = 0,
  kViewPassSdw0,
  kViewPassSdw1,
  kViewPassOpaq,
  kViewPassProj,
  kViewPassSea,
  kViewPassTran,
  kViewPassTran2,
  kViewPass3dpp,
  kViewPassAnhd,
  kViewPassAnhd2,
  kViewPassBloom,
  kViewPassConsOpaq,
  kViewPassCons,
  kViewPassConsTran,
  kViewPassTouch,
  kViewPassTouchcha,
  kViewPassOpaqcha,
  kViewPassOpaqcha2,
  kViewPass3dui,
  kViewPassDisp,
  kViewPassPost,
  kViewPassCount,
};

// The frame's screen passes, in creation order.
enum ScreenPass : int32_t {
  kScreenPassDivision0 = 0,
  kScreenPassDivision1,
  kScreenPassDivision2,
  kScreenPassDivision3,
  kScreenPassFxaa,
  kScreenPassIntegrate,
  kScreenPassDisplay,
  kScreenPassDebug,
  kScreenPassCount,
};

// One pass of a creation table: the array slot it fills, its node name, its
// draw-order kind, and the name's hash (0: the node hashes its name itself),
// so that the nodes made every frame do not hash the same names again.
struct PassNodeRecord {
  int32_t pass;
  const char* name;
  int32_t kind;
  uint32_t name_hash = 0;
};

// Creation order of a view's passes with view `camera`'s names ("CAMERA<digit>_<pass>"),
// kViewPassCount records; null for a camera outside 0-2.
const PassNodeRecord* GetCameraPassTable(int32_t camera);
// Creation order of the screen passes, kScreenPassCount records.
const PassNodeRecord* GetScreenPassTable();

// A view's screen region: a quad in centred virtual-screen coordinates
// (x -960..960, y -540..540, y down), corners top-left, top-right,
// bottom-left, bottom-right as (x, y) pairs.
struct ViewRegion {
  int32_t full_screen = 1;  // 1: the view has no region
  float corners[8] = {-960.0f, -540.0f, 960.0f, -540.0f, -960.0f, 540.0f, 960.0f, 540.0f};
  int32_t has_region = 0;
  int32_t stencil_reference = 0;  // 1-253 once a region was set
};

class GameViews {
 public:
  GameViews();

  // --- read accessors (a view index is not checked unless said) ---
  int32_t GetViewCount() const { return view_count_; }
  int32_t IsViewTargetsOn() const { return view_targets_on_; }
  // The view's camera override, else `default_camera`; a view above 7 reads view 0.
  // Not const: the view's drawing brings the camera's matrices up to date.
  KtCamera* GetViewCamera(int32_t view, KtCamera* default_camera) const;
  // A view above 7 reads view 0.
  float GetViewFieldOfView(int32_t view) const { return field_of_view_[_Slot(view)]; }
  float GetViewNearClip(int32_t view) const { return near_clip_[_Slot(view)]; }
  float GetViewFarClip(int32_t view) const { return far_clip_[_Slot(view)]; }
  KtRenderTarget* GetViewTarget(int32_t view) const { return view_targets_[view]; }
  // The view's own target while view targets are on, else `display_target`.
  KtRenderTarget* GetViewOutputTarget(int32_t view, KtRenderTarget* display_target) const {
    return view_targets_on_ != 0 ? view_targets_[view] : display_target;
  }
  // A view exists while its target is set.
  bool AnyViewExists() const;
  // The root task clears the display targets itself only when the views do
  // not cover them: view targets on, or no view at all.
  bool NeedsDisplayClear() const { return view_targets_on_ == 1 || !AnyViewExists(); }
  const ViewRegion& GetViewRegion(int32_t view) const { return regions_[view]; }
  int32_t GetViewShapeSlot(int32_t view) const { return shape_slots_[view]; }

  KtPassNode* GetViewPassNode(int32_t pass, int32_t view) const { return view_nodes_[pass][view]; }
  KtPassNode* GetViewInitNode(int32_t view) const { return view_nodes_[kViewPassInit][view]; }
  KtPassNode* GetViewSdw0Node(int32_t view) const { return view_nodes_[kViewPassSdw0][view]; }
  KtPassNode* GetViewSdw1Node(int32_t view) const { return view_nodes_[kViewPassSdw1][view]; }
  KtPassNode* GetViewOpaqNode(int32_t view) const { return view_nodes_[kViewPassOpaq][view]; }
  KtPassNode* GetViewProjNode(int32_t view) const { return view_nodes_[kViewPassProj][view]; }
  KtPassNode* GetViewSeaNode(int32_t view) const { return view_nodes_[kViewPassSea][view]; }
  KtPassNode* GetViewTranNode(int32_t view) const { return view_nodes_[kViewPassTran][view]; }
  KtPassNode* GetViewTran2Node(int32_t view) const { return view_nodes_[kViewPassTran2][view]; }
  KtPassNode* GetView3dppNode(int32_t view) const { return view_nodes_[kViewPass3dpp][view]; }
  KtPassNode* GetViewAnhdNode(int32_t view) const { return view_nodes_[kViewPassAnhd][view]; }
  KtPassNode* GetViewAnhd2Node(int32_t view) const { return view_nodes_[kViewPassAnhd2][view]; }
  KtPassNode* GetViewBloomNode(int32_t view) const { return view_nodes_[kViewPassBloom][view]; }
  KtPassNode* GetViewConsOpaqNode(int32_t view) const { return view_nodes_[kViewPassConsOpaq][view]; }
  KtPassNode* GetViewConsNode(int32_t view) const { return view_nodes_[kViewPassCons][view]; }
  KtPassNode* GetViewConsTranNode(int32_t view) const { return view_nodes_[kViewPassConsTran][view]; }
  KtPassNode* GetViewTouchNode(int32_t view) const { return view_nodes_[kViewPassTouch][view]; }
  KtPassNode* GetViewTouchchaNode(int32_t view) const { return view_nodes_[kViewPassTouchcha][view]; }
  KtPassNode* GetViewOpaqchaNode(int32_t view) const { return view_nodes_[kViewPassOpaqcha][view]; }
  KtPassNode* GetViewOpaqcha2Node(int32_t view) const { return view_nodes_[kViewPassOpaqcha2][view]; }
  KtPassNode* GetView3duiNode(int32_t view) const { return view_nodes_[kViewPass3dui][view]; }
  KtPassNode* GetViewDispNode(int32_t view) const { return view_nodes_[kViewPassDisp][view]; }
  KtPassNode* GetViewPostNode(int32_t view) const { return view_nodes_[kViewPassPost][view]; }

  KtPassNode* GetScreenPassNode(int32_t pass) const { return screen_nodes_[pass]; }
  KtPassNode* GetDivisionNode(int32_t index) const { return screen_nodes_[kScreenPassDivision0 + index]; }
  KtPassNode* GetFxaaNode() const { return screen_nodes_[kScreenPassFxaa]; }
  KtPassNode* Get2DCamera() const { return screen_nodes_[kScreenPassIntegrate]; }
  KtPassNode* GetFront2DCamera() const { return screen_nodes_[kScreenPassDisplay]; }
  KtPassNode* GetDebugNode() const { return screen_nodes_[kScreenPassDebug]; }

  // --- writers ---
  // Stores a view's projection values and camera override (views 0-7; others ignored).
  void SetViewCamera(int32_t view, float field_of_view, float near_clip, float far_clip, KtCamera* camera);
  // Views 0-7; others ignored.
  void SetViewFieldOfView(int32_t view, float field_of_view);
  void SetViewPassNode(int32_t pass, int32_t view, KtPassNode* node) { view_nodes_[pass][view] = node; }
  void SetViewTarget(int32_t view, KtRenderTarget* target) { view_targets_[view] = target; }
  void SetViewTargetsOn(int32_t on) { view_targets_on_ = on; }
  void SetViewShapeSlot(int32_t view, int32_t slot) { shape_slots_[view] = slot; }
  // Views 0-2 lose their shape slot at each frame start.
  void ResetFrameShapeSlots();
  // Every view back to field of view 60, near clip 0.1, far clip 5000, no camera override.
  void ResetViewProjections();

  // The region half of a view's per-frame region set-up (views 0-7; others
  // ignored): with a quad (kQuadFloatCount floats) the view takes the next
  // stencil reference, has-region 1 and the quad, widened when it has an area;
  // without one it is full screen again. The target clear and the window-shape
  // quad are the caller's. Returns the quad as stored (null when full screen).
  const float* StoreViewRegion(int32_t view, const float* quad);
  // The view being drawn takes over its region flag and stencil reference.
  void BeginViewDraw(int32_t view);
  // How many views the frame's 3D drawing drew before the current one.
  void SetViewsDrawnBefore(int32_t count) { views_drawn_before_ = count; }
  int32_t GetViewsDrawnBefore() const { return views_drawn_before_; }
  // After the views: no region is current.
  void EndViewDraws() {
    current_has_region_ = 0;
    current_stencil_reference_ = 0;
  }
  int32_t GetCurrentView() const { return current_view_; }
  int32_t GetCurrentHasRegion() const { return current_has_region_; }
  int32_t GetCurrentStencilReference() const { return current_stencil_reference_; }

  // The frame's pass nodes: for views 0-2 their 22 nodes, camera by camera in
  // creation order, as children of `scene_root`; then the eight screen nodes
  // as children of `screen_root`. The slots of views 3-7 are left alone. A
  // node that cannot be made leaves its slot null, so its renderers skip.
  void BuildFramePassNodes(KtEnv* env, KtPassNode* scene_root, KtPassNode* screen_root);
  // The same under the environment's own tree: the views under its RENDER
  // pass and the screen passes under its DISPLAY pass.
  void BuildFramePassNodes(KtEnv* env);

 private:
  static int32_t _Slot(int32_t view) { return view >= 0 && view < kGameViewSlotCount ? view : 0; }

  int32_t view_count_ = kGameFrameViewCount;
  int32_t view_targets_on_ = 0;
  KtRenderTarget* view_targets_[kGameViewSlotCount] = {};
  ViewRegion regions_[kGameViewSlotCount];
  int32_t shape_slots_[kGameViewSlotCount];
  float field_of_view_[kGameViewSlotCount];
  float near_clip_[kGameViewSlotCount];
  float far_clip_[kGameViewSlotCount];
  KtCamera* camera_override_[kGameViewSlotCount] = {};
  KtPassNode* view_nodes_[kViewPassCount][kGameViewSlotCount] = {};
  KtPassNode* screen_nodes_[kScreenPassCount] = {};
  uint32_t stencil_serial_ = 0;
  int32_t current_view_ = 0;
  int32_t views_drawn_before_ = 0;
  int32_t current_has_region_ = 0;
  int32_t current_stencil_reference_ = 0;
};
