// Flash text objects: the instance-name directives, the marquee, and what a
// 2D draw hands the engine text printer (the queued print entries: text,
// position, alignment, character height from twips, line spacing, colour,
// ruby, shadow, clip), over the printer tests' grid font (cells 10 x 16,
// advance 10).
#include "flash/gx_flash_text_object.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flash/game_flash_draw_params.h"
#include "formats/game_flash_format.h"
#include "flash/game_flash_resource.h"
#include "flash/gx_flash_player.h"
#include "flash/gx_flash_text_repository.h"
#include "support/flash_file_builder.h"
#include "text/text_printer_fixture.h"

namespace {

struct DirectiveCase {
  const char* name;
  uint8_t directives;
  int32_t speed, wait, gap, start, wait_counter;
  uint8_t forced;
  float ruby_scale;
  int32_t shadow_type;
  float shadow_x, shadow_y;
  uint32_t shadow_color;
};

TEST(FlashTextDirectiveTest, InstanceNamesSetScrollingRubyAndShadow) {
  const uint32_t kBlack = 0xFF000000u;
  const DirectiveCase cases[] = {
      {"plain", 0, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, kBlack},
      {"t_scroll_", 1, -1, -1, -1, 0, 150, 0, 0.6f, 2, 0.5f, 0.5f, kBlack},
      {"t_scroll_ci60s2w100x-20", 1, 2, 60, 100, -20, 60, 1, 0.6f, 2, 0.5f, 0.5f, kBlack},
      {"t_scroll_i-5", 1, -1, -5, -1, 0, 150, 0, 0.6f, 2, 0.5f, 0.5f, kBlack},
      {"t_rubi_s45", 2, -1, -1, -1, 0, 0, 0, 0.45f, 2, 0.5f, 0.5f, kBlack},
      {"t_rubi_s45_rubi_s10", 2, -1, -1, -1, 0, 0, 0, 0.45f, 2, 0.5f, 0.5f, kBlack},  // the first marker counts
      {"t_shadow_tFLx150y-50cF00", 4, -1, -1, -1, 0, 0, 0, 0.6f, 3, 1.5f, -0.5f, 0xFF0000FFu},
      {"t_shadow_tONE", 4, -1, -1, -1, 0, 0, 0, 0.6f, 1, 0.5f, 0.5f, kBlack},
      {"t_shadow_tNONE", 4, -1, -1, -1, 0, 0, 0, 0.6f, 0, 0.5f, 0.5f, kBlack},
      {"t_shadow_tFRAMELITE", 4, -1, -1, -1, 0, 0, 0, 0.6f, 3, 0.5f, 0.5f, kBlack},
      {"t_shadow_tN_x", 4, -1, -1, -1, 0, 0, 0, 0.6f, 0, 0.5f, 0.5f, kBlack},  // pairs end at '_'
      {"t_shadow_tWAVY", 4, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, kBlack},  // unknown word: unchanged
      {"t_shadow_cF008", 4, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, 0x880000FFu},
      {"t_shadow_c102030", 4, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, 0xFF302010u},
      {"t_shadow_c10203040", 4, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, 0x40302010u},
      {"t_shadow_c12345", 4, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, 0xFFFFFFFFu},
      {"t_shadow_cGG0", 4, -1, -1, -1, 0, 0, 0, 0.6f, 2, 0.5f, 0.5f, 0xFF000000u},  // non-digits count as 0
      {"t_scroll_s3_shadow_tO_rubi_", 7, 3, -1, -1, 0, 150, 0, 0.6f, 1, 0.5f, 0.5f, kBlack},
  };
  for (const DirectiveCase& c : cases) {
    GxFlashTextObject text(nullptr, nullptr);
    text.Setup(nullptr, c.name, 3, nullptr, nullptr, false);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text.GetCharacterId(), 3);
    EXPECT_EQ(text.GetDirectives(), c.directives);
    EXPECT_EQ(text.GetScrollSpeed(), c.speed);
    EXPECT_EQ(text.GetScrollWait(), c.wait);
    EXPECT_EQ(text.GetScrollGap(), c.gap);
    EXPECT_EQ(text.GetScrollStart(), c.start);
    EXPECT_EQ(text.GetScrollPosition(), float(c.start));
    EXPECT_EQ(text.GetWaitCounter(), c.wait_counter);
    EXPECT_EQ(text.GetForcedScroll(), c.forced);
    EXPECT_FLOAT_EQ(text.GetRubyScale(), c.ruby_scale);
    EXPECT_EQ(text.GetShadowType(), c.shadow_type);
    EXPECT_FLOAT_EQ(text.GetShadowOffsetX(), c.shadow_x);
    EXPECT_FLOAT_EQ(text.GetShadowOffsetY(), c.shadow_y);
    EXPECT_EQ(text.GetShadowColor(), c.shadow_color);
  }
}

TEST(FlashTextDirectiveTest, RestartTextGoesBackToTheStartOffsetAndWait) {
  GxFlashTextObject text(nullptr, nullptr);
  text.Setup(nullptr, "t_scroll_i2s5x10", 0, nullptr, nullptr, false);
  text.Update();
  text.Update();
  EXPECT_EQ(text.GetWaitCounter(), 0);
  EXPECT_EQ(text.GetScrollPosition(), 10.0f);
  text.Update();  // no width measured yet: only the speed applies
  EXPECT_EQ(text.GetScrollPosition(), 5.0f);
  text.RestartText();
  EXPECT_EQ(text.GetScrollPosition(), 10.0f);
  EXPECT_EQ(text.GetWaitCounter(), 2);
}

TEST(FlashTextRepositoryTest, KeepsLiveObjectsInCreationOrder) {
  GxFlashTextRepository repository(nullptr);
  GxFlashTextObject* a = repository.Create(nullptr, "a", 1, nullptr, nullptr, false);
  GxFlashTextObject* b = repository.Create(nullptr, "b", 2, nullptr, nullptr, false);
  GxFlashTextObject* c = repository.Create(nullptr, "c", 3, nullptr, nullptr, false);
  ASSERT_EQ(repository.Count(), 3);
  EXPECT_EQ(repository.First(), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(a->GetRepository(), &repository);
  b->Reset();  // returned to the repository and deleted
  EXPECT_EQ(repository.Count(), 2);
  EXPECT_EQ(a->next, c);
  repository.Release(a);
  EXPECT_EQ(repository.First(), c);
}

TEST(FlashTextSetupTest, TakesItsFieldFromThePlayersTextRecordsAndTheTagsTransforms) {
  q7test::FlashFileBuilder builder;
  builder.AddText(q7test::FlashText{.initial_text = "first"});
  builder.AddText(q7test::FlashText{.color = 0x10203040u, .left = -3, .top = 4, .width = 50, .height = 12,
                                    .alignment = 2, .font_height_twips = 480, .line_spacing = 25,
                                    .initial_text = "Hello <?name?>"});
  q7test::FlashTimeline main{.depth_count = 1};
  main.frames.push_back({"", {q7test::FlashShowFrame()}});
  builder.AddMain(main);
  const std::vector<uint8_t> bytes = builder.Build();
  GameFlashResource* data = GameFlashResource::Create(bytes.data(), bytes.size(), "texts");
  ASSERT_NE(data, nullptr);
  GxFlashPlayer player(data, nullptr, 0, "texts");
  GxFlashTextRepository repository(&player);

  GameFlashMatrix matrix;
  matrix.m[2][0] = 7.0f;
  GameFlashColorTransform color;
  color.multiply[3] = 0.5f;
  GxFlashTextObject* text = repository.Create(nullptr, "field", 1, &matrix, &color, true);
  const GxFlashTextField& field = text->GetField();
  EXPECT_EQ(field.color, 0x10203040u);
  EXPECT_EQ(field.left, -3);
  EXPECT_EQ(field.top, 4);
  EXPECT_EQ(field.width, 50);
  EXPECT_EQ(field.height, 12);
  EXPECT_EQ(field.align, 2);
  EXPECT_EQ(field.font_height, 480);
  EXPECT_EQ(field.line_spacing, 25);
  EXPECT_STREQ(field.initial_text, "Hello <?name?>");
  EXPECT_TRUE(text->IsInUse());
  EXPECT_EQ(text->OwnParams().flags & kGameFlashDrawIsMask, kGameFlashDrawIsMask);
  EXPECT_EQ(text->OwnParams().transform[2][0], 7.0f);
  EXPECT_EQ(text->OwnParams().color_multiply[3], 0.5f);

  // An id past the text records leaves an empty field: nothing to draw.
  GxFlashTextObject* missing = repository.Create(nullptr, "missing", 2, nullptr, nullptr, false);
  EXPECT_EQ(missing->GetField().initial_text, nullptr);
  EXPECT_EQ(missing->GetField().width, 0);
  EXPECT_EQ(missing->OwnParams().flags & kGameFlashDrawIsMask, 0u);
  repository.Release(text);
  repository.Release(missing);
  delete data;
}

// Records what the repository tells a player's listeners. A text given back
// by its Reset is already cleared when the listeners hear of it, so the names
// are kept from its creation.
struct TextListener : GxFlashPlayerEventListener {
  std::vector<std::string>* log;
  const char* tag;
  std::map<const GxFlashTextObject*, std::string> names;
  TextListener(std::vector<std::string>* l, const char* t) : log(l), tag(t) {}
  void OnTextCreated(GxFlashPlayer*, GxFlashTextObject* text) override {
    names[text] = text->GetInstanceName();
    log->push_back(std::string(tag) + " made " + names[text]);
  }
  void OnTextReleased(GxFlashPlayer*, GxFlashTextObject* text) override {
    log->push_back(std::string(tag) + " gone " + names[text]);
  }
};

TEST(FlashTextRepositoryTest, TellsThePlayersListenersOfEveryTextMadeAndReleased) {
  std::vector<std::string> log;
  GxFlashPlayer player(nullptr, nullptr, 0, "texts");
  TextListener first(&log, "1"), second(&log, "2");
  player.AddListener(&first);
  player.AddListener(&second);
  {
    GxFlashTextRepository repository(&player);
    GxFlashTextObject* a = repository.Create(nullptr, "a", 0, nullptr, nullptr, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPlayer(), &player);
    // A listener sees the object set up: a screen may change its font there.
    EXPECT_EQ(log, (std::vector<std::string>{"1 made a", "2 made a"}));
    repository.Create(nullptr, "b", 0, nullptr, nullptr, false);
    a->Reset();
  }  // the repository gives back what is left
  EXPECT_EQ(log, (std::vector<std::string>{"1 made a", "2 made a", "1 made b", "2 made b", "1 gone a", "2 gone a",
                                           "1 gone b", "2 gone b"}));
}

// ---------------------------------------------------------------------------
// Printing

class FlashTextPrintTest : public TextPrinterTest {
 protected:
  // A field at (100, 200), 300 x 60, white text of 16 px (320 twips).
  FlashTextPrintTest() {
    field_.color = 0xFFFFFFFFu;
    field_.left = 100;
    field_.top = 200;
    field_.width = 300;
    field_.height = 60;
    field_.font_height = 320;
    field_.line_spacing = 10;
    field_.initial_text = "";
  }
  GxFlashTextPrintInput Input(uint32_t color = 0xFFFFFFFFu) const {
    GxFlashTextPrintInput input;
    const float l = float(field_.left), t = float(field_.top), r = l + float(field_.width),
                b = t + float(field_.height);
    const float corners[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
    for (int i = 0; i < 4; ++i) {
      input.corners[i][0] = corners[i][0];
      input.corners[i][1] = corners[i][1];
    }
    input.color = color;
    return input;
  }
  // Prints as a draw does (state pushed around it) and returns the queued entries.
  std::vector<KtTextEntry*> Print(GxFlashTextObject* text, const GxFlashTextPrintInput& input,
                                  const char16_t* string) {
    KtTextPushState();
    text->SetField(field_);
    text->QueuePrint(input, string);
    std::vector<KtTextEntry*> entries = Entries(state_->user_queue);
    state_->user_queue = KtTextList{};  // the entries stay in frame memory; the next print starts afresh
    KtTextPopState();
    return entries;
  }
  std::unique_ptr<GxFlashTextObject> Text(const char* name) {
    auto text = std::make_unique<GxFlashTextObject>(nullptr, nullptr);
    text->Setup(nullptr, name, 0, nullptr, nullptr, false);
    return text;
  }

  GxFlashTextField field_;
};

TEST_F(FlashTextPrintTest, LayoutFromTheFieldRecord) {
  struct Case {
    uint8_t align;
    int32_t printer_align;
    float x;
  } cases[] = {{0, 0, 100.0f}, {1, 2, 400.0f}, {2, 1, 250.0f}};
  field_.width = 301;  // the centre halves the integer width: 100 + 150
  cases[1].x = 401.0f;
  for (const Case& c : cases) {
    field_.align = c.align;
    field_.font_height = 330;  // 16.5 px, truncated
    auto text = Text("label");
    const auto entries = Print(text.get(), Input(0x80402010u), u"Hi");
    ASSERT_EQ(entries.size(), 1u);
    const KtTextEntry* e = entries[0];
    EXPECT_EQ(std::u16string(e->text), u"Hi");
    EXPECT_EQ(e->x, c.x) << int(c.align);
    EXPECT_EQ(e->y, 200.0f);
    EXPECT_EQ(e->align, c.printer_align);
    EXPECT_EQ(e->char_height, 16.0f);
    EXPECT_FLOAT_EQ(e->pitch_y, 4.0f);
    EXPECT_EQ(e->pitch_x, 0.0f);
    for (uint32_t corner : e->corner_colors) EXPECT_EQ(corner, 0x80402010u);
    EXPECT_EQ(e->ruby_space, 0);
    EXPECT_EQ(e->aspect_x, 1.0f) << "a text that fits is not squeezed";
  }
  EXPECT_EQ(KtTextGetAlign(), 0) << "the draw's state is popped";
}

TEST_F(FlashTextPrintTest, ATooWideTextIsFittedToTheField) {
  field_.width = 50;
  auto text = Text("label");
  const auto entries = Print(text.get(), Input(), u"ABCDEFGHIJ");  // 100 px
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FLOAT_EQ(entries[0]->aspect_x, 0.5f);
}

TEST_F(FlashTextPrintTest, RubyWinsOverShadowAndTheParentsRubyApplies) {
  auto both = Text("t_shadow_tO_rubi_s40");
  auto entries = Print(both.get(), Input(), u"A");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->ruby_space, 1);
  EXPECT_FLOAT_EQ(entries[0]->ruby_scale, 0.4f);
  EXPECT_EQ(entries[0]->shadow_type, state_->pushable.shadow_type) << "the shadow directive is not applied";

  auto plain = Text("label");
  GxFlashTextPrintInput input = Input();
  input.parent_ruby = 1;
  input.parent_ruby_scale = 0.7f;
  entries = Print(plain.get(), input, u"A");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->ruby_space, 1);
  EXPECT_FLOAT_EQ(entries[0]->ruby_scale, 0.7f);
}

TEST_F(FlashTextPrintTest, AFadingTextTakesItsShadowAlong) {
  auto text = Text("t_shadow_tFLx200y300c204060C0");
  auto entries = Print(text.get(), Input(), u"A");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->shadow_type, 3);
  EXPECT_FLOAT_EQ(entries[0]->shadow_offset_x, 2.0f);
  EXPECT_FLOAT_EQ(entries[0]->shadow_offset_y, 3.0f);
  EXPECT_EQ(entries[0]->shadow_color, 0xC0604020u);
  entries = Print(text.get(), Input(0x64FFFFFFu), u"A");  // text alpha 100
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->shadow_color, 0x92604020u) << "(0xC0 + 100) / 2, colour kept";
}

TEST_F(FlashTextPrintTest, ScrollingPrintsTwoClippedCopiesOrOneFittedText) {
  // "ABCDE" is 50 px in a 300 px field: it fits.
  auto fits = Text("t_scroll_x7");
  auto entries = Print(fits.get(), Input(), u"ABCDE");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->x, 107.0f) << "printed once at pen x + start offset";
  EXPECT_EQ(entries[0]->clip_right, 0.0f);
  EXPECT_EQ(fits->GetTextWidth(), 50.0f);

  auto forced = Text("t_scroll_cw20x-30");  // forced, gap 20, starting 30 px to the left
  field_.align = 2;
  entries = Print(forced.get(), Input(), u"ABCDE");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->x, 70.0f);
  EXPECT_EQ(entries[1]->x, 140.0f) << "one text width and the gap later";
  for (const KtTextEntry* e : entries) {
    EXPECT_EQ(e->align, 0);
    EXPECT_EQ(e->clip_left, 100.0f);
    EXPECT_EQ(e->clip_top, 200.0f);
    EXPECT_EQ(e->clip_right, 400.0f);
    EXPECT_EQ(e->clip_bottom, 260.0f);
    EXPECT_EQ(e->aspect_x, 1.0f);
  }
  forced->SetScrollFitOnly(1);
  entries = Print(forced.get(), Input(), u"ABCDE");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->x, 220.0f) << "centred pen x 250 with the start offset";

  // A text wider than its field scrolls without "c"; a copy that has left the
  // field is not printed.
  auto wide = Text("t_scroll_i0s60w10");
  field_.align = 0;
  field_.width = 40;
  entries = Print(wide.get(), Input(), u"ABCDE");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->x, 100.0f) << "the second copy (at 160) is right of the field";
  wide->Update();
  EXPECT_EQ(wide->GetScrollPosition(), -60.0f);
  entries = Print(wide.get(), Input(), u"ABCDE");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->x, 100.0f) << "the first copy ended at 90: only the second, 50 + 10 after it";
}

TEST_F(FlashTextPrintTest, TheMarqueeWrapsByOnePeriod) {
  auto text = Text("t_scroll_ci1s30w50");
  Print(text.get(), Input(), u"ABCDE");  // measures 50: period 100
  text->Update();  // waits
  EXPECT_EQ(text->GetScrollPosition(), 0.0f);
  const float expected[] = {-30.0f, -60.0f, -90.0f, -20.0f, -50.0f};
  for (float position : expected) {
    text->Update();
    EXPECT_FLOAT_EQ(text->GetScrollPosition(), position);
  }
}

}  // namespace
