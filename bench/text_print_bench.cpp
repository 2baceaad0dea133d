// Layout and queueing of a screen of text on one thread: 10,000 characters of
// mixed Latin and Japanese text with colour and size tags, in lines of about
// 150 characters, printed with KtTextPrint into the overlay queue and flushed
// through the window thread's KtEnv (glyph quads in frame memory, draw
// commands recorded) on the null GPU. The font is a grid font over the
// characters used (the glyph lookup is the same constant-time index for any
// font). Argument: shadow type (0 none; 1 one copy; 2 the outline, here its
// eight copies drawn as instances of one record a glyph: the grid font's
// padding of 2 texels is too narrow for the single-pass shader at an offset
// of 1).
//
// Counter chars_per_s: drawn characters per second (goal: at least 20
// million, so that a screen full of text costs well under 1 % of a frame);
// vs_plain: the plain layout's time over the shadowed one's, both timed in
// each iteration (goal: 0.6 or more); vs_plain_cpu the same in this thread's
// CPU time (steadier on a loaded machine), cpu_us the shadowed frame's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <random>
#include <string>

#include "graphics_bench_scene.h"
#include "support/font_fixture.h"
#include "text/font.h"
#include "text/text_print.h"

namespace {

using q7bench::GraphicsBenchScene;

// This thread's CPU time: on a loaded machine the wall time also counts the
// time the thread waited for a core, which the plain and the shadowed frame
// do not share evenly.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

constexpr int32_t kTargetChars = 10000;
constexpr int32_t kWarmUpFrames = 8;

// Lines of Latin and Japanese snippets with tags; the drawn characters counted.
std::u16string MakeText(int32_t* drawn) {
  static const char16_t* const kLatin[] = {u"The gate of the seventh hall ", u"opens at dawn. ", u"Score: 12,345 ",
                                           u"Quorava ", u"Chapter 3 - ", u"(press any button) "};
  static const char16_t* const kJapanese[] = {u"\u3053\u3093\u306B\u3061\u306F\u3001",
                                              u"\u4ECA\u65E5\u306F\u826F\u3044\u5929\u6C17\u3067\u3059\u306D\u3002",
                                              u"\u30AB\u30BF\u30AB\u30CA", u"\u6247\u3092\u958B\u304F\uFF01",
                                              u"\u4E03\u756A\u76EE\u306E\u90E8\u5C4B"};
  static const char16_t* const kTags[] = {u"<C=FF8020FF>", u"<C=DEF>", u"<S=1.2>", u"<S=DEF>"};
  std::mt19937 random(21);
  std::u16string text;
  int32_t count = 0, line = 0;
  while (count < kTargetChars) {
    const char16_t* piece = nullptr;
    switch (random() % 5) {
      case 0:
        text += kTags[random() % std::size(kTags)];
        continue;
      case 1:
      case 2:
        piece = kLatin[random() % std::size(kLatin)];
        break;
      default:
        piece = kJapanese[random() % std::size(kJapanese)];
        break;
    }
    for (const char16_t* p = piece; *p != 0; ++p, ++count, ++line) text += *p;
    if (line >= 150) {
      text += u'\n';
      line = 0;
    }
  }
  *drawn = count;
  return text;
}

std::u16string FontCharacters(const std::u16string& text) {
  std::u16string chars;
  for (char16_t c : text)
    if (c >= 0x20 && chars.find(c) == std::u16string::npos) chars += c;
  return chars;
}

void BM_TextPrintAndQueue(benchmark::State& state) {
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kNull, 1920, 1080, 64 << 20, &error)) return state.SkipWithError(error);
  KtFontHardInit();
  int32_t drawn = 0;
  const std::u16string text = MakeText(&drawn);
  // 7 x 9 cells: 150 characters a line and 67 lines fit the virtual screen.
  q7test::FontFixture font(0, q7test::FontFixtureGrid(FontCharacters(text), 7, 9));
  if (!font.ok()) return state.SkipWithError("the font was refused");
  KtEnv& env = *scene.envs[0];
  KtGraphicBindThread(&env, scene.packets[0].get(), 0);
  KtTextSetShadowType(int32_t(state.range(0)));
  KtTextSetShadowOffset(1.0f, 1.0f);
  KtTextSetCharHeight(0.0f);
  // One frame's layout and queueing with a shadow type, in seconds.
  int64_t commands = 0;
  double cpu_seconds = 0;  // the last frame's, in this thread's CPU time
  auto frame = [&](int32_t shadow) {
    KtTextSetShadowType(shadow);
    const double cpu_start = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    env.BeginFrame();
    env.SetRenderTarget(0, scene.server->GetRenderColorTarget());
    env.SetVirtualScreen(1920.0f, 1080.0f);
    env.SetPassNode(env.GetPassNode(kKtPassDebug));
    KtTextPrint(8.0f, 8.0f, text.c_str());
    KtTextFlushOverlay();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_seconds = ThreadCpuSeconds() - cpu_start;
    commands = env.commands().count;
    env.EndFrame();
    scene.pool->EndFrame();
    return seconds;
  };
  // Each iteration times a plain frame and the shadowed one back to back, so
  // both see the same machine; the iteration's reported time is the shadowed one's.
  // A few untimed frames of each kind first: the first frames touch frame
  // memory, the vertex chunks and the glyph index for the first time, and one
  // slow first frame over a handful of timed ones made a misleading ratio.
  const int32_t shadow = int32_t(state.range(0));
  for (int32_t i = 0; i < kWarmUpFrames; ++i) {
    frame(0);
    frame(shadow);
  }
  double plain_seconds = 0, shadow_seconds = 0, plain_cpu = 0, shadow_cpu = 0;
  for (auto _ : state) {
    plain_seconds += frame(0);
    plain_cpu += cpu_seconds;
    const double seconds = frame(shadow);
    shadow_seconds += seconds;
    shadow_cpu += cpu_seconds;
    state.SetIterationTime(seconds);
  }
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  state.counters["chars_per_s"] = double(drawn) * double(state.iterations()) / shadow_seconds;
  state.counters["draw_commands"] = double(commands);
  state.counters["vs_plain"] = plain_seconds / shadow_seconds;
  state.counters["vs_plain_cpu"] = shadow_cpu > 0 ? plain_cpu / shadow_cpu : 0.0;
  state.counters["cpu_us"] = 1e6 * shadow_cpu / double(state.iterations());
}
BENCHMARK(BM_TextPrintAndQueue)->ArgName("shadow")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(1.0);

}  // namespace
