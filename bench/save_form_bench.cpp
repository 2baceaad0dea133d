// The save file's text form: the dump of a new game's save file (slot header
// and image, as "q7tool save new" writes it), the build of that dump back to
// the file, and the two in turn, the built file compared with the first: with
// buffers of their own each time (as one run of the tool's dump and build),
// and with a SaveForm and buffers kept (as the save-form fuzz target). Baseline
// measured in the same run: a memcpy of the dump's bytes (counter "vs_memcpy" =
// memcpy time / time of the work).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_runner.h"
#include "save/save_data.h"
#include "save/save_dump_form.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"

namespace {

struct Sample {
  std::vector<uint8_t> file;
  std::string form;
  double memcpy_seconds = 0;
};

const Sample& GetSample() {
  static const Sample sample = [] {
    Sample out;
    SaveData* data = CreateSaveData();
    if (data == nullptr) q7bench::SetupFailed("no memory for the save image");
    SaveData::InitNewGame();
    SaveData::ResetOptions();
    SaveSlotHeader* header = GetSlotHeaderOfLiveImage();
    header->StampDateTime();
    out.file.resize(kSaveFileSize);
    std::memcpy(out.file.data(), header, sizeof(*header));
    std::memcpy(out.file.data() + sizeof(*header), &data->live, sizeof(SaveImage));
    std::string error;
    if (!SaveDumpForm(out.file.data(), out.file.size(), &out.form, &error)) q7bench::SetupFailed("the dump: " + error);
    out.memcpy_seconds = q7bench::MemcpySeconds(out.form.size());
    return out;
  }();
  return sample;
}

void Report(benchmark::State& state, const Sample& sample, double seconds) {
  const double each = seconds / double(state.iterations());
  state.counters["vs_memcpy"] = sample.memcpy_seconds / each;
  state.counters["ms"] = 1e3 * each;
  state.counters["form_KB"] = double(sample.form.size()) / 1024;
}

void BM_SaveFormDump(benchmark::State& state) {
  const Sample& sample = GetSample();
  std::string text;
  std::string error;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool dumped = SaveDumpForm(sample.file.data(), sample.file.size(), &text, &error);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!dumped || text != sample.form) return state.SkipWithError("the dump differs");
  }
  Report(state, sample, seconds);
}
BENCHMARK(BM_SaveFormDump)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFormBuild(benchmark::State& state) {
  const Sample& sample = GetSample();
  std::vector<uint8_t> bytes;
  std::string error;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool built = SaveBuildFromForm(sample.form, &bytes, &error);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!built || bytes != sample.file) return state.SkipWithError(("the build failed: " + error).c_str());
  }
  Report(state, sample, seconds);
}
BENCHMARK(BM_SaveFormBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each turn with buffers of its own, as one run of the tool or one fuzz input.
void BM_SaveFormRoundTrip(benchmark::State& state) {
  const Sample& sample = GetSample();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    std::string error;
    std::vector<uint8_t> bytes;
    const bool same = SaveDumpForm(sample.file.data(), sample.file.size(), &text, &error) &&
                      SaveBuildFromForm(text, &bytes, &error) && bytes == sample.file;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!same) return state.SkipWithError(("the round trip failed: " + error).c_str());
  }
  Report(state, sample, seconds);
}
BENCHMARK(BM_SaveFormRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFormRoundTripKept(benchmark::State& state) {
  const Sample& sample = GetSample();
  SaveForm form;
  std::string text;
  std::string error;
  std::vector<uint8_t> bytes;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool same = form.Dump(sample.file.data(), sample.file.size(), &text, &error) &&
                      form.Build(text, &bytes, &error) && bytes == sample.file;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!same) return state.SkipWithError(("the round trip failed: " + error).c_str());
  }
  Report(state, sample, seconds);
}
BENCHMARK(BM_SaveFormRoundTripKept)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
