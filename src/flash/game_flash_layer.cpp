#include "flash/game_flash_layer.h"

#include <new>

#include "formats/game_flash_format.h"
#include "flash/game_flash_sprite.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_timeline_host.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

GameFlashLayerObject::GameFlashLayerObject() = default;
GameFlashLayerObject::~GameFlashLayerObject() = default;

void GameFlashLayerObject::Reset() {
  parent_ = nullptr;
  in_use_ = 0;
  own_params_.Reset();
}

void GameFlashLayerObject::Draw(KtPassNode*, const GameFlashDrawParams*, float) {}
void GameFlashLayerObject::GetSize(float*, bool) {}
void GameFlashLayerObject::SetScrollFitOnly(int32_t) {}
void GameFlashLayerObject::SetOwnMatrix(const GameFlashMatrix& matrix) { own_params_.SetTransform(&matrix.m[0][0]); }

void GameFlashLayerObject::SetOwnColorTransform(const GameFlashColorTransform& color) {
  own_params_.SetColorTransform(color.multiply);
}

GameFlashLayer::GameFlashLayer(GameFlashTimelineHost* host, uint16_t count) : host_(host), count_(count) {}

GameFlashLayer::~GameFlashLayer() {
  RemoveAll();
  delete[] entries_;
}

GameFlashDepthEntry* GameFlashLayer::EnsureEntries() {
  if (entries_ == nullptr && count_ != 0) {
    entries_ = new (std::nothrow) GameFlashDepthEntry[count_];
    if (entries_ == nullptr) KtLog(KtLogLevel::kWarning, "flash: no memory for a depth table of %u depths", count_);
  }
  return entries_;
}

const GameFlashDepthEntry* GameFlashLayer::GetEntry(uint16_t depth_index) const {
  return entries_ != nullptr && depth_index < count_ ? &entries_[depth_index] : nullptr;
}

namespace {

void ReleaseObject(GameFlashLayerObject** slot) {
  GameFlashLayerObject* object = *slot;
  *slot = nullptr;
  if (object != nullptr) object->Reset();
}

void ReleaseSprite(GameFlashSpriteTimeline** slot) {
  GameFlashSpriteTimeline* sprite = *slot;
  *slot = nullptr;
  if (sprite != nullptr) sprite->Reset();
}

// A new object's own parameters take the placing tag's transforms (identity
// when absent), whatever its repository did with them.
void TakeTransforms(GameFlashLayerObject* object, const GameFlashMatrix* matrix, const GameFlashColorTransform* color) {
  if (object == nullptr) return;
  object->SetOwnMatrix(matrix != nullptr ? *matrix : GameFlashMatrix());
  object->SetOwnColorTransform(color != nullptr ? *color : GameFlashColorTransform());
}

}  // namespace

GameFlashLayerObject* GameFlashLayer::PlaceObject(bool text, GameFlashTimeline* timeline, uint16_t depth_index,
                                                  uint16_t character_id, const GameFlashMatrix* matrix,
                                                  const GameFlashColorTransform* color, uint16_t clip_depth,
                                                  const char* name) {
  if (depth_index >= count_ || EnsureEntries() == nullptr) return nullptr;
  GameFlashDepthEntry& entry = entries_[depth_index];
  GameFlashLayerObject*& object = text ? entry.text : entry.shape;
  ReleaseObject(&object);
  entry.clip_depth = clip_depth;
  if (host_ == nullptr) return nullptr;
  object = text ? host_->CreateTextObject(timeline, name, character_id, matrix, color, clip_depth != 0)
                : host_->CreateShapeObject(timeline, name, character_id, matrix, color, clip_depth != 0);
  TakeTransforms(object, matrix, color);
  return object;
}

GameFlashLayerObject* GameFlashLayer::PlaceShape(GameFlashTimeline* timeline, uint16_t depth_index,
                                                 uint16_t character_id, const GameFlashMatrix* matrix,
                                                 const GameFlashColorTransform* color, uint16_t clip_depth,
                                                 const char* name) {
  return PlaceObject(false, timeline, depth_index, character_id, matrix, color, clip_depth, name);
}

GameFlashLayerObject* GameFlashLayer::PlaceText(GameFlashTimeline* timeline, uint16_t depth_index,
                                                uint16_t character_id, const GameFlashMatrix* matrix,
                                                const GameFlashColorTransform* color, uint16_t clip_depth,
                                                const char* name) {
  return PlaceObject(true, timeline, depth_index, character_id, matrix, color, clip_depth, name);
}

GameFlashSpriteTimeline* GameFlashLayer::PlaceSprite(GameFlashTimeline* timeline, uint16_t depth_index,
                                                     uint16_t character_id, const GameFlashMatrix* matrix,
                                                     const GameFlashColorTransform* color, uint16_t clip_depth,
                                                     const char* name) {
  if (depth_index >= count_ || EnsureEntries() == nullptr) return nullptr;
  GameFlashDepthEntry& entry = entries_[depth_index];
  ReleaseSprite(&entry.sprite);
  entry.clip_depth = clip_depth;
  GameFlashSprite* pool = host_ != nullptr ? host_->GetSpritePool() : nullptr;
  if (pool == nullptr) return nullptr;
  entry.sprite = pool->PlaceInstance(timeline, character_id, matrix, color, clip_depth != 0, name);
  return entry.sprite;
}

void GameFlashLayer::MoveDepth(uint16_t depth_index, const GameFlashMatrix* matrix,
                               const GameFlashColorTransform* color) {
  if (entries_ == nullptr || depth_index >= count_) return;
  GameFlashDepthEntry& entry = entries_[depth_index];
  GameFlashLayerObject* objects[3] = {entry.shape, entry.text, entry.sprite};
  for (GameFlashLayerObject* object : objects) {
    if (object == nullptr) continue;
    if (matrix != nullptr) object->SetOwnMatrix(*matrix);
    if (color != nullptr) object->SetOwnColorTransform(*color);
  }
}

void GameFlashLayer::RemoveDepth(uint16_t depth_index) {
  if (entries_ == nullptr || depth_index >= count_) return;
  GameFlashDepthEntry& entry = entries_[depth_index];
  entry.clip_depth = 0;
  ReleaseObject(&entry.shape);
  ReleaseObject(&entry.text);
  ReleaseSprite(&entry.sprite);
}

void GameFlashLayer::RemoveKind(uint16_t depth_index, uint8_t kind) {
  if (entries_ == nullptr || depth_index >= count_) return;
  GameFlashDepthEntry& entry = entries_[depth_index];
  switch (kind) {
    case flash_format::kKindShape: return ReleaseObject(&entry.shape);
    case flash_format::kKindText: return ReleaseObject(&entry.text);
    case flash_format::kKindSprite: return ReleaseSprite(&entry.sprite);
    default: return;
  }
}

void GameFlashLayer::RemoveAll() {
  if (entries_ == nullptr) return;
  for (uint16_t d = 0; d < count_; ++d) RemoveDepth(d);
}

void GameFlashLayer::UpdateAll() {
  if (entries_ == nullptr) return;
  for (uint16_t d = 0; d < count_; ++d) {
    // Re-read each slot: an update may run tags that change this table's entries.
    if (entries_[d].shape != nullptr) entries_[d].shape->Update();
    if (entries_[d].text != nullptr) entries_[d].text->Update();
    if (entries_[d].sprite != nullptr) entries_[d].sprite->Update();
  }
}

void GameFlashLayer::RestartTextAll() {
  if (entries_ == nullptr) return;
  for (uint16_t d = 0; d < count_; ++d) {
    if (entries_[d].shape != nullptr) entries_[d].shape->RestartText();
    if (entries_[d].text != nullptr) entries_[d].text->RestartText();
    if (entries_[d].sprite != nullptr) entries_[d].sprite->RestartText();
  }
}

void GameFlashLayer::SetScrollFitOnlyAll(int32_t value) {
  if (entries_ == nullptr) return;
  for (uint16_t d = 0; d < count_; ++d) {
    if (entries_[d].shape != nullptr) entries_[d].shape->SetScrollFitOnly(value);
    if (entries_[d].text != nullptr) entries_[d].text->SetScrollFitOnly(value);
    if (entries_[d].sprite != nullptr) entries_[d].sprite->SetScrollFitOnly(value);
  }
}

void GameFlashLayer::GetSizeAll(float* size_xy) {
  if (entries_ == nullptr) return;
  for (uint16_t d = 0; d < count_; ++d) {
    if (entries_[d].shape != nullptr) entries_[d].shape->GetSize(size_xy, true);
    if (entries_[d].text != nullptr) entries_[d].text->GetSize(size_xy, true);
    if (entries_[d].sprite != nullptr) entries_[d].sprite->GetSize(size_xy, true);
  }
}

GameFlashSpriteTimeline* GameFlashLayer::FindSprite(uint32_t name_hash) const {
  if (entries_ == nullptr) return nullptr;
  for (uint16_t d = 0; d < count_; ++d) {
    if (entries_[d].sprite != nullptr && entries_[d].sprite->HasName(name_hash)) return entries_[d].sprite;
  }
  return nullptr;
}

GameFlashSpriteTimeline* GameFlashLayer::FindSpriteByName(const char* name) const {
  return FindSprite(KtStringHash(name));
}

void GameFlashLayer::Draw(KtPassNode* node, const GameFlashDrawParams* params, float sort_key) {
  if (entries_ == nullptr) return;
  uint32_t mask_end = 0;
  GameFlashDrawParams masked;
  for (uint16_t d = 0; d < count_; ++d) {
    const GameFlashDepthEntry& entry = entries_[d];
    const GameFlashDrawParams* use = params;
    if (entry.clip_depth != 0) {
      // The mask itself; its own mask bit makes it write the mask.
      mask_end = entry.clip_depth;
    } else if (d < mask_end) {
      // Index d holds flash depth d + 1: under a mask up to and including its clip depth.
      masked = params != nullptr ? *params : GameFlashDrawParams();
      masked.flags |= kGameFlashDrawUnderMask;
      use = &masked;
    } else {
      mask_end = 0;
    }
    if (entry.shape != nullptr) entry.shape->Draw(node, use, sort_key);
    if (entry.text != nullptr) entry.text->Draw(node, use, sort_key);
    if (entry.sprite != nullptr) entry.sprite->Draw(node, use, sort_key);
  }
}
