// The anagram's frame at its most crowded: 50 letters of a six-letter answer
// placed in the field and drifting fast in concentration mode, two steps of
// 1/120 s with their collision sub-steps, then the frame's draw records
// posted to the 50 item tasks and applied (with no window thread the posts
// run at once, as the window thread would run them). 3600 frames: a minute
// of play.
//
// Counters: frame_share, the mean frame over a 16.67 ms frame (goal: at most
// 0.01); worst_share, the slowest of the 3600 frames over 16.67 ms;
// floating, the letters still on the field at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "trial_minigames/anagram_answer_table.h"
#include "trial_minigames/anagram_item_pool.h"
#include "writers/dat_writer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint32_t kItems = 50;
constexpr float kSpeed = 24.0f;  // 16 x 24 dots a second: the letters keep running into each other

struct CrowdedField {
  std::vector<uint8_t> image;
  AnagramAnswerTable answer;
  CatchKitHost host;
  AnagramItemPool pool;
};

void SetUp(CrowdedField* f) {
  std::string text = "文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\n";
  for (const char* letter : {"B", "E", "A", "C", "O", "N"}) text += std::string(letter) + "\t" + letter + "\t0\t\n";
  std::string error;
  if (!DatBuildFromText(text, &f->image, &error)) q7bench::SetupFailed("the answer table: " + error);
  if (!f->answer.Load(f->image.data(), f->image.size(), "answer.dat")) q7bench::SetupFailed("the answer table");
  if (!f->pool.Setup(kItems, &f->answer, 6, kSpeed)) q7bench::SetupFailed("the pool's set-up");
  for (int32_t frame = 0; frame < 8 && !f->pool.IsIdle(); ++frame) f->pool.Step(f->host);
  f->pool.Step(f->host);
  if (!f->pool.IsIdle()) q7bench::SetupFailed("the item tasks were not made");
  f->pool.PlaceItems();
  if (!f->pool.Start()) q7bench::SetupFailed("the pool did not start");
  for (uint32_t i = 0; i < kItems; ++i)
    if (f->pool.GetEntry(i)->task == nullptr) q7bench::SetupFailed("item " + std::to_string(i) + " has no task");
}

void BM_AnagramCrowdedFrame(benchmark::State& state) {
  CrowdedField f;
  SetUp(&f);
  double total = 0.0, worst = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t step = 0; step < 2; ++step) f.pool.Update(1.0f / 120.0f);
    f.pool.Step(f.host);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    worst = std::max(worst, seconds);
  }
  uint32_t floating = 0;
  for (uint32_t i = 0; i < kItems; ++i) floating += f.pool.IsFloating(i) ? 1 : 0;
  if (floating < kItems / 2) q7bench::SetupFailed("the field emptied (" + std::to_string(floating) + " floating)");
  state.counters["frame_share"] = total / double(state.iterations()) / kFrameSeconds;
  state.counters["worst_share"] = worst / kFrameSeconds;
  state.counters["floating"] = floating;
}
BENCHMARK(BM_AnagramCrowdedFrame)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
