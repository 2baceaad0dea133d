// The truth-bullet shot over real font sprites and text tables written by our
// writer: the bullet's name and look, the band from the start point to the
// right edge, its flight at two speeds, and the characters breaking off.
#include "trial/bullet_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "support/font_fixture.h"
#include "tables/stx_table.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "writers/stx_writer.h"

namespace {

struct CountingEffects final : GameFontSpriteEffects {
  int32_t LoadWindow(const PackageIndex* /*package*/) override { return -1; }
  void ReleaseWindow(int32_t /*flash_slot*/) override {}
  bool IsWindowLoaded(int32_t /*flash_slot*/) override { return false; }
  void OpenWindow(int32_t /*flash_slot*/) override {}
  void SetWindowVisible(int32_t /*flash_slot*/, int32_t /*visible*/) override {}
  void SetWindowState(int32_t /*flash_slot*/, const FontSpriteWindowState& /*state*/) override {}
  void BreakPiece(const FontBreakPiece& /*piece*/) override { ++pieces; }
  int32_t pieces = 0;
};

class BulletShotTest : public ::testing::Test {
 protected:
  BulletShotTest() : font_(0, q7test::FontFixtureGrid(u"ABC \u25A1", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    SeedRandom(3);
    SetGameFontSpriteEffects(&effects_);
    sprites_ = GameFontSpriteManager::Create();
    Table("A-Kotodama.stx", {{2, u"AB"}, {3, u"CAB"}});
    Table("A-KotodamaUso.stx", {{3, u"BA"}});
  }
  void TearDown() override {
    GameFontSpriteManager::Destroy();
    SetGameFontSpriteEffects(nullptr);
  }
  void Table(const char* file, std::vector<StxEntry> entries) {
    std::string error;
    images_.emplace_back();
    ASSERT_TRUE(StxWrite(std::move(entries), {}, &images_.back(), &error)) << error;
    ASSERT_GE(texts_.Replace(file, images_.back().data(), images_.back().size()), 0);
  }

  q7test::FontFixture font_;
  CountingEffects effects_;
  GameFontSpriteManager* sprites_ = nullptr;
  std::vector<std::vector<uint8_t>> images_;
  StxTableSet texts_;
};

TEST_F(BulletShotTest, TheNameFliesAlongABandToTheRightEdge) {
  struct Case {
    int32_t kind, id;
    const char16_t* name;  // null: no such line
    uint8_t style;
    int32_t line;
  };
  const Case cases[] = {
      {BulletShot::kTruth, 2, u"AB", 22, 2},
      {BulletShot::kLie, 1003, u"BA", 23, 3},  // lie bullets are numbered from 1000
      {BulletShot::kLie, 3, u"BA", 23, 3},
      {BulletShot::kTruth, 1003, nullptr, 22, 1003},
      {BulletShot::kLie, 1002, nullptr, 23, 2},
      {BulletShot::kTruth, -1, nullptr, 22, -1},
  };
  const float start[2] = {400.0f, 500.0f};
  for (const float speed : {1.0f, 0.5f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "bullet " << c.id << " of kind " << c.kind << " at speed " << speed);
      BulletShot shot(*sprites_, texts_);
      shot.speed = speed;
      shot.Fire(start, c.kind, c.id);
      EXPECT_EQ(shot.bulletId, c.line);
      EXPECT_EQ(shot.style, c.style);
      EXPECT_EQ(shot.active, 1);
      if (c.name == nullptr) {
        EXPECT_EQ(shot.ended, 1) << "no name: over at once";
        EXPECT_EQ(shot.arrived, 1);
        EXPECT_EQ(shot.sprite, -1);
        continue;
      }
      EXPECT_EQ(std::u16string(shot.text), c.name);
      const GameFontSprite* band = sprites_->GetSprite(shot.sprite);
      ASSERT_NE(band, nullptr);
      EXPECT_EQ(std::u16string(band->text, size_t(band->text_length)), c.name);  // the sprite keeps no terminator
      EXPECT_EQ(band->color_styles[0], c.style);
      EXPECT_EQ(band->fonts[0], 1);
      EXPECT_EQ(band->visible, 1);
      EXPECT_EQ(band->priority, 400);
      EXPECT_EQ(band->camera, -1);
      EXPECT_EQ(band->path_mode, 1);
      EXPECT_EQ(band->extrude_enable, 1);
      EXPECT_FLOAT_EQ(band->extrude_depth, 0.25f);
      EXPECT_FLOAT_EQ(band->path_extrude_scale, 0.6f);
      EXPECT_FLOAT_EQ(band->path_extrude_fraction, 0.5f);
      // 40 high at the start point, 700 high somewhere on the right edge.
      EXPECT_FLOAT_EQ(band->rail_start[0][0], 400.0f);
      EXPECT_FLOAT_EQ(band->rail_start[0][1], 480.0f);
      EXPECT_FLOAT_EQ(band->rail_start[1][1], 520.0f);
      EXPECT_FLOAT_EQ(band->rail_end[0][0], 1920.0f);
      EXPECT_FLOAT_EQ(band->rail_end[1][1] - band->rail_end[0][1], 700.0f);
      const float mid = band->rail_end[0][1] + 350.0f;
      EXPECT_GE(mid, 350.0f);
      EXPECT_LE(mid, 730.0f);
      const float length = std::max(std::hypot(1520.0f, band->rail_end[0][1] - 480.0f),
                                    std::hypot(1520.0f, band->rail_end[1][1] - 520.0f));
      EXPECT_NEAR(shot.remaining, length, 1e-2f);
      EXPECT_FLOAT_EQ(band->path_offset, shot.remaining);

      // Two units a frame (times the speed) until it is used up; no
      // animation keeps the sprite busy, so the shot ends as it arrives.
      const int32_t frames = int32_t(std::ceil(length / (2.0f * speed)));
      for (int32_t f = 1; f < frames; ++f) shot.Update();
      EXPECT_EQ(shot.arrived, 0);
      EXPECT_FLOAT_EQ(band->path_offset, shot.remaining);
      shot.Update();
      EXPECT_EQ(shot.arrived, 1);
      EXPECT_EQ(shot.ended, 1);
      const float last = shot.remaining;
      shot.Update();
      EXPECT_EQ(shot.remaining, last) << "an ended shot stays";
    }
  }
}

TEST_F(BulletShotTest, CharactersBreakOffAsTheBandReachesThemAndANewShotReleasesTheOld) {
  BulletShot shot(*sprites_, texts_);
  const float start[2] = {100.0f, 200.0f};
  shot.Fire(start, BulletShot::kTruth, 3);
  GameFontSprite* band = sprites_->GetSprite(shot.sprite);
  ASSERT_NE(band, nullptr);
  band->Prepare2D();  // the window thread's placement of the glyphs
  shot.Update();
  EXPECT_EQ(shot.crumbled, -1) << "nothing breaks unless the owner asks";
  shot.crumbling = 1;
  struct Step {
    int32_t head;  // the character the band has reached
    int32_t crumbled;
    int32_t pieces;
  };
  for (const Step& s : {Step{-1, -1, 0}, Step{1, 1, 2}, Step{1, 1, 2}, Step{0, 1, 2}, Step{2, 2, 4}}) {
    SCOPED_TRACE(s.head);
    band->last_hidden = s.head;
    shot.Update();
    EXPECT_EQ(shot.crumbled, s.crumbled);
    EXPECT_EQ(effects_.pieces, s.pieces) << "two pieces for each character broken off";
  }

  const int32_t old = shot.sprite;
  shot.Fire(start, BulletShot::kTruth, 2);
  EXPECT_NE(shot.sprite, old);
  EXPECT_EQ(shot.crumbling, 0);
  EXPECT_EQ(shot.crumbled, -1);
  EXPECT_EQ(sprites_->GetSprite(old)->release_requested, 1);
  shot.Release();
  EXPECT_EQ(shot.sprite, -1);
}

}  // namespace
