// A frame that prints 2,000 characters with shadows on Vulkan (lavapipe where
// there is no GPU) at 1920x1080: a font written by our font writer from
// DejaVu Sans (32-texel lines, R8), 40 lines of 50 characters printed with the
// engine printer, the overlay queue flushed into the render pass, the pass
// nodes gathered, sorted and executed into the deferred context, replayed on
// the immediate context after a clear, then sent and waited for.
// Arguments: shadow type (1 drop shadow, 2 outline) and copies (0: the
// single-pass shaders, one widened quad a glyph; 1: the shadow as copies).
//
// Counters: frame_ms (wall, recording to the GPU's end), budget (frame_ms /
// 16.67 ms), submit_ms (the CPU part) and draw_commands.
//
// lavapipe's rasteriser threads meet at barriers: on a busy machine take the
// best repetitions (--benchmark_repetitions=5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics_bench_scene.h"
#include "text/font.h"
#include "text/text_print.h"
#include "writers/font_writer.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kLines = 40, kLineChars = 50;

bool WriteFont(const std::string& chars, FontImages* out) {
  FILE* file = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
  if (file == nullptr) return false;
  std::vector<uint8_t> ttf;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) ttf.insert(ttf.end(), buffer, buffer + n);
  std::fclose(file);
  std::vector<uint32_t> characters;
  if (!FontCollectCharacters(chars, &characters)) return false;
  FontWriterOptions options;
  options.size = 32;
  FontWriteReport report;
  std::string error;
  return FontWrite(ttf.data(), ttf.size(), characters, options, out, &report, &error);
}

void BM_TextFrame(benchmark::State& state) {
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kVulkan, kWidth, kHeight, 32 << 20, &error))
    return state.SkipWithError(error);
  const KtModule* prim = KtFindModule("Prim");
  if (prim == nullptr) return state.SkipWithError("no Prim module");
  prim->SoftInit();  // the built-in vertex declarations
  KtFontHardInit();
  const std::string sample = "The gate of the seventh hall opens at dawn, 12:45! ";
  FontImages font;
  if (!WriteFont(sample, &font) ||
      !KtTextSetFontTextureData(0, font.stx.data(), font.stx.size(), font.srdv.data(), font.srdv.size())) {
    prim->SoftFinal();
    return state.SkipWithError("no font (DejaVu Sans and the font writer)");
  }
  std::u16string line;
  for (int32_t i = 0; i < kLineChars; ++i) line += char16_t(sample[size_t(i) % sample.size()]);

  double submit = 0;
  int32_t commands = 0;
  auto frame = [&]() {
    const double t0 = q7bench::WallSeconds();
    KtEnv& env = scene.BeginScreenFrame(kWidth, kHeight, 0.1f, 0.1f, 0.15f);
    env.SetPassNode(env.GetPassNode(kKtPassRender));
    env.SetCullMode(0);
    KtTextSetFont(0);
    KtTextSetShadowType(int32_t(state.range(0)));
    KtTextSetShadowSinglePass(state.range(1) != 0 ? 0 : 1);
    KtTextSetShadowOffset(1.5f, 1.5f);  // 2 x 1.5 texels: within the padding of 4
    KtTextSetShadowColor(0xFF000000u);
    KtTextSetSize(1.0f);
    for (int32_t l = 0; l < kLines; ++l) KtTextPrint(40.0f, 12.0f + 26.0f * float(l), line.c_str());
    KtTextFlushOverlay();
    commands = env.commands().count;
    return scene.EndScreenFrame(t0, &submit);
  };

  for (int32_t i = 0; i < GraphicsBenchScene::kWarmUpFrames; ++i) frame();
  q7bench::MeasureScreenFrames(state, frame, &submit);
  state.counters["draw_commands"] = double(commands);
  KtTextReleaseFont(0);
  prim->SoftFinal();
}
BENCHMARK(BM_TextFrame)
    ->ArgNames({"shadow", "copies"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
