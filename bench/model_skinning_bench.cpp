// Compute skinning of 20,000 vertices by four influences each (position and
// normal, 64 bones) on Vulkan (lavapipe where there is no GPU): per iteration
// the bone upload, the dispatch and a wait for the GPU. The baseline, timed in
// the same run, is the same wait with nothing dispatched.
//
// Counters: skin_ms (the iteration less the baseline) and frame_share
// (skin_ms over the 16.67 ms frame; the goal is under 0.10). On a loaded
// machine the wall time is mostly the rasteriser's threads waiting for a
// core, so skin_cpu_ms gives the CPU time of the whole process (the driver's
// threads included) the iteration took, less the baseline's: the work itself,
// which a quiet machine spreads over its cores.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "graphics_bench_scene.h"
#include "model/kt2_model_mesh_skinning.h"
#include "model/model_shaders.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr uint32_t kVertices = 20000;
constexpr uint32_t kBones = 64;
constexpr double kFrameMs = 1000.0 / 60.0;

struct Influence {
  float weights[4];
  uint32_t indices[4];
};

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// Wall and process CPU milliseconds of one wait with nothing dispatched.
double MillisecondsPerWait(GraphicsBenchScene& scene, int rounds, double* cpu_ms) {
  const double cpu_start = ProcessCpuMs();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) scene.WaitForGpu();
  *cpu_ms = (ProcessCpuMs() - cpu_start) / rounds;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_ComputeSkinning(benchmark::State& state) {
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kVulkan, 64, 64, 16 << 20, &error)) return state.SkipWithError(error);
  Kt2ModelShaders::Create();
  std::vector<float> vertices;
  std::vector<Influence> influences;
  for (uint32_t i = 0; i < kVertices; ++i) {
    const float a = float(i) * 0.001f;
    vertices.insert(vertices.end(), {std::cos(a), std::sin(a), a, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    influences.push_back({{0.4f, 0.3f, 0.2f, 0.1f}, {i % kBones, (i + 1) % kBones, (i + 7) % kBones, (i + 31) % kBones}});
  }
  Kt2ModelMeshSkinning skinning;
  Kt2ModelMeshSkinning::Source source{"bench", kVertices, 2, 4, kBones, vertices.data(), influences.data()};
  if (!skinning.Create(source)) {
    Kt2ModelShaders::Destroy();
    return state.SkipWithError("the skinning objects could not be made");
  }
  std::vector<KtMatrix> bones(kBones);
  platform::GpuContext* context = scene.device()->GetImmediateContext();
  double baseline_cpu = 0.0;
  const double baseline = MillisecondsPerWait(scene, 50, &baseline_cpu);
  double total = 0.0, total_cpu = 0.0;
  int64_t iterations = 0;
  for (auto _ : state) {
    const float t = float(iterations) * 0.01f;
    for (uint32_t b = 0; b < kBones; ++b) {
      const float c = std::cos(t + b), s = std::sin(t + b);
      bones[b] = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0.1f * b, 0, 0, 1}}};
    }
    const double cpu_start = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    skinning.SetBoneMatrices(bones.data(), kBones);
    skinning.RunSkinningCommand(context);
    scene.WaitForGpu();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total_cpu += ProcessCpuMs() - cpu_start;
    ++iterations;
  }
  const double skin_ms = iterations > 0 ? total / double(iterations) - baseline : 0.0;
  state.counters["skin_ms"] = skin_ms;
  state.counters["frame_share"] = skin_ms / kFrameMs;
  state.counters["baseline_ms"] = baseline;
  state.counters["skin_cpu_ms"] = iterations > 0 ? total_cpu / double(iterations) - baseline_cpu : 0.0;
  skinning.Release();
  Kt2ModelShaders::Destroy();
}
BENCHMARK(BM_ComputeSkinning)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
