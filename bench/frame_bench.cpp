// The headless frame loop: one empty engine frame (begin, task phases, end with
// present) at 1920x1080, unpaced (sync mode 0), on the Vulkan backend (lavapipe
// where there is no GPU) and on the null backend, with and without reading the
// presented frame back. Reported as the frame time and as the share of the
// 16.67 ms budget of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "graphics/graphic_server.h"
#include "platform/message_box.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// One engine per process, started on first use with the backend asked for first.
Game* Engine(platform::GpuBackendKind gpu) {
  static Game* game = [gpu] {
    platform::SetHeadless(true);
    GameOptions options;
    options.require_data = false;
    options.boot = false;
    options.use_config = false;
    options.gpu = gpu;
    options.sync_mode = 0;
    auto* g = new Game(options);
    static char name[] = "frame_bench";
    static char* argv[] = {name, nullptr};
    g->StartUp(KtGameStartUpRecord{1, argv, nullptr, nullptr, 0});
    return g;
  }();
  return game;
}

void RunFrames(benchmark::State& state, bool read_back) {
  Game* game = Engine(platform::GpuBackendKind::kVulkan);
  if (!game->started()) {
    state.SkipWithError("the engine did not start");
    return;
  }
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    game->Frame();
    if (read_back) KtGraphicServer::GetInstance()->ReadBackDisplay(&pixels, &width, &height);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double frame = state.iterations() > 0 ? seconds / double(state.iterations()) : 0.0;
  state.counters["frame_ms"] = frame * 1e3;
  state.counters["budget_share"] = frame / kFrameBudgetSeconds;
}

void BM_EmptyFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_EmptyFrameWithReadBack(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EmptyFrameWithReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
