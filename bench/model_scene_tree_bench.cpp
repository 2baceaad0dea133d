// Scene trees culled and drawn: a model of 1,000 nodes and 300 meshes, 20
// copies, culled by one view and drawn, each drawn mesh recording one small
// record on the thread that draws it.
//   workers_vs_one: the 20 copies through draw jobs on the draw workers,
//     gathered by a draw batch into runs of consecutive trees, one drawn by
//     the posting thread and one by each draw worker, woken together once
//     (each tree's draw culls its row first), against the same work on one
//     thread (jobs off, each draw culling its row there too);
//     speedup_of_job_per_tree is the pass with one job a tree, as without a
//     batch; the *_plane_cull figures are one thread culling by a plane set
//     instead (untransformed boxes, a cheaper test than the view's). Goals: at most 1 us per mesh drawn on one thread, the
//     workers at least 3 times faster. workers_posting_ns_per_mesh is the
//     part of the workers' pass spent posting the jobs and drawing the
//     posting thread's own run; the pass then sleeps at most once, in the
//     batch's wait, after drawing any run no worker has started. The argument
//     gives the batch's runs (0: the posting thread's and one a draw worker;
//     3 and 1 for a machine with few free cores; 1 draws all on the poster).
//   animation_vs_loop: a 100-node motion on 2 tracks calculated by the model
//     animation (its job run on the calling thread), against a plain loop
//     composing the same matrices from poses, both in the thread's CPU time
//     (the *_wall figures are the wall clock). Goal: at most 3 times the loop.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "graphics/frustum.h"
#include "kernel/job_animation.h"
#include "kernel/job_server.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/model_data.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/model_description.h"
#include "writers/srd_model_writer.h"

namespace {

KtJobServer* BenchJobServer() {
  static KtJobServer* server = [] {
    auto* created = new KtJobServer(nullptr);
    created->CreateCpuThreads();
    return created;
  }();
  return server;
}

// One record per drawn mesh, kept per thread as a draw would keep its commands.
struct DrawRecord {
  const Kt2ModelMesh* mesh;
  float x, y, z;
};
thread_local std::vector<DrawRecord> t_records;

// Each drawing thread counts its draws in a line of its own, written only by
// it; the counts are summed once, after a pass's waits. (One shared counter
// bumped by seven workers at every mesh made them trade its cache line: a
// cost no real drawer has, as each records into its own list.)
class RecordingDrawer : public Kt2IModelMeshDrawer {
 public:
  void DrawMesh(KtEnv*, Kt2ModelMesh* mesh, const Kt2ModelSceneTree&, const Kt2ModelSceneTreeNode&,
                const Kt2ModelDrawMatrices& m, const Kt2ModelSceneTreeDrawRecord&) override {
    if (t_records.size() > 4096) t_records.clear();
    t_records.push_back({mesh, m.world_view_projection.m[3][0], m.world_view_projection.m[3][1],
                         m.world_view_projection.m[3][2]});
    std::atomic<uint64_t>& mine = Mine().drawn;
    mine.store(mine.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  // Every thread's draws so far; call with no draw running.
  uint64_t Drawn() {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t sum = 0;
    for (const auto& count : counts_) sum += count->drawn.load(std::memory_order_relaxed);
    return sum;
  }
  // Each thread's draws so far, in the order the threads first drew.
  std::vector<uint64_t> PerThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint64_t> drawn;
    for (const auto& count : counts_) drawn.push_back(count->drawn.load(std::memory_order_relaxed));
    return drawn;
  }

 private:
  struct alignas(64) Count {
    std::atomic<uint64_t> drawn{0};
  };
  Count& Mine() {
    thread_local Count* mine = nullptr;
    if (mine == nullptr) {
      std::lock_guard<std::mutex> lock(mutex_);
      counts_.push_back(std::make_unique<Count>());
      mine = counts_.back().get();
    }
    return *mine;
  }
  std::mutex mutex_;
  std::vector<std::unique_ptr<Count>> counts_;
};

struct Yard {
  SrdImages images;
  Kt2ResourceFile file;
  std::vector<std::unique_ptr<Kt2Model>> models;
  RecordingDrawer drawer;
};

// 1,000 nodes: a root, 10 rows of 10 stacks of 9 nodes (two levels), one node in three with a mesh (300).
Yard* BuildYard() {
  static Yard* yard = [] {
    auto* y = new Yard;
    std::string text;
    for (int k = 0; k < 300; ++k) text += "mesh c" + std::to_string(k) + " box 1 1 1 group crates\n";
    text += "node yard\n";
    int meshes = 0, nodes = 1;
    for (int row = 0; row < 111 && nodes < 1000; ++row) {
      text += "node r" + std::to_string(row) + " parent yard translate " + std::to_string(row % 12 * 3 - 18) + " 0 " +
              std::to_string(row / 12 * 3 + 2) + "\n";
      ++nodes;
      for (int k = 0; k < 8 && nodes < 1000; ++k, ++nodes) {
        text += "node n" + std::to_string(row) + "_" + std::to_string(k) + " parent r" + std::to_string(row) +
                " translate 0 " + std::to_string(k) + " 0";
        if (meshes < 300 && (nodes % 3) == 0) {
          text += " mesh c" + std::to_string(meshes);
          ++meshes;
        }
        text += "\n";
      }
    }
    std::string error;
    if (!BuildModelFromDescription(text, "", nullptr, &y->images, &error)) q7bench::SetupFailed("yard: " + error);
    if (!Kt2ResourceFile::Load(&y->file, y->images.srd.data(), y->images.srd.size(), nullptr, 0,
                               y->images.srdv.data(), y->images.srdv.size(), Kt2ResourceFactory::GetInstance())) {
      q7bench::SetupFailed("yard: the container does not load");
    }
    KtMatrix view_projection;
    MatrixIdentity(&view_projection);
    view_projection.m[0][0] = 0.05f;  // sees x and y from -20 to 20, z from 0 to 20
    view_projection.m[1][1] = 0.05f;
    view_projection.m[2][2] = 0.05f;
    KtFrustum frustum;
    FrustumFromViewProjection(&frustum, view_projection);
    for (int i = 0; i < 20; ++i) {
      auto model = std::make_unique<Kt2Model>(nullptr, 0);
      model->AddResourceFile(&y->file, nullptr, 0);
      model->SetMeshDrawer(&y->drawer);
      model->Rebuild();
      model->SetCullViewCount(1);
      model->SetCullViewMatrices(0, nullptr, nullptr);
      model->SetCullViewFrustum(0, frustum);
      model->SetCulling(1);
      if (model->GetMeshCount() != 300 || model->GetSceneTree(0)->GetNodeCount() != 1000) {
        q7bench::SetupFailed("yard: not a 1,000-node tree");
      }
      y->models.push_back(std::move(model));
    }
    return y;
  }();
  return yard;
}

enum class Pass { kOneThread, kOneThreadRowCull, kJobPerTree, kBatched };

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds of the whole pass; the time until every job was posted goes to
// *posting, the CPU time of the whole process during the pass (every thread:
// the workers' draws, wake-ups and waits) to *cpu.
double DrawAll(Yard* yard, Pass pass, double* posting, double* cpu = nullptr, int32_t runs = 0) {
  const bool jobs = pass == Pass::kJobPerTree || pass == Pass::kBatched;
  const double cpu_start = cpu != nullptr ? ProcessCpuSeconds() : 0.0;
  const auto start = std::chrono::steady_clock::now();
  {
    // Batched: the twenty trees' draws go out as runs, one drawn here and the rest by the workers.
    std::optional<Kt2ModelSceneTreeDrawBatch> batch;
    if (pass == Pass::kBatched) batch.emplace(runs);
    for (auto& model : yard->models) {
      if (pass == Pass::kOneThreadRowCull) {
        // The rows posted as a model that draws through jobs posts them (no
        // cull job), then drawn here: each draw culls its row on this thread,
        // the same tests the workers' draws make.
        model->SetOptions(Kt2Model::kOptionDrawJobs);
        model->PostCullJobs();
        model->SetOptions(0);
      } else {
        model->SetOptions(jobs ? uint32_t(Kt2Model::kOptionDrawJobs) : 0u);
        if (jobs) model->PostCullJobs();
      }
      model->DrawMaskSet1(nullptr, nullptr, 0);
    }
    if (batch) {
      // One sleep for the whole batch; the trees' own waits below then find their jobs done.
      batch->Post();
      *posting += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      batch->Wait();
    }
  }
  const auto posted = std::chrono::steady_clock::now();
  for (auto& model : yard->models) model->WaitJobs();
  if (pass != Pass::kBatched) *posting += std::chrono::duration<double>(posted - start).count();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (cpu != nullptr) *cpu += ProcessCpuSeconds() - cpu_start;
  return seconds;
}

void BM_Animation_VsPlainLoop(benchmark::State& state) {
  SrdModelAnimation desc;
  desc.duration = 60.0f;
  for (int i = 0; i < 100; ++i) {
    SrdModelAnimation::Track track;
    track.name = "node" + std::to_string(i);
    for (auto& times : track.times) times = {0.0f, 30.0f, 60.0f};
    track.translations = {{0, 0, 0, 1}, {float(i), 1, 0, 1}, {0, 0, 0, 1}};
    track.scales = {{1, 1, 1, 0}, {2, 2, 2, 0}, {1, 1, 1, 0}};
    track.rotations = {PackModelQuaternion(0, 0, 0, 1), PackModelQuaternion(0, 0.70710678f, 0, 0.70710678f),
                       PackModelQuaternion(0, 0, 0, 1)};
    desc.tracks[1].push_back(track);
  }
  static std::vector<uint8_t> file;
  static Kt2ModelAnimationData data;
  std::string error;
  if (file.empty() && (!SrdModelWriter::WriteAnimationFile(SrdInfo("motion"), desc, &file, &error) ||
                       !data.Setup(file.data(), file.size()))) {
    q7bench::SetupFailed("motion: " + error);
  }
  Kt2ModelAnimation animation(2, 128, 16, 0);
  animation.SetData(0, &data, 1);
  animation.SetData(1, &data, 1);
  animation.GetTrack(1)->weight = 0.5f;
  animation.GetTrack(1)->time = 20.0f;
  // The loop's poses are the motion's middle keys (what the animation passes
  // through at time 30), unpacked once: the loop composes and blends, it does
  // not sample.
  std::vector<AnimationPoseEntry> poses(100);
  for (int i = 0; i < 100; ++i) {
    const SrdModelAnimation::Track& track = desc.tracks[1][size_t(i)];
    const auto& t = track.translations[1];
    const auto& s = track.scales[1];
    poses[i].translation = KtVector{t[0], t[1], t[2], t[3]};
    DecodeRotationKey(&poses[i].rotation, track.rotations[1]);
    poses[i].scale = KtVector{s[0], s[1], s[2], s[3]};
  }
  std::vector<KtMatrix> matrices(100);
  // Registered before the yard, so no job server exists yet and each Calc's
  // job runs on this thread: the figure is the calculation's own. Through a
  // server each 100-node Calc and Wait would time a worker's wake-up and the
  // wait for it (a busy machine makes that hundreds of microseconds), not the
  // animation.
  if (KtJobServer::GetInstance() != nullptr) {
    state.SkipWithError("a job server exists: the animation would time a worker's wake-up");
    return;
  }
  // The ratio is of this thread's CPU time: on a loaded machine the wall
  // clock of either side mostly counts the time other processes held the
  // core. The wall figures are kept beside it.
  const auto thread_seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  };
  const auto animate = [&] {
    for (int k = 0; k < 100; ++k) {
      animation.GetTrack(0)->time = float(k % 60);
      animation.Calc();
      animation.Wait();
    }
    benchmark::DoNotOptimize(animation.GetNodeMatrix(5));
    benchmark::ClobberMemory();
  };
  const auto plain_loop = [&] {
    for (int k = 0; k < 100; ++k) {
      // Two tracks' poses composed the plain way: two matrices a node, the second folded in.
      for (int i = 0; i < 100; ++i) {
        KtMatrix a, b;
        PoseEntryToMatrix(&a, &poses[i]);
        PoseEntryToMatrix(&b, &poses[(i + k) % 100]);
        for (int r = 0; r < 4; ++r) {
          for (int c = 0; c < 4; ++c) matrices[i].m[r][c] = 0.5f * (a.m[r][c] + b.m[r][c]);
        }
      }
      benchmark::DoNotOptimize(matrices.data());
      benchmark::ClobberMemory();
    }
  };
  // Both sides once before timing, so neither pays for cold caches.
  animate();
  plain_loop();
  double ours = 0, loop = 0, ours_wall = 0, loop_wall = 0;
  bool animation_first = true;
  for (auto _ : state) {
    // Taking turns at going first, so neither side always follows the other.
    for (int side = 0; side < 2; ++side) {
      const bool animating = (side == 0) == animation_first;
      const auto wall = std::chrono::steady_clock::now();
      const double cpu = thread_seconds();
      if (animating)
        animate();
      else
        plain_loop();
      const double spent = thread_seconds() - cpu;
      const double spent_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
      (animating ? ours : loop) += spent;
      (animating ? ours_wall : loop_wall) += spent_wall;
    }
    animation_first = !animation_first;
  }
  const double nodes = 100.0 * 100.0 * double(state.iterations());
  state.counters["animation_ns_per_node"] = ours / nodes * 1e9;
  state.counters["loop_ns_per_node"] = loop / nodes * 1e9;
  state.counters["ratio_to_loop"] = loop > 0 ? ours / loop : 0;
  state.counters["animation_wall_ns_per_node"] = ours_wall / nodes * 1e9;
  state.counters["loop_wall_ns_per_node"] = loop_wall / nodes * 1e9;
  state.counters["ratio_to_loop_wall"] = loop_wall > 0 ? ours_wall / loop_wall : 0;
}
BENCHMARK(BM_Animation_VsPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument: the batch's runs (0: one a draw worker, the goal's case;
// fewer show how the pass scales on a machine with few free cores).
void BM_SceneTree_WorkersVsOne(benchmark::State& state) {
  const auto runs = static_cast<int32_t>(state.range(0));
  BenchJobServer();
  Yard* yard = BuildYard();
  // One thread: cull through the view's frustum while drawing (mode 1 needs a
  // camera; the plane form tests the same boxes against the same planes).
  KtFrustum planes;
  {
    KtMatrix view_projection;
    MatrixIdentity(&view_projection);
    view_projection.m[0][0] = view_projection.m[1][1] = view_projection.m[2][2] = 0.05f;
    FrustumFromViewProjection(&planes, view_projection);
  }
  // One untimed round first: the first pass touches every tree's bits and the
  // workers' stacks for the first time.
  {
    double ignored = 0;
    for (auto& model : yard->models) model->SetCullMode(0);
    DrawAll(yard, Pass::kOneThreadRowCull, &ignored);
    DrawAll(yard, Pass::kBatched, &ignored);
    DrawAll(yard, Pass::kJobPerTree, &ignored);
  }
  double workers = 0, per_tree = 0, one = 0, one_row_cull = 0, posting = 0, unused = 0;
  double workers_cpu = 0, one_row_cull_cpu = 0;
  uint64_t threads_drawing = 0;
  uint64_t drawn_workers = 0, drawn_per_tree = 0, drawn_one = 0, drawn_one_row_cull = 0;
  for (auto _ : state) {
    uint64_t before = yard->drawer.Drawn();
    for (auto& model : yard->models) {
      model->SetCullMode(0);
    }
    one_row_cull += DrawAll(yard, Pass::kOneThreadRowCull, &unused, &one_row_cull_cpu);
    drawn_one_row_cull += yard->drawer.Drawn() - before;
    before = yard->drawer.Drawn();
    const std::vector<uint64_t> threads_before = yard->drawer.PerThread();
    workers += DrawAll(yard, Pass::kBatched, &posting, &workers_cpu, runs);
    drawn_workers += yard->drawer.Drawn() - before;
    const std::vector<uint64_t> threads_after = yard->drawer.PerThread();
    for (size_t t = 0; t < threads_after.size(); ++t) {
      if (threads_after[t] != (t < threads_before.size() ? threads_before[t] : 0)) ++threads_drawing;
    }
    before = yard->drawer.Drawn();
    per_tree += DrawAll(yard, Pass::kJobPerTree, &unused);
    drawn_per_tree += yard->drawer.Drawn() - before;
    before = yard->drawer.Drawn();
    for (auto& model : yard->models) {
      model->GetModelScene()->SetUserPointer0(&planes);
      model->SetCullMode(2);
    }
    one += DrawAll(yard, Pass::kOneThread, &unused);
    drawn_one += yard->drawer.Drawn() - before;
  }
  if (drawn_one == 0 || drawn_one != drawn_workers || drawn_one != drawn_per_tree || drawn_one != drawn_one_row_cull) {
    state.SkipWithError("the workers and the one thread drew different meshes");
    return;
  }
  state.counters["meshes_per_pass"] = double(drawn_one) / double(state.iterations());
  // One thread with the cull the workers make (each tree's row by the view's
  // frustum, every mesh node's box turned into the view), and with the
  // cheaper plane-set cull of untransformed boxes.
  state.counters["one_thread_ns_per_mesh"] = one_row_cull / double(drawn_one) * 1e9;
  state.counters["one_thread_plane_cull_ns_per_mesh"] = one / double(drawn_one) * 1e9;
  state.counters["workers_ns_per_mesh"] = workers / double(drawn_workers) * 1e9;
  // The share of the workers' pass spent posting: a wake-up that costs the
  // poster its core shows here rather than in the drawing.
  state.counters["workers_posting_ns_per_mesh"] = posting / double(drawn_workers) * 1e9;
  // The goal's ratio: the same work on one thread against the workers.
  state.counters["speedup_of_workers"] = workers > 0 ? one_row_cull / workers : 0;
  // Against the plane-set pass, and the pass with one job per tree (no batch).
  state.counters["speedup_of_workers_vs_plane_cull"] = workers > 0 ? one / workers : 0;
  state.counters["speedup_of_job_per_tree"] = per_tree > 0 ? one_row_cull / per_tree : 0;
  // CPU time of the whole process a mesh, which a loaded machine changes less
  // than the wall time: what the workers' pass costs beyond the one thread's
  // work is the posting, waking and waiting.
  state.counters["one_thread_cpu_ns_per_mesh"] = one_row_cull_cpu / double(drawn_one) * 1e9;
  state.counters["workers_cpu_ns_per_mesh"] = workers_cpu / double(drawn_workers) * 1e9;
  // How many workers drew in a batched pass, and the draw class's running
  // mean job time, by which the job server decides whether a queued job is
  // worth waking another worker for (it is not, while the running ones would
  // reach it within its wake-worth span).
  state.counters["workers_drawing_per_pass"] = double(threads_drawing) / double(state.iterations());
  if (const _ktJobServerExecCpuThread* draw = BenchJobServer()->cpu_thread(kKtJobClassDraw)) {
    state.counters["draw_job_mean_us"] = draw->mean_job_microseconds();
  }
}
BENCHMARK(BM_SceneTree_WorkersVsOne)->Arg(0)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
