// Resource container loading: a 50 MB ".srd" of 5,000 vertex-buffer items
// (each with its "$RSI": name, two attributes and a data location into the
// container) loaded into a usable resource file with the engine's factory.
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
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/srd_writer.h"

namespace {

constexpr int kItems = 5000;
constexpr size_t kTargetBytes = 50u << 20;

const std::vector<uint8_t>& Container() {
  static const std::vector<uint8_t> image = [] {
    std::mt19937 random(11);
    SrdWriter writer;
    const size_t per_item = kTargetBytes / kItems;
    for (int i = 0; i < kItems; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "mesh_%04d_vb", i);
      SrdInfo info(name);
      std::vector<uint8_t> vertices(per_item - 256 + random() % 64);
      for (size_t v = 0; v < vertices.size(); v += 64) vertices[v] = uint8_t(random());
      info.AddLocation(SrdBase::kInfo, std::move(vertices));
      const int32_t version = info.AddAttribute("OpMdlVersion", {2, 0, 0, 0});
      info.AddAttribute("Stride", {32, 0, 0, 0}, version);
      SrdData record;
      record.U32(uint32_t(i)).U32(32).U32(0).U32(0);
      writer.AddItem(kKt2TagVertexBuffer, record.Take(), info);
    }
    SrdImages images;
    std::string error;
    if (!writer.Finish(&images, &error)) std::fprintf(stderr, "srd_load_bench: %s\n", error.c_str());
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
      return state.SkipWithError("the load failed");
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
