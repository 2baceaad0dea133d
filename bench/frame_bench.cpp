// The headless frame loop: one empty engine frame (begin, task phases, end with
// present) at 1920x1080, unpaced (sync mode 0), on the Vulkan backend (lavapipe
// where there is no GPU) and on the null backend, with and without reading the
// presented frame back. Reported as the frame time and as the share of the
// 16.67 ms budget of a 60 Hz frame.
//
// BM_FrameMemoryFirstUse: the first three frames that each take 7 MB of frame
// memory (a long outlined dialogue; one frame per pool) over freshly committed
// pools of the game's size, without and with the pre-touch the game server
// asks for. "first_frames_ms" and "first_frames_cpu_ms" are those frames'
// wall and processor time, "faults" their page faults; "touch_ms" and
// "touch_cpu_ms" what the pre-touch itself cost. The baseline is the third
// round of the same frames over the same pools, by then all mapped
// ("vs_mapped").
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "graphics/graphic_server.h"
#include "kernel/dynamic_packet.h"
#include "platform/message_box.h"
#include "platform/virtual_memory.h"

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

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

struct FrameMemoryTimes {
  double wall = 0, cpu = 0;
  long faults = 0;
};

// Three frames, one per pool, each taking `bytes` in 64 KB chunks and writing them whole.
FrameMemoryTimes TakeFrameMemory(KtDynamicPacketServer& server, int64_t bytes) {
  constexpr uint64_t kChunk = 0x10000;
  FrameMemoryTimes times;
  const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
  const long faults = MinorFaults();
  for (int32_t frame = 0; frame < kKtDynamicPacketPoolCount; ++frame) {
    for (int64_t taken = 0; taken < bytes; taken += int64_t(kChunk)) {
      void* block = server.AllocBlock(kChunk);
      if (block == nullptr) return FrameMemoryTimes{};
      std::memset(block, frame + 1, kChunk);
    }
    server.EndFrame();
  }
  times.wall = Seconds(CLOCK_MONOTONIC) - wall;
  times.cpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
  times.faults = MinorFaults() - faults;
  return times;
}

void BM_FrameMemoryFirstUse(benchmark::State& state) {
  const bool touched = state.range(0) != 0;
  constexpr int64_t kPool = 0xC00000;    // the game's pool
  constexpr int64_t kTouch = 0x800000;   // what the game server touches of each
  constexpr int64_t kDialogue = 0x700000;
  const size_t bytes = size_t(kPool) * kKtDynamicPacketPoolCount;
  double first_wall = 0, first_cpu = 0, mapped_wall = 0, touch_wall = 0, touch_cpu = 0;
  long faults = 0;
  for (auto _ : state) {
    void* memory = platform::ReserveAddressSpace(bytes);
    if (memory == nullptr || !platform::CommitAddressSpace(memory, bytes)) {
      state.SkipWithError("could not commit the pools");
      break;
    }
    void* pools[kKtDynamicPacketPoolCount];
    for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) pools[i] = static_cast<char*>(memory) + i * kPool;
    FrameMemoryTimes first, mapped;
    {
      KtDynamicPacketServer server(KtDynamicPacketServerParameters{pools, kKtDynamicPacketPoolCount, int32_t(kPool)});
      if (touched) {
        const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
        server.PreTouch(kTouch);
        touch_wall += Seconds(CLOCK_MONOTONIC) - wall;
        touch_cpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
      }
      first = TakeFrameMemory(server, kDialogue);
      TakeFrameMemory(server, kDialogue);
      mapped = TakeFrameMemory(server, kDialogue);
    }
    platform::ReleaseAddressSpace(memory, bytes);
    if (mapped.wall <= 0) {
      state.SkipWithError("the pools could not hold the frames");
      break;
    }
    state.SetIterationTime(first.wall);
    first_wall += first.wall;
    first_cpu += first.cpu;
    faults += first.faults;
    mapped_wall += mapped.wall;
  }
  const double n = double(state.iterations());
  if (n <= 0 || mapped_wall <= 0) return;
  state.counters["first_frames_ms"] = first_wall / n * 1e3;
  state.counters["first_frames_cpu_ms"] = first_cpu / n * 1e3;
  state.counters["faults"] = double(faults) / n;
  state.counters["touch_ms"] = touch_wall / n * 1e3;
  state.counters["touch_cpu_ms"] = touch_cpu / n * 1e3;
  state.counters["vs_mapped"] = first_wall / mapped_wall;
}

BENCHMARK(BM_FrameMemoryFirstUse)->ArgName("touched")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EmptyFrameWithReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
