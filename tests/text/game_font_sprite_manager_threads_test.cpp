// The font sprite manager driven from two threads at once, as the game drives
// it: the logic thread creates font sprites, releases them, sets them and
// steps their animations, while the window thread runs the posted commands,
// the update that frees released slots, and the screen composition's reads.
// (Run under the thread sanitizer, this is the race check.)
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "support/font_fixture.h"
#include "support/threaded_poster.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"

namespace {

class FontSpriteManagerThreadsTest : public ::testing::Test {
 protected:
  FontSpriteManagerThreadsTest() : font_(0, q7test::FontFixtureGrid(u"ABC", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    KtSetWindowCommandPoster(&threaded_);
    manager_ = GameFontSpriteManager::Create();
  }
  void TearDown() override {
    GameFontSpriteManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }

  // A visible, hit-testable sprite at (100, 200) with its first frame drawn:
  // A covers 100-120 x 200-246, B 120-140.
  GameFontSprite* MakeDrawnSprite(const char16_t* text, const uint8_t* styles, const char* name, int32_t* slot,
                                  int32_t with_anime = 0) {
    *slot = manager_->Create(text, styles, -1, with_anime, name, -1);
    if (*slot < 0) return nullptr;
    GameFontSprite* sprite = manager_->GetSprite(*slot);
    sprite->SetVisible(1);
    sprite->SetHitTestEnable(1);
    sprite->SetAnchor(0);
    sprite->SetPosition(100.0f, 200.0f);
    threaded_.RunAll();
    sprite->Prepare2D();
    return sprite;
  }

  // The window thread, once `start` lets it: `frames` frames of the posted
  // commands (and the manager's update when asked), the glyphs built again.
  std::thread RunWindowFrames(std::latch& start, int32_t frames, GameFontSprite* sprite, bool update) {
    return std::thread([this, &start, frames, sprite, update] {
      start.arrive_and_wait();
      for (int32_t frame = 0; frame < frames; ++frame) {
        threaded_.RunAll();
        if (update) manager_->Update();
        sprite->Prepare2D();
      }
    });
  }

  q7test::FontFixture font_;
  q7test::ThreadedPoster threaded_;
  GameFontSpriteManager* manager_ = nullptr;
};

TEST_F(FontSpriteManagerThreadsTest, SpritesCreatedAndReleasedWhileTheWindowThreadFreesThem) {
  constexpr int32_t kSlots = 16;
  constexpr int32_t kFrames = 300;
  std::latch start(2);  // both threads' frames overlap from the first
  // The game's logic never touches a sprite after releasing it: the window
  // thread may free it any pass later (here it runs unpaced, many passes a
  // logic frame).
  bool released[kSlots] = {};

  std::thread window_thread([&] {
    start.arrive_and_wait();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      threaded_.RunAll();
      manager_->Update();
      for (int32_t slot = 0; slot < kSlots; ++slot) manager_->GetSprite(slot);
    }
  });
  start.arrive_and_wait();
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      switch ((frame + slot) % 4) {
        case 0:  // into a slot the window thread has freed (creating into a taken one keeps its sprite)
          if (manager_->GetSprite(slot) == nullptr && manager_->Create(u"AB", nullptr, -1, 1, "t", slot) == slot)
            released[slot] = false;
          break;
        case 1:
          manager_->Release(slot);
          released[slot] = true;
          break;
        case 2:
          if (released[slot]) break;
          if (GameFontSprite* sprite = manager_->GetSprite(slot)) sprite->SetPriority(frame);
          break;
        default:
          manager_->IsAllFinished();
          break;
      }
    }
    manager_->UpdateAnimes();
  }
  window_thread.join();

  // Every slot released and freed on the sixth pass: none left, none counted twice.
  manager_->ReleaseAll();
  for (int32_t i = 0; i < 7; ++i) {
    threaded_.RunAll();
    manager_->Update();
  }
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_EQ(manager_->FindFreeSlot(), 0);
}

// The logic thread aims at a sprite while the window thread runs the posted
// setters and draws it (its layout and glyph quads built again every frame):
// the hit tests read only what a draw handed over, never the records the draw
// is writing. The sprite stays where it is, so every aim lands on the same glyph.
TEST_F(FontSpriteManagerThreadsTest, HitTestsWhileTheWindowThreadDrawsTheSprite) {
  constexpr int32_t kFrames = 300;
  const uint8_t styles[] = {3, 28};
  int32_t slot = -1;
  GameFontSprite* sprite = MakeDrawnSprite(u"AB", styles, "aim", &slot);
  ASSERT_NE(sprite, nullptr);

  std::latch start(2);
  std::thread window_thread = RunWindowFrames(start, kFrames, sprite, true);
  start.arrive_and_wait();
  const float on_a[2] = {110.0f, 223.0f}, near_b[2] = {131.0f, 223.0f};
  const float across_start[2] = {60.0f, 223.0f}, across_end[2] = {160.0f, 223.0f};
  std::vector<int32_t> misses;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    // The animation posts the placement every logic frame, unchanged here.
    sprite->SetPosition(100.0f, 200.0f);
    sprite->SetAlpha(1.0f);
    int32_t source = -1, hit_slot = -1;
    uint8_t style = 0;
    float at[2] = {}, corners[12] = {};
    bool ok = sprite->HitTestPoint(&source, &style, on_a) == 1 && source == 0 && style == 3;
    ok = ok && sprite->HitTestNear(&source, &style, at, near_b, 5.0f) >= 0.0f && source == 1 && style == 28;
    ok = ok && sprite->HitTestStroke(&source, &style, at, across_start, across_end) == 1 && source == 0;
    ok = ok && manager_->HitTest(on_a, &hit_slot, &source, &style) == 1 && hit_slot == slot && source == 0;
    ok = ok && sprite->GetGlyphCorners(corners, 1) == 1 && std::fabs(corners[0] - 120.0f) < 1e-3f &&
         std::fabs(corners[1] - 200.0f) < 1e-3f;
    if (!ok) misses.push_back(frame);
  }
  window_thread.join();
  EXPECT_TRUE(misses.empty()) << misses.size() << " frames missed, the first " << misses.front();
}

// The logic thread sets a drawn sprite's colour and blend styles (a whole
// style, an array, one character, a replacement) while the window thread runs
// the posted commands and builds the glyphs from the styles every frame: the
// styles change only with the window thread's frame, in posting order.
TEST_F(FontSpriteManagerThreadsTest, StylesSetWhileTheWindowThreadDrawsTheSprite) {
  constexpr int32_t kFrames = 300;
  int32_t slot = -1;
  GameFontSprite* sprite = MakeDrawnSprite(u"AB", nullptr, "styles", &slot);
  ASSERT_NE(sprite, nullptr);

  std::latch start(2);
  std::thread window_thread = RunWindowFrames(start, kFrames, sprite, false);
  start.arrive_and_wait();
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    const uint8_t pair[2] = {uint8_t(frame % 50), uint8_t(frame % 50 + 1)};
    switch (frame % 5) {
      case 0:
        sprite->SetColorStyle(uint8_t(frame % 50));
        break;
      case 1:
        sprite->SetColorStyleArray(pair);
        break;
      case 2:
        sprite->PostCharColorStyle(1, 7);
        break;
      case 3:
        sprite->ReplaceColorStyle(7, 9);
        break;
      default:
        sprite->SetBlendStyle(uint8_t(frame));
        sprite->SetBlendStyleArray(pair);
        break;
    }
  }
  window_thread.join();

  // The last ones, in posting order: A's style from the array, then B's 7 made 9.
  const uint8_t last[2] = {3, 28};
  sprite->SetColorStyleArray(last);
  sprite->PostCharColorStyle(1, 7);
  sprite->ReplaceColorStyle(7, 9);
  threaded_.RunAll();
  sprite->Prepare2D();
  int32_t source = -1;
  uint8_t style = 0;
  const float on_a[2] = {110.0f, 223.0f}, on_b[2] = {130.0f, 223.0f};
  ASSERT_EQ(sprite->HitTestPoint(&source, &style, on_a), 1);
  EXPECT_EQ(source, 0);
  EXPECT_EQ(style, 3);
  ASSERT_EQ(sprite->HitTestPoint(&source, &style, on_b), 1);
  EXPECT_EQ(source, 1);
  EXPECT_EQ(style, 9);
}

// The logic thread scales a drawn sprite's characters (the argument battle's
// broken question) while the window thread lays it out every frame: the scale
// is posted, so the layout never reads it mid-write, and the last one holds.
TEST_F(FontSpriteManagerThreadsTest, CharScalePostedWhileTheWindowThreadDrawsTheSprite) {
  constexpr int32_t kFrames = 300;
  int32_t slot = -1;
  GameFontSprite* sprite = MakeDrawnSprite(u"AB", nullptr, "scales", &slot);
  ASSERT_NE(sprite, nullptr);
  threaded_.RunAll();
  sprite->Prepare2D();
  float a[12] = {}, b[12] = {};
  ASSERT_EQ(sprite->GetGlyphCorners(a, 0), 1);
  ASSERT_EQ(sprite->GetGlyphCorners(b, 1), 1);
  const float step = b[0] - a[0];
  ASSERT_GT(step, 0.0f);

  std::latch start(2);
  std::thread window_thread = RunWindowFrames(start, kFrames, sprite, false);
  start.arrive_and_wait();
  for (int32_t frame = 0; frame < kFrames; ++frame) sprite->PostCharScale(1.0f + float(frame % 3) * 0.5f);
  window_thread.join();

  sprite->PostCharScale(2.0f);
  threaded_.RunAll();
  sprite->Prepare2D();
  ASSERT_EQ(sprite->GetGlyphCorners(a, 0), 1);
  ASSERT_EQ(sprite->GetGlyphCorners(b, 1), 1);
  EXPECT_NEAR(b[0] - a[0], 2.0f * step, 1e-3f);
}

// The animation steps a drawn sprite on the logic thread (per-character
// slides in and out, looping) while the window thread runs the posted
// commands and lays the sprite out every frame; the caller changes the
// characters' alphas, highlights and offsets meanwhile. The layout reads only
// the window thread's copy of those arrays, the animation reads the sprite's
// transform from the handed-over copy, and the loop restart is made on the
// logic thread. At the end the layout shows the caller's last arrays.
TEST_F(FontSpriteManagerThreadsTest, AnimatedCharactersWhileTheWindowThreadDrawsTheSprite) {
  constexpr int32_t kFrames = 300;
  int32_t slot = -1;
  GameFontSprite* sprite = MakeDrawnSprite(u"ABC", nullptr, "anime", &slot, 1);
  ASSERT_NE(sprite, nullptr);
  GameFontSpriteAnime* anime = manager_->GetAnime(slot);
  ASSERT_NE(anime, nullptr);
  FontAnimeSetup setup;
  setup.durations[0] = 12.0f;
  setup.total_duration = 12;
  setup.entrance = 17;  // characters slide in from the right
  setup.exit = 15;      // and fade out one after the other
  anime->Setup(setup);
  anime->loop = 1;
  anime->playing = 1;
  anime->Start();

  std::latch start(2);
  std::atomic<bool> done{false};
  std::thread window_thread([&] {
    start.arrive_and_wait();
    // Frames until the logic thread is done (at least one, at most a bound).
    for (int32_t frame = 0; frame < 100 * kFrames && (frame == 0 || !done.load()); ++frame) {
      threaded_.RunAll();
      manager_->Update();
      sprite->Prepare2D();
    }
  });
  start.arrive_and_wait();
  int32_t restarts = 0;
  float last_elapsed = 0.0f;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    manager_->UpdateAnimes();
    if (anime->elapsed < last_elapsed) ++restarts;
    last_elapsed = anime->elapsed;
    switch (frame % 4) {
      case 0: sprite->SetCharHighlight(uint8_t(frame % 8 == 0)); break;
      case 1: sprite->PostCharAlpha(1, uint8_t(frame)); break;
      case 2: sprite->ResetCharOffsets(); break;
      default: sprite->SetRotation(float(frame)); break;
    }
  }
  done.store(true);
  window_thread.join();
  // The restart the window thread marked last, if it had not been made yet.
  threaded_.RunAll();
  manager_->UpdateAnimes();
  if (anime->elapsed < last_elapsed) ++restarts;
  EXPECT_GE(restarts, 1);

  anime->playing = 0;
  const uint8_t alphas[3] = {255, 0, 128}, highlights[3] = {0, 1, 0};
  sprite->SetCharAlphaArray(alphas);
  sprite->SetCharHighlightArray(highlights);
  sprite->ResetCharOffsets();
  threaded_.RunAll();
  sprite->Prepare2D();
  for (int32_t g = 0; g < 3; ++g) {
    EXPECT_EQ(sprite->layouts[g].alpha, alphas[g]) << g;
    EXPECT_EQ(sprite->layouts[g].highlight, highlights[g]) << g;
    EXPECT_FLOAT_EQ(sprite->layouts[g].char_scale, 1.0f) << g;
    EXPECT_FLOAT_EQ(sprite->draw_offsets[g].dx, 0.0f) << g;
    EXPECT_FLOAT_EQ(sprite->draw_offsets[g].dy, 0.0f) << g;
  }
}

}  // namespace
