// Prints random UTF-16 texts full of inline tags through the engine text
// printer (conversion, shaping, the print entry), measures them and lays them
// out on a small font, checking that every placement names a character of the
// entry's text. The first byte picks the state (bidi, tags, ruby space,
// single line, alignment, mirroring); bytes below 0x20 become tag fragments,
// 0x20-0x7E themselves, 0x7F takes the next two bytes as one unit, and bytes
// from 0x80 pick Arabic letters, marks, digits, brackets and special units.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/graphic_thread_hook.h"
#include "kernel/byte_order.h"
#include "kernel/dynamic_packet.h"
#include "support/font_fixture.h"
#include "text/font.h"
#include "text/text_entry.h"
#include "text/text_install.h"
#include "text/text_print.h"
#include "text/text_state.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr const char16_t* kFragments[32] = {
    u"<R=",        u"<RUBI=",        u"<C=",          u"<COLOR=",      u"DEF",           u">",
    u",",          u"00FF00FF",      u"<S=",          u"<SIZE=",       u"<A=",           u"<P=",
    u"<CH=",       u"<T=",           u"CENTER",       u"RIGHT",        u"<ST=",          u"FRAME_LITE",
    u"<SO=",       u"<SC=",          u"\n",           u"\r\n",         u"1.5",           u"<TYPE=LEFT>",
    u"<SHADOW_TYPE=ONE>", u"<CHAR_HEIGHT=", u"<ASPECT=", u"<PITCH=", u"<SHADOW_OFFSET=", u"<SHADOW_COLOR=",
    u"-2",         u"<",
};

constexpr char16_t kSpecial[] = {
    0x0621, 0x0622, 0x0627, 0x0628, 0x062A, 0x062C, 0x062F, 0x0631, 0x0633, 0x0639, 0x0641, 0x0642,
    0x0643, 0x0644, 0x0645, 0x0646, 0x0647, 0x0648, 0x064A, 0x0640, 0x064B, 0x064C, 0x064D, 0x064E,
    0x064F, 0x0650, 0x0651, 0x0652, 0x0670, 0x0660, 0x0661, 0x0669, 0x066B, 0x060C, u'(', u')',
    u'[',   u']',   u'{',   u'}',   u'<',   u'>',   0x200E, 0x200F, 0xFEFF, 0x00A0, 0x2028, 0x0085,
    0x000C, u'\r',  0x4E00, 0xFEFB, 0xFE8F, 0xFC60, u'1',   u'2',   u'.',   u',',   u'%',   u'+',
    u'-',   u'#',   u' ',   0xFFFE,
};

std::u16string FontChars() {
  std::u16string chars;
  for (char16_t c = 0x20; c < 0x7F; ++c) chars += c;
  for (char16_t c = 0x0621; c <= 0x0670; ++c) chars += c;
  for (char16_t c = 0xFE80; c <= 0xFEFC; ++c) chars += c;
  chars += u"\uFC5E\uFC5F\uFC60\uFC61\uFC62\uFC63\uFC05\uFC9C";
  return chars;
}

struct Engine {
  KtDynamicPacketServer server{1 << 22};
  KtDynamicPacket packet{"main", 0x4000};
  std::unique_ptr<q7test::FontFixture> font;

  Engine() {
    KtTextInstall();
    KtFontHardInit();
    KtGraphicBindThread(nullptr, &packet, 0);
    q7test::FontFixtureDescription d = q7test::FontFixtureGrid(FontChars(), 9, 14);
    // Anchors on letters and marks, so shaping and mark matching see extra records.
    d.version = 6;
    for (q7test::FontFixtureGlyph& g : d.glyphs) {
      if (g.c >= 0x064B && g.c <= 0x0652)
        g.mark_anchors.push_back({1, 2, -3});
      else if (g.c >= 0x0621)
        g.base_anchors.push_back({1, 4, 0});
    }
    font = std::make_unique<q7test::FontFixture>(0, d, 512, 512);
    Check(font->ok());
  }
};

struct Sink {
  const char16_t* text;
  int32_t length;
  int32_t count;
};

float CheckPlacement(KtTextEntry* entry, void* data, float, float, char16_t c, int32_t index, int32_t) {
  auto* sink = static_cast<Sink*>(data);
  // A ruby's copies point into the same text.
  Check(entry->text_begin == sink->text);
  Check(index >= 0 && index < sink->length);
  Check(c != 0);
  ++sink->count;
  return entry->GlyphAdvance(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const int32_t char_limit = data[1] % 8;
  std::u16string text;
  for (size_t i = 2; i < size && text.size() < 4096; ++i) {
    const uint8_t b = data[i];
    if (b < 0x20) {
      text += kFragments[b];
    } else if (b < 0x7F) {
      text += char16_t(b);
    } else if (b == 0x7F) {
      if (i + 2 < size) {
        const char16_t unit = char16_t(ReadLe16(data + i + 1));
        if (unit != 0) text += unit;
      }
      i += 2;
    } else {
      text += kSpecial[(b - 0x80) % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
    }
  }

  KtTextResetState(KtTextGetState(0));
  KtTextSetBidi(flags & 1);
  KtTextSetTagEnable((flags & 2) == 0);
  KtTextSetRubySpace((flags >> 2) & 1);
  KtTextSetSingleLine((flags >> 3) & 1);
  KtTextSetAlign((flags >> 4) & 3);
  KtTextSetMirrorEnable((flags & 0x40) == 0);
  KtTextSetFallbackChar((flags & 0x80) ? u'?' : 0);

  KtTextPrint(960.0f, 100.0f, text.c_str(), char_limit);
  KtTextPuts(text.c_str(), char_limit);
  KtTextPrintFit(0.0f, 0.0f, text.c_str(), 300.0f, flags & 1, 0);
  KtTextMeasureWidth(text.c_str(), 0);
  KtTextMeasureHeight(text.c_str(), 0);
  Check(KtTextCountLines(text.c_str(), 0) >= 1);
  const int32_t chars = KtTextCountChars(text.c_str(), 0);
  Check(chars >= 0);
  Check(KtTextCountCharsInWidth(text.c_str(), 200.0f, 0) <= chars);
  KtTextFitScale(text.c_str(), 200.0f, 1, 0);

  const KtTextState* state = KtTextGetState(0);
  for (auto* entry = static_cast<KtTextEntry*>(state->overlay_queue.first); entry != nullptr; entry = entry->next) {
    int32_t length = 0;
    while (entry->text[length] != 0) ++length;
    Check(entry->mark_count >= 0);
    Sink sink{entry->text, length, 0};
    KtTextEntry copy = *entry;
    copy.glyph_sink = &CheckPlacement;
    copy.glyph_sink_data = &sink;
    copy.Layout(copy.x + copy.first_line_offset, copy.y + copy.ruby_offset, copy.text, 0, copy.char_limit);
    if (copy.char_limit > 0) Check(copy.drawn <= copy.char_limit);
  }
  KtTextResetFrame();
  engine.server.EndFrame();
  return 0;
}
