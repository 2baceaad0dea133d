// A shattered character's triangle as a 2D sprite: made from the glyph
// texture in vertex mode with the font shader, its three vertices, texture
// coordinates and colours posted for the next window frame, and its motion
// started with the piece's values; it fades out at the end of its life and
// releases its own slot. Without a texture or a free slot nothing is made.
#include <gtest/gtest.h>

#include "flash/flash_font_sprite_effects.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_anime.h"
#include "sprite_test_host.h"

namespace {

using FlashFontBreakTest = SpriteTest;

FontBreakPiece Piece(Kt2Texture* texture) {
  FontBreakPiece piece{};
  piece.texture = texture;
  piece.center[0] = 400.0f, piece.center[1] = 300.0f, piece.center[2] = 0.0f;
  const float vertices[3][2] = {{-10.0f, -12.0f}, {10.0f, -12.0f}, {-10.0f, 24.0f}};
  const float uv[3][2] = {{0.5f, 0.25f}, {0.25f, 0.25f}, {0.5f, 0.0f}};
  for (int32_t i = 0; i < 3; ++i) {
    piece.vertices[i][0] = vertices[i][0], piece.vertices[i][1] = vertices[i][1];
    piece.uv[i][0] = uv[i][0], piece.uv[i][1] = uv[i][1];
  }
  piece.colors[0] = 0xFF0000FFu, piece.colors[1] = 0xFF00FF00u, piece.colors[2] = 0x80FF0000u;
  piece.priority = 7, piece.layer = 3;
  piece.velocity[0] = 2.0f, piece.velocity[1] = -1.5f;
  piece.rotation_speed[0] = 1.0f, piece.rotation_speed[1] = -2.0f, piece.rotation_speed[2] = 3.5f;
  piece.scale_speed[0] = piece.scale_speed[1] = 0.02f;
  piece.life = 12;
  piece.gravity = 1;
  return piece;
}

TEST_F(FlashFontBreakTest, APieceIsATriangleSpriteWithItsMotionStarted) {
  Kt2Texture* glyphs = MakeTexture(0xFFFFFFFFu);
  const FontBreakPiece piece = Piece(glyphs);
  FlashFontSpriteEffects::Get()->BreakPiece(piece);
  ASSERT_EQ(manager_->GetLiveCount(), 1);
  GameSprite* sprite = manager_->GetSprite(0);
  ASSERT_NE(sprite, nullptr);
  EXPECT_STREQ(sprite->name, FlashFontSpriteEffects::kPieceName);
  EXPECT_EQ(sprite->triangle_mode, 0) << "posted";
  WindowFrame();
  EXPECT_EQ(sprite->triangle_mode, 1);
  EXPECT_EQ(sprite->font_shader, 1);
  EXPECT_EQ(sprite->own_texture, glyphs);
  EXPECT_EQ(sprite->layer, 3);
  EXPECT_EQ(sprite->priority, 7);
  EXPECT_EQ(sprite->visible, 1);
  const float colors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 128.0f / 255.0f}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(sprite->vertices[i][0], piece.vertices[i][0]);
    EXPECT_FLOAT_EQ(sprite->vertices[i][1], piece.vertices[i][1]);
    EXPECT_FLOAT_EQ(sprite->uv[i][0], piece.uv[i][0]);
    EXPECT_FLOAT_EQ(sprite->uv[i][1], piece.uv[i][1]);
    for (int32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(sprite->colors[i][c], colors[i][c]) << c;
  }

  const GameSpriteAnime* anime = manager_->GetSpriteAnime(0);
  ASSERT_NE(anime, nullptr);
  EXPECT_EQ(anime->active, 1);
  EXPECT_EQ(anime->running, 1);
  EXPECT_EQ(anime->gravity, 1);
  EXPECT_EQ(anime->release_when_done, 1);
  EXPECT_EQ(anime->fade_out_when_done, 1);
  EXPECT_EQ(anime->duration, 12);
  EXPECT_FLOAT_EQ(anime->start.position[0], 400.0f);
  EXPECT_FLOAT_EQ(anime->start.velocity[0], 2.0f);
  EXPECT_FLOAT_EQ(anime->start.velocity[1], -1.5f);
  EXPECT_FLOAT_EQ(anime->start.rotation_velocity[2], 3.5f);
  EXPECT_FLOAT_EQ(anime->start.scale_velocity[1], 0.02f);
  EXPECT_FLOAT_EQ(anime->start.scale_velocity[2], 0.0f);
  EXPECT_FLOAT_EQ(anime->start.start_fade, 1.0f);
  EXPECT_FLOAT_EQ(anime->start.fade_speed, 0.0f);

  // It flies away, fades out after its life and frees its slot.
  for (int32_t frame = 0; frame < 200 && manager_->GetLiveCount() > 0; ++frame) {
    manager_->UpdateAnimes();
    WindowFrame();
    if (frame == 3) {
      EXPECT_GT(sprite->position.x, 400.0f);
    }
  }
  EXPECT_EQ(manager_->GetLiveCount(), 0);
}

TEST_F(FlashFontBreakTest, NoTextureOrNoFreeSlotMakesNothing) {
  FlashFontSpriteEffects::Get()->BreakPiece(Piece(nullptr));
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  while (manager_->FindFreeSlot() != -1) ASSERT_NE(manager_->Load(0, "fill", -1), -1);
  FlashFontSpriteEffects::Get()->BreakPiece(Piece(MakeTexture(0xFFFFFFFFu)));
  EXPECT_EQ(manager_->GetLiveCount(), GameSpriteManager::kSlotCount);
  GameSpriteManager::Destroy();
  manager_ = nullptr;
  FlashFontSpriteEffects::Get()->BreakPiece(Piece(MakeTexture(0xFFFFFFFFu)));  // no manager: nothing
  manager_ = GameSpriteManager::Create();
}

}  // namespace
