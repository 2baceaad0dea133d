// Feeds arbitrary bytes to a flare package's two table readers: the input is
// a little-endian 32-bit length, that many bytes of "parts.dat" (cut to what
// is there), and the rest "texture.dat". Both reading modes are run: a
// strict read that takes the tables only whole, and the game's, which drops
// the parts naming a texture row past the table and names each. They agree:
// the strict read holds exactly when nothing is dropped, a failure names
// what is wrong, every kept part names a row of the table. What is read is
// then laid out for a light somewhere on the screen, as a view's task does.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "world/stage/lens_flare_layout.h"
#include "world/stage/lens_flare_tables.h"

namespace {

bool SameParts(const std::vector<LensFlarePart>& a, const std::vector<LensFlarePart>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Bitwise: a NaN cell is the same NaN read twice.
    if (a[i].texture != b[i].texture || a[i].alpha != b[i].alpha || a[i].rotate != b[i].rotate ||
        std::memcmp(&a[i].scale, &b[i].scale, sizeof(float)) != 0 ||
        std::memcmp(&a[i].distance, &b[i].distance, sizeof(float)) != 0)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t parts_size = 0;
  std::memcpy(&parts_size, data, 4);
  const size_t rest = size - 4;
  if (parts_size > rest) parts_size = static_cast<uint32_t>(rest);
  // Copies of exactly their sizes, so that ASan sees any read past either end.
  const std::vector<uint8_t> parts(data + 4, data + 4 + parts_size);
  const std::vector<uint8_t> texture(data + 4 + parts_size, data + size);

  LensFlareTables strict;
  std::string strict_error;
  const bool strict_ok = ReadLensFlareTables(parts.data(), parts.size(), texture.data(), texture.size(), false,
                                             &strict, &strict_error);
  Check(strict_ok || !strict_error.empty());
  Check(strict_ok || (strict.parts.empty() && strict.textures.empty()));

  LensFlareTables game;
  std::string game_error;
  std::vector<std::string> skipped;
  const bool game_ok = ReadLensFlareTables(parts.data(), parts.size(), texture.data(), texture.size(), true, &game,
                                           &game_error, &skipped);
  Check(game_ok || !game_error.empty());
  Check(!strict_ok || (game_ok && skipped.empty() && SameParts(strict.parts, game.parts) &&
                       strict.textures.size() == game.textures.size()));
  Check(!game_ok || strict_ok == skipped.empty());
  if (!game_ok) return 0;
  const int32_t rows = static_cast<int32_t>(game.textures.size());
  for (const LensFlarePart& part : game.parts) Check(part.texture >= 0 && part.texture < rows);
  for (const std::string& line : skipped) Check(line.rfind("parts.dat: part ", 0) == 0);

  // A light at a point the input's first bytes choose, in and off the screen.
  const float x = static_cast<float>(data[0]) * 8.0f - 64.0f;
  const float y = static_cast<float>(data[1]) * 4.5f - 36.0f;
  const float alpha = static_cast<float>(data[2] % 5) / 4.0f;
  const LensFlareLayout layout = LayOutLensFlare(game.parts, game.textures, 256.0f, 64.0f, x, y, 1.0f, alpha, 1);
  Check(layout.parts.size() == game.parts.size());
  const bool lit = alpha > 0.0f && x >= 0.0f && x <= 1920.0f && y >= 0.0f && y <= 1080.0f;
  for (size_t i = 0; i < layout.parts.size(); ++i) {
    const LensFlareSpriteState& s = layout.parts[i];
    Check(s.shown == (lit ? 1 : 0));
    if (s.shown == 0) continue;
    Check(s.alpha >= 0.0f && s.alpha <= 1.0f);
    Check(s.rotation >= 0.0f && s.rotation < 360.0f);
    // The UVs are the rectangle's pixels over the texture's size.
    const LensFlareTextureRect& r = game.textures[static_cast<size_t>(game.parts[i].texture)];
    Check(s.u0 == r.u / 256.0f && s.v1 == (r.v + r.h) / 64.0f);
  }
  Check(layout.glare_shown == 0 || (lit && layout.glare_alpha > 0.0f && layout.glare_alpha <= 0.5f));
  return 0;
}
