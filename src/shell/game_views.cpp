#include "shell/game_views.h"

#include <cstdio>

#include "graphics/env.h"
#include "graphics/pass_node.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "shell/view_region.h"

namespace {

// A view's passes in the order their nodes are created (and so played back).
struct PassWord {
  int32_t pass;
  const char* word;
  int32_t kind;
};

constexpr PassWord kCameraPassWords[kViewPassCount] = {
    {kViewPassInit, "INIT", 1},         {kViewPassSdw0, "SDW0", 0},          {kViewPassSdw1, "SDW1", 0},
    {kViewPassOpaq, "OPAQ", 2},         {kViewPassProj, "PROJ", 2},          {kViewPassSea, "SEA", 2},
    {kViewPassTran, "TRAN", 1},         {kViewPassTran2, "TRAN2", 1},        {kViewPassAnhd, "ANHD", 1},
    {kViewPassAnhd2, "ANHD2", 1},       {kViewPassBloom, "BLOOM", 2},        {kViewPassConsOpaq, "CONS_OPAQ", 2},
    {kViewPassCons, "CONS", 0},         {kViewPassConsTran, "CONS_TRAN", 1}, {kViewPassTouch, "TOUCH", 0},
    {kViewPassTouchcha, "TOUCHCHA", 2}, {kViewPass3dpp, "3DPP", 0},          {kViewPassOpaqcha, "OPAQCHA", 1},
    {kViewPassOpaqcha2, "OPAQCHA2", 1}, {kViewPass3dui, "3DUI", 0},          {kViewPassDisp, "DISP", 1},
    {kViewPassPost, "POST", 0},
};

constexpr PassNodeRecord ScreenPass(int32_t pass, const char* name, int32_t kind) {
  return {pass, name, kind, KtStringHash(name)};
}

constexpr PassNodeRecord kScreenPasses[kScreenPassCount] = {
    ScreenPass(kScreenPassDivision0, "DIVISION0", 0), ScreenPass(kScreenPassDivision1, "DIVISION1", 0),
    ScreenPass(kScreenPassDivision2, "DIVISION2", 0), ScreenPass(kScreenPassDivision3, "DIVISION3", 0),
    ScreenPass(kScreenPassFxaa, "FXAA", 0),           ScreenPass(kScreenPassIntegrate, "INTEGRATE", 1),
    ScreenPass(kScreenPassDisplay, "DISPLAY", 1),     ScreenPass(kScreenPassDebug, "DEBUG", 0),
};

// Node names are not copied by the tree, so the camera tables own theirs.
constexpr int32_t kNodeNameSize = 20;  // "CAMERA0_CONS_OPAQ" and its terminator fit

struct CameraPassTables {
  char names[kGameFrameViewCount][kViewPassCount][kNodeNameSize];
  PassNodeRecord records[kGameFrameViewCount][kViewPassCount];

  CameraPassTables() {
    for (int32_t camera = 0; camera < kGameFrameViewCount; ++camera) {
      for (int32_t i = 0; i < kViewPassCount; ++i) {
        std::snprintf(names[camera][i], kNodeNameSize, "CAMERA%d_%s", static_cast<int>(camera),
                      kCameraPassWords[i].word);
        records[camera][i] = {kCameraPassWords[i].pass, names[camera][i], kCameraPassWords[i].kind,
                              KtStringHash(names[camera][i])};
      }
    }
  }
};

const CameraPassTables& GetCameraPassTables() {
  static const CameraPassTables tables;  // filled once, on first use by any thread
  return tables;
}

}  // namespace

const PassNodeRecord* GetCameraPassTable(int32_t camera) {
  if (camera < 0 || camera >= kGameFrameViewCount) return nullptr;
  return GetCameraPassTables().records[camera];
}

const PassNodeRecord* GetScreenPassTable() { return kScreenPasses; }

GameViews::GameViews() {
  for (int32_t view = 0; view < kGameViewSlotCount; ++view) shape_slots_[view] = -1;
  ResetViewProjections();
}

KtCamera* GameViews::GetViewCamera(int32_t view, KtCamera* default_camera) const {
  KtCamera* camera = camera_override_[_Slot(view)];
  return camera != nullptr ? camera : default_camera;
}

bool GameViews::AnyViewExists() const {
  for (const KtRenderTarget* target : view_targets_)
    if (target != nullptr) return true;
  return false;
}

void GameViews::SetViewCamera(int32_t view, float field_of_view, float near_clip, float far_clip, KtCamera* camera) {
  if (view < 0 || view >= kGameViewSlotCount) return;
  field_of_view_[view] = field_of_view;
  near_clip_[view] = near_clip;
  far_clip_[view] = far_clip;
  camera_override_[view] = camera;
}

void GameViews::SetViewFieldOfView(int32_t view, float field_of_view) {
  if (view < 0 || view >= kGameViewSlotCount) return;
  field_of_view_[view] = field_of_view;
}

void GameViews::ResetFrameShapeSlots() {
  for (int32_t view = 0; view < kGameFrameViewCount; ++view) shape_slots_[view] = -1;
}

void GameViews::ResetViewProjections() {
  for (int32_t view = 0; view < kGameViewSlotCount; ++view) {
    field_of_view_[view] = kViewDefaultFieldOfView;
    near_clip_[view] = kViewDefaultNearClip;
    far_clip_[view] = kViewDefaultFarClip;
    camera_override_[view] = nullptr;
  }
}

void GameViews::BuildFramePassNodes(KtEnv* env, KtPassNode* scene_root, KtPassNode* screen_root) {
  // Each node orders its commands by its pass's kind (0 as recorded, 1 larger
  // key first, 2 smaller key first).
  auto create = [env](KtPassNode* parent, const PassNodeRecord& record) {
    return env != nullptr ? env->CreateNode(parent, record.name, record.name_hash, record.kind) : nullptr;
  };
  for (int32_t camera = 0; camera < kGameFrameViewCount; ++camera) {
    const PassNodeRecord* table = GetCameraPassTable(camera);
    for (int32_t i = 0; i < kViewPassCount; ++i) view_nodes_[table[i].pass][camera] = create(scene_root, table[i]);
  }
  for (const PassNodeRecord& record : kScreenPasses) screen_nodes_[record.pass] = create(screen_root, record);
}

void GameViews::BuildFramePassNodes(KtEnv* env) {
  KtPassNode* scene_root = env != nullptr ? env->GetPassNode(kKtPassRender) : nullptr;
  KtPassNode* screen_root = env != nullptr ? env->GetPassNode(kKtPassDisplay) : nullptr;
  BuildFramePassNodes(env, scene_root, screen_root);
}

const float* GameViews::StoreViewRegion(int32_t view, const float* quad) {
  if (view < 0 || view >= kGameViewSlotCount) return nullptr;
  ViewRegion& region = regions_[view];
  if (quad == nullptr) {
    region = ViewRegion{};
    return nullptr;
  }
  float corners[kQuadFloatCount];
  for (int32_t i = 0; i < kQuadFloatCount; ++i) corners[i] = quad[i];
  region.stencil_reference = NextStencilReference(&stencil_serial_);
  region.has_region = 1;
  if (QuadHasArea(corners)) InflateQuad(corners, kViewRegionInflation);
  region.full_screen = 0;
  for (int32_t i = 0; i < kQuadFloatCount; ++i) region.corners[i] = corners[i];
  return region.corners;
}

void GameViews::BeginViewDraw(int32_t view) {
  if (view < 0 || view >= kGameViewSlotCount) return;
  current_view_ = view;
  current_has_region_ = regions_[view].has_region;
  current_stencil_reference_ = regions_[view].stencil_reference;
}
