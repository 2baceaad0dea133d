// Sprite animations as key-frame tables: what the sprite shows after each
// logic frame (the animation step) and the window frame that runs its posts.
#include "flash/game_sprite_anime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "sprite_test_host.h"

namespace {

constexpr float kFall = 0.016344417f;

class GameSpriteAnimeTest : public SpriteTest {
 protected:
  // A sprite with an animation set up from `params` and started.
  GameSpriteAnime* Anime(const GameSpriteAnimeParams& params, int32_t in_3d = 0) {
    slot_ = manager_->Load(1, "shard", -1);
    sprite_ = manager_->GetSprite(slot_);
    sprite_->Set3D(in_3d);
    WindowFrame();
    GameSpriteAnime* anime = manager_->GetSpriteAnime(slot_);
    anime->active = 1;
    anime->Setup(&params);
    anime->Start();
    return anime;
  }
  // One logic frame and the window frame after it.
  void Frame() {
    manager_->UpdateAnimes();
    WindowFrame();
  }

  int32_t slot_ = -1;
  GameSprite* sprite_ = nullptr;
};

TEST_F(GameSpriteAnimeTest, MoveTurnsScalesAndStopsAtItsDuration) {
  GameSpriteAnimeParams params;
  params.position[0] = 100;
  params.position[1] = 200;
  params.velocity[0] = 2;
  params.velocity[1] = -1;
  params.rotation[2] = 350;
  params.rotation_velocity[2] = 5;
  params.scale_velocity[0] = 0.5f;
  params.duration = 4;
  GameSpriteAnime* anime = Anime(params);
  struct Key {
    int frame;
    float x, y, rotation_z, scale_x;
  };
  const Key keys[] = {{1, 102, 199, 355, 1.5f}, {2, 104, 198, 0, 2.0f},  // wrapped into [0, 360)
                      {4, 108, 196, 10, 3.0f},  {6, 108, 196, 10, 3.0f}};  // done after 4 frames
  int frame = 0;
  for (const Key& key : keys) {
    while (frame < key.frame) Frame(), ++frame;
    SCOPED_TRACE(frame);
    EXPECT_FLOAT_EQ(sprite_->position.x, key.x);
    EXPECT_FLOAT_EQ(sprite_->position.y, key.y);
    EXPECT_FLOAT_EQ(sprite_->rotation.z, key.rotation_z);
    EXPECT_FLOAT_EQ(sprite_->scale.x, key.scale_x);
    EXPECT_EQ(sprite_->position.w, 1.0f);
  }
  EXPECT_EQ(anime->done, 1);
  EXPECT_FLOAT_EQ(sprite_->alpha, 1.0f);

  // Looping starts again from the start values.
  anime->loop = 1;
  anime->Start();
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(sprite_->position.x, 100);
  EXPECT_EQ(anime->done, 0);
}

TEST_F(GameSpriteAnimeTest, GravityGrowsWithTheElapsedTime) {
  for (int32_t in_3d : {0, 1}) {
    SCOPED_TRACE(in_3d);
    GameSpriteAnimeParams params;
    params.position[1] = 0;
    GameSpriteAnime* anime = Anime(params, in_3d);
    anime->gravity = 1;
    // Each frame moves by the velocity from before that frame's growth.
    const float k = in_3d ? -kFall * 0.01f : kFall;
    const float keys[] = {0, 0, k, 4 * k, 10 * k};
    for (float y : keys) {
      Frame();
      EXPECT_NEAR(sprite_->position.y, y, 1e-6f);
    }
    manager_->DeleteSlot(slot_);
  }
}

TEST_F(GameSpriteAnimeTest, ShakeDiesAwayOverThirtyFrames) {
  GameSpriteAnimeParams params;
  params.position[0] = 500;
  params.position[1] = 300;
  GameSpriteAnime* anime = Anime(params);
  anime->StartShake();
  float largest = 0.0f;
  for (int t = 0; t < 30; ++t) {
    Frame();
    const float bound = (30.0f - float(t)) / 30.0f * 10.0f;
    const float dx = std::fabs(sprite_->position.x - 500), dy = std::fabs(sprite_->position.y - 300);
    EXPECT_LE(dx, bound + 1e-3f) << t;
    EXPECT_LE(dy, bound + 1e-3f) << t;
    largest = std::max(largest, std::max(dx, dy));
  }
  EXPECT_GT(largest, 0.0f);
  EXPECT_EQ(anime->shake_duration, 0.0f);
  Frame();
  EXPECT_EQ(sprite_->position.x, 500.0f);
  EXPECT_EQ(sprite_->position.y, 300.0f);

  // Jitter stays within its amplitude until switched off.
  anime->SetJitter(true);
  Frame();
  EXPECT_LE(std::fabs(sprite_->position.x - 500), 5.0f);
  anime->SetJitter(false);
  Frame();
  EXPECT_EQ(sprite_->position.x, 500.0f);
}

TEST_F(GameSpriteAnimeTest, EdgeGlintFlashesWhenSeenEdgeOn) {
  const float table[][2] = {{0, 0},    {60, 0}, {75, 0.5f}, {90, 1}, {105, 0.5f}, {120, 0},
                            {180, 0},  {255, 0.5f}, {270, 1}, {300, 0}, {359, 0}};
  for (const auto& row : table) EXPECT_NEAR(GameSpriteAnime::Glint(row[0]), row[1], 1e-5f) << row[0];

  GameSpriteAnimeParams params;
  params.rotation[1] = 60;
  params.rotation_velocity[1] = 15;
  GameSpriteAnime* anime = Anime(params);
  anime->edge_glint = 1;
  const float keys[] = {0.5f, 1.0f, 0.5f, 0.0f};  // y at 75, 90, 105, 120 degrees
  for (float glint : keys) {
    Frame();
    EXPECT_NEAR(sprite_->add_color[0], glint, 1e-5f);
    EXPECT_NEAR(sprite_->add_color[2], glint, 1e-5f);
    EXPECT_EQ(sprite_->add_color[3], 0.0f);
  }
}

TEST_F(GameSpriteAnimeTest, FadeOutAfterTheDurationThenRelease) {
  GameSpriteAnimeParams params;
  params.velocity[0] = 1;
  params.duration = 60;
  GameSpriteAnime* anime = Anime(params);
  anime->fade_out_when_done = 1;
  anime->release_when_done = 1;
  struct Key {
    int frame;
    float alpha;
    float x;
  };
  const Key keys[] = {{59, 1.0f, 960 + 59}, {60, 0.95f, 960 + 60}, {70, 0.45f, 960 + 70}, {78, 0.05f, 960 + 78}};
  int frame = 0;
  for (const Key& key : keys) {
    while (frame < key.frame) Frame(), ++frame;
    SCOPED_TRACE(frame);
    EXPECT_NEAR(sprite_->alpha, key.alpha, 1e-4f);
    EXPECT_FLOAT_EQ(sprite_->position.x, key.x);  // still moving while fading
    EXPECT_EQ(sprite_->released, 0);
  }
  Frame();  // the twentieth fade step reaches 0
  EXPECT_EQ(anime->done, 1);
  EXPECT_EQ(sprite_->released, 1);
  EXPECT_EQ(manager_->GetSlot(slot_)->release_requested, 1);
}

TEST_F(GameSpriteAnimeTest, FadeSpeedWorksWithoutDurationAndPauseHoldsEverything) {
  GameSpriteAnimeParams params;
  params.velocity[0] = 3;
  params.duration = 0;  // never moves, never ends
  params.fade_speed = -0.25f;
  GameSpriteAnime* anime = Anime(params);
  const float alphas[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
  for (float alpha : alphas) {
    Frame();
    EXPECT_FLOAT_EQ(sprite_->alpha, alpha);
    EXPECT_FLOAT_EQ(sprite_->position.x, alpha > 0 ? 960.0f : sprite_->position.x);
  }
  EXPECT_EQ(anime->done, 0);
  manager_->DeleteSlot(slot_);

  params.duration = 2;
  params.fade_speed = 0;
  anime = Anime(params);
  anime->fade_out_when_done = 1;
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(sprite_->alpha, 0.95f);
  sprite_->SetLayer(4);
  WindowFrame();
  manager_->SetLayerPaused(4, 1);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(sprite_->position.x, 966.0f);
  EXPECT_FLOAT_EQ(sprite_->alpha, 0.95f);
  manager_->SetLayerPaused(4, 0);
  Frame();
  EXPECT_FLOAT_EQ(sprite_->position.x, 969.0f);
  EXPECT_FLOAT_EQ(sprite_->alpha, 0.9f);
}

}  // namespace
