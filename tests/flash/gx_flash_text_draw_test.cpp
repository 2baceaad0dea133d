// Drawing a flash text object: the field composed with its own and parent
// parameters (only alpha follows a colour transform; a field that composes
// to alpha 0 neither filters nor prints), its tags re-expanded on every draw,
// the printer's queue flushed and the state popped, and the two font sprites
// of a 3D player, which keep the text they were made with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flash/game_flash_draw_params.h"
#include "formats/game_flash_format.h"
#include "flash/game_flash_text_filter.h"
#include "flash/game_flash_ui_item.h"
#include "flash/game_flash_ui_tag_manager.h"
#include "flash/gx_flash_text_object.h"
#include "flash/gx_flash_text_repository.h"
#include "kernel/string_hash.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "text/text_printer_fixture.h"

namespace {

// Counts the texts it widens.
class CountingFilter : public GameFlashTextFilter {
 public:
  int32_t Filter(char16_t* output, int32_t capacity, const char* text) override {
    ++calls;
    return GameFlashTextFilter::Filter(output, capacity, text);
  }
  int32_t calls = 0;
};

class FlashTextDrawTest : public TextPrinterTest {
 protected:
  void SetUp() override {
    TextPrinterTest::SetUp();
    CreateUiTagManager();
    slot_.CreateDictionary(4);
    slot_.SetText(KtStringHash("hp"), hp_);
    slot_.Activate();
    field_.color = 0x20C0E0FFu;  // 0xRRGGBBAA
    field_.left = 100;
    field_.top = 200;
    field_.width = 300;
    field_.height = 60;
    field_.font_height = 320;
    field_.initial_text = "HP <?hp?>";
  }
  void TearDown() override {
    slot_.Deactivate();
    slot_.DeleteDictionary();
    DestroyUiTagManager();
    GameFontSpriteManager::Destroy();
    TextPrinterTest::TearDown();
  }
  std::unique_ptr<GxFlashTextObject> Text(const char* name, const GameFlashColorTransform* color = nullptr,
                                          const GameFlashMatrix* matrix = nullptr) {
    auto text = std::make_unique<GxFlashTextObject>(nullptr, nullptr);
    text->Setup(nullptr, name, 0, matrix, color, false);
    text->SetField(field_);
    return text;
  }
  std::u16string Prepared(GxFlashTextObject* text, GxFlashTextPrintInput* input,
                          const GameFlashDrawParams* parent = nullptr) {
    char16_t buffer[GxFlashTextObject::kTextCapacity];
    if (!text->PrepareDraw(parent, input, buffer)) return u"(nothing)";
    return buffer;
  }

  char16_t hp_[8] = u"12";
  GameFlashUiItem slot_;
  GxFlashTextField field_;
};

TEST_F(FlashTextDrawTest, TagsAreExpandedAgainOnEveryDraw) {
  auto text = Text("label");
  GxFlashTextPrintInput input;
  EXPECT_EQ(Prepared(text.get(), &input), u"HP 12");
  EXPECT_EQ(input.color, 0xFFE0C020u) << "the record colour as packed bytes red, green, blue, alpha";
  EXPECT_EQ(input.corners[0][0], 100.0f);
  EXPECT_EQ(input.corners[3][1], 260.0f);
  hp_[0] = u'7';
  hp_[1] = 0;
  EXPECT_EQ(Prepared(text.get(), &input), u"HP 7");
  slot_.Deactivate();
  EXPECT_EQ(Prepared(text.get(), &input), u"HP ") << "another slot's draw does not see this dictionary";
  slot_.Activate();
}

TEST_F(FlashTextDrawTest, AFieldThatComposesToAlphaZeroNeitherFiltersNorPrints) {
  CountingFilter counting;
  SetCurrentTextFilter(&counting);
  field_.color = 0x20C0E000u;
  auto clear = Text("label");
  GxFlashTextPrintInput input;
  EXPECT_EQ(Prepared(clear.get(), &input), u"(nothing)");
  clear->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(state_->user_queue.count, 0);
  EXPECT_EQ(counting.calls, 0);

  field_.color = 0x20C0E0FFu;
  GameFlashColorTransform faded;
  faded.multiply[3] = 0.003f;  // 0.765 of a byte: truncated to 0
  auto faint = Text("label", &faded);
  EXPECT_EQ(Prepared(faint.get(), &input), u"(nothing)");
  EXPECT_EQ(counting.calls, 0);
  SetCurrentTextFilter(GetUiTagManager());
}

TEST_F(FlashTextDrawTest, OnlyAlphaFollowsAColourTransform) {
  GameFlashColorTransform transform;
  transform.multiply[0] = 0.0f;  // no red
  transform.multiply[3] = 0.5f;
  transform.add[1] = 1.0f;
  auto text = Text("label", &transform);
  GxFlashTextPrintInput input;
  EXPECT_EQ(Prepared(text.get(), &input), u"HP 12");
  EXPECT_EQ(input.color, 0x7FE0C020u) << "red, green and blue from the record; alpha 0.5 x 255 truncated";

  GameFlashDrawParams parent;
  parent.color_multiply[3] = 0.5f;
  parent.ruby = 1;
  parent.ruby_scale = 0.7f;
  EXPECT_EQ(Prepared(text.get(), &input, &parent), u"HP 12");
  EXPECT_EQ(input.color >> 24, 63u);
  EXPECT_EQ(input.parent_ruby, 1);
  EXPECT_FLOAT_EQ(input.parent_ruby_scale, 0.7f);
}

TEST_F(FlashTextDrawTest, TheOwnMatrixMovesTheFieldAndScalesItsSize) {
  GameFlashMatrix matrix;
  matrix.m[0][0] = 2.0f;
  matrix.m[2][0] = 20.0f;  // translation, pixels
  matrix.m[2][1] = -10.0f;
  auto text = Text("label", nullptr, &matrix);
  GxFlashTextPrintInput input;
  Prepared(text.get(), &input);
  EXPECT_EQ(input.corners[0][0], 220.0f);
  EXPECT_EQ(input.corners[0][1], 190.0f);
  EXPECT_EQ(input.corners[1][0], 820.0f);
  float size[2] = {700.0f, 10.0f};
  text->GetSize(size, true);
  EXPECT_EQ(size[0], 1400.0f) << "the larger width, scaled";
  EXPECT_EQ(size[1], 60.0f);
}

TEST_F(FlashTextDrawTest, ADrawFlushesThePrinterQueueAndRestoresTheState) {
  KtTextSetAlign(1);
  auto text = Text("t_shadow_tO");
  text->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(state_->user_queue.count, 0);
  EXPECT_EQ(KtTextGetAlign(), 1);
  EXPECT_EQ(KtTextGetUserQueue(), 0);
  EXPECT_EQ(text->GetFontSprite(0), -1);
}

TEST_F(FlashTextDrawTest, A3DPlayerShowsTheTextWithFontSpritesThatKeepTheirFirstText) {
  GameFontSpriteManager* sprites = GameFontSpriteManager::Create();
  ASSERT_NE(sprites, nullptr);
  field_.align = 2;
  auto text = Text("label");
  text->OwnParams().flags |= kGameFlashDraw3D;
  text->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(state_->user_queue.count, 0) << "nothing for the printer in 3D";
  ASSERT_NE(text->GetFontSprite(0), -1);
  ASSERT_NE(text->GetFontSprite(1), -1);
  GameFontSprite* first = sprites->GetSprite(text->GetFontSprite(0));
  GameFontSprite* second = sprites->GetSprite(text->GetFontSprite(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::u16string(first->text, size_t(first->text_length)), u"HP 12");
  EXPECT_EQ(first->anchor, 1) << "centre";
  EXPECT_EQ(first->line_align, 0);
  EXPECT_EQ(first->clip_enable, 0);
  EXPECT_EQ(first->block_offset[0], 250.0f);
  EXPECT_EQ(first->block_offset[1], 200.0f);
  EXPECT_EQ(first->override_color, 0xFFE0C020u);
  EXPECT_FLOAT_EQ(first->char_scales[0], 16.0f / GameFontSprite::GetBaseSize());
  EXPECT_EQ(second->visible, 0) << "the second sprite only shows a forced marquee";

  hp_[0] = u'9';
  text->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(std::u16string(first->text, size_t(first->text_length)), u"HP 12") << "made once, kept";

  const int32_t handles[2] = {text->GetFontSprite(0), text->GetFontSprite(1)};
  text->OwnParams().flags &= ~uint32_t{kGameFlashDraw3D};
  text->Draw(nullptr, nullptr, 0.5f);  // a 2D draw gives the sprites up
  EXPECT_EQ(text->GetFontSprite(0), -1);
  EXPECT_EQ(text->GetFontSprite(1), -1);
  EXPECT_EQ(first->release_requested, 1);
  EXPECT_EQ(sprites->GetSprite(handles[1])->release_requested, 1);
}

TEST_F(FlashTextDrawTest, AForcedMarqueeIn3DUsesBothSpritesClipped) {
  GameFontSpriteManager* sprites = GameFontSpriteManager::Create();
  auto text = Text("t_scroll_cw20");
  text->OwnParams().flags |= kGameFlashDraw3D;
  text->Draw(nullptr, nullptr, 0.5f);
  GameFontSprite* first = sprites->GetSprite(text->GetFontSprite(0));
  GameFontSprite* second = sprites->GetSprite(text->GetFontSprite(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (GameFontSprite* s : {first, second}) {
    EXPECT_EQ(s->clip_enable, 1);
    EXPECT_EQ(s->clip_size[0], 300.0f);
    EXPECT_EQ(s->clip_size[1], 60.0f);
    EXPECT_EQ(s->block_offset[1], 200.0f);
  }
  EXPECT_EQ(second->block_offset[0], 200.0f) << "2 x the pen x";
  EXPECT_EQ(first->block_offset[0], 220.0f) << "one text width (none measured in 3D) and the gap on";
}

TEST_F(FlashTextDrawTest, ReleasingATextGivesUpItsFontSprites) {
  GameFontSpriteManager* sprites = GameFontSpriteManager::Create();
  GxFlashTextRepository repository(nullptr);
  GxFlashTextObject* text = repository.Create(nullptr, "label", 0, nullptr, nullptr, false);
  text->SetField(field_);
  text->OwnParams().flags |= kGameFlashDraw3D;
  text->Draw(nullptr, nullptr, 0.5f);
  const int32_t handle = text->GetFontSprite(0);
  GameFontSprite* sprite = sprites->GetSprite(handle);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->release_requested, 0);
  text->Reset();
  EXPECT_EQ(repository.Count(), 0);
  EXPECT_EQ(sprite->release_requested, 1);
}

}  // namespace
