// The game's printing through the engine text printer: font items drawn into
// the text queues, the DIG printers and their number buffers, and the PAD and
// CLT tags inside printed texts.
#include <gtest/gtest.h>

#include <string>

#include "tables/resident_services.h"
#include "text/game_font_item.h"
#include "text/game_font_manager.h"
#include "text/game_text_tags.h"
#include "text/text_color_style.h"
#include "text_printer_fixture.h"

namespace {

class GameFontPrintTest : public TextPrinterTest {
 protected:
  void SetUp() override {
    TextPrinterTest::SetUp();
    fonts_ = GameFontManager::Create();
    KtTextSetCharHeight(0.0f);  // the fixture font's own size, so widths stay in its cells
    fonts_->RegisterPadTags(nullptr);
  }
  void TearDown() override {
    GameFontManager::Destroy();
    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    TextPrinterTest::TearDown();
  }
  // The entries one item's draw queued (in a batch, so into the user queue).
  std::vector<KtTextEntry*> DrawItem(GameFontItem* item) {
    const size_t before = Entries(state_->user_queue).size();
    GameFontItem::BeginBatch();
    item->Draw();
    std::vector<KtTextEntry*> entries = Entries(state_->user_queue);
    GameFontItem::EndBatch();
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(before));
    return entries;
  }
  static std::u16string Text(const KtTextEntry* entry) { return entry->text; }

  GameFontManager* fonts_ = nullptr;
};

TEST_F(GameFontPrintTest, ItemsPrintTheirKindsWithNumbersFilledIn) {
  const int32_t slot = fonts_->CreateFontItemFlash();
  ASSERT_EQ(slot, 0);
  GameFontItem* item = fonts_->GetFontItemFlash(slot);
  struct Case {
    const char* what;
    void (*set)(GameFontItem*);
    std::u16string printed;
  } cases[] = {
      {"text", [](GameFontItem* i) { i->SetText(u"Plain <DIG=●>"); }, u"Plain <DIG=●>"},
      {"digit", [](GameFontItem* i) { i->SetDigitText(u"Medals <DIG=●>/<DIG=●>", 7, 3); }, u"Medals 007/007"},
      {"two numbers", [](GameFontItem* i) { i->SetTwoNumberText(u"<DIG=●>-<DIG=●>-<DIG=●>", 4, 56, 2, 0); },
       u"04-56-<DIG=●>"},
      {"kanji", [](GameFontItem* i) { i->SetKanjiNumberText(u"<DIG=■> <DIG=●>", 2019); }, u"二零一九 <DIG=●>"},
      {"number", [](GameFontItem* i) { i->SetNumber(42, 4); }, u"0042"},
      {"pad", [](GameFontItem* i) { i->SetPadText(u"Press <PAD=【○】>"); }, u"Press <PAD=【○】>"},
      {"narrow", [](GameFontItem* i) { i->SetNarrowText("Narrow 1"); }, u"Narrow 1"},
  };
  for (const Case& c : cases) {
    c.set(item);
    const std::vector<KtTextEntry*> entries = DrawItem(item);
    ASSERT_EQ(entries.size(), 1u) << c.what;
    EXPECT_EQ(Text(entries[0]), c.printed) << c.what;
    EXPECT_EQ(entries[0]->x, 163.0f);
  }
  // Japanese writes the numbers in full-width digits.
  SetResidentTextLanguageIndex(kResidentLanguageJapanese);
  item->SetDigitText(u"<DIG=●>", 7, 3);
  EXPECT_EQ(Text(DrawItem(item).at(0)), u"００７");
}

TEST_F(GameFontPrintTest, EachPrinterTakesTheNextNumberBufferAndTheFrameResetEmptiesThem) {
  EXPECT_EQ(fonts_->GetNumberBufferIndex(), 0);
  const char16_t* first = fonts_->PrintDigitText(0, 0, u"<DIG=●>", 5, 0);
  EXPECT_EQ(first, fonts_->GetNumberBuffer(0));
  EXPECT_EQ(std::u16string(first), u"5");
  fonts_->PrintNumber(0, 0, 6, nullptr, 0);
  EXPECT_EQ(fonts_->GetNumberBufferIndex(), 2);
  // Past 60 the buffers are used again from the first (each print has copied its text).
  for (int32_t i = 2; i < GameFontManager::kNumberBufferCount; ++i) fonts_->PrintText(0, 0, u"x");
  EXPECT_EQ(fonts_->GetNumberBufferIndex(), 0);
  EXPECT_EQ(fonts_->PrintNumber(0, 0, 9, nullptr, 0), fonts_->GetNumberBuffer(0));
  EXPECT_EQ(Text(Entries(state_->overlay_queue).front()), u"5");  // the entry kept its own copy
  fonts_->ResetFrame();
  EXPECT_EQ(fonts_->GetNumberBufferIndex(), 0);
  EXPECT_EQ(fonts_->GetNumberBuffer(0)[0], 0);
  EXPECT_EQ(fonts_->GetNumberBuffer(59)[0], 0);
  // A frame that takes a few buffers has them, and only them, emptied at its reset.
  fonts_->PrintNumber(0, 0, 42, nullptr, 0);
  fonts_->PrintNumber(0, 0, 43, nullptr, 0);
  EXPECT_EQ(std::u16string(fonts_->GetNumberBuffer(1)), u"43");
  fonts_->ResetFrame();
  for (int32_t i : {0, 1, 2, 59}) EXPECT_EQ(fonts_->GetNumberBuffer(i)[0], 0) << i;
  fonts_->ResetFrame();
  EXPECT_EQ(fonts_->GetNumberBuffer(0)[0], 0);
  // A text longer than a buffer is cut to 1023 units.
  const std::u16string long_text(1500, u'A');
  EXPECT_EQ(std::u16string(fonts_->PrintText(0, 0, long_text.c_str())).size(), 1023u);
}

TEST_F(GameFontPrintTest, ItemDrawStateEffects) {
  GameFontItem* item = fonts_->GetFontItemFlash(fonts_->CreateFontItemFlash());
  // No text: nothing printed, nothing measured.
  EXPECT_TRUE(DrawItem(item).empty());
  EXPECT_EQ(item->GetWidth(), 0.0f);
  EXPECT_EQ(item->GetLineCount(), 0);

  item->SetText(u"ABCD\nAB");
  item->SetSize(1.0f);
  item->SetPitch(0.0f, 0.0f);
  item->SetShadowColor(0, 0, 0, 255);
  item->SetColor(255, 255, 255, 255);
  item->SetCornerAlpha(0, 100);
  item->SetAlphaThreshold(128);
  std::vector<KtTextEntry*> entries = DrawItem(item);
  ASSERT_EQ(entries.size(), 1u);
  // Corner 0 is below the threshold: it and the whole shadow go transparent.
  EXPECT_EQ(entries[0]->corner_colors[0], 0x00FFFFFFu);
  EXPECT_EQ(entries[0]->corner_colors[1], 0xFFFFFFFFu);
  EXPECT_EQ(entries[0]->shadow_color >> 24, 0u);
  EXPECT_EQ(entries[0]->size, 1.0f);
  EXPECT_EQ(entries[0]->shadow_type, 2);
  EXPECT_EQ(item->GetWidth(), 40.0f);
  EXPECT_EQ(item->GetHeight(), KtTextMeasureHeight(u"ABCD\nAB", 0));
  EXPECT_EQ(item->GetLineCount(), 2);
  item->SetAlphaThreshold(100);  // at the threshold the corner stays
  EXPECT_EQ(DrawItem(item).at(0)->corner_colors[0], 0x64FFFFFFu);

  // A fit width narrows a wider text to it.
  const std::u16string wide(60, u'A');  // 600 pixels at size 1
  item->SetText(wide.c_str());
  item->SetFitWidth(300.0f);
  entries = DrawItem(item);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FLOAT_EQ(entries[0]->aspect_x, 0.5f);
  EXPECT_FLOAT_EQ(entries[0]->first_line_width, 300.0f);

  // A clip rectangle set on the item is applied.
  item->SetClipRect(10, 20, 500, 400);
  EXPECT_EQ(DrawItem(item).at(0)->clip_right, 500.0f);

  // Not visible: not printed.
  item->SetVisible(false);
  EXPECT_TRUE(DrawItem(item).empty());
}

TEST_F(GameFontPrintTest, ItemSlots) {
  for (int32_t i = 0; i < GameFontManager::kFontItemSlotCount; ++i) EXPECT_EQ(fonts_->CreateFontItemFlash(), i);
  EXPECT_EQ(fonts_->CreateFontItemFlash(), -1);
  EXPECT_EQ(fonts_->FindFreeFontItemFlash(), -1);
  fonts_->DeleteFontItemFlash(17);
  EXPECT_EQ(fonts_->GetFontItemFlash(17), nullptr);
  EXPECT_EQ(fonts_->FindFreeFontItemFlash(), 17);
  EXPECT_EQ(fonts_->CreateFontItemFlash(), 17);
  EXPECT_EQ(fonts_->GetFontItemFlash(17)->GetSlot(), 17);
  EXPECT_EQ(fonts_->GetFontItemFlash(-1), nullptr);
  EXPECT_EQ(fonts_->GetFontItemFlash(60), nullptr);
  fonts_->DeleteAllFontItemFlash();
  EXPECT_EQ(fonts_->FindFreeFontItemFlash(), 0);
}

TEST_F(GameFontPrintTest, APadTagDrawsItsIconsAsOneCharacter) {
  KtTextSetPitch(0.0f, 0.0f);
  const char16_t* text = u"<PAD=【Ｌ１】【Ｒ１】>AB";
  // Two 64-pixel icons at scale 0.8, then two 10-pixel letters.
  EXPECT_FLOAT_EQ(KtTextMeasureWidth(text, 0), 2 * 51.2f + 20.0f);
  EXPECT_EQ(KtTextCountChars(text, 0), 3);
  EXPECT_EQ(KtTextPrint(0, 0, text, 2), 0);
  EXPECT_EQ(KtTextPrint(0, 0, text, 3), 1);
  const std::vector<TextPlacement> placed = LayOut(LastOverlay());
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(placed[0].x, 102.4f);
  // At size 2 the icons stay at scale 0.8 while the letters double.
  KtTextSetSize(2.0f);
  EXPECT_FLOAT_EQ(KtTextMeasureWidth(u"<PAD=【○】>A", 0), 51.2f + 20.0f);
  // Without the game's tags the PAD tag is no tag.
  fonts_->UnregisterPadTags();
  KtTextSetSize(1.0f);
  EXPECT_GT(KtTextCountChars(text, 0), 3);
}

TEST_F(GameFontPrintTest, AColorTagStylesTheRestOfTheLine) {
  KtTextSetColor(0xFFFFFFFFu);
  KtTextPrint(0, 0, u"A<CLT=cltSTRONG>B<CLT=1>C");
  const std::vector<TextPlacement> placed = LayOut(LastOverlay());
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(placed[1].color, 0xFF000000u | (GetTextColorStyle(5).text_top & 0xFFFFFFu));
  EXPECT_EQ(placed[2].color, 0xFF000000u);  // style 1: black
  // The tag draws nothing and counts as no character.
  EXPECT_EQ(KtTextCountChars(u"A<CLT=5>B", 0), 2);
  EXPECT_EQ(KtTextMeasureWidth(u"A<CLT=5>B", 0), KtTextMeasureWidth(u"AB", 0));
}

TEST_F(GameFontPrintTest, ReplaceDigitTagsKeepsToTheCallersBuffer) {
  const int32_t numbers[] = {3, 1234};
  char16_t out[8];
  EXPECT_EQ(GameFontManager::ReplaceDigitTags(out, 8, u"<DIG=●>:<DIG=●>:<DIG=●>", numbers, 2, 2), 7);
  EXPECT_EQ(std::u16string(out), u"03:1234");
  char16_t same[64] = u"n=<DIG=●>, m=<DIG=●>";
  const int32_t minimums[] = {3, 0};
  GameFontManager::ReplaceDigitTagsPadded(same, 64, same, numbers, 2, minimums);
  EXPECT_EQ(std::u16string(same), u"n=003, m=1234");
  // The shared number buffers are left alone.
  EXPECT_EQ(fonts_->GetNumberBufferIndex(), 0);
  EXPECT_EQ(fonts_->GetNumberBuffer(0)[0], 0);
}

}  // namespace
