#include "flash/game_flash_sprite_timeline.h"

#include "flash/game_flash_sprite_label.h"
#include "flash/game_flash_timeline_host.h"
#include "kernel/string_hash.h"

GameFlashSpriteTimeline::GameFlashSpriteTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data)
    : GameFlashTimeline(host, data) {}

void GameFlashSpriteTimeline::Reset() {
  display_flags_ = 0;
  name_ = nullptr;
  name_hash_ = 0;
  GameFlashTimeline::Reset();
}

void GameFlashSpriteTimeline::Update() {
  if (host_ != nullptr) advance_amount_ = host_->GetAdvance();
  Advance();
  layer_.UpdateAll();
}

void GameFlashSpriteTimeline::Draw(KtPassNode*, const GameFlashDrawParams*, float) {}
void GameFlashSpriteTimeline::GetSize(float*, bool) {}
void GameFlashSpriteTimeline::RestartText() { layer_.RestartTextAll(); }
void GameFlashSpriteTimeline::SetScrollFitOnly(int32_t value) { layer_.SetScrollFitOnlyAll(value); }
void GameFlashSpriteTimeline::ComposeParams(GameFlashDrawParams*, const GameFlashDrawParams*) {}
void GameFlashSpriteTimeline::ApplyNamePrefix(const char*) {}

void GameFlashSpriteTimeline::Place(GameFlashTimeline* parent, const GameFlashMatrix* matrix,
                                    const GameFlashColorTransform* color, bool has_clip_depth, const char* name) {
  parent_ = parent;
  in_use_ = 1;
  if (matrix != nullptr) SetOwnMatrix(*matrix);
  if (color != nullptr) SetOwnColorTransform(*color);
  (void)has_clip_depth;
  display_flags_ |= 1u;
  name_ = name;
  name_hash_ = KtStringHash(name);
  state_ |= kStatePlaying;
}

GameFlashSpriteTimeline* GameFlashSpriteTimeline::FindChild(uint32_t hash) const { return layer_.FindSprite(hash); }
GameFlashSpriteTimeline* GameFlashSpriteTimeline::FindChildByName(const char* name) const {
  return layer_.FindSpriteByName(name);
}

void GameFlashSpriteTimeline::GetWorldPosition(float* xy) const { xy[0] = xy[1] = 0.0f; }
void GameFlashSpriteTimeline::GetWorldScale(float* xy) const { xy[0] = xy[1] = 1.0f; }
void GameFlashSpriteTimeline::GetWorldColor(float* rgba) const {
  for (int i = 0; i < 4; ++i) rgba[i] = 1.0f;
}
float GameFlashSpriteTimeline::GetWorldAlpha() const { return 1.0f; }

void GameFlashSpriteTimeline::SetVisible(bool visible) {
  display_flags_ = visible ? (display_flags_ | 1u) : (display_flags_ & ~1u);
  display_word2_ = visible ? (display_word2_ | 1u) : (display_word2_ & ~1u);
}
void GameFlashSpriteTimeline::SetColor(float, float, float, float) {}
void GameFlashSpriteTimeline::SetAlpha(float) {}
void GameFlashSpriteTimeline::SetPosition(float, float) {}
void GameFlashSpriteTimeline::SetScale(float, float) {}
void GameFlashSpriteTimeline::SetRotation(float) {}
void GameFlashSpriteTimeline::SetTexture(Kt2Texture*) {}
void GameFlashSpriteTimeline::SetTextureIndex(int32_t) {}
void GameFlashSpriteTimeline::SetTextureSource(int32_t, int32_t) {}
void GameFlashSpriteTimeline::SetTexCoords(float, float, float, float) {}
void GameFlashSpriteTimeline::SetBlendType(int32_t) {}
void GameFlashSpriteTimeline::SetWriteAlpha(bool) {}
void GameFlashSpriteTimeline::SetGrayScale(bool) {}
void GameFlashSpriteTimeline::SetFilterFlag(bool) {}
