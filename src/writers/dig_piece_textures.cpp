#include "writers/dig_piece_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "writers/srd_texture_writer.h"

namespace {

constexpr uint32_t kEdge = 32;
using Texel = uint8_t (*)(uint32_t x, uint32_t y, uint32_t channel, uint32_t arg);

bool Add(SrdWriter* writer, const std::string& name, Texel texel, uint32_t arg, std::string* error) {
  std::vector<uint8_t> rgba(size_t{kEdge} * kEdge * 4);
  for (uint32_t y = 0; y < kEdge; ++y)
    for (uint32_t x = 0; x < kEdge; ++x)
      for (uint32_t c = 0; c < 4; ++c) rgba[(size_t{y} * kEdge + x) * 4 + c] = texel(x, y, c, arg);
  SrdTexture texture;
  return BuildSrdTexture(name, rgba.data(), kEdge, kEdge, SrdTextureEncoding::kRgba8, false, &texture, error) &&
         AddSrdTexture(writer, texture, error);
}

// Tile colours: red, amber, green, teal, blue, violet; a lighter rim and a darker well.
constexpr uint8_t kTiles[6][3] = {{214, 58, 58},  {232, 170, 40}, {72, 176, 72},
                                  {40, 168, 168}, {60, 96, 210},  {150, 80, 200}};

uint8_t Tile(uint32_t x, uint32_t y, uint32_t c, uint32_t colour) {
  if (c == 3) return 255;
  const uint32_t rim = std::min(std::min(x, y), std::min(kEdge - 1 - x, kEdge - 1 - y));
  const int32_t base = kTiles[colour][c];
  const int32_t shade = rim < 2 ? 60 : (rim < 4 ? 25 : (rim > 10 ? -20 : 0));
  return uint8_t(std::clamp(base + shade, 0, 255));
}

uint8_t Clear(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

// White where the picture is drawn; the vertex or constant colour tints it.
uint8_t WhiteAlpha(uint32_t c, bool on) { return c == 3 ? (on ? 255 : 0) : 255; }

uint8_t Highlight(uint32_t x, uint32_t y, uint32_t c, uint32_t) {
  const uint32_t rim = std::min(std::min(x, y), std::min(kEdge - 1 - x, kEdge - 1 - y));
  return WhiteAlpha(c, rim < 4);
}

// Level n: n zigzag cracks from the middle out.
uint8_t Crack(uint32_t x, uint32_t y, uint32_t c, uint32_t level) {
  bool on = false;
  for (uint32_t k = 0; k < level; ++k) {
    const int32_t cx = 16 + int32_t(k % 2 == 0 ? k * 3 : -int32_t(k) * 3);
    const int32_t line = cx + int32_t((y / 3) % 2 == 0 ? (y % 3) : 3 - (y % 3)) - 1;
    on = on || std::abs(int32_t(x) - line) <= 0;
  }
  return WhiteAlpha(c, on && y > 2 && y < kEdge - 3);
}

// Step s of 15: white (the old tile) where the wipe from the left has not yet arrived.
uint8_t Mask(uint32_t x, uint32_t, uint32_t, uint32_t step) { return x * 16 / kEdge >= step ? 255 : 0; }

uint8_t Solid(uint32_t, uint32_t, uint32_t, uint32_t) { return 255; }

uint8_t Band(uint32_t x, uint32_t, uint32_t c, uint32_t) {
  const uint32_t d = x < kEdge / 2 ? kEdge / 2 - x : x - kEdge / 2;
  return c == 3 ? uint8_t(255 - d * 14) : 255;
}

uint8_t Shade(uint32_t x, uint32_t, uint32_t c, uint32_t) { return c == 3 ? uint8_t(x * 8) : 255; }

uint8_t Glow(uint32_t x, uint32_t y, uint32_t c, uint32_t) {
  const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
  const float d = std::sqrt(dx * dx + dy * dy) / 16.0f;
  return c == 3 ? uint8_t(std::clamp(1.0f - d, 0.0f, 1.0f) * 255.0f) : 255;
}

}  // namespace

bool AddDigPieceTextures(SrdWriter* writer, std::string* error) {
  for (uint32_t i = 0; i < 6; ++i)
    if (!Add(writer, "piece_" + std::to_string(i) + ".png", Tile, i, error)) return false;
  if (!Add(writer, "piece_unused.png", Clear, 0, error)) return false;
  if (!Add(writer, "piece_highlight.png", Highlight, 0, error)) return false;
  for (uint32_t level = 1; level <= 4; ++level)
    if (!Add(writer, "piece_crack_" + std::to_string(level) + ".png", Crack, level, error)) return false;
  for (uint32_t step = 1; step <= 15; ++step)
    if (!Add(writer, "piece_mask_" + std::to_string(step) + ".png", Mask, step, error)) return false;
  for (uint32_t i = 0; i < 12; ++i)
    if (!Add(writer, "piece_frame_" + std::to_string(i) + ".png", Solid, 0, error)) return false;
  return Add(writer, "piece_band.png", Band, 0, error) && Add(writer, "piece_shade.png", Shade, 0, error) &&
         Add(writer, "piece_conc_ef.png", Glow, 0, error);
}

std::string DigPieceColoursTableText() {
  return "ラベル:LABEL\tR(0～255):u8\tG(0～255):u8\tB(0～255):u8\tA(0～255):u8\n"
         "ピース１ベース\t255\t120\t120\t255\n"
         "ピース２ベース\t255\t210\t110\t255\n"
         "ピース３ベース\t140\t230\t140\t255\n"
         "ピース４ベース\t120\t230\t230\t255\n"
         "ピース５ベース\t130\t160\t255\t255\n"
         "ピース６ベース\t210\t150\t255\t255\n"
         "ひび割れ\t40\t24\t16\t230\n"
         "邪魔ピース\t255\t40\t40\t220\n"
         "精神集中の枠\t255\t255\t160\t255\n"
         "精神集中\t255\t250\t200\t255\n"
         "消せるピースの枠\t255\t255\t255\t230\n"
         "消せるピースエフェクト\t255\t255\t255\t128\n";
}
