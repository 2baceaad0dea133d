// The anagram's stage drawn on lavapipe mid-play and compared with a golden
// PNG (anagram_stage_mid_play.png): the 1920 x 1080 virtual screen into a
// 480 x 270 picture. The kit's tasks and the letter items draw through a
// stage of the test's own targets: the spot and a passing wave light the
// dark stage; the background shows its lit picture there and the cross-fade
// of two dark pictures elsewhere; letters in their bubbles drift over it,
// seen where the stage is lit and only as the hit mask's grey where it is
// dark; one letter leaves a trail; a caught letter flies in front, plain.
// A few pixels are checked by value too. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "resource/game_shader_set.h"
#include "resource/render_target_textures.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"
#include "text/font.h"
#include "trial_minigames/anagram_item_task.h"
#include "trial_minigames/catch_kit_tasks.h"
#include "writers/dat_writer.h"
#include "writers/font_writer.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

constexpr int32_t kWidth = 480, kHeight = 270;
constexpr int32_t kFontSlot = 3;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
using Bytes = std::vector<uint8_t>;

// RGBA8 pictures of `size` x `size` made by a function of the texel's place
// (u, v in 0..1) writing four bytes.
template <class Paint>
Bytes Picture(uint32_t width, uint32_t height, Paint paint) {
  Bytes rgba(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), &rgba[(size_t(y) * width + x) * 4]);
  return rgba;
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A disc of colour (r, g, b) with a soft rim, black and transparent outside:
// the stage's pictures blend by their own colour.
Bytes Disc(uint32_t size, float r, float g, float b) {
  return Picture(size, size, [&](float u, float v, uint8_t* p) {
    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
    const float a = std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f);
    const float shade = (1.0f - 0.35f * d) * a;
    p[0] = Byte(r * shade), p[1] = Byte(g * shade), p[2] = Byte(b * shade), p[3] = Byte(a);
  });
}

// The spot's light: full in the middle, fading over the outer third.
Bytes Glow(uint32_t size) {
  return Picture(size, size, [&](float u, float v, uint8_t* p) {
    const float light = std::clamp((1.0f - std::hypot(u - 0.5f, v - 0.5f) * 2.0f) * 3.0f, 0.0f, 1.0f);
    p[0] = p[1] = p[2] = p[3] = Byte(light);
  });
}

struct NamedPicture {
  std::string name;
  uint32_t width, height;
  Bytes rgba;
};

// A resource container of RGBA8 textures in the given order, made by our writers.
class StageContainer {
 public:
  explicit StageContainer(const std::vector<NamedPicture>& pictures) {
    SrdWriter writer;
    std::string error;
    for (const NamedPicture& p : pictures) {
      SrdTexture texture;
      EXPECT_TRUE(BuildSrdTexture(p.name.c_str(), p.rgba.data(), p.width, p.height, SrdTextureEncoding::kRgba8, false,
                                  &texture, &error))
          << error;
      EXPECT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
    }
    EXPECT_TRUE(writer.Finish(&images_, &error)) << error;
    loaded_ = Kt2ResourceFile::Load(&file_, images_.srd.data(), images_.srd.size(), nullptr, 0, images_.srdv.data(),
                                    images_.srdv.size(), &factory_);
  }
  Kt2ResourceFile* file() { return loaded_ ? &file_ : nullptr; }

 private:
  SrdImages images_;
  Kt2ResourceFactory factory_;
  Kt2ResourceFile file_;
  bool loaded_ = false;
};

// The test's stage: its own light and stage targets in four nodes of one
// frame, played in the order light, background, letters, front.
class AnagramStageRenderStage final : public CatchDrawStage {
 public:
  bool GetTargets(CatchDrawTargets* out) override {
    *out = targets;
    return targets.env != nullptr;
  }
  const KtFont* GetFont(int32_t slot) override { return KtTextGetFont(slot); }
  CatchDrawTargets targets;
};

KtRenderTarget* MakeTarget(const char* name) {
  KtRenderTargetRecord record;
  record.name = name;
  record.kind = kKtRenderTargetKindColor;
  record.width = record.pitch = kWidth;
  record.height = kHeight;
  record.image_size = uint64_t{4} * kWidth * kHeight;
  return new KtRenderTarget(record);
}

class AnagramStageRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("AnagramStageRender", platform::GpuBackendKind::kVulkan, {.engine_server = true}))
      GTEST_SKIP() << "no Vulkan device";
    KtFontHardInit();
    CreateGameShaderSet();
  }
  void TearDown() override {
    KtTextReleaseFont(kFontSlot);
    ReleaseGameShaderSet();
    engine_.Stop();
  }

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
    FontWriterOptions options;
    options.size = 46;
    options.format_code = 8;
    std::string error;
    FontWriteReport report;
    if (!FontWrite(ttf.data(), ttf.size(), {u'A', u'B', u'C', u'E', u'N', u'O'}, options, &font_, &report, &error)) {
      ADD_FAILURE() << "font writer: " << error;
      return false;
    }
    return KtTextSetFontTextureData(kFontSlot, font_.stx.data(), font_.stx.size(), font_.srdv.data(),
                                    font_.srdv.size());
  }

  ScopedEngineGlobals globals_;
  q7test::RenderEngine engine_;
  FontImages font_;
};

constexpr q7test::PixelGrid kPixels{kWidth};

// Where a virtual-screen point lands in the picture.
int32_t Px(float x) { return int32_t(x * kWidth / 1920.0f); }
int32_t Py(float y) { return int32_t(y * kHeight / 1080.0f); }

TEST_F(AnagramStageRenderTest, MidPlayShowsLettersOnTheLitStage) {
  ASSERT_TRUE(WriteFont());
  // The light's pictures: a soft white disc and a band bright in its middle.
  StageContainer spot_pictures({{"spot", 64, 64, Glow(64)}});
  StageContainer wave_pictures({{"wave", 64, 4, Picture(64, 4, [](float u, float, uint8_t* p) {
                                   const float a = std::clamp(1.0f - std::fabs(u - 0.5f) * 2.2f, 0.0f, 1.0f);
                                   p[0] = p[1] = p[2] = p[3] = Byte(a);
                                 })}});
  // The background: a warm lit picture, and two dark ones cross-fading.
  StageContainer bg_pictures({{"lit", 64, 32,
                               Picture(64, 32,
                                       [](float u, float v, uint8_t* p) {
                                         p[0] = Byte(0.95f - 0.3f * v), p[1] = Byte(0.75f - 0.2f * u),
                                         p[2] = Byte(0.35f + 0.2f * u), p[3] = 255;
                                       })},
                              {"bg_a", 32, 32,
                               Picture(32, 32,
                                       [](float u, float, uint8_t* p) {
                                         const bool stripe = int32_t(u * 8.0f) % 2 == 0;
                                         p[0] = 10, p[1] = 14, p[2] = Byte(stripe ? 0.30f : 0.15f), p[3] = 255;
                                       })},
                              {"bg_b", 32, 32, Picture(32, 32, [](float u, float v, uint8_t* p) {
                                 const bool check = (int32_t(u * 4.0f) + int32_t(v * 4.0f)) % 2 == 0;
                                 p[0] = Byte(check ? 0.22f : 0.08f), p[1] = 6, p[2] = Byte(check ? 0.25f : 0.1f),
                                 p[3] = 255;
                               })}});
  // The letters' container: the hit mask (a grey disc), then the looks.
  std::vector<NamedPicture> items = {{"item_mask", 64, 64, Disc(64, 0.32f, 0.32f, 0.36f)}};
  const float looks[8][3] = {{0.9f, 0.3f, 0.3f},  {0.3f, 0.8f, 0.4f},   {0.3f, 0.5f, 0.95f},  {0.95f, 0.8f, 0.2f},
                             {0.8f, 0.35f, 0.9f}, {0.2f, 0.85f, 0.85f}, {0.95f, 0.55f, 0.2f}, {0.9f, 0.9f, 0.9f}};
  for (int32_t i = 0; i < 8; ++i)
    items.push_back({"item_look" + std::to_string(i), 64, 64, Disc(64, looks[i][0], looks[i][1], looks[i][2])});
  StageContainer item_pictures(items);
  ASSERT_NE(spot_pictures.file(), nullptr);
  ASSERT_NE(wave_pictures.file(), nullptr);
  ASSERT_NE(bg_pictures.file(), nullptr);
  ASSERT_NE(item_pictures.file(), nullptr);
  std::vector<uint8_t> table;
  std::string error;
  ASSERT_TRUE(
      DatBuildFromText("時間[frame]:u16\t基本のＢＧ:LABEL\tかぶせるＢＧ:LABEL\tかぶせるα値（０～１）:f32\n"
                       "60\tbg_a\tbg_b\t1.0\n",
                       &table, &error))
      << error;

  AnagramStageRenderStage stage;
  CatchGameSpotTask spot(nullptr, stage);
  spot.SetResource(spot_pictures.file());
  spot.SetRadius(260.0f);
  spot.SetVisible(1);
  CatchGameWaveTask wave(nullptr, stage);
  wave.SetResource(wave_pictures.file());
  wave.SetPosition(-520.0f);
  wave.SetVisible(1);
  CatchGameBgTask bg(nullptr, stage);
  ASSERT_TRUE(bg.SetTable(table.data(), table.size()));
  bg.SetResource(bg_pictures.file());
  bg.SetVisible(1);
  bg.Advance(0.5f);  // half-way from bg_a to bg_b
  ASSERT_NEAR(bg.GetBlendValue(), 0.5f, 1e-4f);

  struct Letter {
    float x, y;
    uint32_t look;
    char16_t c;
    float angle, mirror_x;
  };
  // Relative to the screen centre: in the spot, in the wave, and in the dark.
  const Letter letters[] = {
      {-40.0f, -30.0f, 0, u'B', 0.0f, 1.0f},   {150.0f, 90.0f, 1, u'E', 0.3f, 1.0f},
      {-520.0f, 180.0f, 2, u'A', 0.0f, -1.0f}, {-560.0f, -240.0f, 3, u'C', 0.0f, 1.0f},
      {620.0f, -200.0f, 4, u'O', 0.0f, 1.0f},  {700.0f, 260.0f, 5, u'N', 0.0f, 1.0f},
  };
  std::vector<std::unique_ptr<AnagramItemTask>> tasks;
  for (const Letter& l : letters) {
    auto task = std::make_unique<AnagramItemTask>(nullptr, stage);
    AnagramItemInit init;
    init.task = task.get();
    init.resource_file = item_pictures.file();
    init.item_shader = GetGamePixelShader(kGamePsAnagramItemBase);
    init.font_shader = GetGamePixelShader(kGamePsAnagramItemFont);
    init.layer_font_shader = GetGamePixelShader(kGamePsAnagramItemFontNoMask);
    init.font_slot = kFontSlot;
    init.x = l.x, init.y = l.y;
    init.picture = l.look;
    init.character = l.c;
    init.angle = l.angle;
    init.horizontal_scale = l.mirror_x;
    InitAnagramItemTask(init);
    task->SetVisible(1);
    task->SetInView(1);
    tasks.push_back(std::move(task));
  }
  // The letter in the spot drifted right: its trail follows it.
  AnagramItemTask& drifting = *tasks[0];
  drifting.SetTrail(1);
  for (int32_t k = 0; k < AnagramItemTask::kTrailLength; ++k)
    drifting.PushTrailPosition(-200.0f + 7.0f * float(k), -30.0f, 1);
  // A caught letter half-way to its slot: nearer the viewer, unmasked.
  AnagramItemTask& flying = *tasks[5];
  flying.SetInView(0);
  AnagramItemParams params;
  params.task = &flying;
  params.visible = 1;
  params.x = 380.0f, params.y = -330.0f, params.scale = 1.6f;
  params.picture = 5;
  params.character = u'N';
  ApplyAnagramItemParams(params);

  KtDynamicPacketServer pool(1 << 24);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  KtGraphicBindThread(&env, &packet, 0);
  KtRenderTarget* light = MakeTarget("light");
  KtRenderTarget* picture = MakeTarget("stage");
  KtRenderTargetTextures<2> textures(KtRenderTargetTextures<2>::WhenFull::kRefuse,
                                     KtRenderTargetTextures<2>::Release::kAtOnce);
  Bytes rgba;
  env.BeginFrame();
  KtPassNode* root = env.GetPassNode(kKtPassRender);
  KtPassNode* light_node = env.CreateNode(root, "LIGHT", 0, kKtSortLargerFirst);
  KtPassNode* stage_node = env.CreateNode(root, "STAGE", 0, kKtSortLargerFirst);
  KtPassNode* letter_node = env.CreateNode(root, "LETTERS", 0, kKtSortLargerFirst);
  KtPassNode* front_node = env.CreateNode(root, "FRONT", 0, kKtSortLargerFirst);
  env.SetRenderTarget(kKtRenderTargetColor0, light);
  env.SetClearColor(0xFF000000u);
  env.SetDrawCallback(&KtEngineClearColorCallback);
  ASSERT_NE(env.AddDrawCommand(light_node, FLT_MAX, 0), nullptr);
  env.SetDefaultDrawCallback();

  CatchDrawTargets& t = stage.targets;
  t.env = &env;
  t.light_node = light_node;
  t.light_color = light;
  t.light_texture = textures.Get(light);
  t.stage_node = stage_node;
  t.letter_node = letter_node;
  t.stage_color = picture;
  t.front_node = front_node;
  t.front_color = picture;
  t.letter_width = 50.0f;  // "US"
  ASSERT_NE(t.light_texture, nullptr);
  spot.PrePhase3();
  wave.PrePhase3();
  bg.PrePhase3();
  for (auto& task : tasks) task->PrePhase3();
  const KtDrawCommandList lists[1] = {env.commands()};
  KtEnv::GatherCommands(env.root(), lists, 1);
  KtEnv::ExecuteNodes(env.root());
  bool ok = engine_.server()->FinishAndExecuteCommandList(true);
  env.EndFrame();
  int32_t width = 0, height = 0;
  ok = ok && engine_.server()->ReadBackTarget(picture, &rgba, &width, &height) && width == kWidth && height == kHeight;
  textures.Clear();
  KtReleaseRenderTarget(light);
  KtReleaseRenderTarget(picture);
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  ASSERT_TRUE(ok);

  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.allowed_pixels = 24;
  EXPECT_TRUE(q7test::MatchesGolden("anagram_stage_mid_play", kWidth, kHeight, rgba.data(), golden));

  // Far from spot and wave the stage is the dark cross-fade: little red.
  const uint32_t dark = kPixels.Packed(rgba, Px(1900.0f), Py(1060.0f));
  EXPECT_LT(dark & 0xFF, 60u);
  // In the spot's middle between letters the lit picture shows: warm and bright.
  const uint32_t lit = kPixels.Packed(rgba, Px(1040.0f), Py(690.0f));
  EXPECT_GT(lit & 0xFF, 180u);
  // The bubble in the dark shows the hit mask's grey, not its look's colour.
  const uint32_t hidden = kPixels.Packed(rgba, Px(960.0f + 620.0f + 30.0f), Py(540.0f - 200.0f));
  const int32_t r = int32_t(hidden & 0xFF), g = int32_t((hidden >> 8) & 0xFF);
  EXPECT_LT(std::abs(r - g), 30) << std::hex << hidden;  // grey, where its look is violet
}

}  // namespace
