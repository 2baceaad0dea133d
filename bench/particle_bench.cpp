// 100 particle roots with 1,000 living particles each, the load the particle
// manager allows at most: every frame one logic step (emission into the
// particles that died, every particle's movement and fade) and the window
// thread's recording of the roots through the screen composition's pass 2
// (the draw list, one instanced command per root: 1,000 20-byte particle
// records and the quad's four corners in frame memory), on one thread, with
// the null backend playing the recorded frame afterwards.
//
// Counters: cpu_ms and cpu_budget (the step and the recording, CPU time of
// the thread, as a share of the 16.67 ms budget; the goal is under 0.08),
// step_ms and record_ms apart, alive (living particles of the last frame)
// and draw_commands.
#include <benchmark/benchmark.h>

#include "flash/flash_shader_set.h"
#include "flash/game_particle_manager.h"
#include "flash/game_particle_root.h"
#include "flash/game_screen_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics_bench_scene.h"
#include "kernel/random.h"
#include "kernel/task_server.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kRoots = GameParticleManager::kSlotCount;
constexpr int32_t kParticles = 1000;

// Sparkles as the world's object effects make them: a sphere of spawn
// points, rising with variance, sizes and lives varied, two colours. Each
// root emits faster than its particles die, so its pool stays full and every
// death is refilled in the next emission.
GameParticleParams SparkleParams() {
  GameParticleParams p;
  p.velocity = KtVector{0.0f, 0.02f, 0.0f, 1.0f};
  p.velocity_variance = 0.3f;
  p.acceleration = KtVector{0.0f, -0.0005f, 0.0f, 1.0f};
  p.velocity_limit = KtVector{0.0f, -0.05f, 0.0f, 1.0f};
  p.size = 0.1f;
  p.size_variance = 0.3f;
  p.color_a[1] = 0.8f;
  p.color_b[2] = 0.6f;
  p.life = 60.0f;
  p.life_variance = 0.5f;
  p.emission_interval = 0.05f;  // 20 a frame
  p.spread = 0.02f;
  p.burst_odds = 20;
  p.burst_spread = 0.05f;
  p.burst_lift = 0.02f;
  return p;
}

void BM_ParticleRoots(benchmark::State& state) {
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kNull, kWidth, kHeight, 64 << 20, &error))
    return state.SkipWithError(error);
  if (!CreateBuiltinVertexDeclarations() || !CreateFlashShaders()) {
    ReleaseBuiltinVertexDeclarations();
    return state.SkipWithError("no flash shaders");
  }
  SeedRandom(1);
  GameParticleManager* particles = GameParticleManager::Create();
  KtTaskServer tasks;
  KtTask* task_root = new KtTask(&tasks, "TaskRoot");
  GameScreenManager* screen = GameScreenManager::Create(task_root);
  const GameParticleParams params = SparkleParams();
  for (int32_t i = 0; i < kRoots; ++i) {
    GameParticleRoot* root = particles->GetParticle(particles->CreateRoot(kParticles, "obj", -1));
    root->ApplyParams(&params);
    root->texture = scene.textures[i % GraphicsBenchScene::kTextureCount].get();
    root->position = KtVector{float(i % 10) - 4.5f, float(i / 10) * 0.5f, 5.0f, 1.0f};
    root->layer = 20;
    root->Reset();
    root->active = root->visible = 1;
  }
  // Until every pool is full: 1,000 at 20 a frame.
  for (int32_t i = 0; i < 60; ++i) particles->Update();

  double step = 0, record = 0, submit = 0;
  int32_t commands = 0;
  auto frame = [&]() {
    const double t0 = q7bench::WallSeconds();
    const double c0 = q7bench::ThreadSeconds();
    screen->PostLogicFrame();  // the logic frame: emission and movement
    const double c1 = q7bench::ThreadSeconds();
    KtEnv& env = scene.BeginScreenFrame(kWidth, kHeight, 0.0f, 0.0f, 0.0f);
    const double c2 = q7bench::ThreadSeconds();
    env.SetProjection(60.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    screen->BuildDrawList();
    screen->SetCurrentView(0, env.GetPassNode(kKtPassRender), env.GetPassNode(kKtPassRender));
    screen->PrePhase3(2);
    const double c3 = q7bench::ThreadSeconds();
    step += c1 - c0;
    record += c3 - c2;
    commands = env.commands().count - 1;  // without the clear
    return scene.EndScreenFrame(t0, &submit);
  };
  for (int32_t i = 0; i < GraphicsBenchScene::kWarmUpFrames; ++i) frame();
  step = record = 0;
  q7bench::MeasureScreenFrames(state, frame, &submit);
  // Counted once after the last frame: a walk of every pool is not part of a frame.
  int64_t alive = 0;
  for (int32_t i = 0; i < kRoots; ++i) alive += particles->GetParticle(i)->CountAlive();
  const double frames = double(state.iterations());
  state.counters["step_ms"] = step / frames * 1e3;
  state.counters["record_ms"] = record / frames * 1e3;
  state.counters["cpu_ms"] = (step + record) / frames * 1e3;
  state.counters["cpu_budget"] = (step + record) / frames / q7bench::kFrameBudgetSeconds;
  state.counters["alive"] = double(alive);
  state.counters["draw_commands"] = double(commands);

  task_root->DestroyNow();
  GameParticleManager::Destroy();
  ReleaseFlashShaders();
  ReleaseBuiltinVertexDeclarations();
}
BENCHMARK(BM_ParticleRoots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
