#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "support/font_fixture.h"
#include "support/holding_poster.h"
#include "tables/resident_services.h"
#include "kernel/window_command_poster.h"
#include "text/game_font_sprite_style.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"

namespace {

// Slot 0 holds a 46-pixel font: cells of 20 x 46 with zero bearings, so every
// glyph advances 20 and is 46 tall (a font factor of 1).
class FontSpriteTest : public ::testing::Test {
 protected:
  FontSpriteTest() : font_(0, q7test::FontFixtureGrid(u"ABC \u25A1", 20, 46)) {}
  void SetUp() override { ASSERT_TRUE(font_.ok()); }
  void TearDown() override { GameFontSpriteManager::Destroy(); }
  q7test::FontFixture font_;
};

// Angles wrap into [0, 360); an infinite one comes back as it is instead of
// looping for ever on the window thread.
TEST(FontSpriteAngleTest, AnglesWrapAndInfiniteOnesEnd) {
  EXPECT_FLOAT_EQ(GameFontSpriteWrapAngle(-90.0f), 270.0f);
  EXPECT_FLOAT_EQ(GameFontSpriteWrapAngle(725.0f), 5.0f);
  EXPECT_EQ(GameFontSpriteWrapAngle(INFINITY), INFINITY);
  EXPECT_EQ(GameFontSpriteWrapAngle(-INFINITY), -INFINITY);
}

TEST_F(FontSpriteTest, NameRotationAndText) {
  GameFontSprite unnamed(0, nullptr);
  EXPECT_STREQ(unnamed.name, "Name Unknown");
  const std::string long_name(130, 'x');
  GameFontSprite named(1, long_name.c_str());
  EXPECT_EQ(std::string(named.name), std::string(100, 'x'));

  const struct { float in, out; } angles[] = {{-90.0f, 270.0f}, {725.0f, 5.0f}, {360.0f, 0.0f}};
  for (const auto& a : angles) {
    named.SetRotation(a.in);  // no poster installed: runs at once
    EXPECT_FLOAT_EQ(named.rotation[2], a.out) << a.in;
  }
  named.SetCamera(9);
  EXPECT_EQ(named.DrawView(), 0);

  named.SetTextSimple(u"\n\n\n", nullptr, -1);
  EXPECT_EQ(named.glyph_count, 0);
  EXPECT_EQ(named.text, nullptr);
  EXPECT_EQ(named.UsesColorStyle(0), 0);

  named.SetTextSimple(u"AB\n\nC", nullptr, -1);
  EXPECT_EQ(named.glyph_count, 3);
  EXPECT_EQ(named.line_count, 3);
  EXPECT_FLOAT_EQ(named.block_width, 40.0f);
  // (46 + 10) + (0 + 10) + (46 + 10)
  EXPECT_FLOAT_EQ(named.block_height, 122.0f);
}

TEST_F(FontSpriteTest, LayoutByAnchor) {
  GameFontSprite sprite(0, "anchor");
  sprite.SetTextSimple(u"AB", nullptr, -1);  // W 40, H 56
  sprite.visible = 1;
  sprite.position[0] = 100.0f;
  sprite.position[1] = 200.0f;
  const struct { int32_t anchor; float x0, cy; } cases[] = {
      {0, 10.0f, 23.0f}, {4, -10.0f, -5.0f}, {8, -30.0f, -33.0f}, {2, -30.0f, 23.0f}, {6, 10.0f, -33.0f}};
  for (const auto& c : cases) {
    sprite.anchor = c.anchor;
    sprite.Prepare2D();
    EXPECT_FLOAT_EQ(sprite.layouts[0].center[0], 100.0f + c.x0) << c.anchor;
    EXPECT_FLOAT_EQ(sprite.layouts[1].center[0], 120.0f + c.x0) << c.anchor;
    EXPECT_FLOAT_EQ(sprite.layouts[0].center[1], 200.0f + c.cy) << c.anchor;
  }
}

TEST_F(FontSpriteTest, VerticalLinesUseSquareCells) {
  GameFontSprite sprite(0, "vertical");
  sprite.vertical = 1;
  sprite.SetTextSimple(u"ABC", nullptr, -1);
  EXPECT_FLOAT_EQ(sprite.line_sizes[0][0], 3 * 46.0f);
  sprite.Prepare2D();
  EXPECT_EQ(sprite.layouts[0].vertical_rotated, 1);
  EXPECT_FLOAT_EQ(sprite.layouts[0].rotation, -90.0f);
}

TEST_F(FontSpriteTest, PathLayoutHidesGlyphsBeforeTheStart) {
  GameFontSprite sprite(0, "path");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  sprite.path_mode = 1;
  sprite.rail_start[0][0] = 0; sprite.rail_start[0][1] = 100;
  sprite.rail_end[0][0] = 500; sprite.rail_end[0][1] = 100;
  sprite.rail_start[1][0] = 0; sprite.rail_start[1][1] = 146;
  sprite.rail_end[1][0] = 500; sprite.rail_end[1][1] = 146;
  sprite.path_offset = -10.0f;
  sprite.Prepare2D();
  EXPECT_EQ(sprite.draw_alphas[0], 0);
  EXPECT_EQ(sprite.last_hidden, 0);
  EXPECT_EQ(sprite.on_path, 1);
  // The second glyph starts at d = -10 + 20 = 10 on the top rail.
  EXPECT_NEAR(sprite.draws[1].main.p[0][0], 10.0f, 1e-3f);
  EXPECT_NEAR(sprite.draws[1].main.p[0][1], 100.0f, 1e-3f);
  EXPECT_NEAR(sprite.draws[1].main.p[3][1], 146.0f, 1e-3f);
}

TEST_F(FontSpriteTest, HitTests) {
  GameFontSprite sprite(0, "hit");
  const uint8_t styles[] = {3, 4, 28};
  sprite.SetTextSimple(u"A\u3000B", styles, -1);
  sprite.visible = 1;
  sprite.anchor = 0;
  sprite.Prepare2D();  // A at x 0-20, ideographic space, B
  int32_t source = -1;
  uint8_t style = 0;
  const float on_a[2] = {10.0f, 23.0f};
  EXPECT_EQ(sprite.HitTestPoint(&source, &style, on_a), 1);
  EXPECT_EQ(source, 0);
  EXPECT_EQ(style, 3);
  sprite.char_alphas[0] = 0;
  sprite.Prepare2D();
  EXPECT_EQ(sprite.HitTestPoint(&source, &style, on_a), 0);
  EXPECT_FLOAT_EQ(sprite.HitTestNear(&source, &style, nullptr, on_a, 0.0f), -1.0f);
  EXPECT_EQ(sprite.FindGlyph(5), -1);
}

TEST_F(FontSpriteTest, ManagerSlotsReleaseAndHitPriority) {
  GameFontSpriteManager* m = GameFontSpriteManager::Create();
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m->Create(u"A", nullptr, -1, 0, "n", i), i);
  EXPECT_EQ(m->Create(u"A", nullptr, -1, 0, "n", -1), 5);
  for (int32_t i = 6; i < 200; ++i) m->Create(u"A", nullptr, -1, 0, "n", -1);
  EXPECT_EQ(m->Create(u"A", nullptr, -1, 0, "n", -1), -1);
  EXPECT_EQ(m->GetSprite(200), nullptr);
  EXPECT_EQ(m->GetSprite(-5), nullptr);

  m->Release(3);
  for (int32_t pass = 1; pass <= 5; ++pass) {
    m->Update();
    EXPECT_NE(m->GetSprite(3), nullptr) << pass;
  }
  m->Update();
  EXPECT_EQ(m->GetSprite(3), nullptr);

  for (int32_t slot : {10, 20}) {
    GameFontSprite* s = m->GetSprite(slot);
    s->visible = s->hit_test_enable = 1;
    s->anchor = 0;
    s->Prepare2D();
  }
  const float point[2] = {10.0f, 23.0f};
  int32_t hit_slot = -1;
  EXPECT_EQ(m->HitTest(point, &hit_slot, nullptr, nullptr), 1);
  EXPECT_EQ(hit_slot, 20);
  m->GetSprite(10)->priority = 1;
  m->Update();  // the window thread's frame hands the new priority over
  EXPECT_EQ(m->HitTest(point, &hit_slot, nullptr, nullptr), 1);
  EXPECT_EQ(hit_slot, 10);
}

TEST_F(FontSpriteTest, LayerPauseSkipsTheTopLayers) {
  GameFontSpriteManager* m = GameFontSpriteManager::Create();
  const int32_t slot = m->Create(u"A", nullptr, -1, 1, "anime", -1);
  m->GetSprite(slot)->camera = 31;
  m->SetLayerPause(31, 1);
  EXPECT_EQ(m->GetAnime(slot)->paused, 0);
  m->GetSprite(slot)->camera = 3;
  m->SetLayerPause(3, 1);
  EXPECT_EQ(m->GetAnime(slot)->paused, 1);
}

TEST_F(FontSpriteTest, AnimeKeyFrames) {
  GameFontSprite sprite(0, "anime");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  GameFontSpriteAnime anime(0, &sprite);
  FontAnimeSetup setup;
  setup.durations[0] = 10.0f;
  setup.durations[1] = 0.0f;
  setup.durations[2] = 5.0f;
  setup.position_rates[0][0] = 1.0f;
  setup.position_rates[2][0] = 2.0f;
  setup.total_duration = 100;
  setup.start_delay = 3;
  setup.entrance = 0;
  anime.setup = setup;
  anime.Start();
  anime.playing = 1;
  // delay: the first three updates hide the sprite
  for (int32_t i = 0; i < 3; ++i) {
    anime.Update();
    EXPECT_FLOAT_EQ(sprite.alpha, 0.0f) << i;
  }
  const struct { int32_t frame; float x, alpha; } keys[] = {{1, 961.0f, 0.0f}, {10, 970.0f, 0.45f},
                                                             {12, 974.0f, 0.55f}, {15, 980.0f, 0.7f}};
  int32_t frame = 0;
  for (const auto& k : keys) {
    while (frame < k.frame) {
      anime.Update();
      ++frame;
    }
    EXPECT_FLOAT_EQ(sprite.position[0], k.x) << k.frame;
    EXPECT_NEAR(sprite.alpha, k.alpha, 1e-5f) << k.frame;
  }
}

TEST_F(FontSpriteTest, BarsSpanTheScreen) {
  GameFontSprite sprite(0, "bars");
  sprite.SetTextSimple(u"AB", nullptr, -1);  // one line, W 40, H 56, anchor 4
  sprite.position[0] = 960.0f;
  sprite.position[1] = 540.0f;
  sprite.bar_enable = 1;
  sprite.bar_alpha = 1.0f;
  const struct { float rotation, sx, sy, ex, ey; } cases[] = {
      {0.0f, 0.0f, 535.0f, 1920.0f, 535.0f},
      {90.0f, 965.0f, 0.0f, 965.0f, 1080.0f},
  };
  for (const auto& c : cases) {
    sprite.rotation[2] = c.rotation;
    sprite.BuildBars();
    EXPECT_NEAR(sprite.bar_start[0][0], c.sx, 1e-3f) << c.rotation;
    EXPECT_NEAR(sprite.bar_start[0][1], c.sy, 1e-3f) << c.rotation;
    EXPECT_NEAR(sprite.bar_end[0][0], c.ex, 1e-3f) << c.rotation;
    EXPECT_NEAR(sprite.bar_end[0][1], c.ey, 1e-3f) << c.rotation;
  }
  sprite.bar_start[0][0] = -1.0f;
  sprite.bar_alpha = 0.0f;  // bar alpha 0 disables the bars
  sprite.BuildBars();
  EXPECT_FLOAT_EQ(sprite.bar_start[0][0], -1.0f);
}

TEST_F(FontSpriteTest, ProgressLineGrowsAndRetracts) {
  GameFontSprite sprite(0, "progress");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  sprite.position[0] = 960.0f;
  sprite.position[1] = 540.0f;
  sprite.progress_enable = 1;
  sprite.progress = 1.0f;
  sprite.BuildProgressLine();  // above the line from x 0 to 980, below it from 940 to 1920
  ASSERT_FLOAT_EQ(sprite.total_length, 1960.0f);
  const struct { float progress; int32_t pieces; float p[4]; } cases[] = {
      {50.0f, 1, {0.0f, 507.0f, 980.0f, 507.0f}},       // the first segment whole
      {150.0f, 1, {1920.0f, 563.0f, 940.0f, 563.0f}},   // the last half of the path
      {250.0f, 1, {1040.0f, 563.0f, 940.0f, 563.0f}},   // 100 pixels from the end
  };
  for (const auto& c : cases) {
    sprite.progress = c.progress;
    float pieces[4][4];
    ASSERT_EQ(sprite.ProgressPieces(pieces, 4), c.pieces) << c.progress;
    for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(pieces[0][k], c.p[k], 1e-2f) << c.progress << " " << k;
  }
}

TEST_F(FontSpriteTest, AnimePerCharacterEntranceAndExit) {
  GameFontSprite sprite(0, "anime");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  GameFontSpriteAnime anime(0, &sprite);
  anime.setup.durations[0] = 30.0f;
  anime.setup.total_duration = 8;
  anime.setup.entrance = 16;  // per character, fast: 4 frames apart in Japanese
  anime.setup.exit = 0;       // fade out over 20 frames
  SetResidentTextLanguageIndex(kResidentLanguageJapanese);
  anime.Start();
  anime.playing = 1;
  anime.Update();  // delay 0: the delay timer runs from -1 to 0 first
  // frame: alpha of A, alpha of B, effect alpha
  const struct { int32_t frame; int32_t a0, a1; float alpha; } keys[] = {
      {1, 0, 0, 1.0f}, {2, 255, 0, 1.0f}, {5, 255, 0, 1.0f}, {6, 255, 255, 1.0f},
      {8, 255, 255, 1.0f}, {18, 255, 255, 0.5f}, {28, 255, 255, 0.0f}};
  int32_t frame = 1;
  for (const auto& k : keys) {
    while (frame < k.frame) {
      anime.Update();
      ++frame;
    }
    EXPECT_EQ(sprite.char_alphas[0], k.a0) << k.frame;
    EXPECT_EQ(sprite.char_alphas[1], k.a1) << k.frame;
    EXPECT_NEAR(sprite.alpha, k.alpha, 1e-5f) << k.frame;
  }
  SetResidentTextLanguageIndex(kResidentLanguageEnglish);
  EXPECT_EQ(anime.finished, 1);
}

// The 2D draw records one command per non-empty list of a batch: outline
// copies before the main glyphs; hidden and clipped glyphs are not emitted.
TEST_F(FontSpriteTest, DrawRecordsOutlineThenMainLists) {
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"main", 0x10000};
  KtEnv env{"main", &packet};
  env.BeginFrame();
  GameFontSprite sprite(0, "draw");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  sprite.visible = 1;
  sprite.edge_enable = 1;
  struct Case {
    const char* what;
    uint8_t a0, a1;
    int32_t clip;
    int32_t commands;
  };
  const Case cases[] = {
      {"both glyphs, outlined", 255, 255, 0, 2},
      {"both hidden", 0, 0, 0, 0},
      {"clip keeps only the first", 255, 255, 1, 2},
  };
  for (const Case& c : cases) {
    const uint8_t alphas[2] = {c.a0, c.a1};
    sprite.SetCharAlphaArray(alphas);
    sprite.clip_enable = c.clip;
    sprite.clip_size[0] = 25.0f;  // the second cell (x 20-40) sticks out
    sprite.clip_size[1] = 100.0f;
    const int32_t before = env.commands().count;
    sprite.Draw(&env, env.root(), 0.0f);
    EXPECT_EQ(env.commands().count - before, c.commands) << c.what;
    EXPECT_EQ(sprite.IsGlyphInClip(1), c.clip == 0) << c.what;
  }
  sprite.draw_3d = 1;  // the 2D draw leaves 3D sprites alone
  const int32_t before = env.commands().count;
  sprite.Draw(&env, env.root(), 0.0f);
  EXPECT_EQ(env.commands().count, before);
  env.EndFrame();
}

TEST_F(FontSpriteTest, GlyphColours) {
  // Styles of the game's table: 3 light blue text, 1 black text, 0 white text.
  GameFontSprite sprite(0, "colours");
  sprite.SetTextSimple(u"A", nullptr, -1);
  sprite.visible = 1;
  const struct { const char* what; uint8_t style, blend, highlight; float rate; uint32_t top; } cases[] = {
      {"highlight on a light style: black", 3, 255, 1, 0.0f, 0xFF000000u},
      {"highlight on a dark style: white", 1, 255, 1, 0.0f, 0xFFFFFFFFu},
      {"blend half way from black to white", 1, 0, 0, 0.5f, 0xFF7F7F7Fu},
      {"style 60 reads style 0", 60, 255, 0, 0.0f, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    sprite.SetColorStyle(c.style);
    sprite.SetBlendStyle(c.blend);
    sprite.SetCharHighlight(c.highlight);
    sprite.blend_rate = c.rate;
    sprite.Prepare2D();
    uint32_t colors[4];
    ASSERT_EQ(sprite.GetGlyphColors(colors, 0), 1);
    EXPECT_EQ(colors[0], c.top) << c.what;
  }
}

TEST_F(FontSpriteTest, PostedSettersWaitForTheWindowFrame) {
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  GameFontSprite sprite(0, "posted");
  const float rotation[4] = {-90.0f, 725.0f, 10.0f, 7.0f};
  sprite.SetRotation4(rotation);
  sprite.SetVisible(1);
  sprite.SetBarColor(3, 0x11223344u);
  sprite.SetColorOverride(0x80FF00FFu);
  EXPECT_EQ(sprite.visible, 0);
  EXPECT_FLOAT_EQ(sprite.rotation[0], 0.0f);
  poster.RunAll();
  KtSetWindowCommandPoster(nullptr);
  EXPECT_EQ(sprite.visible, 1);
  EXPECT_FLOAT_EQ(sprite.rotation[0], 270.0f);
  EXPECT_FLOAT_EQ(sprite.rotation[1], 5.0f);
  EXPECT_FLOAT_EQ(sprite.rotation[3], 7.0f);
  EXPECT_EQ(sprite.bar_colors[3], 0x11223344u);
  EXPECT_EQ(sprite.color_override, 1);
  EXPECT_EQ(sprite.override_color, 0x80FF00FFu);
}

TEST_F(FontSpriteTest, ColorFlashKinds) {
  GameFontSprite sprite(0, "flash");
  sprite.SetTextSimple(u"A", nullptr, -1);
  const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  // kind, frames, red output after 1, 3, 5 and 10 updates
  const struct { int32_t kind; float out[4]; } cases[] = {
      {1, {0.2f, 0.6f, 1.0f, 0.0f}},  // pulse up and down; cleared at the end
      {2, {1.0f, 1.0f, 0.0f, 0.0f}},  // blink: on while the frame mod 8 is 0-3
      {3, {0.1f, 0.3f, 0.5f, 1.0f}},  // fade in; the colour stays
      {4, {0.9f, 0.7f, 0.5f, 0.0f}},  // fade out
  };
  for (const auto& c : cases) {
    GameFontSpriteAnime anime(0, &sprite);
    anime.playing = 1;
    anime.StartColorFlash(c.kind, red, 10.0f);
    const int32_t at[4] = {1, 3, 5, 10};
    int32_t frame = 0;
    for (int32_t k = 0; k < 4; ++k) {
      while (frame < at[k]) {
        anime.Update();
        ++frame;
      }
      EXPECT_NEAR(sprite.color_add[0], c.out[k], 1e-5f) << "kind " << c.kind << " frame " << at[k];
    }
    EXPECT_EQ(anime.IsFlashIdle(), 1) << c.kind;
  }
}

}  // namespace
