// The camera and screen blocks of the environment's render state: setters,
// copy on write, and the lazy rebuild of the projection, the view x projection
// and the frustum terms.
#include <cstring>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/matrix_functions.h"

namespace {

// A copy of `block` in `packet` (a reset block for a state made without
// one), or null.
KtCameraBlock* CopyCamera(KtDynamicPacket* packet, const KtCameraBlock* block) {
  auto* copy = packet != nullptr ? static_cast<KtCameraBlock*>(packet->Alloc(sizeof(KtCameraBlock))) : nullptr;
  if (copy == nullptr) return nullptr;
  if (block != nullptr) {
    std::memcpy(copy, block, sizeof(KtCameraBlock));
  } else {
    KtCameraBlockReset(copy);
  }
  return copy;
}

KtScreenBlock* CopyScreen(KtDynamicPacket* packet, const KtScreenBlock* block) {
  auto* copy = packet != nullptr ? static_cast<KtScreenBlock*>(packet->Alloc(sizeof(KtScreenBlock))) : nullptr;
  if (copy == nullptr) return nullptr;
  if (block != nullptr) {
    std::memcpy(copy, block, sizeof(KtScreenBlock));
  } else {
    KtScreenBlockReset(copy, 0.0f, 0.0f);
  }
  return copy;
}

}  // namespace

bool KtEnv::_ResetCameraAndScreen(KtRenderState* state) {
  auto* camera = static_cast<KtCameraBlock*>(packet_->Alloc(sizeof(KtCameraBlock)));
  auto* screen = static_cast<KtScreenBlock*>(packet_->Alloc(sizeof(KtScreenBlock)));
  if (camera == nullptr || screen == nullptr) return false;
  KtCameraBlockReset(camera);
  float width = 0.0f, height = 0.0f;
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) {
    width = static_cast<float>(graphic->GetDisplayWidth());
    height = static_cast<float>(graphic->GetDisplayHeight());
  }
  KtScreenBlockReset(screen, width, height);
  state->camera = camera;
  state->screen = screen;
  state->flags = kKtStateCameraDirtyBits;
  return true;
}

KtCameraBlock* KtEnv::GetWritableCamera() {
  KtRenderState* state = _WritableState();
  if (state == nullptr) return nullptr;
  if ((state->flags & kKtStateCameraShared) != 0 || state->camera == nullptr) {
    KtCameraBlock* copy = CopyCamera(packet_, state->camera);
    if (copy == nullptr) return nullptr;
    state->camera = copy;
    state->flags &= ~uint32_t{kKtStateCameraShared};
  }
  return state->camera;
}

KtScreenBlock* KtEnv::GetWritableScreen() {
  KtRenderState* state = _WritableState();
  if (state == nullptr) return nullptr;
  if ((state->flags & kKtStateScreenShared) != 0 || state->screen == nullptr) {
    KtScreenBlock* copy = CopyScreen(packet_, state->screen);
    if (copy == nullptr) return nullptr;
    state->screen = copy;
    state->flags &= ~uint32_t{kKtStateScreenShared};
  }
  return state->screen;
}

const KtCameraBlock* KtEnv::camera() const { return state_ != nullptr ? state_->camera : nullptr; }
const KtScreenBlock* KtEnv::screen() const { return state_ != nullptr ? state_->screen : nullptr; }
uint32_t KtEnv::state_flags() const { return state_ != nullptr ? state_->flags : 0; }

void KtEnv::ChangeStateFlags(uint32_t set, uint32_t clear) {
  if (state_ != nullptr && (state_->flags | set) == state_->flags && (state_->flags & clear) == 0) return;
  if (KtRenderState* state = _WritableState()) state->flags = (state->flags | set) & ~clear;
}

void KtEnv::SetProjection(float field_of_view, float near_z, float far_z, float aspect_x, float aspect_y) {
  if (state_ != nullptr && state_->camera != nullptr) {
    const KtCameraBlock& c = *state_->camera;
    if (c.field_of_view == field_of_view && c.near_z == near_z && c.far_z == far_z && c.aspect_x == aspect_x &&
        c.aspect_y == aspect_y)
      return;
  }
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  camera->field_of_view = field_of_view;
  camera->near_z = near_z;
  camera->far_z = far_z;
  camera->aspect_x = aspect_x;
  camera->aspect_y = aspect_y;
  state_->flags |= kKtStateProjectionDirty | kKtStateViewProjectionDirty | kKtStateFrustumDirty;
}

void KtEnv::SetViewMatrix(const KtMatrix& view, const KtMatrix* inverse_view) {
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  camera->matrices[kKtCameraView] = view;
  if (inverse_view != nullptr) {
    camera->matrices[kKtCameraInverseView] = *inverse_view;
  } else {
    MatrixInverse(&camera->matrices[kKtCameraInverseView], &view, true);
  }
  // The frustum terms live in view space and do not depend on the view.
  state_->flags = (state_->flags & ~uint32_t{kKtStateViewNotSet}) | kKtStateViewProjectionDirty;
}

void KtEnv::UpdateProjection() {
  if (state_ == nullptr || state_->camera == nullptr || state_->screen == nullptr) return;
  if ((state_->flags & kKtStateKeepProjection) != 0 || (state_->flags & kKtStateProjectionDirty) == 0) return;
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  // The screen's y scale is the target's height-to-width ratio, which makes
  // the field of view horizontal.
  const KtScreenBlock& screen = *state_->screen;
  const float sx = camera->aspect_x * screen.aspect_x;
  const float sy = camera->aspect_y * screen.aspect_y;
  KtMatrix& projection = camera->matrices[kKtCameraProjection];
  MatrixPerspectiveFov(&projection, camera->field_of_view, sx, sy, camera->near_z, camera->far_z);
  MatrixInverse(&camera->matrices[kKtCameraInverseProjection], &projection, true);
  state_->flags &= ~uint32_t{kKtStateProjectionDirty};
}

void KtEnv::UpdateViewProjection() {
  if (state_ == nullptr || state_->camera == nullptr) return;
  if ((state_->flags & kKtStateViewProjectionDirty) == 0) return;
  if (GetWritableCamera() == nullptr) return;
  UpdateProjection();
  KtCameraBlock* camera = state_->camera;
  KtMatrix& view_projection = camera->matrices[kKtCameraViewProjection];
  MatrixMultiply(&view_projection, &camera->matrices[kKtCameraView], &camera->matrices[kKtCameraProjection]);
  MatrixInverse(&camera->matrices[kKtCameraInverseViewProjection], &view_projection, true);
  state_->flags &= ~uint32_t{kKtStateViewProjectionDirty};
}

void KtEnv::UpdateFrustumTerms() {
  if (state_ == nullptr || state_->camera == nullptr || state_->screen == nullptr) return;
  if ((state_->flags & kKtStateKeepFrustum) != 0 || (state_->flags & kKtStateFrustumDirty) == 0) return;
  KtCameraBlock* camera = GetWritableCamera();
  if (camera == nullptr) return;
  const KtScreenBlock& screen = *state_->screen;
  KtComputeFrustumTerms(camera->frustum_terms, camera->field_of_view, camera->near_z, screen.screen_width,
                        screen.screen_height);
  state_->flags &= ~uint32_t{kKtStateFrustumDirty};
}

void KtEnv::SetScreenSize(float width, float height) {
  if (state_ != nullptr && state_->screen != nullptr && state_->screen->screen_width == width &&
      state_->screen->screen_height == height)
    return;
  KtScreenBlock* screen = GetWritableScreen();
  if (screen == nullptr) return;
  screen->screen_width = width;
  screen->screen_height = height;
  screen->screen_half_width = width * 0.5f;
  screen->screen_half_height = height * 0.5f;
  state_->flags |= kKtStateFrustumDirty;
}

void KtEnv::_TrackTargetSize(void* target) {
  // Targets are opaque here: their size comes from the graphic server that
  // owns them. Without one the screen block keeps what it has.
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr || state_ == nullptr) return;
  if (state_->screen == nullptr && GetWritableScreen() == nullptr) return;
  int32_t target_width = 0, target_height = 0;
  graphic->GetTargetSize(static_cast<KtRenderTarget*>(target), &target_width, &target_height);
  const float width = static_cast<float>(target_width);
  const float height = static_cast<float>(target_height);
  const float aspect_x = 1.0f;
  const float aspect_y = width > 0.0f ? height / width : 1.0f;
  const KtScreenBlock& current = *state_->screen;
  const bool size_changed = width != current.target_width || height != current.target_height;
  const bool aspect_changed = aspect_x != current.aspect_x || aspect_y != current.aspect_y;
  if (!size_changed && !aspect_changed) return;
  if (size_changed) SetScreenSize(width, height);
  if (aspect_changed) ChangeStateFlags(kKtStateProjectionDirty | kKtStateViewProjectionDirty, 0);
  if (KtScreenBlock* screen = GetWritableScreen()) {
    screen->target_width = width;
    screen->target_height = height;
    screen->aspect_x = aspect_x;
    screen->aspect_y = aspect_y;
  }
}
