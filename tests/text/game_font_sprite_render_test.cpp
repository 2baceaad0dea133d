// Font sprites drawn on lavapipe and compared with golden PNGs
// (font_sprite_<case>.png): the 1920 x 1080 virtual screen into a 960 x 540
// picture, through the font sprites' own pixel shader, with a font written
// by our font writer from DejaVu Sans (R8 coverage, base size 46) and the
// sample game's bar and progress-line pictures. Plain lines, outlines, a bar
// with a progress line and highlight boxes, vertical writing, text between
// two rails with extruded copies, and a turned and extruded 3D sprite. A few
// pixels are checked by value too. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/resource_install.h"
#include "resource/texture.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"
#include "text/font.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_shader.h"
#include "writers/font_decoration_pictures.h"
#include "writers/font_writer.h"

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kWidth = 960, kHeight = 540;
constexpr uint32_t kBackground = 0xFF302020u;  // packed, red in the lowest byte

using Bytes = std::vector<uint8_t>;

struct Case {
  const char* name;
  const char16_t* text;
  std::function<void(GameFontSprite&)> set_up;
  bool in_3d = false;
};

void At(GameFontSprite& s, float x, float y) {
  s.position[0] = x;
  s.position[1] = y;
}

void Rail(GameFontSprite& s, int32_t rail, float x0, float y0, float x1, float y1) {
  s.rail_start[rail][0] = x0;
  s.rail_start[rail][1] = y0;
  s.rail_end[rail][0] = x1;
  s.rail_end[rail][1] = y1;
}

const Case kCases[] = {
    {"plain", u"The seventh hall\nopens at dawn",
     [](GameFontSprite& s) {
       At(s, 960, 540);
       s.line_align = 1;
       s.scale[0] = s.scale[1] = 2.0f;
     }},
    {"outlined", u"Quorava 7",
     [](GameFontSprite& s) {
       At(s, 960, 540);
       s.SetColorStyle(28);  // gold to orange, a brown outline
       s.edge_scale = 2.0f;
       s.scale[0] = s.scale[1] = 2.5f;
       s.rotation[2] = 350.0f;
     }},
    {"bar", u"Hall twelve: the gate",
     [](GameFontSprite& s) {
       At(s, 960, 540);
       s.scale[0] = s.scale[1] = 1.5f;
       s.bar_enable = 1;
       s.bar_alpha = 1.0f;
       s.bar_colors[0] = 0xFFB04010u;
       s.progress_enable = 1;
       s.progress = 70.0f;
       s.progress_colors[0] = 0xFF20E0FFu;
       s.progress_colors[1] = 0xFF4040FFu;
       uint8_t highlights[21] = {};
       for (int32_t i = 5; i < 11; ++i) highlights[i] = 1;  // "twelve" on boxes
       s.SetCharHighlightArray(highlights);
     }},
    {"vertical", u"HALL~7\nGATE",
     [](GameFontSprite& s) {
       At(s, 960, 540);
       s.vertical = 1;
       s.rotation[2] = 90.0f;  // columns top to bottom, lines right to left
       s.scale[0] = s.scale[1] = 1.5f;
       s.SetColorStyle(3);
     }},
    {"path", u"Along the rails",
     [](GameFontSprite& s) {
       s.path_mode = 1;
       Rail(s, 0, 200, 640, 1760, 320);
       Rail(s, 1, 200, 800, 1760, 420);
       s.path_offset = 40.0f;
       s.SetColorStyle(41);  // white to pink, a red outline and extrusion
       s.extrude_enable = 1;
       s.extrude_depth = 0.25f;
       s.extrude_count_in_use = 8;
       s.path_extrude_scale = 1.0f;
     }},
    {"3d", u"Quorava",
     [](GameFontSprite& s) {
       s.draw_3d = 1;
       s.depth_test = 0;
       s.rotation[1] = 30.0f;
       s.scale[0] = s.scale[1] = s.scale[2] = 1.5f;
       s.SetColorStyle(42);  // white to cyan, a blue outline and extrusion
       s.extrude_enable = 1;
       s.extrude_depth = 30.0f;
       s.extrude_count = 8;
     },
     true},
};

class FontSpriteRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Render targets give the screen their aspect through the engine's graphic server.
    if (!engine_.Start("FontSpriteRender", platform::GpuBackendKind::kVulkan, {.engine_server = true}))
      GTEST_SKIP() << "no Vulkan device";
    KtFontHardInit();
    const RgbaPicture bar = DrawFontBarPicture(), line = DrawFontLinePicture();
    bar_ = new Kt2Texture();
    line_ = new Kt2Texture();
    ASSERT_TRUE(bar_->CreateFromImage("font_bar", kKt2FormatRgba8, bar.rgba.data(), uint32_t(bar.rgba.size()),
                                      bar.width, bar.height, 0, 1));
    ASSERT_TRUE(line_->CreateFromImage("font_line", kKt2FormatRgba8, line.rgba.data(), uint32_t(line.rgba.size()),
                                       line.width, line.height, 0, 1));
    FontSpriteSetDecorationTextures(line_, bar_);
  }

  void TearDown() override {
    FontSpriteSetDecorationTextures(nullptr, nullptr);
    ReleaseFontSpritePixelShader();
    delete bar_;
    delete line_;
    KtTextReleaseFont(0);
    engine_.Stop();
  }

  // The font with every character of the cases and the fallback square.
  bool WriteFont() {
    FILE* file = std::fopen(kFontPath, "rb");
    if (file == nullptr) {
      ADD_FAILURE() << kFontPath << " is missing (fonts-dejavu-core)";
      return false;
    }
    Bytes ttf;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) ttf.insert(ttf.end(), buffer, buffer + n);
    std::fclose(file);
    std::vector<uint32_t> characters{0x25A1};
    for (const Case& c : kCases)
      for (const char16_t* p = c.text; *p != 0; ++p)
        if (*p >= 0x20) characters.push_back(*p);
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    FontWriterOptions options;
    options.size = 46;
    options.format_code = 8;
    std::string error;
    FontWriteReport report;
    if (!FontWrite(ttf.data(), ttf.size(), characters, options, &font_, &report, &error)) {
      ADD_FAILURE() << "font writer: " << error;
      return false;
    }
    return KtTextSetFontTextureData(0, font_.stx.data(), font_.stx.size(), font_.srdv.data(), font_.srdv.size());
  }

  // One frame: a clear, then the sprite (2D, or 3D seen from a camera in
  // front of it, on +z looking back at the origin), played and read back.
  bool Render(GameFontSprite& sprite, bool in_3d, Bytes* rgba) {
    KtDynamicPacketServer pool(1 << 24);
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    KtGraphicBindThread(&env, &packet, 0);
    KtRenderTargetRecord record;
    record.name = "font sprite picture";
    record.kind = kKtRenderTargetKindColor;
    record.width = record.pitch = kWidth;
    record.height = kHeight;
    record.image_size = uint64_t{4} * kWidth * kHeight;
    auto* target = new KtRenderTarget(record);
    bool ok = target->GetColorView() != nullptr;
    if (ok) {
      env.BeginFrame();
      KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first: the clear leads
      env.SetPassNode(node);
      env.SetRenderTarget(0, target);
      env.SetVirtualScreen(1920.0f, 1080.0f);
      env.SetClearColor(kBackground);
      env.SetDrawCallback(&KtEngineClearColorCallback);
      ok = env.AddDrawCommand(node, FLT_MAX, 0) != nullptr;
      env.SetDefaultDrawCallback();
      if (in_3d) {
        KtMatrix view;
        const KtVector eye{0.4f, 0.6f, 6.0f, 1.0f}, at{0.0f, 0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
        MatrixLookAt(&view, &eye, &at, &up);
        env.SetViewMatrix(view, nullptr);
        sprite.Draw3D(&env, node, 0.0f);
      } else {
        sprite.Draw(&env, node, 0.0f);
      }
      ok = ok && env.commands().count > 1;
      if (ok) {
        const KtDrawCommandList lists[1] = {env.commands()};
        KtEnv::GatherCommands(env.root(), lists, 1);
        KtEnv::ExecuteNodes(env.root());
      }
      ok = ok && engine_.server()->FinishAndExecuteCommandList(true);
      env.EndFrame();
      int32_t width = 0, height = 0;
      ok =
          ok && engine_.server()->ReadBackTarget(target, rgba, &width, &height) && width == kWidth && height == kHeight;
    }
    KtReleaseRenderTarget(target);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    return ok;
  }

  ScopedEngineGlobals globals_;
  q7test::RenderEngine engine_;
  FontImages font_;
  Kt2Texture* bar_ = nullptr;
  Kt2Texture* line_ = nullptr;
};

constexpr q7test::PixelGrid kPixels{kWidth};

TEST_F(FontSpriteRenderTest, EveryCaseDrawsItsGolden) {
  ASSERT_TRUE(WriteFont());
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.allowed_pixels = 16;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameFontSprite sprite(0, c.name);
    sprite.SetTextSimple(c.text, nullptr, -1);
    sprite.visible = 1;
    c.set_up(sprite);
    Bytes rgba;
    ASSERT_TRUE(Render(sprite, c.in_3d, &rgba));
    EXPECT_TRUE(q7test::MatchesGolden(std::string("font_sprite_") + c.name, kWidth, kHeight, rgba.data(), golden));
    EXPECT_EQ(kPixels.Packed(rgba, 2, 2), kBackground);
    // The text is there: pixels far from the background in some channel.
    int32_t drawn = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t p = kPixels.Packed(rgba, x, y);
        for (int32_t shift = 0; shift < 24; shift += 8) {
          if (std::abs(int32_t((p >> shift) & 0xFF) - int32_t((kBackground >> shift) & 0xFF)) > 96) {
            ++drawn;
            break;
          }
        }
      }
    }
    EXPECT_GT(drawn, 500);
  }
}

// The bar crosses the whole picture at the line's height, tinted by its
// colour (the picture's middle alpha, 0.55), and leaves the rows above it alone.
TEST_F(FontSpriteRenderTest, BarCrossesThePicture) {
  ASSERT_TRUE(WriteFont());
  GameFontSprite sprite(0, "bar");
  sprite.SetTextSimple(u"Hall", nullptr, -1);
  sprite.visible = 1;
  At(sprite, 960, 540);
  sprite.bar_enable = 1;
  sprite.bar_alpha = 1.0f;
  sprite.bar_colors[0] = 0xFF0000FFu;  // red
  Bytes rgba;
  ASSERT_TRUE(Render(sprite, false, &rgba));
  // The line's middle is 5 virtual pixels above the position: picture row 267.
  for (int32_t x : {100, 200, 900}) {
    const uint32_t p = kPixels.Packed(rgba, x, 267);
    const int32_t red = int32_t(p & 0xFF), green = int32_t((p >> 8) & 0xFF);
    EXPECT_NEAR(red, int32_t(0.55f * 255 + 0.45f * 0x20), 4) << x;
    EXPECT_NEAR(green, int32_t(0.45f * 0x20), 4) << x;
  }
  EXPECT_EQ(kPixels.Packed(rgba, 200, 200), kBackground);
}

}  // namespace
