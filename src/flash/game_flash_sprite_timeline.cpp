#include "flash/game_flash_sprite_timeline.h"

#include <algorithm>
#include <cstring>

#include "flash/game_flash_override_setters.h"
#include "flash/game_flash_sprite_label.h"
#include "flash/game_flash_timeline_host.h"
#include "kernel/string_hash.h"

namespace fo = flash_overrides;

namespace {

// What a child inherits of its parent's flags: image, colour override, the
// blend bits, masked, mask, write alpha, grey scale and point sampling.
constexpr uint32_t kInheritedFlags = 0x6FC11;

float Clamp02(float v) { return std::min(2.0f, std::max(0.0f, v)); }

}  // namespace

GameFlashSpriteTimeline::GameFlashSpriteTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data)
    : GameFlashTimeline(host, data) {}

void GameFlashSpriteTimeline::Reset() {
  display_flags_ = 0;
  name_ = nullptr;
  name_hash_ = 0;
  GameFlashTimeline::Reset();
}

void GameFlashSpriteTimeline::Update() {
  // Nested timelines step with the main timeline.
  if (host_ != nullptr) advance_amount_ = host_->GetAdvance();
  Advance();
  layer_.UpdateAll();
}

void GameFlashSpriteTimeline::Draw(KtPassNode* node, const GameFlashDrawParams* params, float sort_key) {
  if (!IsVisible()) return;  // hides everything below it too
  GameFlashDrawParams composed;
  ComposeParams(&composed, params);
  DrawChildren(node, &composed, sort_key);
}

void GameFlashSpriteTimeline::GetSize(float* size_xy, bool merge) {
  float scale[2];
  GetWorldScale(scale);
  float size[2] = {0.0f, 0.0f};
  layer_.GetSizeAll(size);
  size[0] *= scale[0];
  size[1] *= scale[1];
  if (merge) {
    size_xy[0] = std::max(size_xy[0], size[0]);
    size_xy[1] = std::max(size_xy[1], size[1]);
  } else {
    size_xy[0] = size[0];
    size_xy[1] = size[1];
  }
}

void GameFlashSpriteTimeline::RestartText() { layer_.RestartTextAll(); }
void GameFlashSpriteTimeline::SetScrollFitOnly(int32_t value) { layer_.SetScrollFitOnlyAll(value); }

void GameFlashSpriteTimeline::ComposeParams(GameFlashDrawParams* out, const GameFlashDrawParams* parent) {
  ApplyNamePrefix(name_);
  const GameFlashDrawParams& own = own_params_;
  *out = own;
  if (parent == nullptr) return;
  out->flags |= parent->flags & kInheritedFlags;
  float p[3][3];
  std::memcpy(p, parent->transform, sizeof p);
  if (parent->flags & kGameFlashDrawScaleOverride) {
    p[0][0] *= parent->scale[0];
    p[1][1] *= parent->scale[1];
  }
  // Row vectors: the child's transform first.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out->transform[i][j] = own.transform[i][0] * p[0][j] + own.transform[i][1] * p[1][j] + own.transform[i][2] * p[2][j];
    }
  }
  if (parent->flags & kGameFlashDrawPositionOffset) {
    // Added after every transform: neither scaled nor rotated.
    out->transform[2][0] += parent->offset[0];
    out->transform[2][1] += parent->offset[1];
  }
  for (int i = 0; i < 4; ++i) {
    if (parent->flags & kGameFlashDrawColorOverride) out->color_override[i] = own.color_override[i] * parent->color_override[i];
    out->color_multiply[i] = Clamp02(own.color_multiply[i] * parent->color_multiply[i]);
    out->color_add[i] = Clamp02(own.color_add[i] + parent->color_add[i]);
  }
  if (parent->flags & kGameFlashDrawTextureOverride) out->image = parent->image;
  out->ruby = parent->ruby;
  out->ruby_scale = parent->ruby_scale;
  if (parent->flags & kGameFlashDrawTextureSource) {
    out->texture_kind = parent->texture_kind;
    out->texture_index = parent->texture_index;
  }
}

void GameFlashSpriteTimeline::ApplyNamePrefix(const char* name) {
  if (name == nullptr || name[0] != '_') return;
  const size_t length = std::strlen(name);
  if (length < 3) return;
  uint32_t& flags = own_params_.flags;
  if (std::strncmp(name + 1, "a_", 2) == 0) {
    flags = (flags & ~(kGameFlashDrawBlendSubtract | kGameFlashDrawBlendAdd2)) | kGameFlashDrawBlendAdd;
  } else if (std::strncmp(name + 1, "m_", 2) == 0) {
    flags = (flags & ~(kGameFlashDrawBlendAdd | kGameFlashDrawBlendSubtract)) | kGameFlashDrawBlendAdd2;
  }
  if (length > 3 && std::strncmp(name + 1, "ca_", 3) == 0) flags |= kGameFlashDrawAlphaClear;
}

void GameFlashSpriteTimeline::Place(GameFlashTimeline* parent, const GameFlashMatrix* matrix,
                                    const GameFlashColorTransform* color, bool has_clip_depth, const char* name) {
  parent_ = parent;
  in_use_ = 1;
  if (matrix != nullptr) SetOwnMatrix(*matrix);
  if (color != nullptr) SetOwnColorTransform(*color);
  if (has_clip_depth) own_params_.flags |= kGameFlashDrawIsMask;
  display_flags_ |= 1u;
  name_ = name;
  name_hash_ = KtStringHash(name);
  // Changes made to this name before the placement apply again.
  GameFlashSpriteLabel* table = host_ != nullptr ? host_->GetOverrideTable() : nullptr;
  if (GameFlashSpriteTimelineLabel* record = table != nullptr ? table->Find(name_hash_) : nullptr) {
    fo::ApplyRecord(&own_params_, record->GetParams());
    display_flags_ = record->GetVisibilityWord();
    if (record->GetRestartText()) RestartText();
    SetScrollFitOnly(record->GetScrollValue());
    record->ClearRestartText();  // a restart applies to the next placement only
  }
  state_ |= kStatePlaying;
}

GameFlashSpriteTimeline* GameFlashSpriteTimeline::FindChild(uint32_t hash) const { return layer_.FindSprite(hash); }
GameFlashSpriteTimeline* GameFlashSpriteTimeline::FindChildByName(const char* name) const {
  return layer_.FindSpriteByName(name);
}

namespace {

// The nodes a world query visits: the parent up to the root, then the sprite.
template <typename Visit>
void VisitNodes(const GameFlashSpriteTimeline* sprite, Visit visit) {
  for (const GameFlashLayerObject* node = sprite->GetParent(); node != nullptr; node = node->GetParent()) {
    visit(node->OwnParams());
  }
  visit(sprite->OwnParams());
}

}  // namespace

void GameFlashSpriteTimeline::GetWorldPosition(float* xy) const {
  xy[0] = xy[1] = 0.0f;
  VisitNodes(this, [xy](const GameFlashDrawParams& p) {
    xy[0] += p.transform[2][0];
    xy[1] += p.transform[2][1];
    if (p.flags & kGameFlashDrawPositionOffset) {
      xy[0] += p.offset[0];
      xy[1] += p.offset[1];
    }
  });
}

void GameFlashSpriteTimeline::GetWorldScale(float* xy) const {
  xy[0] = xy[1] = 1.0f;
  VisitNodes(this, [xy](const GameFlashDrawParams& p) {
    xy[0] *= p.transform[0][0];
    xy[1] *= p.transform[1][1];
    if (p.flags & kGameFlashDrawScaleOverride) {
      xy[0] *= p.scale[0];
      xy[1] *= p.scale[1];
    }
  });
}

void GameFlashSpriteTimeline::GetWorldColor(float* rgba) const {
  for (int i = 0; i < 4; ++i) rgba[i] = 1.0f;
  VisitNodes(this, [rgba](const GameFlashDrawParams& p) {
    for (int i = 0; i < 4; ++i) {
      rgba[i] = rgba[i] * p.color_multiply[i] + p.color_add[i];
      if (p.flags & kGameFlashDrawColorOverride) rgba[i] *= p.color_override[i];
    }
  });
  for (int i = 0; i < 4; ++i) rgba[i] = Clamp02(rgba[i]);
}

float GameFlashSpriteTimeline::GetWorldAlpha() const {
  float rgba[4];
  GetWorldColor(rgba);
  return rgba[3];
}

void GameFlashSpriteTimeline::SetVisible(bool visible) {
  display_flags_ = visible ? (display_flags_ | 1u) : (display_flags_ & ~1u);
}
void GameFlashSpriteTimeline::SetColor(float r, float g, float b, float a) { fo::SetColor(&own_params_, r, g, b, a); }
void GameFlashSpriteTimeline::SetAlpha(float a) { fo::SetAlpha(&own_params_, a); }
void GameFlashSpriteTimeline::SetPosition(float x, float y) { fo::SetPosition(&own_params_, x, y); }
void GameFlashSpriteTimeline::SetScale(float x, float y) { fo::SetScale(&own_params_, x, y); }
void GameFlashSpriteTimeline::SetRotation(float radians) { fo::SetRotation(&own_params_, radians); }
void GameFlashSpriteTimeline::SetTexture(Kt2Texture* texture) { fo::SetTexture(&own_params_, texture); }
void GameFlashSpriteTimeline::SetTextureIndex(int32_t index) {
  fo::SetTexture(&own_params_, host_ != nullptr ? host_->GetTextureEntry(index) : nullptr);
}
void GameFlashSpriteTimeline::SetTextureSource(int32_t kind, int32_t index) {
  fo::SetTextureSource(&own_params_, kind, index);
}
void GameFlashSpriteTimeline::SetTexCoords(float u0, float v0, float u1, float v1) {
  fo::SetTexCoords(&own_params_, u0, v0, u1, v1);
}
void GameFlashSpriteTimeline::SetBlendType(int32_t type) { fo::SetBlendType(&own_params_, type); }
void GameFlashSpriteTimeline::SetWriteAlpha(bool on) { fo::SetFlag(&own_params_, kGameFlashDrawWriteAlpha, on); }
void GameFlashSpriteTimeline::SetGrayScale(bool on) { fo::SetFlag(&own_params_, kGameFlashDrawGrayScale, on); }
void GameFlashSpriteTimeline::SetFilterFlag(bool on) { fo::SetFlag(&own_params_, kGameFlashDrawPointSample, on); }
