#include "flash/game_flash_sprite.h"

#include <new>

#include "flash/game_flash_resource.h"

GameFlashSprite::GameFlashSprite(GameFlashTimelineHost* host) : host_(host) {}

GameFlashSprite::~GameFlashSprite() {
  // Instances first empty their depth tables (which hand placed instances
  // back here), then all are deleted.
  for (uint32_t i = 0; i < count_; ++i) instances_[i]->GetLayer().RemoveAll();
  for (uint32_t i = 0; i < count_; ++i) delete instances_[i];
  delete[] instances_;
}

bool GameFlashSprite::Build(const GameFlashResource* resource) {
  const GameFlashPlaceDatabase* places = resource->GetPlaceDatabase();
  const GameFlashSpriteDatabase* sprites = resource->GetSpriteDatabase();
  const uint32_t count = places != nullptr ? places->GetCount() : 0;
  if (count == 0 || sprites == nullptr) return true;
  instances_ = new (std::nothrow) GameFlashSpriteTimeline*[count]();
  if (instances_ == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const GameFlashTimelineData* data = sprites->GetTimeline(places->GetPlace(i)->GetSpriteIndex());
    GameFlashSpriteTimeline* instance = new (std::nothrow) GameFlashSpriteTimeline(host_, data);
    if (instance == nullptr) return false;
    instances_[count_++] = instance;
  }
  return true;
}

GameFlashSpriteTimeline* GameFlashSprite::TakeInstance(uint32_t character_id) {
  for (uint32_t i = 0; i < count_; ++i) {
    GameFlashSpriteTimeline* instance = instances_[i];
    if (!instance->IsInUse() && instance->GetData()->GetCharacterId() == character_id) {
      instance->Reset();
      return instance;
    }
  }
  return nullptr;
}

GameFlashSpriteTimeline* GameFlashSprite::PlaceInstance(GameFlashTimeline* parent, uint32_t character_id,
                                                        const GameFlashMatrix* matrix,
                                                        const GameFlashColorTransform* color, bool has_clip_depth,
                                                        const char* name) {
  GameFlashSpriteTimeline* instance = TakeInstance(character_id);
  if (instance != nullptr) instance->Place(parent, matrix, color, has_clip_depth, name);
  return instance;
}

void GameFlashSprite::ClearActionBits() {
  for (uint32_t i = 0; i < count_; ++i) instances_[i]->ClearActionBits();
}

GameFlashSpriteTimeline* GameFlashSprite::FindByName(uint32_t hash) const {
  for (uint32_t i = 0; i < count_; ++i) {
    if (instances_[i]->HasName(hash)) return instances_[i];
  }
  return nullptr;
}

GameFlashSpriteTimeline* GameFlashSprite::FindNested(uint32_t hash1, uint32_t hash2) const {
  GameFlashSpriteTimeline* outer = FindByName(hash1);
  return outer != nullptr ? outer->GetLayer().FindSprite(hash2) : nullptr;
}
