#include "trial_minigames/game_theory_arming_sprites.h"

#include <algorithm>

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"

namespace {

constexpr int32_t kCamera = 0;
constexpr int32_t kAnchorCentre = 4;
constexpr int32_t kLinesCentred = 1;
constexpr int32_t kMaxStyles = 128;

}  // namespace

int32_t GameTheoryArmingSprites::Create(const char16_t* text, uint8_t style, uint8_t font, int32_t priority) {
  if (manager_ == nullptr || text == nullptr) return -1;
  const int32_t sprite = manager_->CreateStyled(text, style, font, -1, 0, "TheoryArming", -1);
  GameFontSprite* s = manager_->GetSprite(sprite);
  if (s == nullptr) return -1;
  s->SetVisible(0);
  s->SetCamera(kCamera);
  s->SetPriority(priority);
  s->SetAnchor(kAnchorCentre);
  s->SetLineAlign(kLinesCentred);
  return sprite;
}

void GameTheoryArmingSprites::SetCharStyles(int32_t sprite, const uint8_t* styles, int32_t count) {
  GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr;
  if (s == nullptr || styles == nullptr || count <= 0) return;
  // The sprite reads one style for each of its characters: a short list
  // repeats its last entry rather than being read past its end.
  uint8_t all[kMaxStyles];
  for (int32_t i = 0; i < kMaxStyles; ++i) all[i] = styles[std::min(i, count - 1)];
  if (s->text_length > kMaxStyles) return;
  s->SetColorStyleArray(all);
}

void GameTheoryArmingSprites::Place(int32_t sprite, float x, float y, float rotation, float scale) {
  GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr;
  if (s == nullptr) return;
  s->SetDraw3D(0);
  s->SetPosition(x, y);
  s->SetRotation(rotation);
  s->SetScale(scale);
}

void GameTheoryArmingSprites::Place3d(int32_t sprite, const float (&position)[3], const float (&rotation)[3],
                                      const float (&scale)[3]) {
  GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr;
  if (s == nullptr) return;
  s->SetDraw3D(1);
  s->SetViewSpace(1);
  s->SetDepthTest(0);
  s->SetPosition3(position[0], position[1], position[2]);
  s->SetRotation3(rotation[0], rotation[1], rotation[2]);
  s->SetScale3(scale[0], scale[1], scale[2]);
}

void GameTheoryArmingSprites::SetSolid(int32_t sprite, float edge_scale, float depth) {
  GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr;
  if (s == nullptr) return;
  s->SetEdgeScale(edge_scale);
  s->SetExtrude(1);
  s->SetExtrudeDepth(depth);
}

void GameTheoryArmingSprites::SetAlpha(int32_t sprite, float alpha) {
  if (GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr) s->SetAlpha(alpha);
}

void GameTheoryArmingSprites::SetCharScale(int32_t sprite, float scale) {
  // The sentence is on the screen: the window thread lays it out again.
  if (GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr) s->PostCharScale(scale);
}

void GameTheoryArmingSprites::SetVisible(int32_t sprite, bool visible) {
  if (GameFontSprite* s = manager_ != nullptr ? manager_->GetSprite(sprite) : nullptr) s->SetVisible(visible ? 1 : 0);
}

void GameTheoryArmingSprites::Break(int32_t sprite, int32_t priority, int32_t layer, float force, int32_t frames) {
  if (manager_ == nullptr || manager_->GetSprite(sprite) == nullptr) return;
  manager_->BreakText(sprite, priority, layer, nullptr, force, frames, 1);
}

void GameTheoryArmingSprites::Release(int32_t sprite) {
  if (manager_ != nullptr && manager_->GetSprite(sprite) != nullptr) manager_->Release(sprite);
}
