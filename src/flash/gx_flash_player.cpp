#include "flash/gx_flash_player.h"

#include <cstring>
#include <new>

#include "flash/flash_sound_action.h"
#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_sprite.h"
#include "flash/game_flash_sprite_label.h"
#include "flash/game_flash_timeline.h"
#include "flash/gx_flash_prim_object.h"
#include "flash/gx_flash_prim_repository.h"
#include "flash/gx_flash_text_object.h"
#include "flash/gx_flash_text_repository.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "resource/resource_file.h"

GxFlashPlayer::GxFlashPlayer(const GameFlashResource* data, Kt2ResourceFile* textures, int32_t slot, const char* name)
    : data_(data), slot_index_(slot), texture_file_(textures) {
  std::strncpy(name_, name != nullptr ? name : kUnknownName, kNameSize - 1);

  const uint32_t texture_count = data != nullptr ? data->GetTextureCount() : 0;
  if (texture_count > 0) {
    textures_ = new (std::nothrow) Kt2Texture*[texture_count]();
    texture_sources_ = new (std::nothrow) int32_t[texture_count][2];
    if (textures_ != nullptr && texture_sources_ != nullptr) {
      texture_count_ = static_cast<int32_t>(texture_count);
      for (uint32_t i = 0; i < texture_count; ++i) {
        texture_sources_[i][0] = -1;  // no screen texture
        texture_sources_[i][1] = 0;
      }
    } else {
      KtLog(KtLogLevel::kError, "GxFlashPlayer \"%s\": no memory for %u texture entries", name_, texture_count);
    }
  }
  prim_repository_ = new (std::nothrow) GxFlashPrimRepository(this);
  text_repository_ = new (std::nothrow) GxFlashTextRepository(this);
  if (data != nullptr) {
    sprite_pool_ = new (std::nothrow) GameFlashSprite(this);
    if (sprite_pool_ != nullptr && !sprite_pool_->Build(data)) {
      KtLog(KtLogLevel::kError, "GxFlashPlayer \"%s\": no memory for its sprite instances", name_);
    }
    if (const GameFlashTimelineData* main = data->GetMainTimelineData()) {
      main_timeline_ = new (std::nothrow) GameFlashMainTimeline(this, main);
    }
  }
  override_table_ = new (std::nothrow) GameFlashSpriteLabel(this);

  // A texture file with more textures than the data lists fills only the listed entries.
  if (textures != nullptr) {
    const int32_t available = textures->GetTextureCount();
    for (int32_t i = 0; i < texture_count_ && i < available; ++i) textures_[i] = textures->GetTexture(i);
  }
}

GxFlashPlayer::~GxFlashPlayer() {
  // The effects the movie started stop with it (the last ten).
  for (int32_t handle : sound_handles_) {
    if (handle != -1) FlashGetSoundCalls().StopSeByHandle(handle);
  }
  // The timelines first: emptying their depth tables hands objects back to the pool and repositories.
  delete main_timeline_;
  main_timeline_ = nullptr;
  delete sprite_pool_;
  sprite_pool_ = nullptr;
  delete text_repository_;
  text_repository_ = nullptr;
  delete prim_repository_;
  prim_repository_ = nullptr;
  delete override_table_;
  override_table_ = nullptr;
  delete[] textures_;
  delete[] texture_sources_;
}

void GxFlashPlayer::Update() {
  if (released_ != 0) {
    ++updates_since_release_;
    return;
  }
  if (active == 0 || paused != 0 || main_timeline_ == nullptr) return;
  main_timeline_->ClearActionBits();
  if (sprite_pool_ != nullptr) sprite_pool_->ClearActionBits();
  main_timeline_->Update();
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
  if (layer >= 30 && layer <= 32) return GameGetFlashDrawServices().GetCurrentViewIndex();
  return 0;
}

GameFlashSpriteTimeline* GxFlashPlayer::FindChild(uint32_t id) const {
  return sprite_pool_ != nullptr ? sprite_pool_->FindByName(id) : nullptr;
}

GameFlashSpriteTimeline* GxFlashPlayer::FindChildByName(const char* name) const {
  return name != nullptr ? FindChild(KtStringHash(name)) : nullptr;
}

GameFlashSpriteTimeline* GxFlashPlayer::FindNestedChild(uint32_t id1, uint32_t id2) const {
  return sprite_pool_ != nullptr ? sprite_pool_->FindNested(id1, id2) : nullptr;
}

void GxFlashPlayer::ReserveOverrides(int32_t capacity) {
  if (override_table_ != nullptr) override_table_->Reserve(capacity);
}

GameFlashSpriteTimelineLabel* GxFlashPlayer::GetOverride(uint32_t id) {
  return override_table_ != nullptr ? override_table_->FindOrCreate(id) : nullptr;
}

void GxFlashPlayer::SetTextureEntry(int32_t i, Kt2Texture* texture) {
  if (i >= 0 && i < texture_count_) textures_[i] = texture;
}

Kt2Texture* GxFlashPlayer::GetTextureEntry(int32_t i) const {
  return i >= 0 && i < texture_count_ ? textures_[i] : nullptr;
}

void GxFlashPlayer::SetTextureSource(int32_t i, int32_t kind, int32_t index) {
  if (i < 0 || i >= texture_count_) return;
  texture_sources_[i][0] = kind;
  texture_sources_[i][1] = index;
}

GxFlashTextureSource GxFlashPlayer::GetTextureSource(int32_t i) const {
  if (i < 0 || i >= texture_count_) return GxFlashTextureSource{};
  return GxFlashTextureSource{texture_sources_[i][0], texture_sources_[i][1]};
}

int32_t GxFlashPlayer::CallAction(const GxFlashActionRequest* request) {
  return action_callback_ != nullptr ? action_callback_(this, request, action_user_data_) : 1;
}

void GxFlashPlayer::PushSoundHandle(int32_t handle) {
  sound_handles_[sound_ring_position_] = handle;
  sound_ring_position_ = sound_ring_position_ + 1 < kSoundRingSize ? sound_ring_position_ + 1 : 0;
}

int32_t GxFlashPlayer::GetCurrentFrame() const {
  return main_timeline_ != nullptr ? static_cast<int32_t>(main_timeline_->GetCurrentFrame()) : 0;
}

int32_t GxFlashPlayer::GetFrameCount() const {
  return main_timeline_ != nullptr ? static_cast<int32_t>(main_timeline_->GetFrameCount()) : 0;
}

void GxFlashPlayer::SetFrame(int32_t frame) {
  if (main_timeline_ == nullptr) return;
  main_timeline_->SetCurrentFrame(static_cast<uint32_t>(frame));
  main_timeline_->SetPosition(static_cast<float>(frame));
  main_timeline_->SetStateFlags(main_timeline_->GetStateFlags() | GameFlashTimeline::kStateGotoPending);
}

void GxFlashPlayer::SetAdvance(float amount) {
  if (main_timeline_ != nullptr) main_timeline_->SetAdvanceAmount(amount);
}

float GxFlashPlayer::GetAdvance() const {
  return main_timeline_ != nullptr ? main_timeline_->GetAdvanceAmount() : 0.0f;
}

void GxFlashPlayer::Stop() {
  if (main_timeline_ != nullptr) main_timeline_->Stop();
}

bool GxFlashPlayer::GotoLabelNow(uint32_t label_hash) {
  return main_timeline_ != nullptr && main_timeline_->GotoLabel(label_hash) >= 0;
}

bool GxFlashPlayer::GotoLabelNameNow(const char* name) { return name != nullptr && GotoLabelNow(KtStringHash(name)); }

void GxFlashPlayer::SetWorldMatrix(const float* m16) { std::memcpy(world_matrix_, m16, sizeof(world_matrix_)); }

void GxFlashPlayer::DrawTree(KtPassNode* node, float sort_key, const float transform[6], bool in_3d) {
  if (main_timeline_ == nullptr) return;
  GameFlashDrawParams params;
  if (in_3d) params.flags |= kGameFlashDraw3D;
  params.transform[0][0] = transform[0];
  params.transform[0][1] = transform[1];
  params.transform[1][0] = transform[2];
  params.transform[1][1] = transform[3];
  params.transform[2][0] = transform[4];
  params.transform[2][1] = transform[5];
  for (int i = 0; i < 4; ++i) params.color_multiply[i] = color[i];
  params.ruby = ruby_switch;
  params.ruby_scale = ruby_scale;
  // Consecutive shapes of the tree with the same state go out as one draw.
  GxFlashQuadBatchScope batch;
  main_timeline_->DrawChildren(node, &params, sort_key);
}

void GxFlashPlayer::ResetMainTimeline() {
  if (main_timeline_ != nullptr) main_timeline_->Reset();
}

GameFlashLayerObject* GxFlashPlayer::CreateShapeObject(GameFlashTimeline* parent, const char* name,
                                                       uint16_t character_id, const GameFlashMatrix* matrix,
                                                       const GameFlashColorTransform* color, bool is_mask) {
  if (prim_repository_ == nullptr) return nullptr;
  float color8[8];
  if (color != nullptr) {
    std::memcpy(color8, color->multiply, sizeof(color->multiply));
    std::memcpy(color8 + 4, color->add, sizeof(color->add));
  }
  return prim_repository_->Create(parent, name, character_id, matrix != nullptr ? &matrix->m[0][0] : nullptr,
                                  color != nullptr ? color8 : nullptr, is_mask);
}

GameFlashLayerObject* GxFlashPlayer::CreateTextObject(GameFlashTimeline* parent, const char* name,
                                                      uint16_t character_id, const GameFlashMatrix* matrix,
                                                      const GameFlashColorTransform* color, bool is_mask) {
  if (text_repository_ == nullptr) return nullptr;
  return text_repository_->Create(parent, name, character_id, matrix, color, is_mask);
}
