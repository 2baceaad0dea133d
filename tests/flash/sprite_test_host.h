#pragma once
// The sprite manager on the null GPU with a holding poster: the test plays
// the logic thread, and WindowFrame() the window thread's frame (the posted
// commands, then the manager's update).
#include <string>
#include <vector>

#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "flash_draw_fixture.h"
#include "support/holding_poster.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

class SpriteTest : public FlashDrawFixture {
 protected:
  void SetUp() override {
    FlashDrawFixture::SetUp();
    KtSetWindowCommandPoster(&poster_);
    manager_ = GameSpriteManager::Create();
  }
  void TearDown() override {
    GameSpriteManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
    FlashDrawFixture::TearDown();
  }

  void WindowFrame() {
    poster_.RunAll();
    manager_->Update();
  }

  // A sprite of `width` x `height` pixels at (x, y), ready to draw after one window frame.
  GameSprite* Sprite(Kt2Texture* texture, float width, float height, float x = 0.0f, float y = 0.0f) {
    const int32_t slot = texture != nullptr ? manager_->CreateFromTexture(texture, 0, "test", -1)
                                            : manager_->Load(0, "test", -1);
    GameSprite* sprite = manager_->GetSprite(slot);
    if (sprite == nullptr) return nullptr;
    sprite->SetSize(width, height);
    sprite->SetUV(1, 1.0f, 1.0f);
    sprite->SetPosition(x, y);
    return sprite;
  }

  // A resource container holding one RGBA texture of one colour.
  static SrdImages TextureFile(const std::string& name, uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(rgba >> (8 * (i % 4)));
    SrdTexture texture;
    std::string error;
    EXPECT_TRUE(BuildSrdTexture(name, pixels.data(), width, height, SrdTextureEncoding::kRgba8, false, &texture, &error))
        << error;
    SrdWriter writer;
    EXPECT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
    SrdImages images;
    EXPECT_TRUE(writer.Finish(&images, &error)) << error;
    return images;
  }

  q7test::HoldingPoster poster_;
  GameSpriteManager* manager_ = nullptr;
};
