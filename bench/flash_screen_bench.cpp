// A screen of 10 flash players with 200 placed shapes each, advanced and
// drawn every frame through the flash manager and the screen composition, at
// 1920x1080 on the null backend (call record off) and on Vulkan (lavapipe
// where there is no GPU). Each player's movie moves all its shapes every
// frame and loops; one logic frame's advances are posted before each window
// frame.
//
// Counters: work_ms and work_budget (the window thread's CPU time for the
// frame up to its submission: the manager's update, the draw list, the 2D
// layer's recording, the gathering, sorting and execution into the device; as
// a share of the 16.67 ms budget, the goal being under 0.10 on Vulkan);
// cpu_ms and cpu_budget (the same with the bench's polling wait for the GPU,
// which the game's window thread does not do: on lavapipe it grows with the
// raster time and the machine's load); frame_ms and budget (wall time to the
// GPU's end), submit_ms, draw_commands.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "flash/flash_shader_set.h"
#include "flash/game_flash_manager.h"
#include "flash/game_screen_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics_bench_scene.h"
#include "kernel/task_server.h"
#include "resource/resource_file.h"
#include "support/flash_file_builder.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kPlayers = 10;
constexpr int32_t kObjects = 200;
constexpr int32_t kFrames = 30;  // frame 0 places, the others move, the last loops to 1
constexpr int32_t kLayer = -1;   // the INTEGRATE layer

// 200 flat 24 x 24 boxes in a 20 x 10 grid, each frame shifted by a pixel.
std::vector<uint8_t> MovingBoxesMovie() {
  q7test::FlashTimeline main;
  main.depth_count = kObjects;
  for (int32_t f = 0; f < kFrames; ++f) {
    q7test::FlashFrame frame;
    for (int32_t i = 0; i < kObjects; ++i) {
      q7test::FlashPlace2 place;
      place.depth = uint16_t(i + 1);
      if (f == 0) place.kind = 3, place.id = uint16_t(i % 4);
      place.matrix = q7test::FlashTranslate(float(i % 20) * 32.0f + float(f), float(i / 20) * 32.0f);
      frame.tags.push_back(q7test::FlashPlaceObject2(place));
    }
    if (f == kFrames - 1) frame.tags.push_back(q7test::FlashDoAction(q7test::FlashActions().GotoFrame(1)));
    frame.tags.push_back(q7test::FlashShowFrame());
    main.frames.push_back(frame);
  }
  q7test::FlashFileBuilder builder;
  const uint32_t colors[4] = {0xC0404080u, 0x40C04080u, 0x4040C080u, 0xC0C04080u};
  for (uint32_t color : colors) builder.AddShape({q7test::FlashQuad{-1, color, 0, 24, 0, 24}});
  builder.AddMain(main);
  return builder.Build();
}

void BM_FlashScreen(benchmark::State& state) {
  const auto backend = state.range(0) != 0 ? platform::GpuBackendKind::kVulkan : platform::GpuBackendKind::kNull;
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(backend, kWidth, kHeight, 32 << 20, &error)) return state.SkipWithError(error);
  if (!CreateBuiltinVertexDeclarations() || !CreateFlashShaders()) {
    ReleaseBuiltinVertexDeclarations();
    return state.SkipWithError("no flash shaders");
  }
  const std::vector<uint8_t> movie = MovingBoxesMovie();
  Kt2ResourceFile textures;  // the boxes are flat colours
  GameFlashManager* manager = GameFlashManager::Create();
  KtTaskServer tasks;
  KtTask* root = new KtTask(&tasks, "TaskRoot");
  GameScreenManager* screen = GameScreenManager::Create(root);
  // No poster is installed: every request and operation runs at once.
  for (int32_t p = 0; p < kPlayers; ++p) {
    const int32_t slot = manager->LoadFromMemory(movie.data(), movie.size(), &textures, nullptr, 0, "boxes", -1);
    manager->SetLayer(slot, kLayer);
    manager->SetPriority(slot, p);
    manager->SetPosition(slot, 100.0f + 60.0f * float(p), 60.0f * float(p));
    manager->GotoFrame(slot, 0, 1);
  }

  double submit = 0;
  double cpu = 0, work = 0;
  int32_t commands = 0;
  auto frame = [&]() {
    manager->PostAdvanceAll();  // the logic frame's posts
    const double t0 = q7bench::WallSeconds();
    const double c0 = q7bench::ThreadSeconds();
    KtEnv& env = scene.BeginScreenFrame(kWidth, kHeight, 0.1f, 0.1f, 0.15f);
    env.SetVirtualScreen(1920.0f, 1080.0f);
    manager->Update();
    screen->BuildDrawList();
    screen->Draw2D(env.GetPassNode(kKtPassRender), kLayer, 0.0f);
    commands = env.commands().count;
    const double seconds = scene.EndScreenFrame(t0, &submit);
    cpu += q7bench::ThreadSeconds() - c0;
    work += scene.submitted_thread_seconds - c0;
    return seconds;
  };

  for (int32_t i = 0; i < GraphicsBenchScene::kWarmUpFrames; ++i) frame();
  cpu = work = 0;
  q7bench::MeasureScreenFrames(state, frame, &submit);
  const double frames = double(state.iterations());
  state.counters["cpu_ms"] = cpu / frames * 1e3;
  state.counters["cpu_budget"] = cpu / frames / q7bench::kFrameBudgetSeconds;
  state.counters["work_ms"] = work / frames * 1e3;
  state.counters["work_budget"] = work / frames / q7bench::kFrameBudgetSeconds;
  state.counters["draw_commands"] = double(commands);

  root->DestroyNow();
  GameFlashManager::Destroy();
  ReleaseFlashShaders();
  ReleaseBuiltinVertexDeclarations();
}
BENCHMARK(BM_FlashScreen)
    ->ArgName("vulkan")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace
