// The game's text tags called as the printer calls them: CLT arguments and
// styles applied to a print entry, and PAD icons measured and drawn as
// textured quads on the thread's env.
#include "text/game_text_tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "resource/shader_parameter_manager.h"
#include "text/game_font_manager.h"
#include "text/text_color_style.h"
#include "text/text_entry.h"

namespace {

int32_t ParseClt(const std::u16string& argument, int32_t column, std::u16string* rest = nullptr) {
  const char16_t* position = argument.c_str();
  const int32_t style = GameParseColorTagArgument(&position, column);
  if (rest != nullptr) *rest = position;
  return style;
}

TEST(GameTextTags, ColorTagArguments) {
  struct Case {
    std::u16string argument;
    int32_t column;
    int32_t style;
    std::u16string rest;
  } cases[] = {
      {u"cltKTDM>", 0, 14, u">"},
      {u"cltKTDM>", 1, 14, u">"},
      {u"cltKTDM>", 2, 14, u">"},
      {u"cltNORMAL>", 0, 4, u">"},
      {u"cltNORMAL>", 1, 10, u">"},
      {u"cltNORMAL>", 2, 24, u">"},
      {u"cltHATTEN>x", 1, 33, u">x"},
      {u"cltSTRONG>", 7, 5, u">"},  // a column outside 0-2 reads as 0
      {u"5>", 0, 5, u">"},
      {u"55>", 2, 55, u">"},
      {u"123>", 0, 12, u"3>"},  // two digits at most
      {u"cltUNKNOWN>", 0, 0, u">"},
      {u"cltkTDM>", 0, 0, u">"},  // names compare exactly
      {u"cltKTDM", 0, 14, u""},  // the terminator ends the argument
      {u">", 0, 0, u">"},
      {u"clt\u00C9>", 0, 0, u">"},
  };
  for (const Case& c : cases) {
    std::u16string rest;
    EXPECT_EQ(ParseClt(c.argument, c.column, &rest), c.style) << std::string(c.argument.begin(), c.argument.end());
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(GameTextTags, ALongColorTagNameStopsAtItsBuffer) {
  // 20 units: more than the 15-unit name buffer holds. The name is cut off,
  // matches nothing, and the whole argument is consumed so the tag still ends on ">".
  const std::u16string name = u"cltKTDMcltKTDMcltKTD";
  ASSERT_EQ(name.size(), 20u);
  std::u16string rest;
  EXPECT_EQ(ParseClt(name + u">after", 0, &rest), 0);
  EXPECT_EQ(rest, u">after");
}

TEST(GameTextTags, ColorTagColumn) {
  EXPECT_EQ(GameGetColorTagColumn(), 0);
  GameSetColorTagColumn(2);
  EXPECT_EQ(ParseClt(u"cltMIND>", GameGetColorTagColumn()), 26);
  GameSetColorTagColumn(3);
  EXPECT_EQ(GameGetColorTagColumn(), 0);
  GameSetColorTagColumn(0);
  EXPECT_STREQ(GameGetColorTagName(9), "cltKTDM");
  EXPECT_EQ(GameGetColorTagName(10), nullptr);
}

KtTextEntry Entry() {
  KtTextEntry entry{};
  for (uint32_t& color : entry.corner_colors) color = 0x80102030u;  // alpha 0x80
  entry.shadow_color = 0xFF000000u;
  entry.size = 1.0f;
  entry.aspect_x = entry.aspect_y = 1.0f;
  return entry;
}

TEST(GameTextTags, AColorTagAppliesItsStyleWhenDrawing) {
  const KtTextTag* tags = GameGetTextTags();
  ASSERT_EQ(std::u16string(tags[1].name), u"CLT");
  KtTextEntry entry = Entry();
  float pen_x = 10.0f, pen_y = 20.0f;
  const std::u16string text = u"cltSTRONG>rest";
  const char16_t* position = text.c_str();
  // Measuring reads the argument and changes nothing.
  tags[1].handler(&tags[1], nullptr, &entry, &pen_x, &pen_y, &position, 0);
  EXPECT_EQ(std::u16string(position), u">rest");
  EXPECT_EQ(entry.corner_colors[0], 0x80102030u);
  EXPECT_EQ(entry.shadow_type, 0);

  position = text.c_str();
  tags[1].handler(&tags[1], nullptr, &entry, &pen_x, &pen_y, &position, 1);
  EXPECT_EQ(std::u16string(position), u">rest");
  const TextColorStyle& style = GetTextColorStyle(5);
  // Text colours into the corners with their alphas kept; the outline becomes the shadow.
  EXPECT_EQ(entry.corner_colors[0], 0x80000000u | (style.text_top & 0xFFFFFFu));
  EXPECT_EQ(entry.corner_colors[3], 0x80000000u | (style.text_bottom & 0xFFFFFFu));
  EXPECT_EQ(entry.shadow_type, 2);
  EXPECT_EQ(entry.shadow_offset_x, 2.0f);
  EXPECT_EQ(entry.shadow_offset_y, 2.0f);
  // Corner 0 is half transparent, so the shadow takes its alpha.
  EXPECT_EQ(entry.shadow_color, 0x80000000u | (style.outline_top & 0xFFFFFFu));
  EXPECT_EQ(pen_x, 10.0f);

  // An opaque line keeps the shadow's own alpha.
  KtTextEntry opaque = Entry();
  for (uint32_t& color : opaque.corner_colors) color |= 0xFF000000u;
  opaque.shadow_color = 0x40FFFFFFu;
  GameApplyColorStyle(&opaque, GetTextColorStyle(9));
  EXPECT_EQ(opaque.shadow_color, 0x40FFFFFFu);  // style 9's outline is white
  EXPECT_EQ(opaque.corner_colors[1], 0xFF000000u);
}

class PadTagTest : public testing::Test {
 protected:
  PadTagTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    env_.BeginFrame();
    KtRenderState* state = env_.InitRenderState();
    ASSERT_NE(state, nullptr);
    state->SetScreenSize(960, 540);
    state->SetVirtualScreen(1920, 1080);
    state->SetPassNode(env_.GetPassNode(kKtPassRender));
    KtGraphicBindThread(&env_, &packet_, 0);
  }
  void TearDown() override { KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot); }

  // Runs the PAD handler over `argument`; returns the text left.
  std::u16string Pad(KtTextEntry* entry, const std::u16string& argument, float* pen_x, float pen_y, int32_t draw) {
    const KtTextTag* tags = GameGetTextTags();
    EXPECT_EQ(std::u16string(tags[0].name), u"PAD");
    EXPECT_EQ(tags[0].counts_as_char, 1);
    EXPECT_EQ(tags[2].name, nullptr);
    const char16_t* position = argument.c_str();
    tags[0].handler(&tags[0], nullptr, entry, pen_x, &pen_y, &position, draw);
    return position;
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
};

TEST_F(PadTagTest, MeasuringAdvancesThePenByEachIconsWidth) {
  KtTextEntry entry = Entry();
  float pen_x = 100.0f;
  EXPECT_EQ(Pad(&entry, u"【Ｌ１】【Ｒ１】>next", &pen_x, 0.0f, 0), u">next");
  EXPECT_FLOAT_EQ(pen_x, 100.0f + 2 * 0.8f * 64.0f);
  EXPECT_EQ(env_.commands().count, 0);

  // Half size: scale 0.4; a 128-pixel icon then a name that is no icon.
  entry.size = 0.5f;
  pen_x = 0.0f;
  EXPECT_EQ(Pad(&entry, u"【Ｆ㊧】【Ｌ９】>", &pen_x, 0.0f, 0), u"【Ｌ９】>");
  EXPECT_FLOAT_EQ(pen_x, 0.4f * 128.0f);
}

TEST_F(PadTagTest, DrawingRecordsOneQuadPerIcon) {
  KtTextEntry entry = Entry();
  entry.size = 2.0f;  // the scale stops at 0.8, the raise grows to 6 x 0.8 x 2 = 9.6
  for (uint32_t& color : entry.corner_colors) color = 0xFFFFFFFFu;
  entry.corner_colors[3] = 0x00FFFFFFu;  // alphas 255, 255, 255, 0: (765 >> 2) / 255
  float pen_x = 200.0f;
  EXPECT_EQ(Pad(&entry, u"【○】【ＭＣ↕】>", &pen_x, 300.0f, 1), u">");
  EXPECT_FLOAT_EQ(pen_x, 200.0f + 0.8f * 64.0f + 0.8f * 128.0f);
  ASSERT_EQ(env_.commands().count, 2);
  EXPECT_EQ(env_.state_depth(), 0);  // every push popped

  const KtDrawCommand* first = env_.commands().first;
  EXPECT_EQ(first->node, env_.GetPassNode(kKtPassRender));
  const KtRenderPipeline* pipeline = first->pipeline;
  ASSERT_NE(pipeline->streams[0], nullptr);
  EXPECT_EQ(pipeline->streams[0]->stride, 16);
  EXPECT_EQ(pipeline->streams[0]->count, 4u);
  ASSERT_NE(pipeline->draws[0], nullptr);
  EXPECT_EQ(pipeline->draws[0]->primitive, 5);
  // Virtual (200, 290.4) - (251.2, 341.6) in clip space: x / 960 - 1, 1 - y / 540.
  float v[16];
  std::memcpy(v, pipeline->streams[0]->data, sizeof(v));
  const float left = 200.0f / 960.0f - 1.0f, right = 251.2f / 960.0f - 1.0f;
  const float top = 1.0f - 290.4f / 540.0f, bottom = 1.0f - 341.6f / 540.0f;
  const float expected[16] = {left, top, 0, 0, right, top, 1, 0, left, bottom, 0, 1, right, bottom, 1, 1};
  for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(v[i], expected[i], 1e-5f) << i;
  // The scissor is the whole virtual screen (no clip rectangle) in render pixels.
  EXPECT_EQ(pipeline->targets->scissor[2], 960.0f);
  EXPECT_EQ(pipeline->targets->scissor[3], 540.0f);
  // Blending on for target 0: source alpha, inverse source alpha.
  EXPECT_EQ(pipeline->fixed->bytes[0] & 0x10, 0x10);
  EXPECT_EQ(pipeline->fixed->bytes[2], 0x54);
  EXPECT_EQ(pipeline->fixed->bytes[3], 0x54);
  EXPECT_EQ(pipeline->fixed->bytes[0] & 0x3, 0);  // no depth test or write
  // The colour constant: white with the mean alpha.
  const int32_t index = KtShaderParameterManager::GetInstance()->GetIndex("_kt_color");
  const KtConstantRecord* color = env_.current_state()->constant(index);
  ASSERT_NE(color, nullptr);
  EXPECT_FLOAT_EQ(color->values[0], 1.0f);
  EXPECT_FLOAT_EQ(color->values[3], 191.0f / 255.0f);

  // The second icon is twice as wide and starts where the first ended.
  const KtDrawCommand* second = first->next;
  std::memcpy(v, second->pipeline->streams[0]->data, sizeof(v));
  EXPECT_NEAR(v[0], right, 1e-5f);
  EXPECT_NEAR(v[4], (251.2f + 102.4f) / 960.0f - 1.0f, 1e-5f);
}

TEST_F(PadTagTest, AClipRectangleBecomesTheScissor) {
  KtTextEntry entry = Entry();
  entry.clip_left = 100.0f;
  entry.clip_top = 50.0f;
  entry.clip_right = 500.0f;
  entry.clip_bottom = 400.0f;
  float pen_x = 0.0f;
  Pad(&entry, u"【△】>", &pen_x, 0.0f, 1);
  ASSERT_EQ(env_.commands().count, 1);
  const float* scissor = env_.commands().first->pipeline->targets->scissor;
  EXPECT_EQ(scissor[0], 50.0f);
  EXPECT_EQ(scissor[1], 25.0f);
  EXPECT_EQ(scissor[2], 250.0f);
  EXPECT_EQ(scissor[3], 200.0f);
}

}  // namespace
