// Data tables: parsing a table of 10,000 rows × 40 columns (labels, numbers of
// every width, floats, 8-bit and UTF-16 strings; one label index), and 100,000
// label lookups in it, in random order. Baseline measured in the same run: a
// memcpy of the table file's bytes (counter "vs_memcpy" = memcpy time / time
// of the work, so values above 1 mean faster than reading the file once).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_runner.h"
#include "tables/data_table.h"
#include "writers/dat_writer.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 40;
constexpr int kLookups = 100000;

struct Sample {
  std::vector<uint8_t> image;
  std::vector<std::string> labels;
};

const Sample& GetSample() {
  static const Sample sample = [] {
    static const char* const kTypes[] = {"u16", "s16", "u32", "s32", "f32", "u8", "s8", "f64", "ASCII", "UTF16"};
    std::mt19937 random(5);
    DatTableForm form;
    form.columns.push_back({"ラベル", "LABEL", 1});
    for (int c = 1; c < kColumns; ++c) form.columns.push_back({"column_" + std::to_string(c), kTypes[c % 10], 1});
    Sample out;
    for (int r = 0; r < kRows; ++r) {
      std::vector<std::string>& cells = form.rows.emplace_back();
      out.labels.push_back("row_" + std::to_string(r * 7919 % 100003) + "_" + std::to_string(random() % 1000));
      cells.push_back(out.labels.back());
      for (int c = 1; c < kColumns; ++c) {
        const std::string type = kTypes[c % 10];
        if (type == "ASCII") {
          cells.push_back("script_" + std::to_string(random() % 500) + ".txt");
        } else if (type == "UTF16") {
          cells.push_back("名前" + std::to_string(random() % 800));
        } else if (type[0] == 'f') {
          cells.push_back(std::to_string(double(random() % 100000) / 64.0));
        } else {
          cells.push_back(std::to_string(random() % 100));
        }
      }
    }
    std::string error;
    if (!DatWrite(form, &out.image, &error)) q7bench::SetupFailed("the table: " + error);
    return out;
  }();
  return sample;
}

void BM_DatParse(benchmark::State& state) {
  const Sample& sample = GetSample();
  const double memcpy_seconds = q7bench::MemcpySeconds(sample.image.size());
  double seconds = 0;
  for (auto _ : state) {
    DataTable table;
    const auto start = std::chrono::steady_clock::now();
    const bool parsed = table.Parse(sample.image.data(), sample.image.size());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!parsed) return state.SkipWithError("the parse failed");
    benchmark::DoNotOptimize(table.GetRowBase());
  }
  const double iterations = double(state.iterations());
  state.counters["vs_memcpy"] = memcpy_seconds / (seconds / iterations);
  state.counters["parse_ms"] = 1e3 * seconds / iterations;
  state.counters["memcpy_us"] = 1e6 * memcpy_seconds;
  state.counters["image_KB"] = double(sample.image.size()) / 1024;
}
BENCHMARK(BM_DatParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DatLabelLookups(benchmark::State& state) {
  const Sample& sample = GetSample();
  DataTable table;
  if (!table.Parse(sample.image.data(), sample.image.size())) return state.SkipWithError("the parse failed");
  const LabelIndex* index = table.GetLabelIndex("ラベル", 0);
  std::mt19937 random(9);
  std::vector<const char*> queries;
  for (int i = 0; i < kLookups; ++i) queries.push_back(sample.labels[random() % sample.labels.size()].c_str());
  const double memcpy_seconds = q7bench::MemcpySeconds(sample.image.size());
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    size_t found = 0;
    for (const char* label : queries) found += table.FindRowByLabel(label, index) != nullptr;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (found != queries.size()) return state.SkipWithError("a label was not found");
  }
  const double iterations = double(state.iterations());
  state.counters["vs_memcpy"] = memcpy_seconds / (seconds / iterations);
  state.counters["lookups_ms"] = 1e3 * seconds / iterations;
  state.counters["ns_per_lookup"] = 1e9 * seconds / iterations / kLookups;
}
BENCHMARK(BM_DatLabelLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
