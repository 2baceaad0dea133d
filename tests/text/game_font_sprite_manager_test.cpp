// The font sprite manager's flash windows and shattered characters, through a
// recording stand-in for the flash and 2D sprite managers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/random.h"
#include "support/font_fixture.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"
#include "text/game_font_sprite_math.h"

namespace {

class RecordingEffects final : public GameFontSpriteEffects {
 public:
  int32_t LoadWindow(const PackageIndex* package) override {
    loads.push_back(package);
    return next_slot;
  }
  void ReleaseWindow(int32_t flash_slot) override { releases.push_back(flash_slot); }
  bool IsWindowLoaded(int32_t flash_slot) override { return loaded && flash_slot == next_slot; }
  void OpenWindow(int32_t flash_slot) override { opens.push_back(flash_slot); }
  void SetWindowVisible(int32_t /*flash_slot*/, int32_t visible) override { visibility.push_back(visible); }
  void SetWindowState(int32_t /*flash_slot*/, const FontSpriteWindowState& state) override { states.push_back(state); }
  void BreakPiece(const FontBreakPiece& piece) override { pieces.push_back(piece); }

  int32_t next_slot = 7;
  bool loaded = false;
  std::vector<const PackageIndex*> loads;
  std::vector<int32_t> releases, opens, visibility;
  std::vector<FontSpriteWindowState> states;
  std::vector<FontBreakPiece> pieces;
};

class FontSpriteManagerTest : public ::testing::Test {
 protected:
  FontSpriteManagerTest() : font_(0, q7test::FontFixtureGrid(u"ABC \u25A1", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    SetGameFontSpriteEffects(&effects_);
    SeedRandom(11);
    manager_ = GameFontSpriteManager::Create();
  }
  void TearDown() override {
    GameFontSpriteManager::Destroy();
    SetGameFontSpriteEffects(nullptr);
  }
  // The window's package is only handed on, never read here.
  const PackageIndex* Package() const { return reinterpret_cast<const PackageIndex*>(&package_bytes_); }

  q7test::FontFixture font_;
  RecordingEffects effects_;
  GameFontSpriteManager* manager_ = nullptr;
  alignas(16) unsigned char package_bytes_[16] = {};
};

TEST_F(FontSpriteManagerTest, WindowFollowsItsSprite) {
  const int32_t slot = manager_->Create(u"AB", nullptr, -1, 0, "window", -1);
  EXPECT_EQ(manager_->CreateWindow(slot + 1, Package()), nullptr);  // a free slot
  FontSpriteWindow* window = manager_->CreateWindow(slot, Package());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->flash_slot, 7);
  ASSERT_EQ(effects_.loads.size(), 1u);

  // Nothing until the player has loaded; then the opening, once.
  manager_->UpdateAnimes();
  EXPECT_TRUE(effects_.opens.empty());
  effects_.loaded = true;
  manager_->UpdateAnimes();
  manager_->UpdateAnimes();
  EXPECT_EQ(effects_.opens, std::vector<int32_t>{7});
  EXPECT_EQ(effects_.visibility, (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(effects_.states.empty());  // hidden: no transform

  GameFontSprite* s = manager_->GetSprite(slot);
  const float position[4] = {100, 200, 5, 1}, scale[4] = {1, 1.5f, 1, 1}, rotation[4] = {0, 30, 40, 1};
  const float pivot[4] = {1, 2, 3, 1};
  s->SetPosition4(position);
  s->SetScale4(scale);
  s->SetRotation4(rotation);
  s->SetPivotPosition4(pivot);
  s->SetPivotScale(2.0f);
  s->SetPivotRotationZ(-30.0f);
  s->SetPriority(10);
  s->SetCamera(2);
  s->SetAlpha(0.8f);
  s->SetDraw3D(1);
  s->SetDepthTest(0);
  s->SetViewSpace(1);
  s->SetBillboard(1);
  window->visible = 1;
  window->offset[0] = 10.0f;
  window->offset[1] = 20.0f;
  window->scale_factor[0] = 2.0f;
  window->scale_factor[1] = 3.0f;
  window->rotation_offset = 15.0f;
  window->alpha_factor = 0.5f;
  manager_->Update();  // the window thread's frame hands the sprite's placement over
  manager_->UpdateAnimes();
  ASSERT_EQ(effects_.states.size(), 1u);
  const FontSpriteWindowState& w = effects_.states[0];
  const float want_position[4] = {110, 220, 5, 1}, want_scale[4] = {2, 4.5f, 1, 1}, want_rotation[4] = {0, 45, 40, 1};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(w.position[k], want_position[k]) << k;
    EXPECT_FLOAT_EQ(w.scale[k], want_scale[k]) << k;
    EXPECT_FLOAT_EQ(w.rotation[k], want_rotation[k]) << k;
    EXPECT_FLOAT_EQ(w.pivot_position[k], pivot[k]) << k;
  }
  EXPECT_FLOAT_EQ(w.pivot_scale[1], 2.0f);
  EXPECT_FLOAT_EQ(w.pivot_rotation[2], -30.0f);
  EXPECT_EQ(w.layer, 2);
  EXPECT_EQ(w.priority, 5);  // behind its text
  EXPECT_FLOAT_EQ(w.alpha, 0.4f);
  EXPECT_EQ(w.draw_3d, 1);
  EXPECT_EQ(w.depth_test, 0);
  EXPECT_EQ(w.no_3d_rotation, 1);
  EXPECT_EQ(w.billboard, 1);

  // A removed player is built again and opened again.
  window->Remove();
  EXPECT_EQ(effects_.releases, std::vector<int32_t>{7});
  manager_->UpdateAnimes();
  EXPECT_EQ(effects_.loads.size(), 2u);
  EXPECT_EQ(effects_.opens.size(), 2u);
  // Without a package the window gives its player up.
  window->package = nullptr;
  manager_->UpdateAnimes();
  EXPECT_EQ(effects_.releases.size(), 2u);
  EXPECT_EQ(window->flash_slot, -1);
  // Released slots step no window; deleting the slot deletes the window with its player.
  window->package = Package();
  manager_->Release(slot);
  const size_t loads = effects_.loads.size();
  manager_->UpdateAnimes();
  EXPECT_EQ(effects_.loads.size(), loads);
  manager_->DeleteSlot(slot);
  EXPECT_EQ(manager_->GetWindow(slot), nullptr);
}

TEST_F(FontSpriteManagerTest, WindowWithoutFlashLayerStaysEmpty) {
  SetGameFontSpriteEffects(nullptr);
  const int32_t slot = manager_->Create(u"AB", nullptr, -1, 1, "window", -1);
  FontSpriteWindow* window = manager_->CreateWindow(slot, Package());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->flash_slot, -1);
  window->visible = 1;
  manager_->UpdateAnimes();
  EXPECT_EQ(window->flash_slot, -1);
  manager_->DeleteWindow(slot);
  EXPECT_EQ(manager_->GetWindow(slot), nullptr);
}

// Each visible character becomes two triangles with the glyph's corners,
// texture corners and colours, flying away from the centre.
TEST_F(FontSpriteManagerTest, BreakTextShattersVisibleCharacters) {
  using namespace font_sprite_math;
  const int32_t slot = manager_->Create(u"A\nB", nullptr, -1, 0, "break", -1);
  GameFontSprite* s = manager_->GetSprite(slot);
  s->visible = 1;
  s->anchor = 0;
  s->position[0] = 100.0f;
  s->position[1] = 300.0f;
  s->SetCharAlpha(255);
  s->char_alphas[2] = 0;  // B stays
  s->Prepare2D();
  const float center[2] = {0.0f, 300.0f};
  manager_->BreakText(slot, 12, 20, center, 10.0f, 60, 1);
  ASSERT_EQ(effects_.pieces.size(), 2u);

  float corners[12], uv[4];
  uint32_t colors[4];
  ASSERT_EQ(s->GetGlyphCorners(corners, 0), 1);
  ASSERT_EQ(s->GetGlyphUV(uv, 0), 1);
  ASSERT_EQ(s->GetGlyphColors(colors, 0), 1);
  // Texture corners of the four quad corners, and the two triangles' corners.
  const float corner_uv[4][2] = {{uv[2], uv[3]}, {uv[0], uv[3]}, {uv[2], uv[1]}, {uv[0], uv[1]}};
  const int32_t triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
  for (int32_t t = 0; t < 2; ++t) {
    const FontBreakPiece& p = effects_.pieces[size_t(t)];
    EXPECT_EQ(p.texture, font_.texture());
    EXPECT_EQ(p.priority, 12);
    EXPECT_EQ(p.layer, 20);
    EXPECT_EQ(p.gravity, 1);
    float mean[2] = {};
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t c = triangles[t][k];
      mean[0] += corners[c * 3] / 3.0f;
      mean[1] += corners[c * 3 + 1] / 3.0f;
    }
    EXPECT_NEAR(p.center[0], mean[0], 1e-3f);
    EXPECT_NEAR(p.center[1], mean[1], 1e-3f);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t c = triangles[t][k];
      EXPECT_NEAR(p.vertices[k][0], p.center[0] - corners[c * 3], 1e-3f) << t << k;
      EXPECT_NEAR(p.vertices[k][1], p.center[1] - corners[c * 3 + 1], 1e-3f) << t << k;
      EXPECT_FLOAT_EQ(p.uv[k][0], corner_uv[c][0]) << t << k;
      EXPECT_FLOAT_EQ(p.uv[k][1], corner_uv[c][1]) << t << k;
      EXPECT_EQ(p.colors[k], colors[c]) << t << k;
    }
    // Away from the centre within 16 degrees, at half to full speed.
    const float speed = std::hypot(p.velocity[0], p.velocity[1]);
    EXPECT_GE(speed, 5.0f);
    EXPECT_LT(speed, 10.0f);
    EXPECT_EQ(p.velocity[2], 0.0f);
    float off = AngleOf(p.velocity[0], p.velocity[1]) - AngleOf(p.center[0] - center[0], p.center[1] - center[1]);
    off = std::fmod(off + 540.0f, 360.0f) - 180.0f;
    EXPECT_LE(std::fabs(off), 16.0f) << t;
    for (float v : p.rotation_speed) {
      EXPECT_GE(v, -4.0f);
      EXPECT_LT(v, 4.0f);
    }
    EXPECT_EQ(p.scale_speed[0], p.scale_speed[1]);
    EXPECT_GE(p.scale_speed[0], 0.0f);
    EXPECT_LT(p.scale_speed[0], 0.05f);
    EXPECT_EQ(p.scale_speed[2], 0.0f);
    EXPECT_GE(p.life, 30);
    EXPECT_LE(p.life, 60);
  }
  // Nothing for a free or bad slot, a missing glyph, or without the sprite layer.
  manager_->BreakText(slot + 1, 0, 0, nullptr, 1.0f, 10, 0);
  manager_->BreakText(-3, 0, 0, nullptr, 1.0f, 10, 0);
  manager_->FontBreak(slot, 5, 0, 0, nullptr, 1.0f, 10, 0);
  SetGameFontSpriteEffects(nullptr);
  manager_->BreakText(slot, 0, 0, nullptr, 1.0f, 10, 0);
  SetGameFontSpriteEffects(&effects_);
  EXPECT_EQ(effects_.pieces.size(), 2u);
}

// Creating into a taken slot keeps its sprite and animation and replaces the
// text; the slot still counts once among the live ones.
TEST_F(FontSpriteManagerTest, CreateVariantsAndTakenSlots) {
  const int32_t slot = manager_->CreateStyled(u"AB", 5, 0, -1, 1, "styled", -1);
  GameFontSprite* sprite = manager_->GetSprite(slot);
  GameFontSpriteAnime* anime = manager_->GetAnime(slot);
  ASSERT_NE(anime, nullptr);
  EXPECT_EQ(sprite->UsesColorStyle(5), 1);
  EXPECT_EQ(manager_->CreateWithStyle(u"ABC", 9, -1, 0, "again", slot), slot);
  EXPECT_EQ(manager_->GetSprite(slot), sprite);
  EXPECT_EQ(manager_->GetAnime(slot), anime);
  EXPECT_EQ(sprite->text_length, 3);
  EXPECT_EQ(sprite->UsesColorStyle(9), 1);
  EXPECT_STREQ(sprite->name, "styled");
  const uint8_t styles[2] = {1, 2}, fonts[2] = {0, 0};
  const float scales[2] = {1.0f, 2.0f};
  const int32_t other = manager_->CreateWithAttributes(u"AB", styles, fonts, scales, 2, 0, nullptr, -1);
  EXPECT_EQ(manager_->GetSprite(other)->text_length, 1);  // 2 bytes: one unit
  EXPECT_STREQ(manager_->GetSprite(other)->name, "Name Unknown");
  EXPECT_EQ(manager_->GetLiveCount(), 2);
  manager_->DeleteSlot(slot);
  manager_->DeleteSlot(other);
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_EQ(manager_->CreateWindow(400, Package()), nullptr);
}

// The draw list's walk: every live slot once, in slot order, with the
// sprite GetSprite gives; a deleted slot is not visited.
TEST_F(FontSpriteManagerTest, ForEachSpriteVisitsTheLiveSlotsInSlotOrder) {
  for (const int32_t slot : {150, 7, 3, 199, 0}) ASSERT_EQ(manager_->Create(u"A", nullptr, 1, 0, "walk", slot), slot);
  manager_->DeleteSlot(3);
  std::vector<int32_t> slots;
  std::vector<const GameFontSprite*> sprites;
  manager_->ForEachSprite([&](int32_t slot, const GameFontSprite& sprite) {  // under the lock: no calls back
    slots.push_back(slot);
    sprites.push_back(&sprite);
  });
  EXPECT_EQ(slots, std::vector<int32_t>({0, 7, 150, 199}));
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(sprites[i], manager_->GetSprite(slots[i])) << slots[i];
}

// Indexed posted setters leave indexes past their tables alone.
TEST_F(FontSpriteManagerTest, IndexedSettersIgnoreIndexesOutOfRange) {
  GameFontSprite sprite(0, "indexes");
  sprite.SetPathStart(1, 5.0f, 6.0f);
  sprite.SetPathEnd(0, 7.0f, 8.0f);
  sprite.SetPathStart(2, 50.0f, 60.0f);
  sprite.SetPathEnd(-1, 70.0f, 80.0f);
  EXPECT_FLOAT_EQ(sprite.rail_start[1][0], 5.0f);
  EXPECT_FLOAT_EQ(sprite.rail_start[1][1], 6.0f);
  EXPECT_FLOAT_EQ(sprite.rail_start[0][0], 0.0f);
  EXPECT_FLOAT_EQ(sprite.rail_end[0][0], 7.0f);
  EXPECT_FLOAT_EQ(sprite.rail_end[1][0], 0.0f);
  sprite.SetBarColor(10, 0x12345678u);
  sprite.SetBarColor(9, 0x11111111u);
  sprite.SetProgressLineColor(11, 0x12345678u);
  sprite.SetProgressLineColor(10, 0x22222222u);
  EXPECT_EQ(sprite.bar_colors[9], 0x11111111u);
  EXPECT_EQ(sprite.progress_colors[10], 0x22222222u);
  EXPECT_EQ(sprite.progress_colors[0], 0xFFFFFFFFu);
}

}  // namespace
