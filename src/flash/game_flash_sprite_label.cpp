#include "flash/game_flash_sprite_label.h"

#include <new>

GameFlashSpriteTimelineLabel::GameFlashSpriteTimelineLabel(GameFlashTimelineHost* host, uint32_t key)
    : host_(host), key_(key) {}

GameFlashSpriteTimelineLabel::~GameFlashSpriteTimelineLabel() = default;

void GameFlashSpriteTimelineLabel::SetVisible(bool visible) { visibility_ = visible ? (visibility_ | 1u) : (visibility_ & ~1u); }
void GameFlashSpriteTimelineLabel::SetColor(float, float, float, float) {}
void GameFlashSpriteTimelineLabel::SetAlpha(float) {}
void GameFlashSpriteTimelineLabel::SetPosition(float, float) {}
void GameFlashSpriteTimelineLabel::SetScale(float, float) {}
void GameFlashSpriteTimelineLabel::SetRotation(float) {}
void GameFlashSpriteTimelineLabel::SetTexture(Kt2Texture*) {}
void GameFlashSpriteTimelineLabel::SetTextureIndex(int32_t) {}
void GameFlashSpriteTimelineLabel::SetTextureSource(int32_t, int32_t) {}
void GameFlashSpriteTimelineLabel::SetTexCoords(float, float, float, float) {}
void GameFlashSpriteTimelineLabel::SetBlendType(int32_t) {}
void GameFlashSpriteTimelineLabel::SetWriteAlpha(bool) {}
void GameFlashSpriteTimelineLabel::SetGrayScale(bool) {}
void GameFlashSpriteTimelineLabel::SetFilterFlag(bool) {}

GameFlashSpriteLabel::~GameFlashSpriteLabel() {
  for (int32_t i = 0; i < capacity_; ++i) delete records_[i];
  delete[] records_;
}

void GameFlashSpriteLabel::Reserve(int32_t capacity) {
  if (capacity <= 0 || records_ != nullptr) return;
  records_ = new (std::nothrow) GameFlashSpriteTimelineLabel*[capacity]();
  if (records_ != nullptr) capacity_ = capacity;
}

GameFlashSpriteTimelineLabel* GameFlashSpriteLabel::Find(uint32_t key) const {
  for (int32_t i = 0; i < capacity_; ++i) {
    if (records_[i] != nullptr && records_[i]->GetKey() == key) return records_[i];
  }
  return nullptr;
}

GameFlashSpriteTimelineLabel* GameFlashSpriteLabel::FindOrCreate(uint32_t key) {
  if (GameFlashSpriteTimelineLabel* found = Find(key)) return found;
  for (int32_t i = 0; i < capacity_; ++i) {
    if (records_[i] == nullptr) {
      records_[i] = new (std::nothrow) GameFlashSpriteTimelineLabel(host_, key);
      return records_[i];
    }
  }
  return nullptr;
}
