// A flash text field drawn on lavapipe: its initial text carries a tag that
// the slot's dictionary replaces by a string with a ruby tag, and the field's
// "_rubi_" directive gives the ruby room; printed into an offscreen picture
// and compared with its golden (flash_text_tag_ruby.png). Skipped when no
// Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "flash/game_flash_ui_item.h"
#include "flash/game_flash_ui_tag_manager.h"
#include "flash/gx_flash_text_object.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/resource_install.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"
#include "text/font.h"
#include "text/text_print.h"
#include "writers/font_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace gx_flash_text_render_test {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 96;
constexpr uint32_t kBackground = 0xFF302020u;

using Bytes = std::vector<uint8_t>;

class FlashTextRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("FlashTextRender", platform::GpuBackendKind::kVulkan)) GTEST_SKIP() << "no Vulkan device";
    KtFontHardInit();
  }
  void TearDown() override {
    KtTextReleaseFont(0);
    engine_.Stop();
  }

  bool WriteFont(const std::u16string& characters, FontImages* font) {
    FILE* file = std::fopen(kFontPath, "rb");
    if (file == nullptr) {
      ADD_FAILURE() << kFontPath << " is missing (fonts-dejavu-core)";
      return false;
    }
    Bytes ttf;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) ttf.insert(ttf.end(), buffer, buffer + n);
    std::fclose(file);
    std::vector<uint32_t> codes(characters.begin(), characters.end());
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    FontWriterOptions options;
    options.size = 24;
    options.format_code = 8;  // R8
    std::string error;
    FontWriteReport report;
    if (!FontWrite(ttf.data(), ttf.size(), codes, options, font, &report, &error)) {
      ADD_FAILURE() << "font writer: " << error;
      return false;
    }
    return true;
  }

  ScopedEngineGlobals globals_;
  q7test::RenderEngine engine_;
};

constexpr q7test::PixelGrid kPixels{kWidth};

TEST_F(FlashTextRenderTest, ATaggedFieldWithRubyDrawsItsGolden) {
  FontImages font;
  ASSERT_TRUE(WriteFont(u"Gate7opnsMirami- ", &font));
  ASSERT_TRUE(KtTextSetFontTextureData(0, font.stx.data(), font.stx.size(), font.srdv.data(), font.srdv.size()));

  GameFlasuUiTagManager* tags = CreateUiTagManager();
  ASSERT_NE(tags, nullptr);
  const char16_t who[] = u"<R=Mira,mi-ra> opens";
  GameFlashUiItem slot;
  slot.CreateDictionary(2);
  slot.SetText(KtStringHash("who"), who);

  GxFlashTextField field;
  field.color = 0xFFE070FFu;  // 0xRRGGBBAA: warm yellow
  field.left = 16;
  field.top = 44;
  field.width = kWidth - 32;
  field.height = 40;
  field.align = 2;  // centre
  field.font_height = 480;  // 24 px
  field.initial_text = "Gate 7 <?who?>";
  GxFlashTextObject text(nullptr, nullptr);
  text.Setup(nullptr, "gate_rubi_s50", 0, nullptr, nullptr, false);
  text.SetField(field);

  KtDynamicPacketServer pool(1 << 24);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  KtGraphicBindThread(&env, &packet, 0);
  KtRenderTargetRecord record;
  record.name = "flash text picture";
  record.kind = kKtRenderTargetKindColor;
  record.width = record.pitch = kWidth;
  record.height = kHeight;
  record.image_size = uint64_t{4} * kWidth * kHeight;
  auto* target = new KtRenderTarget(record);
  ASSERT_NE(target->GetColorView(), nullptr);

  env.BeginFrame();
  KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first: the clear leads
  env.SetPassNode(node);
  env.SetRenderTarget(0, target);
  env.SetVirtualScreen(float(kWidth), float(kHeight));
  env.SetClearColor(kBackground);
  env.SetDrawCallback(&KtEngineClearColorCallback);
  ASSERT_NE(env.AddDrawCommand(node, FLT_MAX, 0), nullptr);
  env.SetDefaultDrawCallback();
  env.SetCullMode(0);
  slot.Activate();
  text.Draw(node, nullptr, 0.0f);
  slot.Deactivate();
  EXPECT_GT(env.commands().count, 1) << "the field printed something";
  const KtDrawCommandList lists[1] = {env.commands()};
  KtEnv::GatherCommands(env.root(), lists, 1);
  KtEnv::ExecuteNodes(env.root());
  ASSERT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
  env.EndFrame();
  Bytes rgba;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(engine_.server()->ReadBackTarget(target, &rgba, &width, &height));
  KtReleaseRenderTarget(target);
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  slot.DeleteDictionary();
  DestroyUiTagManager();
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);

  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.allowed_pixels = 8;
  EXPECT_TRUE(q7test::MatchesGolden("flash_text_tag_ruby", uint32_t(width), uint32_t(height), rgba.data(), golden));
  // Two bands of rows in the text colour: the ruby (smaller) above the base
  // line, both inside the field.
  std::vector<std::pair<int32_t, int32_t>> bands;  // first and last row
  for (int32_t y = 0; y < kHeight; ++y) {
    int32_t yellow = 0;
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t p = kPixels.Packed(rgba, x, y);
      yellow += (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) < 0x90 ? 1 : 0;
    }
    if (yellow == 0) continue;
    if (!bands.empty() && bands.back().second == y - 1) {
      bands.back().second = y;
    } else {
      bands.push_back({y, y});
    }
  }
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_GE(bands[0].first, 44);
  EXPECT_LT(bands[0].second - bands[0].first, bands[1].second - bands[1].first);
  EXPECT_EQ(kPixels.Packed(rgba, 1, 1), kBackground);
  EXPECT_EQ(kPixels.Packed(rgba, kWidth - 2, kHeight - 2), kBackground);
}

}  // namespace

}  // namespace gx_flash_text_render_test
