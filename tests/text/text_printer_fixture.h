#pragma once
// The engine text printer as a test sees it: the text layer installed, the
// "Font" module started, the test thread bound as the window thread with its
// frame memory, and a grid font in slot 0 (cells 10 x 16, advance 10, base
// size 16) with Latin letters, digits, a few signs and the Arabic letters and
// presentation forms the shaping cases use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/module.h"
#include "support/font_fixture.h"
#include "support/scoped_engine_globals.h"
#include "text/font.h"
#include "text/text_entry.h"
#include "text/text_install.h"
#include "text/text_print.h"
#include "text/text_state.h"

// One placement a layout handed to its glyph sink.
struct TextPlacement {
  char16_t c;
  float x, y;
  int32_t index;
  int32_t right_to_left;
  uint32_t color;  // the entry's top-left colour at that moment
  float scale_x;   // the entry's glyph scale at that moment
};

// A glyph sink that records, and returns the glyph's advance.
inline float RecordPlacement(KtTextEntry* entry, void* data, float pen_x, float pen_y, char16_t c, int32_t index,
                             int32_t right_to_left) {
  static_cast<std::vector<TextPlacement>*>(data)->push_back(
      TextPlacement{c, pen_x, pen_y, index, right_to_left, entry->corner_colors[0], entry->glyph_scale_x});
  return entry->GlyphAdvance(c);
}

// Lays out an entry as the flush does (a copy, the first line aligned, one
// ruby offset down) and returns the placements.
inline std::vector<TextPlacement> LayOut(const KtTextEntry* entry) {
  std::vector<TextPlacement> placements;
  KtTextEntry copy = *entry;
  copy.glyph_sink = &RecordPlacement;
  copy.glyph_sink_data = &placements;
  copy.Layout(copy.x + copy.first_line_offset, copy.y + copy.ruby_offset, copy.text, copy.index_limit,
              copy.char_limit);
  return placements;
}

// The characters of the grid font.
inline std::u16string PrinterFontChars() {
  std::u16string chars = u" !()<>[]{},.-=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Beh, jeem, lam, alef and their presentation forms; the lam-alef
  // ligatures; fatha, shadda and their ligature.
  chars += u"\u0628\u062C\u0644\u0627";
  chars += u"\uFE8F\uFE90\uFE91\uFE92\uFE9D\uFE9E\uFE9F\uFEA0\uFEDD\uFEDE\uFEDF\uFEE0\uFE8D\uFE8E";
  chars += u"\uFEFB\uFEFC\u064E\u0651\uFC60";
  return chars;
}

class TextPrinterTest : public ::testing::Test {
 protected:
  TextPrinterTest() : server_(1 << 20), packet_("main", 0x4000) {}
  void SetUp() override {
    KtTextInstall();
    const KtModule& font = KtGetHardwareLayerModules()[8];  // "Font"
    ASSERT_NE(font.HardInit, nullptr);
    font.HardInit();
    KtGraphicBindThread(nullptr, &packet_, 0);
    font_ = std::make_unique<q7test::FontFixture>(0, q7test::FontFixtureGrid(PrinterFontChars(), 10, 16));
    ASSERT_TRUE(font_->ok());
    state_ = KtTextGetCurrentState();
    ASSERT_NE(state_, nullptr);
  }
  void TearDown() override {
    KtTextSetUserTags(nullptr, nullptr);
    font_.reset();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  }

  // The entries queued in a list, in order.
  static std::vector<KtTextEntry*> Entries(const KtTextList& queue) {
    std::vector<KtTextEntry*> out;
    for (auto* e = static_cast<KtTextEntry*>(queue.first); e != nullptr; e = e->next) out.push_back(e);
    return out;
  }
  KtTextEntry* LastOverlay() const { return static_cast<KtTextEntry*>(state_->overlay_queue.last); }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  std::unique_ptr<q7test::FontFixture> font_;
  KtTextState* state_ = nullptr;
};
