// Statements on the game's font sprites: laid out with a grid font, picked at
// their weak spot, and shattered into pieces through a recording effects layer.
#include <gtest/gtest.h>

#include <vector>

#include "support/font_fixture.h"
#include "support/holding_poster.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"
#include "trial/font_statement_sprites.h"
#include "trial/statement_board.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace font_statement_sprites_test {

namespace {

class CountingEffects final : public GameFontSpriteEffects {
 public:
  int32_t LoadWindow(const PackageIndex* /*package*/) override { return -1; }
  void ReleaseWindow(int32_t /*flash_slot*/) override {}
  bool IsWindowLoaded(int32_t /*flash_slot*/) override { return false; }
  void OpenWindow(int32_t /*flash_slot*/) override {}
  void SetWindowVisible(int32_t /*flash_slot*/, int32_t /*visible*/) override {}
  void SetWindowState(int32_t /*flash_slot*/, const FontSpriteWindowState& /*state*/) override {}
  void BreakPiece(const FontBreakPiece& piece) override { pieces.push_back(piece); }
  std::vector<FontBreakPiece> pieces;
};

class FontStatementSpritesTest : public ::testing::Test {
 protected:
  FontStatementSpritesTest() : font_(0, q7test::FontFixtureGrid(u"ABCDE\u25A1", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    SetGameFontSpriteEffects(&effects_);
    manager_ = GameFontSpriteManager::Create();
    sprites_ = std::make_unique<FontStatementSprites>(*manager_);
    board_ = std::make_unique<StatementBoard>(*sprites_);
    MakeDebateStatementText(u"AB[C]DE", kDebateTagPlain, kDebateTagWeak, 0, &text_);
    record_.camera = -1;
    record_.lifetime = 600;
    record_.weak_spot = 0;
    record_.anime.position[0] = 300.0f;
    record_.anime.position[1] = 200.0f;
    record_.anime.total_duration = 600;
  }
  void TearDown() override {
    board_.reset();
    GameFontSpriteManager::Destroy();
    SetGameFontSpriteEffects(nullptr);
  }
  // One logic frame as the debate runs it, and the window thread's layout.
  void Frame(float speed) {
    board_->SetSpeed(speed);
    board_->Update();
    manager_->UpdateAnimes();
    for (int32_t slot = 0; slot < GameFontSpriteManager::kSlotCount; ++slot) {
      if (GameFontSprite* s = manager_->GetSprite(slot)) s->Prepare2D();
    }
  }

  q7test::FontFixture font_;
  CountingEffects effects_;
  GameFontSpriteManager* manager_ = nullptr;
  std::unique_ptr<FontStatementSprites> sprites_;
  std::unique_ptr<StatementBoard> board_;
  DebateStatementText text_;
  DebateStatementRecord record_;
};

TEST_F(FontStatementSpritesTest, PickedAtItsWeakSpotThenShattered) {
  const int32_t slot = board_->Add(1, &text_, &record_);
  ASSERT_GE(slot, 0);
  DebateStatement& s = *board_->Get(slot);
  GameFontSprite* sprite = manager_->GetSprite(s.sprite);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->priority, 100);
  EXPECT_EQ(sprite->line_align, 1);  // centred

  // Fading in at double speed: hittable once the fade has made it visible and 4 frames have passed.
  Frame(2.0f);
  EXPECT_FLOAT_EQ(manager_->GetAnime(s.sprite)->time_step, 2.0f);
  for (int32_t f = 0; f < 12; ++f) Frame(2.0f);
  ASSERT_TRUE(s.IsHittable());
  float weak[2];
  ASSERT_TRUE(s.GetWeakSpotPosition(weak));
  EXPECT_NEAR(weak[0], 300.0f, 0.5f);  // "C", the middle of five 20-wide cells centred at 300
  EXPECT_NEAR(weak[1], 200.0f, 23.0f);

  StatementBoard::Pick pick;
  ASSERT_TRUE(board_->PickAt(weak, 1.0f, &pick));
  EXPECT_EQ(pick.slot, slot);
  EXPECT_EQ(pick.character, 2);
  EXPECT_EQ(pick.tag, kDebateTagWeak);
  const float beside[2] = {weak[0] - 40.0f, weak[1]};
  ASSERT_TRUE(board_->PickAt(beside, 2.0f, &pick));
  EXPECT_EQ(pick.character, 0);
  EXPECT_EQ(pick.tag, kDebateTagPlain);

  // A shot across the whole screen through the weak word, and a near miss.
  int32_t slots[StatementBoard::kListCapacity], characters[StatementBoard::kListCapacity];
  const float top[2] = {weak[0], 0.0f}, bottom[2] = {weak[0], 1080.0f};
  ASSERT_EQ(board_->HitSegment(slots, characters, nullptr, nullptr, top, bottom, -1.0f), 1);
  EXPECT_EQ(characters[0], 1);  // the first character whose hit circle the shot crosses
  const float above[2] = {weak[0], weak[1] - 60.0f};
  EXPECT_EQ(board_->HitNearest(slots, characters, nullptr, nullptr, above, 5.0f, -1.0f), 0);
  ASSERT_EQ(board_->HitNearest(slots, characters, nullptr, nullptr, above, 40.0f, -1.0f), 1);
  EXPECT_EQ(characters[0], 2);

  // The crumble breaks the ends: they no longer hit.
  record_.break_length = 3;
  s.breakLength = 3;
  s.Crumble(weak, 1);
  const size_t crumbled = effects_.pieces.size();
  EXPECT_GT(crumbled, 0u);
  Frame(1.0f);
  EXPECT_FALSE(board_->PickAt(beside, 3.0f, &pick) && pick.character == 0);

  board_->ExitShatterSpots(slot, weak);
  Frame(1.0f);
  EXPECT_EQ(board_->Get(slot), nullptr);
  EXPECT_GT(effects_.pieces.size(), crumbled);  // two pieces a character still standing
  EXPECT_EQ(effects_.pieces.back().priority, FontStatementSprites::kBreakPriority);
}

// The tags the debate sets and remaps are read back at once on the logic
// thread, while the sprite's own colour styles, which the window thread draws
// from, change only when its frame runs the posted commands.
TEST(FontStatementSpritesTagsTest, TagsReadBackAtOnceAndReachTheSpriteWithTheWindowFrame) {
  q7test::FontFixture font(0, q7test::FontFixtureGrid(u"ABCDE\u25A1", 20, 46));
  ASSERT_TRUE(font.ok());
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  GameFontSpriteManager* manager = GameFontSpriteManager::Create();
  {
    FontStatementSprites sprites(*manager);
    DebateStatementText text;
    MakeDebateStatementText(u"AB[C]DE", kDebateTagPlain, kDebateTagWeak, 0, &text);
    const int32_t handle = sprites.Create(text);
    ASSERT_GE(handle, 0);
    poster.RunAll();
    const GameFontSprite* sprite = manager->GetSprite(handle);
    ASSERT_NE(sprite, nullptr);
    const std::vector<uint8_t> made = {kDebateTagPlain, kDebateTagPlain, kDebateTagWeak, kDebateTagPlain,
                                       kDebateTagPlain};
    const auto tags = [&] {
      std::vector<uint8_t> v;
      for (int32_t i = 0; i < sprites.GetCharCount(handle); ++i) v.push_back(sprites.GetTag(handle, i));
      return v;
    };
    const auto drawn = [&] { return std::vector<uint8_t>(sprite->color_styles, sprite->color_styles + 5); };
    ASSERT_EQ(tags(), made);

    sprites.SetTag(handle, 0, kDebateTagShout, 255);
    sprites.RemapTag(handle, kDebateTagWeak, kDebateTagHighlightWeak);
    sprites.SetTag(handle, 9, kDebateTagShout, 255);  // past the text: nothing
    const std::vector<uint8_t> set = {kDebateTagShout, kDebateTagPlain, kDebateTagHighlightWeak, kDebateTagPlain,
                                      kDebateTagPlain};
    EXPECT_EQ(tags(), set);
    EXPECT_EQ(drawn(), made) << "the sprite changes with the window thread's frame";
    poster.RunAll();
    EXPECT_EQ(drawn(), set);

    DebateSpriteLook look;
    look.fill_tag = kDebateTagPlain;
    sprites.Apply(handle, look);
    EXPECT_EQ(tags(), std::vector<uint8_t>(5, kDebateTagPlain));
    poster.RunAll();
    EXPECT_EQ(drawn(), std::vector<uint8_t>(5, kDebateTagPlain));
  }
  GameFontSpriteManager::Destroy();
  KtSetWindowCommandPoster(nullptr);
}

}  // namespace

}  // namespace font_statement_sprites_test
