// Key frames of the font-sprite animation: the motion segments, the entrance
// and exit catalogue, the shakes, the colour-style substitution, the loop
// restart and the one vibration. No poster is installed unless a test holds
// the commands, so the sprite's posted setters take effect at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "kernel/window_command_poster.h"
#include "support/font_fixture.h"
#include "support/holding_poster.h"
#include "tables/resident_services.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"

namespace {

class FontSpriteAnimeTest : public ::testing::Test {
 protected:
  FontSpriteAnimeTest() : font_(0, q7test::FontFixtureGrid(u"ABC \u25A1", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    SeedRandom(7);
    SetResidentTextLanguageIndex(kResidentLanguageJapanese);  // 4 frames between characters
  }
  void TearDown() override {
    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    SetGameFontSpritePadMotor(nullptr);
    KtSetWindowCommandPoster(nullptr);
    GameFontSpriteManager::Destroy();
  }
  q7test::FontFixture font_;
};

// A sprite with its animation, started and playing.
struct Rig {
  explicit Rig(const char16_t* text, const FontAnimeSetup& setup, int32_t in_3d = 0) {
    sprite.SetTextSimple(text, nullptr, -1);
    sprite.draw_3d = in_3d;
    sprite.HandOverPlacement();  // what the animation reads of the sprite's transform
    anime.setup = setup;
    anime.Start();
    anime.playing = 1;
  }
  void Run(int32_t updates) {
    for (int32_t i = 0; i < updates; ++i) anime.Update();
  }
  GameFontSprite sprite{0, "anime"};
  GameFontSpriteAnime anime{0, &sprite};
};

FontAnimeSetup Still(int32_t entrance, int32_t exit, int32_t total) {
  FontAnimeSetup setup;
  setup.durations[0] = float(total);
  setup.entrance = entrance;
  setup.exit = exit;
  setup.total_duration = total;
  return setup;
}

// Whole-sprite entrances run t = 4 x (update - 1) degrees: update 8 is t = 28,
// where the remaining share sin(90 - t) is 0.88295 and the alpha 28 / 45; at
// update 24 (t = 92) they have arrived, some handing over to the shake.
TEST_F(FontSpriteAnimeTest, WholeSpriteEntrances) {
  struct Case {
    int32_t kind, in_3d;
    float position, rotation[3], scale;  // the effect's adds at update 8 (x of position and scale)
    int32_t then;                        // the effect after arriving
  };
  const Case cases[] = {
      {2, 0, 0.0f, {0, 0, -158.9306f}, 0.0f, 28},  {2, 1, 0.0f, {0, 0, 158.9306f}, 0.0f, 28},
      {3, 0, 0.0f, {0, 0, -158.9306f}, 0.0f, 0},   {4, 0, 0.0f, {0, 0, 158.9306f}, 0.0f, 28},
      {5, 0, 0.0f, {0, 0, 158.9306f}, 0.0f, 0},    {5, 1, 0.0f, {0, 0, -158.9306f}, 0.0f, 0},
      {6, 0, 0.0f, {}, -0.88295f, 28},             {7, 0, 0.0f, {}, -0.88295f, 0},
      {8, 0, 0.0f, {}, 4.41474f, 28},              {9, 0, 0.0f, {}, 4.41474f, 0},
      {10, 0, -441.4738f, {}, 0.0f, 0},            {11, 0, 0.0f, {0, -61.8063f, 0}, 0.0f, 0},
      {12, 0, 0.0f, {0, 61.8063f, 0}, 0.0f, 0},    {13, 0, 0.0f, {-61.8063f, 0, 0}, 0.0f, 0},
      {14, 0, 0.0f, {61.8063f, 0, 0}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    FontAnimeSetup setup = Still(c.kind, 1, 300);
    setup.position_rates[0][0] = 1.0f;  // the fly-in comes from 500 frames back along the first segment
    Rig rig(u"AB", setup, c.in_3d);
    rig.Run(8);
    const GameFontSpriteAnime& a = rig.anime;
    EXPECT_NEAR(a.effect_position[0], c.position, 1e-3f) << c.kind;
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(a.effect_rotation[k], c.rotation[k], 1e-3f) << c.kind << " " << k;
    EXPECT_NEAR(a.effect_scale[0], c.scale, 1e-4f) << c.kind;
    EXPECT_NEAR(a.effect_scale[2], 0.0f, 1e-6f) << c.kind;
    EXPECT_NEAR(rig.sprite.alpha, 28.0f / 45.0f, 1e-5f) << c.kind;
    // The sprite gets its own values plus the effect's (rotations wrapped).
    EXPECT_NEAR(rig.sprite.position[0], 968.0f + c.position, 1e-2f) << c.kind;
    EXPECT_NEAR(rig.sprite.scale[0], 1.0f + c.scale, 1e-4f) << c.kind;
    EXPECT_NEAR(rig.sprite.rotation[2], GameFontSpriteWrapAngle(c.rotation[2]), 1e-2f) << c.kind;
    rig.Run(15);
    EXPECT_EQ(a.IsEffectRunning(), 1) << c.kind;  // still turning at t = 88
    rig.Run(1);
    EXPECT_EQ(a.effect, c.then) << c.kind;
    EXPECT_FLOAT_EQ(rig.sprite.alpha, 1.0f) << c.kind;
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(a.effect_rotation[k], 0.0f) << c.kind;
      EXPECT_EQ(a.effect_scale[k], 0.0f) << c.kind;
    }
    if (c.then != 28) continue;
    // The shake: 20 frames of random position adds within a shrinking radius (20 pixels, or 0.2 x scale in 3D).
    const float amplitude = c.in_3d != 0 ? 0.2f : 20.0f;
    for (int32_t t = 0; t < 20; ++t) {
      rig.Run(1);
      const float r = amplitude * float(20 - t) / 20.0f;
      for (int32_t k = 0; k < 3; ++k) EXPECT_LE(std::fabs(a.effect_position[k]), r) << c.kind << " t " << t;
    }
    EXPECT_EQ(a.IsEffectRunning(), 0);
    rig.Run(1);
    EXPECT_EQ(a.effect, 0) << c.kind;
    for (float v : a.effect_position) EXPECT_EQ(v, 0.0f) << c.kind;
  }
}

// The motion ends at update 10, where the exit starts at t = 0 (after a
// 20-frame shake for kinds 2, 4, 6 and 8); seven updates later t = 28 and the
// share sin t is 0.46947; twelve after, t = 48 and the alpha 1 - 3 / 45.
TEST_F(FontSpriteAnimeTest, WholeSpriteExits) {
  struct Case {
    int32_t kind, in_3d;
    float position, rotation[3], scale;  // adds at t = 28
  };
  const Case cases[] = {
      {2, 0, 0.0f, {0, 0, 84.5049f}, 0.0f},  {3, 0, 0.0f, {0, 0, 84.5049f}, 0.0f},
      {3, 1, 0.0f, {0, 0, -84.5049f}, 0.0f}, {4, 0, 0.0f, {0, 0, -84.5049f}, 0.0f},
      {5, 1, 0.0f, {0, 0, -84.5049f}, 0.0f}, {6, 0, 0.0f, {}, 2.34736f},
      {7, 0, 0.0f, {}, 2.34736f},            {8, 0, 0.0f, {}, -0.46947f},
      {9, 0, 0.0f, {}, -0.46947f},           {10, 0, 234.7358f, {}, 0.0f},
      {11, 0, 0.0f, {0, 32.8630f, 0}, 0.0f}, {12, 0, 0.0f, {0, -32.8630f, 0}, 0.0f},
      {13, 0, 0.0f, {32.8630f, 0, 0}, 0.0f}, {14, 0, 0.0f, {-32.8630f, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    FontAnimeSetup setup = Still(1, c.kind, 10);
    setup.durations[0] = 5.0f;
    setup.position_rates[0][0] = 1.0f;  // past the segment the motion goes on at its rates
    Rig rig(u"AB", setup, c.in_3d);
    const GameFontSpriteAnime& a = rig.anime;
    rig.Run(10);
    const bool shake = c.kind == 2 || c.kind == 4 || c.kind == 6 || c.kind == 8;
    if (shake) {
      EXPECT_EQ(a.effect, 50) << c.kind;
      EXPECT_EQ(a.IsEffectRunning(), 0) << c.kind;
      rig.Run(20);
      for (float v : a.effect_position) EXPECT_EQ(v, 0.0f) << c.kind;
      rig.Run(1);
    }
    EXPECT_GE(a.effect, 31) << c.kind;
    EXPECT_LE(a.effect, 39) << c.kind;
    rig.Run(7);
    EXPECT_NEAR(a.effect_position[0], c.position, 1e-3f) << c.kind;
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(a.effect_rotation[k], c.rotation[k], 1e-3f) << c.kind << " " << k;
    EXPECT_NEAR(a.effect_scale[0], c.scale, 1e-4f) << c.kind;
    EXPECT_FLOAT_EQ(rig.sprite.alpha, 1.0f) << c.kind;
    EXPECT_FLOAT_EQ(rig.sprite.progress, 100.0f) << c.kind;
    rig.Run(5);
    EXPECT_NEAR(rig.sprite.alpha, 1.0f - 3.0f / 45.0f, 1e-5f) << c.kind;
    EXPECT_NEAR(rig.sprite.bar_alpha, 1.0f - 3.0f / 45.0f, 1e-5f) << c.kind;
    rig.Run(10);  // t = 88
    EXPECT_EQ(a.finished, 0) << c.kind;
    rig.Run(1);
    EXPECT_EQ(a.finished, 1) << c.kind;
    EXPECT_FLOAT_EQ(rig.sprite.alpha, 0.0f) << c.kind;
  }
}

// The simple exits: a 20-frame fade, out at once, nothing at all above 26.
TEST_F(FontSpriteAnimeTest, SimpleExits) {
  const struct { int32_t kind, finished_at; float alpha_then; } cases[] = {
      {0, 30, 0.0f}, {1, 10, 0.0f}, {25, 10, 0.0f}, {26, 10, 0.0f}, {-1, 10, 0.0f}, {27, 10, 1.0f},
  };
  for (const auto& c : cases) {
    Rig rig(u"AB", Still(1, c.kind, 10));
    rig.Run(c.finished_at - 1);
    EXPECT_EQ(rig.anime.finished, 0) << c.kind;
    rig.Run(1);
    EXPECT_EQ(rig.anime.finished, 1) << c.kind;
    EXPECT_FLOAT_EQ(rig.sprite.alpha, c.alpha_then) << c.kind;
    EXPECT_FLOAT_EQ(rig.sprite.progress, c.kind == 27 ? 90.0f : 100.0f) << c.kind;
  }
}

// Per-character entrances on "AB": character i starts d i frames late.
// In Japanese d = 4 and update k is t = k - 1: at update 16 the first
// character is 15 frames in (turn share sin 60), the second 11 (sin 44).
TEST_F(FontSpriteAnimeTest, PerCharacterEntrances) {
  struct Case {
    int32_t kind = 0;
    int32_t english = 0;
    int32_t at = 0;
    uint8_t alpha[2] = {};
    float dx[2] = {}, dy[2] = {}, rotation[2] = {}, scale[2] = {1, 1};
    uint8_t highlight[2] = {};
    int32_t random = 0;  // dx, dy hold the offset's length
    int32_t end = 0;     // the update at which the effect is over
  };
  const Case cases[] = {
      {.kind = 15, .at = 16, .alpha = {255, 220}, .end = 18},
      {.kind = 15, .english = 1, .at = 5, .alpha = {120, 80}, .end = 11},
      {.kind = 16, .at = 3, .alpha = {255, 0}, .end = 6},
      {.kind = 16, .english = 1, .at = 3, .alpha = {255, 0}, .end = 4},
      {.kind = 17, .at = 16, .alpha = {255, 220}, .dx = {16.0770f, 36.6410f}, .end = 28},
      {.kind = 18, .at = 16, .alpha = {255, 220}, .dy = {32.1539f, 73.2820f}, .end = 28},
      {.kind = 19, .at = 16, .alpha = {255, 220}, .dy = {-32.1539f, -73.2820f}, .end = 28},
      {.kind = 20, .at = 16, .alpha = {255, 220}, .scale = {0.86603f, 0.69466f}, .end = 28},
      {.kind = 21, .at = 16, .alpha = {255, 220}, .scale = {1.13397f, 1.30534f}, .end = 28},
      {.kind = 22, .at = 16, .alpha = {255, 220}, .dx = {16.0770f, 36.6410f}, .random = 1,
       .end = 28},
      {.kind = 23, .at = 16, .alpha = {255, 220}, .rotation = {-24.1154f, -54.9615f}, .end = 28},
      {.kind = 24, .at = 16, .alpha = {255, 220}, .rotation = {24.1154f, 54.9615f}, .end = 28},
      {.kind = 25, .at = 3, .alpha = {255, 0}, .highlight = {1, 0}, .end = 9},
      {.kind = 25, .at = 7, .alpha = {255, 255}, .highlight = {0, 1}, .end = 9},
      {.kind = 26, .at = 3, .alpha = {255, 0}, .highlight = {1, 1}, .end = 6},
  };
  for (const Case& c : cases) {
    SetResidentTextLanguageIndex(c.english != 0 ? kResidentLanguageEnglish : kResidentLanguageJapanese);
    Rig rig(u"AB", Still(c.kind, 1, 300));
    const GameFontSprite& s = rig.sprite;
    rig.Run(c.at);
    const std::string what = "kind " + std::to_string(c.kind) + " at " + std::to_string(c.at);
    EXPECT_FLOAT_EQ(s.alpha, 1.0f) << what;
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(s.char_alphas[i], c.alpha[i]) << what << " char " << i;
      EXPECT_EQ(s.highlights[i], c.highlight[i]) << what << " char " << i;
      if (c.random != 0) {
        EXPECT_NEAR(std::hypot(s.offsets[i].dx, s.offsets[i].dy), c.dx[i], 1e-3f) << what << " char " << i;
      } else {
        EXPECT_NEAR(s.offsets[i].dx, c.dx[i], 1e-3f) << what << " char " << i;
        EXPECT_NEAR(s.offsets[i].dy, c.dy[i], 1e-3f) << what << " char " << i;
      }
      EXPECT_NEAR(s.offsets[i].rotation, c.rotation[i], 1e-3f) << what << " char " << i;
      EXPECT_NEAR(s.offsets[i].scale, c.scale[i], 1e-4f) << what << " char " << i;
    }
    rig.Run(c.end - 1 - c.at);
    EXPECT_EQ(rig.anime.IsEffectRunning(), 1) << what;
    rig.Run(1);
    EXPECT_EQ(rig.anime.IsEffectRunning(), 0) << what;
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(s.char_alphas[i], 255) << what;
      EXPECT_EQ(s.highlights[i], 0) << what;
      EXPECT_NEAR(s.offsets[i].dx, 0.0f, 1e-4f) << what;
      EXPECT_NEAR(s.offsets[i].dy, 0.0f, 1e-4f) << what;
      EXPECT_NEAR(s.offsets[i].rotation, 0.0f, 1e-4f) << what;
      EXPECT_NEAR(s.offsets[i].scale, 1.0f, 1e-4f) << what;
    }
  }
}

// A 3D sprite slides its characters along its own rotation: at 90 degrees
// "down" (0, 240) becomes (-240, 0).
TEST_F(FontSpriteAnimeTest, PerCharacterSlidesFollowThe3DRotation) {
  Rig rig(u"AB", Still(18, 1, 300), 1);
  rig.sprite.rotation[2] = 90.0f;
  rig.sprite.HandOverPlacement();
  rig.anime.rotation[2] = 90.0f;
  rig.Run(16);
  EXPECT_NEAR(rig.sprite.offsets[0].dx, -32.1539f, 1e-3f);
  EXPECT_NEAR(rig.sprite.offsets[0].dy, 0.0f, 1e-3f);
}

// Per-character exits on "AB" start at update 10 (t = 0); m updates later
// t = m. At m = 15 the first character is gone and the second at 255 - 220.
TEST_F(FontSpriteAnimeTest, PerCharacterExits) {
  struct Case {
    int32_t kind = 0;
    uint8_t alpha[2] = {};
    float dx[2] = {}, dy[2] = {}, rotation[2] = {}, scale[2] = {1, 1};
    int32_t random = 0;
    float progress = 0.0f;  // at m = 4
    int32_t end = 0;        // m at which the anime is finished
  };
  const Case cases[] = {
      {.kind = 15, .alpha = {0, 35}, .progress = 150.0f, .end = 17},
      {.kind = 16, .alpha = {0, 0}, .progress = 200.0f, .end = 5},
      {.kind = 17, .alpha = {0, 35}, .dx = {-103.9230f, -83.3590f}, .progress = 150.0f, .end = 17},
      {.kind = 18, .alpha = {0, 35}, .dy = {-207.8461f, -166.7180f}, .progress = 150.0f, .end = 17},
      {.kind = 19, .alpha = {0, 35}, .dy = {207.8461f, 166.7180f}, .progress = 150.0f, .end = 17},
      {.kind = 20, .alpha = {0, 35}, .scale = {1.86603f, 1.69466f}, .progress = 150.0f, .end = 17},
      {.kind = 21, .alpha = {0, 35}, .scale = {0.13397f, 0.30534f}, .progress = 150.0f, .end = 17},
      {.kind = 22, .alpha = {0, 35}, .dx = {103.9230f, 83.3590f}, .random = 1, .progress = 150.0f,
       .end = 17},
      {.kind = 23, .alpha = {0, 35}, .rotation = {155.8846f, 125.0385f}, .progress = 150.0f,
       .end = 17},
      {.kind = 24, .alpha = {0, 35}, .rotation = {-155.8846f, -125.0385f}, .progress = 150.0f,
       .end = 17},
  };
  for (const Case& c : cases) {
    Rig rig(u"AB", Still(1, c.kind, 10));
    const GameFontSprite& s = rig.sprite;
    const std::string what = "kind " + std::to_string(c.kind);
    rig.Run(14);
    EXPECT_FLOAT_EQ(s.progress, c.progress) << what;
    EXPECT_FLOAT_EQ(s.bar_alpha, (200.0f - c.progress) / 100.0f) << what;
    if (c.end > 15) {
      rig.Run(11);  // m = 15
      for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s.char_alphas[i], c.alpha[i]) << what << " char " << i;
        if (c.random != 0) {
          EXPECT_NEAR(std::hypot(s.offsets[i].dx, s.offsets[i].dy), c.dx[i], 1e-3f) << what << " char " << i;
        } else {
          EXPECT_NEAR(s.offsets[i].dx, c.dx[i], 1e-3f) << what << " char " << i;
          EXPECT_NEAR(s.offsets[i].dy, c.dy[i], 1e-3f) << what << " char " << i;
        }
        EXPECT_NEAR(s.offsets[i].rotation, c.rotation[i], 1e-3f) << what << " char " << i;
        EXPECT_NEAR(s.offsets[i].scale, c.scale[i], 1e-4f) << what << " char " << i;
      }
    }
    while (rig.anime.finished == 0 && rig.anime.elapsed < 100.0f) rig.Run(1);
    EXPECT_FLOAT_EQ(rig.anime.elapsed, float(10 + c.end)) << what;
    EXPECT_EQ(s.char_alphas[0], 0) << what;
    EXPECT_EQ(s.char_alphas[1], 0) << what;
  }
}

// The owner may give the sprite a new text while a per-character effect
// runs: the effect follows the new length (random directions included).
TEST_F(FontSpriteAnimeTest, PerCharacterEffectsFollowANewText) {
  for (int32_t kind : {22, 17, 25}) {
    Rig rig(u"AB", Still(kind, 22, 40));
    rig.Run(5);
    rig.sprite.SetTextSimple(u"ABCAB\nABC", nullptr, -1);
    rig.Run(100);
    EXPECT_EQ(rig.anime.finished, 1) << kind;
    for (int32_t i = 0; i < rig.sprite.text_length; ++i) EXPECT_EQ(rig.sprite.char_alphas[i], 0) << kind << " " << i;
    rig.sprite.SetTextSimple(u"\n", nullptr, -1);  // no characters at all
    rig.anime.Start();
    rig.Run(3);
    EXPECT_EQ(rig.anime.finished, 1) << kind;
  }
}

// A one-character text leaves no characters to count for the fast exit; the
// progress line still ends at 200 instead of going to NaN.
TEST_F(FontSpriteAnimeTest, FastExitOfOneCharacterKeepsTheProgressFinite) {
  Rig rig(u"A", Still(1, 16, 10));
  rig.Run(10);  // the exit's first frame: t = 0
  EXPECT_TRUE(std::isfinite(rig.sprite.progress));
  EXPECT_FLOAT_EQ(rig.sprite.progress, 100.0f);
  rig.Run(1);
  EXPECT_EQ(rig.anime.finished, 1);
  EXPECT_FLOAT_EQ(rig.sprite.progress, 125.0f);
  EXPECT_FLOAT_EQ(rig.sprite.bar_alpha, 0.75f);
}

// The motion: segments (10, 0, 5) with a step of 2 across the boundaries, the
// progress and bar alpha, the trail step drive, and the motion past the last
// segment at the current rates.
TEST_F(FontSpriteAnimeTest, MotionSegmentsAndSteps) {
  FontAnimeSetup setup;
  setup.durations[0] = 9.0f;
  setup.durations[1] = 0.0f;
  setup.durations[2] = 5.0f;
  setup.position_rates[0][0] = 1.0f;
  setup.position_rates[1][0] = 100.0f;  // skipped
  setup.position_rates[2][0] = 2.0f;
  setup.rotation_rates[2][2] = 3.0f;
  setup.scale_rates[0][1] = 0.5f;
  setup.total_duration = 40;
  setup.entrance = 1;
  Rig rig(u"AB", setup);
  rig.anime.time_step = 2.0f;
  rig.anime.trail_drive = 1;
  rig.anime.max_trail_step = 8.0f;
  // update: elapsed after it, x, rotation z, scale y, segment
  const struct { int32_t update; float elapsed, x, rz, sy; int32_t segment; } keys[] = {
      {4, 8.0f, 968.0f, 0.0f, 5.0f, 0},
      {5, 10.0f, 971.0f, 3.0f, 5.5f, 2},   // 1 frame of segment 0, 1 of segment 2
      {7, 14.0f, 979.0f, 15.0f, 5.5f, 2},  // the end of segment 2
      {8, 16.0f, 983.0f, 21.0f, 5.5f, 2},  // past the end: segment 2's rates
  };
  int32_t done = 0;
  for (const auto& k : keys) {
    rig.Run(k.update - done);
    done = k.update;
    EXPECT_FLOAT_EQ(rig.anime.elapsed, k.elapsed) << k.update;
    EXPECT_FLOAT_EQ(rig.sprite.position[0], k.x) << k.update;
    EXPECT_FLOAT_EQ(rig.sprite.rotation[2], k.rz) << k.update;
    EXPECT_FLOAT_EQ(rig.sprite.scale[1], k.sy) << k.update;
    EXPECT_EQ(rig.anime.segment, k.segment) << k.update;
    EXPECT_FLOAT_EQ(rig.sprite.progress, 100.0f * k.elapsed / 40.0f) << k.update;
    EXPECT_FLOAT_EQ(rig.sprite.bar_alpha, k.elapsed / 40.0f) << k.update;
    EXPECT_FLOAT_EQ(rig.sprite.trail_step, k.elapsed / 40.0f * 8.0f) << k.update;
  }
}

// The start delay posts alpha 0 for its frames; a total duration of 0 stops
// motion and effects, leaving the sprite invisible; paused holds the motion.
TEST_F(FontSpriteAnimeTest, DelayDurationZeroAndPause) {
  FontAnimeSetup setup = Still(1, 1, 100);
  setup.position_rates[0][0] = 1.0f;
  setup.start_delay = 10;
  Rig rig(u"AB", setup);
  for (int32_t i = 0; i < 10; ++i) {
    rig.sprite.alpha = 0.5f;
    rig.Run(1);
    EXPECT_FLOAT_EQ(rig.sprite.alpha, 0.0f) << i;
    EXPECT_EQ(rig.anime.IsDelayOver(), 0) << i;
  }
  rig.Run(1);
  EXPECT_EQ(rig.anime.IsDelayOver(), 1);
  EXPECT_FLOAT_EQ(rig.sprite.alpha, 1.0f);
  EXPECT_FLOAT_EQ(rig.sprite.position[0], 961.0f);
  rig.anime.paused = 1;
  rig.Run(3);
  EXPECT_FLOAT_EQ(rig.sprite.position[0], 961.0f);

  FontAnimeSetup frozen = Still(1, 1, 0);
  frozen.position_rates[0][0] = 1.0f;
  Rig still(u"AB", frozen);
  still.anime.SetJitter(3);
  still.Run(5);
  EXPECT_EQ(still.sprite.visible, 1);
  EXPECT_FLOAT_EQ(still.sprite.alpha, 0.0f);
  EXPECT_FLOAT_EQ(still.sprite.position[0], 960.0f);
  EXPECT_FLOAT_EQ(still.anime.progress, 0.0f);
}

// The owner's shake decays over 30 frames (10 pixels, 0.1 in 3D); the jitter
// (2.5, 5 or 10 pixels, a hundredth of it in 3D) goes on until turned off.
TEST_F(FontSpriteAnimeTest, ShakeAndJitter) {
  const struct { int32_t in_3d; float shake, jitter; } cases[] = {{0, 10.0f, 5.0f}, {1, 0.1f, 0.05f}};
  for (const auto& c : cases) {
    Rig rig(u"AB", Still(1, 1, 300), c.in_3d);
    rig.anime.StartShake();
    float widest = 0.0f;
    for (int32_t e = 0; e < 30; ++e) {
      rig.Run(1);
      const float a = c.shake * float(30 - e) / 30.0f;
      for (float v : rig.anime.shake_offset) {
        EXPECT_LE(std::fabs(v), a) << c.in_3d << " frame " << e;
        widest = std::max(widest, std::fabs(v));
      }
    }
    EXPECT_GT(widest, c.shake * 0.3f) << c.in_3d;
    for (float v : rig.anime.shake_offset) EXPECT_EQ(v, 0.0f) << c.in_3d;
    EXPECT_FLOAT_EQ(rig.sprite.position[0], 960.0f) << c.in_3d;  // the shake is over
    rig.anime.SetJitter(2);
    for (int32_t e = 0; e < 10; ++e) {
      rig.Run(1);
      for (float v : rig.anime.jitter_offset) EXPECT_LT(std::fabs(v), c.jitter + 1e-6f) << c.in_3d;
      EXPECT_FLOAT_EQ(rig.sprite.position[0], 960.0f + rig.anime.jitter_offset[0]) << c.in_3d;
    }
    rig.anime.SetJitter(0);
    for (float v : rig.anime.jitter_offset) EXPECT_EQ(v, 0.0f);
  }
}

// Styles 37 and 38 become 24 and 28 from the front of the text, all of them
// 60 frames before the end of the motion.
TEST_F(FontSpriteAnimeTest, ColorStyleSubstitution) {
  Rig rig(u"ABABABABAB", Still(1, 1, 100));
  uint8_t styles[10];
  for (int32_t i = 0; i < 10; ++i) styles[i] = i % 2 == 0 ? 37 : 38;
  styles[9] = 5;
  rig.sprite.SetColorStyleArray(styles);
  rig.anime.substitute = 1;
  rig.anime.substitute_from[0] = 37;
  rig.anime.substitute_to[0] = 24;
  rig.anime.substitute_from[1] = 38;
  rig.anime.substitute_to[1] = 28;
  const struct { int32_t updates; int32_t changed; } keys[] = {{3, 0}, {4, 1}, {20, 5}, {39, 9}, {60, 9}};
  int32_t done = 0;
  for (const auto& k : keys) {
    rig.Run(k.updates - done);
    done = k.updates;
    for (int32_t i = 0; i < 9; ++i) {
      const uint8_t want = i < k.changed ? (i % 2 == 0 ? 24 : 28) : (i % 2 == 0 ? 37 : 38);
      EXPECT_EQ(rig.sprite.color_styles[i], want) << k.updates << " char " << i;
    }
    EXPECT_EQ(rig.sprite.color_styles[9], 5);
  }
  // A from byte of 255 does nothing.
  Rig idle(u"AB", Still(1, 1, 100));
  idle.sprite.SetColorStyle(255);
  idle.anime.substitute = 1;
  idle.anime.substitute_to[0] = 3;
  idle.Run(90);
  EXPECT_EQ(idle.sprite.color_styles[0], 255);
}

// A looping anime posts one restart when it finishes, however many logic
// frames pass before the window thread runs it.
TEST_F(FontSpriteAnimeTest, LoopRestartsOnceThroughTheWindowThread) {
  Rig rig(u"AB", Still(1, 1, 5));
  rig.anime.loop = 1;
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  rig.Run(5);
  EXPECT_EQ(rig.anime.finished, 1);
  rig.Run(3);
  EXPECT_EQ(poster.CountPayloadsOfSize(sizeof(void*)), 1);
  poster.RunAll();
  // The window thread's frame marks the restart due; the next step makes it.
  EXPECT_EQ(rig.anime.finished, 1);
  KtSetWindowCommandPoster(nullptr);
  rig.Run(1);
  EXPECT_EQ(rig.anime.finished, 0);
  EXPECT_FLOAT_EQ(rig.anime.elapsed, 1.0f);
  EXPECT_FLOAT_EQ(rig.anime.delay_elapsed, 0.0f);
  EXPECT_FLOAT_EQ(rig.sprite.alpha, 1.0f);
  rig.Run(4);  // and again at the end
  EXPECT_EQ(rig.anime.finished, 0);
  EXPECT_FLOAT_EQ(rig.anime.elapsed, 0.0f);
}

class RecordingMotor final : public GameFontSpritePadMotor {
 public:
  void Play(const char* pattern) override { played.emplace_back(pattern); }
  std::vector<std::string> played;
};

TEST_F(FontSpriteAnimeTest, VibratesOncePerStart) {
  RecordingMotor motor;
  SetGameFontSpritePadMotor(&motor);
  FontAnimeSetup setup = Still(1, 1, 100);
  setup.start_delay = 2;
  Rig rig(u"AB", setup);
  rig.anime.vibrate = 1;
  rig.Run(2);
  EXPECT_TRUE(motor.played.empty());  // not during the delay
  rig.Run(10);
  ASSERT_EQ(motor.played.size(), 1u);
  EXPECT_EQ(motor.played[0], "Panic_Ogoe");
  rig.anime.Start();
  rig.Run(5);
  EXPECT_EQ(motor.played.size(), 2u);
}

// Finishing through the fade-out or the end of the exit releases the slot
// when asked; the slot is freed by the sixth manager pass after it.
TEST_F(FontSpriteAnimeTest, FinishedAnimesReleaseTheirSlots) {
  GameFontSpriteManager* m = GameFontSpriteManager::Create();
  const int32_t by_fade = m->Create(u"AB", nullptr, -1, 1, "fade", -1);
  const int32_t by_exit = m->Create(u"AB", nullptr, -1, 1, "exit", -1);
  const int32_t plain = m->Create(u"AB", nullptr, -1, 1, "plain", -1);
  for (int32_t slot : {by_fade, by_exit, plain}) {
    GameFontSpriteAnime* a = m->GetAnime(slot);
    a->setup = Still(1, 1, slot == by_exit ? 8 : 1000);
    a->release_when_finished = slot != plain ? 1 : 0;
    a->Start();
    a->playing = 1;
    m->GetSprite(slot)->SetHitTestEnable(1);
  }
  EXPECT_EQ(m->IsAllFinished(), 0);
  m->SetAnimeStep(1.0f);
  m->FinishAnimes();
  m->GetAnime(by_exit)->fade_out = 0;
  m->GetAnime(plain)->fade_out = 0;
  for (int32_t frame = 0; frame < 22; ++frame) m->UpdateAnimes();  // 0.05 a frame, whatever the rounding
  EXPECT_FLOAT_EQ(m->GetSprite(by_fade)->alpha, 0.0f);
  EXPECT_EQ(m->GetAnime(by_fade)->finished, 1);
  EXPECT_EQ(m->GetAnime(by_exit)->finished, 1);
  for (int32_t pass = 0; pass < 5; ++pass) m->Update();
  EXPECT_NE(m->GetSprite(by_fade), nullptr);
  m->Update();
  EXPECT_EQ(m->GetSprite(by_fade), nullptr);
  EXPECT_EQ(m->GetSprite(by_exit), nullptr);
  EXPECT_NE(m->GetSprite(plain), nullptr);
}

}  // namespace
