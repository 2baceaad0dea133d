// Scene lights and light probes.
//   probe_update_vs_loop: one light-probe update (nearest four among 200
//     probes, blend, smoothing, the 8 x 8 texels) through KtLightProbe::Update,
//     against a plain loop of the same 64 x 16 products for three channels.
//     Goal: at most 2 times the loop.
//   point_query_vs_scan: the four point lights of a model-sized box among 200
//     lights of a stage, through the manager's tree, against a full scan of
//     the 200 with the same overlap test and ordering. Goal: at most 1/10 of
//     the scan. The stage's tree is 8 x 2 x 8 cells over 110 x 40 x 110, a
//     cell about twice the reach of the larger lights.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench_runner.h"
#include "model/kt_light_probe.h"
#include "model/light_module.h"
#include "model/sh_basis.h"
#include "model_components/light_manager.h"
#include "writers/light_probe_writer.h"

namespace {

void BM_LightProbe_UpdateVsPlainLoop(benchmark::State& state) {
  BuildShBasisTable();
  std::mt19937 random(46);
  std::uniform_real_distribution<float> place(-50.0f, 50.0f), light(-0.3f, 1.0f);
  std::vector<LightProbeSource> probes(200);
  for (LightProbeSource& p : probes) {
    p.position[0] = place(random), p.position[1] = place(random) * 0.1f, p.position[2] = place(random);
    for (float& c : p.sh) c = light(random);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  KtLightProbe probe;
  if (!BuildLightProbeSet(probes, &bytes, &error) || !probe.SetUp(1, bytes.data(), bytes.size(), &error))
    q7bench::SetupFailed("probe set: " + error);
  const int32_t index = probe.Acquire();
  const float* basis = KtGetShBasisTable();
  float history[48];
  for (int k = 0; k < 48; ++k) history[k] = light(random);
  float sums[64 * 3];
  double ours = 0, loop = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 100; ++k) {
      const float position[3] = {float(k % 37) - 18.0f, 0.5f, float(k % 23) - 11.0f};
      benchmark::DoNotOptimize(probe.Update(index, position, 4, 0.2f));
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < 100; ++k) {
      history[k % 48] += 0.001f;
      for (int t = 0; t < 64; ++t) {
        for (int c = 0; c < 3; ++c) {
          float sum = 0.0f;
          for (int i = 0; i < 16; ++i) sum += basis[t * 16 + i] * history[16 * c + i];
          sums[t * 3 + c] = sum;
        }
      }
      benchmark::DoNotOptimize(sums);
    }
    loop += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["update_ns"] = ours / (100.0 * double(state.iterations())) * 1e9;
  state.counters["loop_ns"] = loop / (100.0 * double(state.iterations())) * 1e9;
  state.counters["ratio_to_loop"] = loop > 0 ? ours / loop : 0;
}
BENCHMARK(BM_LightProbe_UpdateVsPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointLightQuery_VsFullScan(benchmark::State& state) {
  LightModuleSoftInit();
  KtTask root(static_cast<KtTask*>(nullptr), "bench");
  auto* manager = new Op::Light::Manager(&root);
  manager->SetBounds(KtVector{-55, -20, -55, 1}, KtVector{55, 20, 55, 1}, 8, 2, 8);
  std::mt19937 random(17);
  std::uniform_real_distribution<float> place(-50.0f, 50.0f), height(-15.0f, 15.0f), reach(1.0f, 6.0f);
  for (uint32_t i = 0; i < 200; ++i) {
    Op::Light::LightRecord r{};
    r.color = KtVector{1, 1, 1, 1};
    r.attenuation = KtVector{1, 0, 0.001f, 0};
    r.kind = Op::Light::kLightPoint;
    r.intensity = 1.0f;
    r.position = KtVector{place(random), height(random), place(random), 1};
    r.range = reach(random);
    r.range_freeze = 1;
    r.cut_off = 0.1f;
    r.priority = i % 7;
    r.animation = -1;
    if (manager->AddRecordCopy(&r, 0, nullptr, -1) == 0) q7bench::SetupFailed("a point light was refused");
  }
  manager->PrePhase2();
  manager->PostPhase2();
  if (manager->HasPointLights() == 0) q7bench::SetupFailed("no point lights in the tree");
  std::vector<KtVector> boxes;
  for (int q = 0; q < 256; ++q) {
    const KtVector c{place(random), height(random), place(random), 1};
    boxes.push_back(KtVector{c.x - 0.6f, c.y - 1.0f, c.z - 0.6f, 1});
    boxes.push_back(KtVector{c.x + 0.6f, c.y + 1.0f, c.z + 0.6f, 1});
  }
  Op::Light::PointLightList list;
  size_t found_tree = 0, found_scan = 0;
  double tree = 0, scan = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (size_t q = 0; q < boxes.size(); q += 2) {
      manager->QueryPointLights(boxes[q], boxes[q + 1], &list);
      found_tree += static_cast<size_t>(list.GetCount());
    }
    tree += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (size_t q = 0; q < boxes.size(); q += 2) {
      const KtVector& lo = boxes[q];
      const KtVector& hi = boxes[q + 1];
      const KtVector centre{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1};
      Op::Light::Node* best[4];
      int count = 0;
      manager->ForEachLiveNode(manager->GetGroup(Op::Light::kLightPoint), [&](Op::Light::Node* n) {
        const KtCollisionSphere& s = n->GetSphereValue();
        if (n->IsLightEnabled() == 0 || s.centre.x - s.radius > hi.x || lo.x > s.centre.x + s.radius ||
            s.centre.y - s.radius > hi.y || lo.y > s.centre.y + s.radius || s.centre.z - s.radius > hi.z ||
            lo.z > s.centre.z + s.radius)
          return;
        const float dx = s.centre.x - centre.x, dy = s.centre.y - centre.y, dz = s.centre.z - centre.z;
        const float d = dx * dx + dy * dy + dz * dz;
        int at = count < 4 ? count : 4;
        while (at > 0) {
          const KtCollisionSphere& o = best[at - 1]->GetSphereValue();
          const float ox = o.centre.x - centre.x, oy = o.centre.y - centre.y, oz = o.centre.z - centre.z;
          if (best[at - 1]->GetPriority() > n->GetPriority() ||
              (best[at - 1]->GetPriority() == n->GetPriority() && ox * ox + oy * oy + oz * oz <= d))
            break;
          --at;
        }
        if (at >= 4) return;
        for (int k = (count < 4 ? count : 3); k > at; --k) best[k] = best[k - 1];
        best[at] = n;
        if (count < 4) ++count;
      });
      found_scan += static_cast<size_t>(count);
    }
    scan += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (found_tree != found_scan) {
    state.SkipWithError("the tree and the scan found different numbers of lights");
  }
  const double queries = double(boxes.size() / 2) * double(state.iterations());
  state.counters["tree_ns_per_query"] = tree / queries * 1e9;
  state.counters["scan_ns_per_query"] = scan / queries * 1e9;
  state.counters["ratio_to_scan"] = scan > 0 ? tree / scan : 0;
  state.counters["lights_per_query"] = double(found_tree) / queries;
  manager->DestroyNow();
  LightModuleSoftFinal();
}
BENCHMARK(BM_PointLightQuery_VsFullScan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
