// Flash shapes drawn on lavapipe by a small harness that hands prim objects a
// pass node directly (no player): flat and textured quads through nested
// matrices and directives, colour transforms and blend kinds, and both mask
// techniques, each picture compared with its golden PNG (flash_<case>.png)
// and a few pixels checked by hand. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flash/flash_shader_set.h"
#include "flash/game_flash_draw_params.h"
#include "flash/gx_flash_prim_object.h"
#include "flash/gx_flash_prim_repository.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/resource_install.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/render_frame.h"

namespace {

// The 1920 x 1080 virtual screen at one pixel per 20 units.
constexpr uint32_t kWidth = 96, kHeight = 54;
using Bytes = std::vector<uint8_t>;
using q7test::Rgba;

enum TextureId : int32_t { kChecker, kDisc, kRamp, kTextureCount };

constexpr q7test::PixelGrid kPixels{kWidth, 2, 3};

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// What a case draws with: prims placed one by one, each drawn at once.
struct Stage {
  GxFlashPrimRepository* repository;
  GxFlashPrimDrawContext* context;
  KtPassNode* node;
  bool one_by_one = false;  // each quad through its own DrawQuads: one command each

  // Draws `quads` as one prim with its matrix, colour transform and flags, under `parent`.
  Kt2Texture* const* textures;

  // A quad of virtual (l, t) - (r, b) drawn with flash vertex shader 0 and pixel
  // shader `ps` (8-11: the sprites' level filter), texture 0 the ramp and
  // texture 1 the checker, vertex colour `rgba`; `constants` sets the rest.
  void Filtered(int32_t ps, float l, float t, float r, float b, uint32_t rgba,
                const std::function<void(KtRenderState*)>& constants) {
    KtEnv* env = KtGraphicGetCurrentEnv();
    env->PushState();
    env->SetDefaultDrawCallback();
    env->SetVertexShader(GetFlashVertexShader(kFlashVsBinaryAa));
    env->SetPixelShader(GetFlashPixelShader(ps));
    env->SetVertexDeclaration(GetVertexDeclarationP2CT());
    for (int32_t slot = 0; slot < 2; ++slot) {
      env->SetTexture(slot, textures[slot == 0 ? kRamp : kChecker]);
      env->SetTextureAddress(slot, 2);
      env->SetTextureFilter(slot, 0);
    }
    KtRenderState* state = env->current_state();
    state->SetConstantFloat2(Index("_kt_offset"), 1.0f / 16.0f, 1.0f / 16.0f);
    state->SetConstantFloat(Index("_kt_weight0"), 0.3f);
    state->SetConstantFloat(Index("_kt_weight1"), 0.6f);
    state->SetConstantFloat4(Index("_kt_color"), 0, 0, 0, 0);
    constants(state);
    auto* v = static_cast<float*>(env->packet()->Alloc(4 * 20));
    const float corners[4][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {l, b, 0, 1}, {r, b, 1, 1}};
    for (int32_t i = 0; i < 4; ++i) {
      ScreenToClip(corners[i][0], corners[i][1], &v[5 * i], &v[5 * i + 1]);
      std::memcpy(&v[5 * i + 2], &rgba, 4);
      v[5 * i + 3] = corners[i][2];
      v[5 * i + 4] = corners[i][3];
    }
    env->SetVertexStream(0, v, 20, 4);
    env->SetPrimitive(0, 5, 0, 4);
    env->AddDrawCommand(node, 0.0f, 0);
    env->PopState();
  }
  static int32_t Index(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }

  void Shape(std::vector<GameFlashQuad> quads, const float* matrix = kIdentity, const float* color8 = nullptr,
             uint32_t flags = 0, const GameFlashDrawParams* parent = nullptr, const char* name = nullptr) {
    GxFlashPrimObject* prim = repository->Create(nullptr, name, 0, matrix, color8, (flags & kGameFlashDrawIsMask) != 0);
    prim->OwnParams().flags |= flags;
    if (one_by_one) {
      for (const GameFlashQuad& quad : quads) prim->DrawQuads(node, parent, 0.0f, &quad, 1, *context);
    } else {
      prim->DrawQuads(node, parent, 0.0f, quads.data(), int32_t(quads.size()), *context);
    }
    repository->Release(prim);
  }
};

struct Case {
  const char* name;
  std::function<void(Stage&)> draw;
  std::function<void(const Bytes&)> check;
};

// Pixel centres of virtual rectangles: x, y in 20-unit pixels.
constexpr Rgba kBackground{40, 40, 40, 255};
constexpr Rgba kOrange{255, 128, 0, 255};
constexpr Rgba kTeal{0, 128, 255, 255};

const Case kCases[] = {
    {"shapes",
     [](Stage& s) {
       // Flat: opaque red (0x80 is 1.0), half-transparent blue over it.
       s.Shape({{-1, 0x80000080u, 40, 440, 40, 440}});
       s.Shape({{-1, 0x00008040u, 240, 640, 240, 640}});
       // Textured: the checker, then one quarter of it through "_uv_" (one orange square, magnified).
       s.Shape({{kChecker, 0x80808080u, 720, 1120, 40, 440}});
       s.Shape({{kChecker, 0x80808080u, 1200, 1600, 40, 440}}, kIdentity, nullptr, 0, nullptr, "quarter_uv_r500b500");
       // Nested: a sheared quad inside a parent turned by 30 degrees and moved.
       const float c = std::cos(0.5235988f), n = std::sin(0.5235988f);
       GameFlashDrawParams parent;
       const float turn[9] = {c, n, 0, -n, c, 0, 1580, 780, 1};
       parent.SetTransform(turn);
       const float shear[9] = {1, 0, 0, 0.5f, 1, 0, 0, 0, 1};
       s.Shape({{kChecker, 0x80808080u, -200, 200, -200, 200}}, shear, nullptr, 0, &parent);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 5, 5, {255, 0, 0, 255}));      // red alone
       EXPECT_TRUE(kPixels.Near(p, 30, 30, {20, 20, 148}));       // blue half over the background
       EXPECT_TRUE(kPixels.Near(p, 15, 15, {128, 0, 128, 255}));  // blue half over red
       EXPECT_TRUE(kPixels.Near(p, 58, 8, kBackground));
       EXPECT_TRUE(kPixels.Near(p, 70, 12, kOrange));  // the magnified quarter is one orange square
     }},
    {"color_transforms",
     [](Stage& s) {
       const float half_red[8] = {0.5f, 1, 1, 1, 0, 0, 0, 0};
       const float add_blue[8] = {1, 1, 1, 1, 0, 0, 0.5f, 0};
       const float half_alpha[8] = {1, 1, 1, 0.5f, 0, 0, 0, 0};
       const float darken[8] = {0.25f, 0.25f, 0.25f, 1, 0, 0, 0, 0};
       s.Shape({{kChecker, 0x80808080u, 40, 340, 40, 340}});
       s.Shape({{kChecker, 0x80808080u, 400, 700, 40, 340}}, kIdentity, half_red);
       s.Shape({{kChecker, 0x80808080u, 760, 1060, 40, 340}}, kIdentity, add_blue);
       s.Shape({{kChecker, 0x80808080u, 1120, 1420, 40, 340}}, kIdentity, half_alpha);
       s.Shape({{kChecker, 0x80808080u, 1480, 1780, 40, 340}}, kIdentity, nullptr, kGameFlashDrawGrayScale);
       // Second row: the x2 quad colour clamps at 255 (0xFF x 0.5 alpha is still opaque), additive and
       // subtractive blending over a mid-grey bar, and a parent colour override.
       s.Shape({{-1, 0x606060FFu, 0, 1920, 640, 1040}});
       s.Shape({{-1, 0xFFFFFFFFu, 40, 340, 700, 1000}}, kIdentity, half_alpha);
       s.Shape({{kChecker, 0x80808080u, 400, 700, 700, 1000}}, kIdentity, darken, kGameFlashDrawBlendAdd);
       s.Shape({{kChecker, 0x80808080u, 760, 1060, 700, 1000}}, kIdentity, darken, kGameFlashDrawBlendSubtract);
       GameFlashDrawParams tint;
       tint.flags = kGameFlashDrawColorOverride;
       tint.color_override[1] = tint.color_override[2] = 0.0f;
       s.Shape({{kChecker, 0x80808080u, 1120, 1420, 700, 1000}}, kIdentity, nullptr, 0, &tint);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 3, 3, kOrange));
       EXPECT_TRUE(kPixels.Near(p, 21, 3, {128, 128, 0, 255}));     // red halved
       EXPECT_TRUE(kPixels.Near(p, 39, 3, {255, 128, 128, 255}));   // blue + 0.5
       EXPECT_TRUE(kPixels.Near(p, 57, 3, {148, 84, 20, 255}, 3));  // half over the background
       EXPECT_TRUE(kPixels.Near(p, 3, 38, {255, 255, 255, 255}));   // clamped white
       // The bar is 0x60 x 2 = 192. Additive: the bar + a quarter of orange. The subtract operation with
       // a zero destination factor leaves the source alone.
       EXPECT_TRUE(kPixels.Near(p, 21, 38, {255, 224, 192, 255}));
       EXPECT_TRUE(kPixels.Near(p, 39, 38, {64, 32, 0, 255}));
       EXPECT_TRUE(kPixels.Near(p, 57, 38, {255, 0, 0, 255}));  // green and blue overridden to 0
     }},
    {"mask",
     [](Stage& s) {
       // Clear destination alpha, write the disc as the mask (replacing, right after the clear), draw the
       // checker and a flat bar under it, then a flat square beside it that no mask touches.
       GameFlashDrawParams clear;
       clear.flags = kGameFlashDrawAlphaClear;
       s.Shape({{-1, 0x80808080u, 0, 1920, 0, 1080}}, kIdentity, nullptr, 0, &clear);
       s.Shape({{kDisc, 0x80808080u, 160, 960, 140, 940}}, kIdentity, nullptr, kGameFlashDrawIsMask);
       GameFlashDrawParams under;
       under.flags = kGameFlashDrawUnderMask;
       s.Shape({{kChecker, 0x80808080u, 0, 1120, 0, 1080}}, kIdentity, nullptr, 0, &under);
       s.Shape({{-1, 0x00800080u, 0, 1920, 480, 600}}, kIdentity, nullptr, 0, &under);
       s.Shape({{-1, 0x80800080u, 1300, 1800, 300, 800}});
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 2, 2, kBackground));           // outside the disc
       EXPECT_TRUE(kPixels.Near(p, 28, 26, {0, 255, 0, 255}));    // the bar inside the disc
       EXPECT_TRUE(kPixels.Near(p, 6, 26, kBackground));          // the bar outside it
       EXPECT_TRUE(kPixels.Near(p, 77, 27, {255, 255, 0, 255}));  // unmasked
     }},
    {"mask_texture",
     [](Stage& s) {
       // The mask-texture technique: the disc hands its texture and rectangle to the checker under it.
       s.context->clip_mask_mode = 1;
       s.Shape({{kDisc, 0x80808080u, 500, 1420, 80, 1000}}, kIdentity, nullptr, kGameFlashDrawIsMask);
       GameFlashDrawParams under;
       under.flags = kGameFlashDrawUnderMask;
       s.Shape({{kChecker, 0x80808080u, 0, 1920, 0, 1080}}, kIdentity, nullptr, 0, &under);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 10, 27, kBackground));  // outside the rectangle
       EXPECT_TRUE(kPixels.Near(p, 26, 5, kBackground));   // inside the rectangle, outside the disc
     }},
    {"level_filter",
     [](Stage& s) {
       // The ramp's grey rises left to right: level 0 below 0.3, 0.5 below 0.6, else 1, averaged over the
       // nine taps; the vertex colour is orange (bytes 255, 128, 0). Two pixels a texel, so that no pixel
       // samples on a texel's edge.
       const uint32_t orange = 0xFF0080FFu;
       s.Filtered(kFlashPsBinaryAa, 80, 80, 720, 400, orange, [](KtRenderState*) {});
       s.Filtered(kFlashPsBinaryAaAlphaReplace, 1040, 80, 1680, 400, orange,
                  [](KtRenderState* st) { st->SetConstantFloat(Stage::Index("_kt_power"), 0.25f); });
       s.Filtered(kFlashPsBinaryAaMul, 80, 560, 720, 880, orange, [](KtRenderState* st) {
         st->SetConstantFloat(Stage::Index("_kt_power"), 0.75f);
         st->SetConstantFloat(Stage::Index("_kt_blend"), 0.5f);
       });
       s.Filtered(kFlashPsBinaryAaAlphaReplaceMul, 1040, 560, 1680, 880, orange, [](KtRenderState* st) {
         st->SetConstantFloat(Stage::Index("_kt_power"), 1.0f);
         st->SetConstantFloat(Stage::Index("_kt_blend"), 0.25f);
       });
     },
     [](const Bytes& p) {
       // Shader 8 at the ramp's dark end: level 0 everywhere, f = 0, alpha 1: black.
       EXPECT_TRUE(kPixels.Near(p, 5, 10, {0, 0, 0, 255}));
       // At its bright end: level 1, f = the vertex colour.
       EXPECT_TRUE(kPixels.Near(p, 35, 10, {255, 128, 0, 255}));
       // Shader 11 with power 1 (Mb gives f) then blend 0.25 with the checker's orange s:
       // a x (1 - 0.5) + a x s x 0.5 at the bright end: (255, 96, 0).
       EXPECT_TRUE(kPixels.Near(p, 83, 42, {255, 96, 0, 255}, 3));
     }},
};

class FlashPrimRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("FlashPrimRender", platform::GpuBackendKind::kVulkan, {.graphics = false}))
      GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(CreateFlashShaders());
    KtRenderTargetRecord record;
    record.name = "flash picture";
    record.width = kWidth;
    record.height = kHeight;
    target_ = new KtRenderTarget(record);
    ASSERT_NE(target_->GetTexture(), nullptr);
    MakeTexture(kChecker, 8, [](uint32_t x, uint32_t y) {
      return ((x / 4 + y / 4) % 2) == 0 ? kOrange : kTeal;
    });
    // Grey rising left to right, 16 steps.
    MakeTexture(kRamp, 16, [](uint32_t x, uint32_t) {
      const uint8_t g = uint8_t(x * 17);
      return Rgba{g, g, g, 255};
    });
    // White with a disc of coverage in alpha, soft at its rim.
    MakeTexture(kDisc, 16, [](uint32_t x, uint32_t y) {
      const float dx = float(x) + 0.5f - 8.0f, dy = float(y) + 0.5f - 8.0f;
      const float a = std::clamp(7.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      return Rgba{255, 255, 255, uint8_t(std::lround(a * 255.0f))};
    });
  }

  void TearDown() override {
    for (auto& t : textures_) t.reset();
    if (target_ != nullptr) KtReleaseRenderTarget(target_);
    if (engine_.running()) ReleaseFlashShaders();
    engine_.Stop();
  }

  void MakeTexture(TextureId id, uint32_t size, Rgba (*texel)(uint32_t, uint32_t)) {
    Bytes& pixels = pixels_[id];
    for (uint32_t y = 0; y < size; ++y)
      for (uint32_t x = 0; x < size; ++x) {
        const Rgba t = texel(x, y);
        pixels.insert(pixels.end(), t.begin(), t.end());
      }
    auto texture = std::make_unique<Kt2Texture>();
    ASSERT_TRUE(texture->CreateFromImage("flash test texture", kKt2FormatRgba8, pixels.data(), uint32_t(pixels.size()),
                                         size, size, 0, 1));
    textures_[id] = std::move(texture);
  }

  enum class Mode { kAsWritten, kOneByOne, kBatched };
  // Draws one case as the player's 2D draw sets up, and reads the picture
  // back. kOneByOne: a command for every quad; kBatched: inside a batch scope,
  // as a player's tree draws. `commands` receives the number of commands that drew.
  Bytes Draw(const Case& c, Mode mode = Mode::kAsWritten, int32_t* commands = nullptr) {
    KtDynamicPacket packet("main", 0x40000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    env.SetRenderTarget(0, target_);
    env.SetScreenSize(float(kWidth), float(kHeight));
    env.SetClearColor(KtPackColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    KtPassNode* node = env.GetPassNode(kKtPassRender);
    env.AddDrawCommand(node, 0.0f, 0);
    env.ResetFixedState();
    env.SetVirtualScreen(1920, 1080);
    env.SetColorWriteMask(0, 7);
    env.SetAlphaBlend();
    env.SetDepthTest(0, 7);
    env.SetDepthWrite(0);
    KtGraphicBindThread(&env, &packet, 0);

    Kt2Texture* table[kTextureCount];
    for (int i = 0; i < kTextureCount; ++i) table[i] = textures_[i].get();
    int32_t sources[kTextureCount][2] = {{-1, 0}, {-1, 0}, {-1, 0}};
    GxFlashClipMaskState clip;
    GxFlashPrimDrawContext context;
    context.textures = table;
    context.sources = sources;
    context.texture_count = kTextureCount;
    context.clip_mask = &clip;
    GxFlashPrimRepository repository(nullptr);
    Stage stage{&repository, &context, node, mode == Mode::kOneByOne, table};
    GxFlashSetAlphaClearPending(false);
    if (mode == Mode::kBatched) {
      GxFlashQuadBatchScope scope;
      c.draw(stage);
    } else {
      c.draw(stage);
    }
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);

    int32_t count = 0;
    EXPECT_EQ(q7test::RunRecordedCommands(engine_.server(), env, &packet, &count), count);
    if (commands != nullptr) *commands = count;
    env.EndFrame();
    return q7test::ReadBackRgba(engine_.server(), target_, kWidth, kHeight);
  }

  q7test::RenderEngine engine_;
  KtRenderTarget* target_ = nullptr;
  Bytes pixels_[kTextureCount];
  std::unique_ptr<Kt2Texture> textures_[kTextureCount];
};

TEST_F(FlashPrimRenderTest, ShapesColourTransformsAndMasksDrawTheirGoldens) {
  KtDynamicPacketServer pool(1 << 22);
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 8;  // triangle edges may round either way
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes pixels = Draw(c);
    pool.EndFrame();
    EXPECT_TRUE(q7test::MatchesGolden(std::string("flash_") + c.name, kWidth, kHeight, pixels.data(), options));
    if (c.check) c.check(pixels);
  }
}

TEST_F(FlashPrimRenderTest, BatchedQuadsDrawTheSamePixelsAsSingleOnes) {
  KtDynamicPacketServer pool(1 << 22);
  // Textured quads of one state under a turned, sheared parent (the quad
  // list must split each quad along the strip's diagonal), a colour change
  // that ends the batch, and flat quads after them.
  const Case grid{"grid",
                  [](Stage& s) {
                    std::vector<GameFlashQuad> quads;
                    for (int32_t i = 0; i < 12; ++i)
                      quads.push_back({kChecker, 0x80808080u, -600 + 100 * i, -520 + 100 * i, -300 + 37 * i,
                                       -150 + 41 * i});
                    GameFlashDrawParams parent;
                    const float c = std::cos(0.4f), n = std::sin(0.4f);
                    const float turn[9] = {c, n, 0, -n * 1.3f, c * 0.8f, 0, 960, 540, 1};
                    parent.SetTransform(turn);
                    s.Shape(quads, kIdentity, nullptr, 0, &parent);
                    const float add_blue[8] = {1, 1, 1, 1, 0, 0, 0.5f, 0};
                    s.Shape({{kDisc, 0x80808040u, 100, 700, 600, 1000}, {kDisc, 0x80808040u, 300, 900, 650, 1050}},
                            kIdentity, add_blue);
                    s.Shape({{-1, 0x80400080u, 1300, 1500, 600, 800}, {-1, 0x20408060u, 1400, 1700, 700, 1000}});
                  },
                  nullptr};
  std::vector<const Case*> cases = {&grid};
  for (const Case& c : kCases) cases.push_back(&c);
  int32_t single_total = 0, batched_total = 0;
  for (const Case* c : cases) {
    SCOPED_TRACE(c->name);
    int32_t single = 0, batched = 0;
    const Bytes one_by_one = Draw(*c, Mode::kOneByOne, &single);
    pool.EndFrame();
    const Bytes together = Draw(*c, Mode::kBatched, &batched);
    pool.EndFrame();
    EXPECT_LE(batched, single);
    single_total += single, batched_total += batched;
    ASSERT_EQ(one_by_one.size(), together.size());
    EXPECT_TRUE(one_by_one == together);
  }
  // The grid's 12 quads, its 2 discs and 2 flat quads are 16 commands alone and 3 batched (plus the clear).
  EXPECT_LT(batched_total, single_total - 12);
}

}  // namespace
