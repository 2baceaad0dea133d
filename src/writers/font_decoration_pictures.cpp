#include "writers/font_decoration_pictures.h"

#include <algorithm>
#include <cmath>

namespace {

// 0 at `from`, 1 at `to`, smooth in between.
float Smooth(float from, float to, float x) {
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// White pixels of alpha across(d) x along(e): d the distance from the middle
// row (1 at the top and bottom edges), e the distance in texels from the nearer end.
template <class Across, class Along>
RgbaPicture Draw(uint32_t width, uint32_t height, Across across, Along along) {
  RgbaPicture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 255)};
  for (uint32_t y = 0; y < height; ++y) {
    const float d = std::fabs((float(y) + 0.5f) / float(height) * 2.0f - 1.0f);
    for (uint32_t x = 0; x < width; ++x) {
      const float e = std::min(float(x) + 0.5f, float(width - x) - 0.5f);
      const float a = std::clamp(across(d) * along(e), 0.0f, 1.0f);
      picture.rgba[(size_t(y) * width + x) * 4 + 3] = uint8_t(std::lround(a * 255.0f));
    }
  }
  return picture;
}

}  // namespace

RgbaPicture DrawFontBarPicture() {
  // Bars run past the screen's edges: no fading at their ends.
  return Draw(
      64, 32, [](float d) { return 0.55f * (1.0f - Smooth(0.5f, 1.0f, d)); }, [](float) { return 1.0f; });
}

RgbaPicture DrawFontLinePicture() {
  return Draw(
      64, 8, [](float d) { return 1.0f - Smooth(0.5f, 1.0f, d); }, [](float e) { return Smooth(0.0f, 2.0f, e); });
}
