#include "flash/gx_flash_player.h"

#include <cstring>

#include "flash/flash_shell_services.h"
#include "flash/flash_sound_action.h"

GxFlashPlayer::GxFlashPlayer(const GameFlashResource* data, Kt2ResourceFile* textures, int32_t slot, const char* name)
    : data_(data), slot_index_(slot), texture_file_(textures) {
  std::strncpy(name_, name != nullptr ? name : kUnknownName, kNameSize - 1);
}

GxFlashPlayer::~GxFlashPlayer() {
  // The effects the movie started stop with it (the last ten).
  for (int32_t handle : sound_handles_) {
    if (handle != -1) FlashGetSoundCalls().StopSeByHandle(handle);
  }
}

void GxFlashPlayer::Update() {
  if (released_ != 0) ++updates_since_release_;
}

void GxFlashPlayer::Release() {
  if (released_ != 0) return;
  released_ = 1;
  updates_since_release_ = 0;
  draws_since_release_ = 0;
}

bool GxFlashPlayer::IsReadyToFree() const {
  return released_ != 0 && ((updates_since_release_ >= 1 && draws_since_release_ >= 1) || updates_since_release_ > 4);
}

int32_t GxFlashPlayer::GetViewIndex() const {
  if (layer >= 0 && layer <= 2) return layer;
  if (layer >= 10 && layer <= 12) return layer - 10;
  if (layer >= 20 && layer <= 22) return layer - 20;
  if (layer >= 30 && layer <= 32) return FlashGetShellServices().GetCurrentViewIndex();
  return 0;
}
GameFlashSpriteTimeline* GxFlashPlayer::FindChild(uint32_t) const { return nullptr; }
GameFlashSpriteTimeline* GxFlashPlayer::FindChildByName(const char*) const { return nullptr; }
GameFlashSpriteTimeline* GxFlashPlayer::FindNestedChild(uint32_t, uint32_t) const { return nullptr; }
void GxFlashPlayer::ReserveOverrides(int32_t) {}
GameFlashSpriteTimelineLabel* GxFlashPlayer::GetOverride(uint32_t) { return nullptr; }
void GxFlashPlayer::SetTextureEntry(int32_t, Kt2Texture*) {}
Kt2Texture* GxFlashPlayer::GetTextureEntry(int32_t) const { return nullptr; }
void GxFlashPlayer::SetTextureSource(int32_t, int32_t, int32_t) {}
GxFlashTextureSource GxFlashPlayer::GetTextureSource(int32_t) const { return {}; }

int32_t GxFlashPlayer::CallAction(const GxFlashActionRequest* request) {
  return action_callback_ != nullptr ? action_callback_(this, request, action_user_data_) : 1;
}

void GxFlashPlayer::PushSoundHandle(int32_t handle) {
  sound_handles_[sound_ring_position_] = handle;
  sound_ring_position_ = sound_ring_position_ + 1 < kSoundRingSize ? sound_ring_position_ + 1 : 0;
}

int32_t GxFlashPlayer::GetCurrentFrame() const { return 0; }
int32_t GxFlashPlayer::GetFrameCount() const { return 0; }
void GxFlashPlayer::SetFrame(int32_t) {}
void GxFlashPlayer::SetAdvance(float) {}
float GxFlashPlayer::GetAdvance() const { return 0.0f; }
void GxFlashPlayer::Stop() {}
bool GxFlashPlayer::GotoLabelNow(uint32_t) { return false; }
bool GxFlashPlayer::GotoLabelNameNow(const char*) { return false; }

void GxFlashPlayer::SetWorldMatrix(const float* m16) { std::memcpy(world_matrix_, m16, sizeof(world_matrix_)); }

void GxFlashPlayer::DrawTree(KtPassNode*, float, const float*, bool) {}
void GxFlashPlayer::ResetMainTimeline() {}
