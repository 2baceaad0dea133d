// Resource container loading: a 50 MB ".srd" of 5,000 vertex-buffer items
// (each a descriptor of three elements and its "$RSI": name and the vertex data
// inside the container) loaded into a usable resource file with the engine's factory.
// Baseline measured in the same run: a memcpy of the container's bytes
// (counter "vs_memcpy" = memcpy time / load time; above 1 means the load costs
// less than reading the bytes once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_runner.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/srd_vertex_writer.h"
#include "writers/srd_writer.h"

namespace {

constexpr int kItems = 5000;
constexpr size_t kTargetBytes = 50u << 20;
constexpr uint8_t kStride = 32;

const std::vector<uint8_t>& Container() {
  static const std::vector<uint8_t> image = [] {
    std::mt19937 random(11);
    SrdWriter writer;
    const size_t per_item = kTargetBytes / kItems;
    std::string error;
    for (int i = 0; i < kItems; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "mesh_%04d_vb", i);
      SrdVertexBuffer vb;
      vb.name = name;
      vb.vertex_count = uint32_t((per_item - 256 + random() % 64) / kStride);
      vb.elements = {{"", 0, 0, 1, 0, 3}, {"", 12, 0, 2, 0, 3}, {"", 24, 0, 4, 0, 2}};  // position, normal, uv
      vb.streams = {{0, kStride}};
      vb.vertex_data.resize(size_t(vb.vertex_count) * kStride);
      for (size_t v = 0; v < vb.vertex_data.size(); v += 64) vb.vertex_data[v] = uint8_t(random());
      vb.data_base = SrdBase::kInfo;
      if (!AddSrdVertexBuffer(&writer, vb, &error)) q7bench::SetupFailed(std::string(name) + ": " + error);
    }
    SrdImages images;
    if (!writer.Finish(&images, &error)) q7bench::SetupFailed("the container: " + error);
    return images.srd;
  }();
  return image;
}

void BM_SrdLoad(benchmark::State& state) {
  std::vector<uint8_t> image = Container();
  const double memcpy_seconds = q7bench::MemcpySeconds(image.size());
  double load_seconds = 0;
  for (auto _ : state) {
    auto* file = new Kt2ResourceFile;
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = Kt2ResourceFile::Load(file, image.data(), image.size(), nullptr, 0, nullptr, 0,
                                              Kt2ResourceFactory::GetInstance());
    load_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!loaded || file->GetVertexBufferCount() != kItems) {
      delete file;
      return state.SkipWithError(loaded ? "the load made fewer items than it was given" : "the load failed");
    }
    state.PauseTiming();
    delete file;
    state.ResumeTiming();
  }
  const double iterations = double(state.iterations());
  state.counters["vs_memcpy"] = memcpy_seconds / (load_seconds / iterations);
  state.counters["load_ms"] = 1e3 * load_seconds / iterations;
  state.counters["items"] = kItems;
  state.counters["image_MB"] = double(image.size()) / (1 << 20);
}
BENCHMARK(BM_SrdLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
