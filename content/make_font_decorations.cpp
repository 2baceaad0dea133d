// Draws the font sprites' two decoration pictures and writes each as a
// resource container with one RGBA texture item:
//   font_bar.srd   64 x 32: the band behind a text line, u along it, v across;
//                  a soft-edged band of alpha 0.55, fading out over the
//                  outer quarter of each side and the last texels of each end
//   font_line.srd  64 x 8: the progress line, opaque in its middle half and
//                  fading to nothing at both sides
// Both are white: the sprites tint them with the vertex colour and read the
// coverage from the alpha.
//
// Usage: make_font_decorations OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

// 0 at `from`, 1 at `to`, smooth in between.
float Smooth(float from, float to, float x) {
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// White pixels whose alpha is `across(d) x along(e)`: d the distance from the
// middle row (0 to 1 at the top and bottom edges), e the distance in texels
// from the nearer end.
template <class Across, class Along>
std::vector<uint8_t> Draw(int width, int height, Across across, Along along) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
  for (int y = 0; y < height; ++y) {
    const float d = std::fabs((y + 0.5f) / height * 2.0f - 1.0f);
    for (int x = 0; x < width; ++x) {
      const float e = std::min(x + 0.5f, width - x - 0.5f);
      const float a = std::clamp(across(d) * along(e), 0.0f, 1.0f);
      rgba[(size_t(y) * width + x) * 4 + 3] = uint8_t(std::lround(a * 255.0f));
    }
  }
  return rgba;
}

bool Write(const std::string& path, const std::string& name, const std::vector<uint8_t>& rgba, int width,
           int height) {
  SrdWriter writer;
  SrdTexture texture;
  std::string error;
  SrdImages images;
  if (!BuildSrdTexture(name, rgba.data(), uint32_t(width), uint32_t(height), SrdTextureEncoding::kRgba8, false,
                       &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_font_decorations: %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  std::ofstream srd(path, std::ios::binary), srdv(path + "v", std::ios::binary);
  srd.write(reinterpret_cast<const char*>(images.srd.data()), std::streamsize(images.srd.size()));
  srdv.write(reinterpret_cast<const char*>(images.srdv.data()), std::streamsize(images.srdv.size()));
  if (!srd || !srdv) {
    std::fprintf(stderr, "make_font_decorations: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_font_decorations OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const auto bar = Draw(
      64, 32, [](float d) { return 0.55f * (1.0f - Smooth(0.5f, 1.0f, d)); },
      [](float e) { return Smooth(0.0f, 4.0f, e); });
  const auto line = Draw(
      64, 8, [](float d) { return 1.0f - Smooth(0.5f, 1.0f, d); }, [](float e) { return Smooth(0.0f, 2.0f, e); });
  return Write(dir + "/font_bar.srd", "font_bar", bar, 64, 32) && Write(dir + "/font_line.srd", "font_line", line, 64, 8)
             ? 0
             : 1;
}
