// The logic thread's 60 Hz pacing on the real clock: the pacer runs its wait
// for a number of seconds (Q7_PACING_SECONDS, default 5; the goal is judged on
// 20) with no work between frames. The baseline is the grid itself:
// "period_ratio" is the mean period over 16666.667 us (goal: within 0.1 %),
// "late_p99_ms" the 99th percentile of how far each frame start lies behind
// its line on the 16.667 ms grid that the carry keeps (goal: under 1 ms on an
// idle machine), "late_max_ms" the worst, "dropped" the whole frames lost to a
// late frame (the grid then moves on rather than catching up, as the game
// does) and "drift_ms" how far the last frame lies behind the fixed grid of
// the first (each restart of the clock takes a fresh reading, so the time
// between the deciding reading and that one is not carried). The figures depend
// on the machine's load, which is why no test checks them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/logic_frame_pacer.h"

namespace {

constexpr double kPeriod = double(kLogicFrameMicroseconds);

int32_t PacingSeconds() {
  const char* text = std::getenv("Q7_PACING_SECONDS");
  const int32_t seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 5;
}

void BM_FramePacing(benchmark::State& state) {
  const int64_t frames = state.range(0) * 60;
  // Each frame start and the carry it left for the next wait.
  std::vector<uint64_t> starts;
  std::vector<float> carries;
  starts.reserve(size_t(frames) + 1);
  carries.reserve(size_t(frames) + 1);
  for (auto _ : state) {
    starts.clear();
    carries.clear();
    LogicFramePacer pacer;
    pacer.StartClock();
    starts.push_back(pacer.frame_clock().frame_start);
    carries.push_back(pacer.frame_clock().carry);
    for (int64_t i = 0; i < frames; ++i) {
      pacer.WaitForFrame();
      starts.push_back(pacer.frame_clock().frame_start);
      carries.push_back(pacer.frame_clock().carry);
    }
  }
  // A frame's grid line: the previous start plus what the carry left of a
  // period. Whole periods beyond it are dropped frames.
  std::vector<double> late;
  late.reserve(starts.size());
  int64_t dropped = 0;
  for (size_t i = 1; i < starts.size(); ++i) {
    const double line = double(starts[i - 1]) + (1.0 - double(carries[i - 1])) * kPeriod;
    double behind = double(starts[i]) - line;
    while (behind >= kPeriod) {
      behind -= kPeriod;
      ++dropped;
    }
    late.push_back(behind);
  }
  std::sort(late.begin(), late.end());
  const double mean_period = double(starts.back() - starts.front()) / double(frames);
  state.counters["mean_period_ms"] = mean_period / 1000.0;
  state.counters["period_ratio"] = mean_period / kPeriod;
  state.counters["late_p99_ms"] = late[size_t(double(late.size() - 1) * 0.99)] / 1000.0;
  state.counters["late_max_ms"] = late.back() / 1000.0;
  // How far the last frame start lies behind the fixed grid of the first.
  state.counters["drift_ms"] = (double(starts.back()) - (double(starts.front()) + double(frames) * kPeriod)) / 1000.0;
  state.counters["dropped"] = double(dropped);
  // What one reading of the clock costs: the drift per frame is of its order.
  PacingClock& clock = SystemPacingClock();
  constexpr int32_t kReadings = 1'000'000;
  const uint64_t before = clock.NowMicroseconds();
  uint64_t sink = 0;
  for (int32_t i = 0; i < kReadings; ++i) sink += clock.NowMicroseconds();
  benchmark::DoNotOptimize(sink);
  state.counters["reading_ns"] = double(clock.NowMicroseconds() - before) * 1000.0 / kReadings;
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("BM_FramePacing", BM_FramePacing)
      ->Arg(PacingSeconds())
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
