// Characters' per-frame jobs on one thread, against the 16.67 ms frame:
// - 40 skeletons of 120 joints through the skeleton job, and the same
//   products as a plain loop over parent indices (the baseline in this run);
// - their cloth: 3 pieces of 8 x 8 with 4 swinging capsules each, x 40;
// - 40 foot IKs (seven members, two targets) of 10 iterations.
//
// Counters: *_ms per frame, frame_share (over 16.67 ms; goals 0.06, 0.12 and
// 0.03) and, for the skeletons, ratio_to_plain (goal at most 1.5). Jobs run
// on the calling thread (no job server: the one-thread cost), the cloth once
// more on the low-class workers (the wall time of a frame's cloth). On a
// loaded machine the wall time counts the time the thread waited for a core:
// each row also gives the CPU time (*_cpu_ms, frame_share_cpu and
// ratio_to_plain_cpu: the calling thread's; on the workers the process's).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/job_server.h"
#include "kernel/matrix_functions.h"
#include "model/job_calc_skeleton.h"
#include "model/job_cloth.h"
#include "model/job_ik.h"
#include "model/kt2_model_cloth.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kCharacters = 40;
constexpr uint32_t kJoints = 120;

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
double ThreadMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

KtMatrix Translation(float x, float y, float z) {
  KtMatrix m;
  MatrixIdentity(&m);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A body of 120 joints: a spine of 8, then five limbs of 22 hanging off it,
// and two leaves; as hierarchy codes and as parent indices.
struct Skeleton {
  std::vector<int8_t> codes;
  std::vector<int32_t> parents;
  std::vector<KtMatrix> local, pose, model, bind, inverse, skin;
  std::vector<uint8_t> flags;
  std::vector<const JointLimit*> limits;
  JointLimit limit{{-1, -1, -1, 0}, {1, 1, 1, 0}};
  Skeleton() {
    std::vector<int32_t> depth;
    for (int i = 0; i < 8; ++i) {
      parents.push_back(i - 1);
      depth.push_back(i);
    }
    for (int limb = 0; limb < 5; ++limb) {
      for (int k = 0; k < 22; ++k) {
        parents.push_back(k == 0 ? 7 : int32_t(parents.size()) - 1);
        depth.push_back(8 + k);
      }
    }
    parents.push_back(7);
    depth.push_back(8);
    parents.push_back(7);
    depth.push_back(8);
    const size_t n = parents.size();
    for (size_t i = 0; i < n; ++i) {
      const int32_t next = i + 1 < n ? depth[i + 1] : 0;
      codes.push_back(int8_t(next > depth[i] ? -1 : depth[i] - next));
    }
    local.resize(n);
    pose.resize(n);
    model.resize(n);
    skin.resize(n);
    bind.assign(n, Translation(0.0f, 0.1f, 0.01f));
    inverse.assign(n, Translation(0.0f, -1.0f, 0.0f));
    flags.assign(n, 0xFF);
    limits.assign(n, nullptr);
    for (size_t i = 0; i < n; i += 10) limits[i] = &limit;
  }
  void Animate(float t) {
    for (size_t i = 0; i < pose.size(); ++i) {
      const float a = 0.3f * std::sin(t + float(i) * 0.1f);
      pose[i] = KtMatrix{{{std::cos(a), std::sin(a), 0, 0}, {-std::sin(a), std::cos(a), 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
      flags[i] |= 1;
    }
  }
};

// The same products written plainly: local from pose and bind, then model and skin by parent index.
void PlainSkeleton(Skeleton& s) {
  const KtMatrix identity = Translation(0, 0, 0);
  for (size_t i = 0; i < s.parents.size(); ++i) {
    MatrixMultiply(&s.local[i], &s.pose[i], &s.bind[i]);
    s.local[i].m[3][0] = s.bind[i].m[3][0] + s.pose[i].m[3][0];
    s.local[i].m[3][1] = s.bind[i].m[3][1] + s.pose[i].m[3][1];
    s.local[i].m[3][2] = s.bind[i].m[3][2] + s.pose[i].m[3][2];
    const KtMatrix& parent = s.parents[i] >= 0 ? s.model[size_t(s.parents[i])] : identity;
    MatrixMultiply(&s.model[i], &s.local[i], &parent);
    MatrixMultiply(&s.skin[i], &s.inverse[i], &s.model[i]);
  }
}

void BM_SkeletonJobs(benchmark::State& state) {
  std::vector<Skeleton> bodies(kCharacters);
  if (bodies[0].parents.size() != kJoints || !SkeletonCodesValid(bodies[0].codes.data(), kJoints)) {
    return state.SkipWithError("the 120-joint body was not built");
  }
  std::vector<std::unique_ptr<KtJobCalcSkeleton>> jobs;
  for (int c = 0; c < kCharacters; ++c) jobs.push_back(std::make_unique<KtJobCalcSkeleton>());
  double job_total = 0.0, plain_total = 0.0, job_cpu = 0.0, plain_cpu = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    const float t = float(frames) * 0.016f;
    for (Skeleton& s : bodies) s.Animate(t);
    double cpu = ThreadMs();
    auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < kCharacters; ++c) {
      Skeleton& s = bodies[size_t(c)];
      jobs[size_t(c)]->SetUp(0, s.local.data(), s.pose.data(), s.model.data(), s.bind.data(), s.inverse.data(),
                             s.skin.data(), kJoints, s.limits.data(), s.codes.data(), s.flags.data());
      jobs[size_t(c)]->Push(0);
    }
    for (auto& job : jobs) KtJobWait(job.get(), 100);
    job_total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    job_cpu += ThreadMs() - cpu;
    for (Skeleton& s : bodies) s.Animate(t);
    cpu = ThreadMs();
    start = std::chrono::steady_clock::now();
    for (Skeleton& s : bodies) PlainSkeleton(s);
    plain_total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    plain_cpu += ThreadMs() - cpu;
    benchmark::DoNotOptimize(bodies[0].skin[kJoints - 1].m[3][0]);
    ++frames;
  }
  const double job_ms = frames > 0 ? job_total / double(frames) : 0.0;
  const double plain_ms = frames > 0 ? plain_total / double(frames) : 0.0;
  state.counters["skeleton_ms"] = job_ms;
  state.counters["plain_ms"] = plain_ms;
  state.counters["frame_share"] = job_ms / kFrameMs;
  state.counters["ratio_to_plain"] = plain_ms > 0.0 ? job_ms / plain_ms : 0.0;
  const double job_cpu_ms = frames > 0 ? job_cpu / double(frames) : 0.0;
  state.counters["skeleton_cpu_ms"] = job_cpu_ms;
  state.counters["frame_share_cpu"] = job_cpu_ms / kFrameMs;
  state.counters["ratio_to_plain_cpu"] = plain_cpu > 0.0 ? job_cpu / plain_cpu : 0.0;
}
BENCHMARK(BM_SkeletonJobs)->Unit(benchmark::kMillisecond)->Iterations(300);

KtVector Skirt(uint32_t c, uint32_t r) {
  const float a = float(c) * 6.2831855f / 8.0f;
  const float radius = 0.15f + 0.03f * float(r);
  return KtVector{radius * std::cos(a), -0.06f * float(r), radius * std::sin(a), 1.0f};
}

// range(0) 1: on the job server's low-class workers (made on first use; from
// then on every push of this program goes to the workers).
void BM_ClothJobs(benchmark::State& state) {
  if (state.range(0) != 0) {
    static KtJobServer* server = [] {
      auto* created = new KtJobServer(nullptr);
      created->CreateCpuThreads();
      return created;
    }();
    if (server == nullptr) return state.SkipWithError("no job server");
  }
  std::vector<std::unique_ptr<Kt2ModelCloth>> cloths;
  std::vector<std::unique_ptr<KtJobCloth>> jobs;
  for (int c = 0; c < kCharacters; ++c) {
    auto job = std::make_unique<KtJobCloth>(3);
    for (uint32_t k = 0; k < 3; ++k) {
      auto cloth = std::make_unique<Kt2ModelCloth>();
      if (!cloth->BuildGrid(8, 8, 4, 0.01f, true)) return state.SkipWithError("a cloth grid was not built");
      for (uint32_t r = 0; r < 8; ++r) {
        for (uint32_t col = 0; col < 8; ++col) {
          KtVector p = Skirt(col, r);
          p.x += float(k) * 0.6f;
          cloth->SetParticlePosition(col, r, p);
          if (r == 0) cloth->SetParticleMobility(col, r, 0.0f);
        }
      }
      cloth->InitRestState();
      for (uint32_t s = 0; s < 4; ++s) cloth->SetSlotRadius(s, 0.07f);
      job->SetUp(k, "skirt", 8, 8, cloth->GetParticles(), cloth->GetSpringCount(), cloth->GetSprings(),
                 cloth->GetVerticalEnd(), cloth->GetStructuralEnd(), cloth->GetShearEnd(), cloth->GetTriangles(),
                 cloth->GetTriangleCount(), cloth->GetSlots(), 4, -1);
      job->SetParams(k, &cloth->GetParams());
      cloths.push_back(std::move(cloth));
    }
    if (!job->AllocateWork()) return state.SkipWithError("the cloth work block was not allocated");
    jobs.push_back(std::move(job));
  }
  double total = 0.0, cpu_total = 0.0;
  int64_t frames = 0;
  const KtMatrix identity = Translation(0, 0, 0);
  // On the workers the jobs' CPU time is the process's (the calling thread sleeps in the waits).
  const clockid_t cpu_clock = state.range(0) != 0 ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID;
  for (auto _ : state) {
    const float t = float(frames) * 0.016f;
    for (size_t i = 0; i < cloths.size(); ++i) {
      Kt2ModelCloth& cloth = *cloths[i];
      const float x = float(i % 3) * 0.6f;
      for (uint32_t s = 0; s < 4; ++s) {
        // Legs swinging through the skirt.
        const float side = s < 2 ? -0.08f : 0.08f;
        const float swing = 0.2f * std::sin(t * 3.0f + float(s));
        cloth.SetCapsule(s, KtVector{x + side, 0.0f, 0.0f, 1}, KtVector{x + side, -0.5f, swing, 1}, 0.0f, 0.0f);
      }
    }
    const double cpu = CpuMs(cpu_clock);
    const auto start = std::chrono::steady_clock::now();
    for (auto& job : jobs) {
      for (uint32_t k = 0; k < 3; ++k) job->SetAttachMatrix(k, identity);
      job->SetModelMatrix(Translation(0.01f * std::sin(t), 0, 0));
      job->SetWind(KtVector{1.0f, 0, 0.5f, 0});
      job->Push(0);
    }
    for (auto& job : jobs) {
      KtJobWait(job.get(), 100);
      job->SetReset(0);
    }
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu_total += CpuMs(cpu_clock) - cpu;
    ++frames;
  }
  const double cloth_ms = frames > 0 ? total / double(frames) : 0.0;
  state.counters["cloth_ms"] = cloth_ms;
  state.counters["frame_share"] = cloth_ms / kFrameMs;
  const double cloth_cpu_ms = frames > 0 ? cpu_total / double(frames) : 0.0;
  state.counters["cloth_cpu_ms"] = cloth_cpu_ms;
  state.counters["frame_share_cpu"] = cloth_cpu_ms / kFrameMs;
  // The particles' bits after the run: a faster step must leave them as they were.
  uint32_t hash = 2166136261u;
  for (const auto& cloth : cloths) {
    for (uint32_t j = 0; j < cloth->GetParticleCount(); ++j) {
      const float* v = &cloth->GetParticles()[j].position.x;
      for (int k = 0; k < 3; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &v[k], sizeof(bits));
        hash = (hash ^ bits) * 16777619u;
      }
    }
  }
  state.counters["positions_hash"] = double(hash);
  // And of the matrices the cloth hands the bones.
  uint32_t outputs = 2166136261u;
  for (const auto& cloth : cloths) {
    for (uint32_t j = 0; j < cloth->GetParticleCount(); ++j) {
      const float* m = &cloth->GetParticles()[j].output.m[0][0];
      for (int k = 0; k < 16; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &m[k], sizeof(bits));
        outputs = (outputs ^ bits) * 16777619u;
      }
    }
  }
  state.counters["outputs_hash"] = double(outputs);
}
BENCHMARK(BM_ClothJobs)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);

std::unique_ptr<KtJobIk> MakeLegs() {
  auto job = std::make_unique<KtJobIk>(7, 2);
  const int32_t parents[7] = {-1, 0, 1, 2, 0, 4, 5};
  for (int32_t m = 0; m < 7; ++m) job->AddMember(parents[m]);
  job->SetTranslationAxes(0, 0, 1, 0);
  for (int32_t m : {1, 4}) job->SetRotationAxes(m, 1, 0, 1);
  for (int32_t m : {2, 5}) {
    job->SetRotationAxes(m, 1, 0, 0);
    job->SetMinAngles(m, 0.0f, -0.5f, -0.5f);
    job->SetMaxAngles(m, 3.0f, 0.5f, 0.5f);
  }
  job->SetEffector(3, 0);
  job->SetEffector(6, 1);
  job->Prepare();
  return job;
}

void BM_FootIkJobs(benchmark::State& state) {
  std::vector<std::unique_ptr<KtJobIk>> jobs;
  for (int c = 0; c < kCharacters; ++c) jobs.push_back(MakeLegs());
  if (jobs[0]->GetColumnCount() != 7) return state.SkipWithError("the legs do not have their seven columns");
  double total = 0.0, cpu_total = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    const float t = float(frames) * 0.016f;
    const double cpu = ThreadMs();
    const auto start = std::chrono::steady_clock::now();
    for (auto& job : jobs) {
      job->SetIterations(10);
      job->SetTolerance(0.0f);  // every iteration runs
      job->SetTranslationWeights(0, 0.0f, 0.5f, 0.0f);
      job->SetMemberMatrix(0, Translation(0, 1.0f, 0));
      job->SetMemberMatrix(1, Translation(-0.15f, -0.05f, 0));
      job->SetMemberMatrix(2, Translation(0, -0.45f, 0.1f));
      job->SetMemberMatrix(3, Translation(0, -0.45f, 0.02f));
      job->SetMemberMatrix(4, Translation(0.15f, -0.05f, 0));
      job->SetMemberMatrix(5, Translation(0, -0.45f, 0.05f));
      job->SetMemberMatrix(6, Translation(0, -0.45f, -0.05f));
      job->SetBaseMatrix(Translation(0, 0, 0));
      job->SetTargetPosition(0, KtVector{-0.15f, 0.05f + 0.05f * std::sin(t), 0.12f, 1});
      job->SetTargetPosition(1, KtVector{0.15f, 0.05f * std::cos(t), -0.05f, 1});
      job->Push(0);
    }
    for (auto& job : jobs) KtJobWait(job.get(), 100);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu_total += ThreadMs() - cpu;
    ++frames;
  }
  const double ik_ms = frames > 0 ? total / double(frames) : 0.0;
  state.counters["ik_ms"] = ik_ms;
  state.counters["frame_share"] = ik_ms / kFrameMs;
  const double ik_cpu_ms = frames > 0 ? cpu_total / double(frames) : 0.0;
  state.counters["ik_cpu_ms"] = ik_cpu_ms;
  state.counters["frame_share_cpu"] = ik_cpu_ms / kFrameMs;
  // The solved matrices' bits after the run: a faster solve must leave them as they were.
  uint32_t hash = 2166136261u;
  for (const auto& job : jobs) {
    for (int32_t m = 0; m < 7; ++m) {
      const KtMatrix* out = job->GetOutputMatrix(m);
      if (out == nullptr) return state.SkipWithError("a solved leg lacks a member's matrix");
      for (int k = 0; k < 16; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &out->m[k / 4][k % 4], sizeof(bits));
        hash = (hash ^ bits) * 16777619u;
      }
    }
  }
  state.counters["outputs_hash"] = double(hash);
}
BENCHMARK(BM_FootIkJobs)->Unit(benchmark::kMillisecond)->Iterations(300);

// Last: the workers stay for the rest of the program.
BENCHMARK(BM_ClothJobs)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace
