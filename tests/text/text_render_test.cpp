// Text printed by the engine printer on lavapipe, the path of "q7tool text
// render": fonts written by our font writer from DejaVu Sans at test time in
// each glyph format (R8, BC1, BC4), each case printed into its picture and
// compared with its golden PNG (text_<case>.png). Plain text, the three
// shadow types drawn by the single-pass shaders and as copies, the outline
// of each glyph format, inline colour tags, line breaks and alignment.
// A few pixels are checked by value, so that a wrong golden cannot pass
// unnoticed. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/graphics_install.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/resource_install.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"
#include "text/font.h"
#include "text_picture.h"
#include "writers/font_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace text_render_test {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum Format { kR8, kBc1, kBc4, kFormatCount };
constexpr uint8_t kFormatCodes[kFormatCount] = {8, 15, 22};

using Bytes = std::vector<uint8_t>;

struct Case {
  const char* name;
  Format format;
  const char16_t* text;
  TextPictureOptions options;
};

TextPictureOptions Shadow(int32_t type, bool copies, uint32_t color, float offset = 2.0f) {
  TextPictureOptions o;
  o.shadow = type;
  o.copies = copies;
  o.shadow_color = color;
  o.shadow_offset = offset;
  return o;
}

TextPictureOptions With(TextPictureOptions o, float size, uint32_t color) {
  o.size = size;
  o.color = color;
  return o;
}

// Packed colours: red in the lowest byte.
constexpr uint32_t kBlue = 0xFFFF6020u;
constexpr uint32_t kGreen = 0xFF40C020u;
constexpr uint32_t kRed = 0xFF2020E0u;
constexpr uint32_t kGold = 0xFF30C0FFu;

TextPictureOptions Tagged() {
  TextPictureOptions o;
  o.tags = true;
  return o;
}

TextPictureOptions RightToLeft() {
  TextPictureOptions o;
  o.bidi = true;
  return o;
}

TextPictureOptions Centred() {
  TextPictureOptions o;
  o.tags = true;
  o.align = 1;
  return o;
}

const Case kCases[] = {
    {"lines_centred", kR8, u"The gate\nof the seventh hall\n<T=LEFT>opens", Centred()},
    {"plain_r8", kR8, u"Quorava: gate 7, hall 12!", {}},
    {"plain_bc1", kBc1, u"Quorava: gate 7, hall 12!", {}},
    {"plain_bc4", kBc4, u"Quorava: gate 7, hall 12!", {}},
    {"large_gold", kR8, u"Quorava", With({}, 2.0f, kGold)},
    {"shadow_one_single_pass", kR8, u"Shadow one", Shadow(1, false, kBlue, 3.0f)},
    {"shadow_one_copies", kR8, u"Shadow one", Shadow(1, true, kBlue, 3.0f)},
    {"outline_single_pass_r8", kR8, u"Outline", Shadow(2, false, kRed)},
    {"outline_copies_r8", kR8, u"Outline", Shadow(2, true, kRed)},
    {"outline_single_pass_bc1", kBc1, u"Outline", Shadow(2, false, kRed)},
    {"outline_single_pass_bc4", kBc4, u"Outline", Shadow(2, false, kRed)},
    {"frame_lite_single_pass", kBc4, u"Frame lite", Shadow(3, false, kGreen)},
    {"frame_lite_copies", kBc1, u"Frame lite", Shadow(3, true, kGreen)},
    {"tags_colour", kR8, u"Hall <C=FF8020FF>seven<C=DEF> and <C=20FF40FF,20FF40FF,2040FFFF,2040FFFF>twelve", Tagged()},
    // Shaped letters (initial, medial, final forms and the lam-alef ligature)
    // right to left, the number in reading order, the brackets mirrored.
    {"arabic_right_to_left", kR8, u"\u0633\u0644\u0627\u0645 42 (\u0644\u0627)", RightToLeft()},
    {"tags_shadow", kR8, u"Plain <ST=ONE><SC=2060FFFF>shadowed <ST=FRAME><SC=E02020FF>outlined", Tagged()},
};

class TextRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("TextRender", platform::GpuBackendKind::kVulkan)) GTEST_SKIP() << "no Vulkan device";
    KtFontHardInit();
  }

  void TearDown() override {
    KtTextReleaseFont(0);
    engine_.Stop();
  }

  // The three fonts, with every character of the cases.
  bool WriteFonts(FontImages fonts[kFormatCount]) {
    FILE* file = std::fopen(kFontPath, "rb");
    if (file == nullptr) {
      ADD_FAILURE() << kFontPath << " is missing (fonts-dejavu-core)";
      return false;
    }
    Bytes ttf;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) ttf.insert(ttf.end(), buffer, buffer + n);
    std::fclose(file);
    std::vector<uint32_t> characters;
    for (const Case& c : kCases)
      for (const char16_t* p = c.text; *p != 0; ++p)
        if (*p >= 0x20) characters.push_back(*p);
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    for (int32_t f = 0; f < kFormatCount; ++f) {
      FontWriterOptions options;
      options.size = 24;
      options.format_code = kFormatCodes[f];
      std::string error;
      FontWriteReport report;
      if (!FontWrite(ttf.data(), ttf.size(), characters, options, &fonts[f], &report, &error)) {
        ADD_FAILURE() << "font writer: " << error;
        return false;
      }
    }
    return true;
  }

  ScopedEngineGlobals globals_;
  q7test::RenderEngine engine_;
};

// Each channel within 8 steps.
bool Near(uint32_t a, uint32_t b) { return q7test::NearPacked(a, b, 8); }

TEST_F(TextRenderTest, EveryCaseDrawsItsGolden) {
  FontImages fonts[kFormatCount];
  ASSERT_TRUE(WriteFonts(fonts));
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.allowed_pixels = 8;
  int32_t registered = -1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (registered != c.format) {
      FontImages& font = fonts[c.format];
      ASSERT_TRUE(KtTextSetFontTextureData(0, font.stx.data(), font.stx.size(), font.srdv.data(), font.srdv.size()));
      registered = c.format;
    }
    Bytes rgba;
    int32_t width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(DrawTextPicture(engine_.server(), c.text, c.options, &rgba, &width, &height, &error)) << error;
    EXPECT_TRUE(q7test::MatchesGolden(std::string("text_") + c.name, uint32_t(width), uint32_t(height), rgba.data(),
                                      golden));
    // The margin keeps the background; the text's colours are there (R8, BC1 and BC4 alike).
    EXPECT_EQ(q7test::PixelGrid{uint32_t(width)}.Packed(rgba, 1, 1), c.options.background);
    int32_t text_pixels = 0, shadow_pixels = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = q7test::PixelGrid{uint32_t(width)}.Packed(rgba, x, y);
        text_pixels += Near(p, c.options.color) ? 1 : 0;
        shadow_pixels += c.options.shadow != 0 && Near(p, c.options.shadow_color) ? 1 : 0;
      }
    EXPECT_GT(text_pixels, 20);
    if (c.options.shadow != 0) {
      EXPECT_GT(shadow_pixels, 10);
    }
  }
}

}  // namespace

}  // namespace text_render_test
