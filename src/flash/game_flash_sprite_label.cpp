#include "flash/game_flash_sprite_label.h"

#include <new>

#include "flash/game_flash_override_setters.h"
#include "flash/game_flash_timeline_host.h"

namespace fo = flash_overrides;

GameFlashSpriteTimelineLabel::GameFlashSpriteTimelineLabel(GameFlashTimelineHost* host, uint32_t key)
    : host_(host), key_(key) {}

GameFlashSpriteTimelineLabel::~GameFlashSpriteTimelineLabel() = default;

void GameFlashSpriteTimelineLabel::SetVisible(bool visible) {
  visibility_ = visible ? (visibility_ | 1u) : (visibility_ & ~1u);
}
void GameFlashSpriteTimelineLabel::SetColor(float r, float g, float b, float a) { fo::SetColor(&params_, r, g, b, a); }
void GameFlashSpriteTimelineLabel::SetAlpha(float a) { fo::SetAlpha(&params_, a); }
void GameFlashSpriteTimelineLabel::SetPosition(float x, float y) { fo::SetPosition(&params_, x, y); }
void GameFlashSpriteTimelineLabel::SetScale(float x, float y) { fo::SetScale(&params_, x, y); }
void GameFlashSpriteTimelineLabel::SetRotation(float radians) { fo::SetRotation(&params_, radians); }
void GameFlashSpriteTimelineLabel::SetTexture(Kt2Texture* texture) { fo::SetTexture(&params_, texture); }
void GameFlashSpriteTimelineLabel::SetTextureIndex(int32_t index) {
  fo::SetTexture(&params_, host_ != nullptr ? host_->GetTextureEntry(index) : nullptr);
}
void GameFlashSpriteTimelineLabel::SetTextureSource(int32_t kind, int32_t index) {
  fo::SetTextureSource(&params_, kind, index);
}
void GameFlashSpriteTimelineLabel::SetTexCoords(float u0, float v0, float u1, float v1) {
  fo::SetTexCoords(&params_, u0, v0, u1, v1);
}
void GameFlashSpriteTimelineLabel::SetBlendType(int32_t type) { fo::SetBlendType(&params_, type); }
void GameFlashSpriteTimelineLabel::SetWriteAlpha(bool on) { fo::SetFlag(&params_, kGameFlashDrawWriteAlpha, on); }
void GameFlashSpriteTimelineLabel::SetGrayScale(bool on) { fo::SetFlag(&params_, kGameFlashDrawGrayScale, on); }
void GameFlashSpriteTimelineLabel::SetFilterFlag(bool on) { fo::SetFlag(&params_, kGameFlashDrawPointSample, on); }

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
