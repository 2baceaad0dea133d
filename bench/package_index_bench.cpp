// Package index building: a package of 5,000 entries (small and large stored
// entries, LZ entries, resource containers with companions, in nested
// directories) turned into an index with every copy and expansion finished,
// on the job server's low-priority workers. Baseline measured in the same run:
// a memcpy of all the entries' bytes into one buffer (counter "vs_memcpy" =
// memcpy time / build time). "build_call_ms" is the part on the calling thread
// (the walk, the allocations and the sort, before the jobs finish).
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
#include "files/package_index.h"
#include "writers/ktc_writer.h"
#include "kernel/heap.h"
#include "kernel/job.h"
#include "kernel/job_server.h"

namespace {

constexpr int kEntries = 5000;
constexpr int kDirectories = 50;

std::vector<uint8_t> Text(size_t n, std::mt19937* random) {
  static const char* const kWords[] = {"trial ", "class ", "the ", "quorava ", "scene.\n", "of ", "casino ", "a "};
  std::vector<uint8_t> out;
  while (out.size() < n) {
    const char* word = kWords[(*random)() % 8];
    out.insert(out.end(), word, word + std::strlen(word));
  }
  out.resize(n);
  return out;
}

std::vector<uint8_t> Noise(size_t n, std::mt19937* random) {
  std::vector<uint8_t> out(n);
  for (uint8_t& byte : out) byte = uint8_t((*random)());
  return out;
}

struct Package {
  std::vector<uint8_t> image;
  uint64_t entry_bytes = 0;
};

const Package& Sample() {
  static const Package package = [] {
    std::mt19937 random(7);
    KtcNode root;
    root.directory = true;
    Package out;
    for (int d = 0; d < kDirectories; ++d) {
      KtcNode dir;
      dir.directory = true;
      dir.name = "chapter" + std::to_string(d);
      KtcNode lod;
      lod.directory = true;
      lod.name = "lod";
      for (int i = 0; i < kEntries / kDirectories; ++i) {
        KtcNode file;
        const int n = d * (kEntries / kDirectories) + i;
        char name[32];
        switch (n % 10) {
          case 6:
          case 7:
            std::snprintf(name, sizeof(name), "text_%04d.stx", n);
            file.data = Text(2000 + random() % 10000, &random);
            file.storage = KtcStorage::kLz;
            break;
          case 8:
            std::snprintf(name, sizeof(name), "big_%04d.bin", n);
            file.data = Noise(4096 + random() % 28000, &random);
            break;
          case 9:
            std::snprintf(name, sizeof(name), "model_%04d.%s", n / 3,
                          n % 3 == 0   ? "srd"
                          : n % 3 == 1 ? "srdi"
                                       : "srdv");
            file.data = Noise(2048 + random() % 6000, &random);
            file.align_shift = n % 3 == 0 ? 4 : 12;
            break;
          default:
            std::snprintf(name, sizeof(name), "small_%04d.dat", n);
            file.data = Noise(64 + random() % 936, &random);
            break;
        }
        file.name = name;
        out.entry_bytes += file.data.size();
        (i % 2 ? lod.children : dir.children).push_back(std::move(file));
      }
      dir.children.push_back(std::move(lod));
      root.children.push_back(std::move(dir));
    }
    std::string error;
    if (!KtcWrite(root, KtcWriterOptions{}, &out.image, nullptr, &error))
      q7bench::SetupFailed("the package: " + error);
    return out;
  }();
  return package;
}

void EnsureJobServer() {
  if (KtJobServer::GetInstance() != nullptr) return;
  KtJobServerParameters parameters;
  auto* server = new KtJobServer(&parameters);
  if (server != nullptr) server->CreateCpuThreads();
}

// Sleeps on each job still in flight, in nested directories too, then reaps them.
void WaitCopyJobs(PackageIndex* index) {
  for (uint32_t i = 0; i < index->GetCount(); ++i) {
    const PackageEntry* entry = index->GetEntry(i);
    if (entry->kind == kPackageKindDirectory) {
      WaitCopyJobs(static_cast<PackageIndex*>(entry->data));
    } else if (entry->job != nullptr) {
      entry->job->Wait(1);
    }
  }
}

void BM_PackageIndexBuild(benchmark::State& state) {
  EnsureJobServer();
  const Package& sample = Sample();
  std::vector<uint8_t> image = sample.image;
  const double memcpy_seconds = q7bench::MemcpySeconds(sample.entry_bytes);
  double build_seconds = 0;
  double call_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "bench.ktc", 0);
    const auto returned = std::chrono::steady_clock::now();
    if (index == nullptr) return state.SkipWithError("the build failed");
    WaitCopyJobs(index);
    if (!index->AreCopyJobsDone()) return state.SkipWithError("copy jobs left after their waits");
    const auto done = std::chrono::steady_clock::now();
    call_seconds += std::chrono::duration<double>(returned - start).count();
    build_seconds += std::chrono::duration<double>(done - start).count();
    state.PauseTiming();
    index->Release();
    KtHeapFree(index);
    state.ResumeTiming();
  }
  const double iterations = double(state.iterations());
  state.counters["vs_memcpy"] = memcpy_seconds / (build_seconds / iterations);
  state.counters["build_call_ms"] = 1e3 * call_seconds / iterations;
  state.counters["entries"] = kEntries + kDirectories * 2;
  state.counters["image_MB"] = double(image.size()) / (1 << 20);
  state.counters["entry_MB"] = double(sample.entry_bytes) / (1 << 20);
}
BENCHMARK(BM_PackageIndexBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
