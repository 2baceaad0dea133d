#pragma once
// Font blocks for the font_block_fuzz seeds and the test that reads them,
// framed as the target reads them: alignment-shift byte, u16 texture width,
// u16 texture height, then the block.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "support/font_fixture.h"

namespace font_block_seeds {

using q7test::FontFixtureDescription;
using q7test::FontFixtureGlyph;

inline std::vector<uint8_t> Frame(uint8_t shift, uint16_t width, uint16_t height, const std::vector<uint8_t>& block) {
  std::vector<uint8_t> out(5 + block.size());
  out[0] = shift;
  out[1] = uint8_t(width);
  out[2] = uint8_t(width >> 8);
  out[3] = uint8_t(height);
  out[4] = uint8_t(height >> 8);
  std::copy(block.begin(), block.end(), out.begin() + 5);
  return out;
}

inline FontFixtureDescription Anchored() {
  FontFixtureDescription d = q7test::FontFixtureGrid(u"\u0627\u0628\u062C\u0644\u064E\u0651\uFE8F\uFE91\uFEFB\uFC60", 12, 12);
  d.version = 6;
  d.anchors = {{1, 3, 4}, {2, 5, 6}};
  d.class_table = {0, 2};
  d.pairs = {{0, 1}, {1, 1}, {0, 2}, {1, 1}};
  for (FontFixtureGlyph& g : d.glyphs) {
    if (g.c == 0x0628 || g.c == 0xFE8F || g.c == 0xFE91) g.base_anchors = {{1, 6, -2}, {2, 6, 14}};
    if (g.c == 0x064E || g.c == 0x0651 || g.c == 0xFC60) g.mark_anchors = {{1, 2, 3}};
    if (g.c == 0xFEFB) g.class_index = 1;
  }
  return d;
}

// The seeds by name: Latin glyphs and anchored Arabic ones, at several
// alignments and texture sizes, and the anchored block cut short.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  const std::vector<uint8_t> latin = q7test::BuildFontBlock(q7test::FontFixtureGrid(u" !?0123456789ABCabc", 10, 16));
  seeds.emplace_back("latin.bin", Frame(0, 256, 64, latin));
  seeds.emplace_back("latin_unaligned.bin", Frame(1, 256, 64, latin));
  seeds.emplace_back("latin_small_texture.bin", Frame(0, 64, 16, latin));
  const std::vector<uint8_t> anchored = q7test::BuildFontBlock(Anchored());
  seeds.emplace_back("anchored.bin", Frame(0, 256, 64, anchored));
  seeds.emplace_back("anchored_unaligned.bin", Frame(3, 256, 64, anchored));
  std::vector<uint8_t> cut = anchored;
  cut.resize(cut.size() - 6);
  seeds.emplace_back("anchored_cut.bin", Frame(0, 256, 64, cut));
  return seeds;
}

}  // namespace font_block_seeds
