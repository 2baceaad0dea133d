// The CPU cost of one draw command from KtEnv::AddDrawCommand to its
// submission: a frame of 20,000 draws spread over the seven environments (the
// window thread's and the six draw workers', each recording from its own frame
// memory; here one after the other on the benchmark thread, bound to each
// environment as the thread hook binds an engine thread), with four shader
// pairs of the built-in shaders, eight textures, a constant that changes with
// every draw (a colour or a matrix), a memory vertex stream per draw (through
// the upload buffers), alpha blending on some nodes and five pass nodes of
// four sort kinds; then gathered and sorted, executed into the graphic
// server's deferred context, replayed on the immediate context and sent
// (Flush). Backends: null (call record off) and Vulkan. On Vulkan the figure is
// "submission only": the time on the benchmark thread until vkQueueSubmit has
// returned, with Mesa's submit thread on (MESA_VK_ENABLE_SUBMIT_THREAD) so that
// the driver runs the command buffer on a thread of its own; the wait for the
// GPU lies outside the measured time. The thread's CPU time is a counter too.
//
// Counters: us_per_draw (wall, the goal: null <= 0.5, Vulkan <= 2), cpu_us_per_draw
// (thread CPU time), the phases in ns per draw (record, gather + sort, execute
// into the deferred context, replay, flush; execute and replay in thread CPU
// time too, which a loaded machine's waits for a core leave out), pipelines compiled after the first
// frame (must stay 0: the benchmark fails otherwise) and in all. On Vulkan the
// replay phase is mostly lavapipe's own recording of each vkCmd* call (Mesa's
// command queue allocates and copies every command), a cost a hardware driver
// does not have at that size.
//
// BM_RecordDraws measures the copy-on-write render state alone: the same frame
// recorded with less changing per draw.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics_bench_scene.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr int32_t kDraws = 20000;
constexpr int32_t kWidth = 1920, kHeight = 1080;

struct ShaderPair {
  int32_t vs, ps;
  bool matrix;  // the vertex shader takes the world-view-projection matrix
};
// Virtual-screen positions (textured; with a colour constant in the vertex or
// pixel stage) and a matrix-transformed pair with a pixel colour.
constexpr ShaderPair kPairs[4] = {{23, 1, false}, {26, 3, false}, {12, 10, true}, {23, 10, false}};

struct Recorder {
  GraphicsBenchScene* scene;
  std::vector<float> vertices;  // kDraws quads of four vertices, 6 floats each
  KtPassNode* nodes[5] = {};
  int32_t color_index = 0, matrix_index = 0;

  explicit Recorder(GraphicsBenchScene* s) : scene(s), vertices(size_t(kDraws) * 4 * 6) {
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int32_t d = 0; d < kDraws; ++d) {
      const float x = float(next() % (kWidth - 32)), y = float(next() % (kHeight - 32)), size = 8.0f + float(next() % 24);
      q7bench::WriteQuadVertices(&vertices[size_t(d) * 4 * 6], x, y, size);
    }
    color_index = GraphicsBenchScene::Param("_kt_color");
    matrix_index = GraphicsBenchScene::Param("_kt_world_view_projection_matrix");
  }

  // The main environment builds the tree; the workers attach to it.
  void BeginFrame() {
    KtEnv& main = *scene->envs[0];
    main.BeginFrame();
    for (int32_t i = 1; i < GraphicsBenchScene::kEnvCount; ++i) scene->envs[i]->AttachWorker(&main);
    nodes[0] = main.GetPassNode(kKtPassGeometry);  // smaller key first
    nodes[1] = main.GetPassNode(kKtPassLight);     // recording order
    nodes[2] = main.GetPassNode(kKtPassRender);    // larger key first
    nodes[3] = main.CreateNode(nodes[2], "SPRITES", 0, kKtSortLargerFirstLaterFirst);
    nodes[4] = main.CreateNode(main.GetPassNode(kKtPassDisplay), "OVERLAY", 0, kKtSortSmallerFirstLaterFirst);
    // A clear of the target first.
    main.SetRenderTarget(0, scene->server->GetRenderColorTarget());
    main.SetClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    main.SetDrawCallback(&KtEngineClearColorCallback);
    main.AddDrawCommand(main.GetPassNode(kKtPassSystemInit), 0.0f, 0);
    main.SetDefaultDrawCallback();
  }

  // Draws first .. end - 1 on environment `e`, as its thread would. `variety`
  // below kFull leaves out changes: 0 none (the same state every draw), 1 a
  // constant, 2 a constant and a texture, 3 those and a vertex stream.
  static constexpr int32_t kFull = 4;
  void Record(int32_t e, int32_t first, int32_t end, int32_t variety = kFull) {
    KtEnv& env = *scene->envs[e];
    KtGraphicBindThread(&env, scene->packets[e].get(), e);
    if (e != 0) env.InitRenderState();  // what a draw job's captured state would be
    env.SetRenderTarget(0, scene->server->GetRenderColorTarget());
    env.SetVirtualScreen(float(kWidth), float(kHeight));
    env.SetVertexDeclaration(scene->declaration.get());
    env.SetDepthTest(0, 8);
    env.SetDepthWrite(0);
    env.SetCullMode(1);
    const float sx = 2.0f / kWidth, sy = -2.0f / kHeight;
    env.SetVertexShader(GetBuiltinVertexShader(kPairs[1].vs));
    env.SetPixelShader(GetBuiltinPixelShader(kPairs[1].ps));
    env.SetTexture(0, scene->textures[0].get());
    env.SetVertexStream(0, &vertices[0], 24, 4);
    env.SetPrimitive(0, 7, 0, 4);  // one quad
    for (int32_t d = first; d < end; ++d) {
      if (variety < kFull) {
        if (variety >= 1) env.SetShaderFloat4(color_index, float(d % 255) / 255.0f, 0.5f, 0.5f, 1.0f);
        if (variety >= 2) env.SetTexture(0, scene->textures[d % GraphicsBenchScene::kTextureCount].get());
        if (variety >= 3) env.SetVertexStream(0, &vertices[size_t(d) * 24], 24, 4);
        env.AddDrawCommand(nodes[2], float((d * 7919) % 1000), 0);
        continue;
      }
      const ShaderPair& pair = kPairs[(d / 16) % 4];  // sorted scenes change shaders seldom
      KtPassNode* node = nodes[(d / 64) % 5];
      env.SetVertexShader(GetBuiltinVertexShader(pair.vs));
      env.SetPixelShader(GetBuiltinPixelShader(pair.ps));
      env.SetTexture(0, scene->textures[d % GraphicsBenchScene::kTextureCount].get());
      if (node == nodes[2] || node == nodes[3]) {
        env.SetAlphaBlend();
      } else {
        env.SetBlendEnable(0, 0);
      }
      // A constant per draw: a tint, or the sprite's own transform.
      const float t = float(d % 255) / 255.0f;
      env.SetShaderFloat4(color_index, t, 1.0f - t, 0.5f, 1.0f);
      if (pair.matrix) {
        KtMatrix m{};
        m.m[0][0] = sx;
        m.m[1][1] = sy;
        m.m[2][2] = 1.0f;
        m.m[3][0] = -1.0f + sx * float(d % 7);
        m.m[3][1] = 1.0f;
        m.m[3][3] = 1.0f;
        env.current_state()->SetConstantMatrix(matrix_index, m);
      }
      env.SetVertexStream(0, &vertices[size_t(d) * 24], 24, 4);
      env.SetPrimitive(0, 7, 0, 4);  // one quad
      env.AddDrawCommand(node, float((d * 7919) % 1000), 0);
    }
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  }

  void EndFrame() {
    for (auto& env : scene->envs) env->EndFrame();
    scene->pool->EndFrame();
  }
};

void BM_DrawCommands(benchmark::State& state) {
  const bool vulkan = state.range(0) == 1;
  if (vulkan) setenv("MESA_VK_ENABLE_SUBMIT_THREAD", "1", 0);
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(vulkan ? platform::GpuBackendKind::kVulkan : platform::GpuBackendKind::kNull, kWidth, kHeight,
                   64 << 20, &error))
    return state.SkipWithError(error);
  Recorder recorder(&scene);
  platform::GpuDevice* device = scene.device();
  platform::GpuContext* immediate = device->GetImmediateContext();

  double phase[5] = {};      // record, gather + sort, execute, replay, flush
  double phase_cpu[5] = {};  // the same in the thread's CPU time: a loaded machine's waits left out
  double cpu = 0;
  uint64_t compiled_after_first = 0;
  auto frame = [&](bool measure) {
    const double c0 = q7bench::ThreadSeconds();
    const double t0 = q7bench::WallSeconds();
    recorder.BeginFrame();
    constexpr int32_t kPerEnv = (kDraws + GraphicsBenchScene::kEnvCount - 1) / GraphicsBenchScene::kEnvCount;
    for (int32_t e = 0; e < GraphicsBenchScene::kEnvCount; ++e)
      recorder.Record(e, e * kPerEnv, std::min(kDraws, (e + 1) * kPerEnv));
    const double t1 = q7bench::WallSeconds(), u1 = q7bench::ThreadSeconds();
    KtDrawCommandList lists[GraphicsBenchScene::kEnvCount];
    for (int32_t e = 0; e < GraphicsBenchScene::kEnvCount; ++e) lists[e] = scene.envs[e]->commands();
    KtGraphicBindThread(nullptr, scene.video_packet.get(), kKtGraphicNoSlot);  // the video thread's frame memory
    KtEnv::GatherCommands(scene.envs[0]->root(), lists, GraphicsBenchScene::kEnvCount);
    const double t2 = q7bench::WallSeconds(), u2 = q7bench::ThreadSeconds();
    KtEnv::ExecuteNodes(scene.envs[0]->root());
    const double t3 = q7bench::WallSeconds(), u3 = q7bench::ThreadSeconds();
    scene.server->FinishAndExecuteCommandList(true);
    const double t4 = q7bench::WallSeconds(), u4 = q7bench::ThreadSeconds();
    immediate->Flush();
    const double t5 = q7bench::WallSeconds();
    const double c1 = q7bench::ThreadSeconds();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    if (measure) {
      const double t[6] = {t0, t1, t2, t3, t4, t5};
      const double u[6] = {c0, u1, u2, u3, u4, c1};
      for (int32_t i = 0; i < 5; ++i) {
        phase[i] += t[i + 1] - t[i];
        phase_cpu[i] += u[i + 1] - u[i];
      }
      cpu += c1 - c0;
      state.SetIterationTime(t5 - t0);
    }
    // Outside the measure: the GPU finishes the frame, frame memory turns over.
    scene.WaitForGpu();
    recorder.EndFrame();
  };

  frame(false);
  // Pipelines are all compiled by the end of the first frame; the next ones only
  // warm the frame memory.
  const uint64_t compiled_first = device->GetPipelineCompileCount();
  for (int32_t i = 1; i < GraphicsBenchScene::kWarmUpFrames; ++i) frame(false);
  for (auto _ : state) frame(true);
  compiled_after_first = device->GetPipelineCompileCount() - compiled_first;

  const double draws = double(kDraws) * double(state.iterations());
  const double total = phase[0] + phase[1] + phase[2] + phase[3] + phase[4];
  state.counters["us_per_draw"] = total / draws * 1e6;
  state.counters["cpu_us_per_draw"] = cpu / draws * 1e6;
  state.counters["record_ns"] = phase[0] / draws * 1e9;
  state.counters["gather_sort_ns"] = phase[1] / draws * 1e9;
  state.counters["execute_ns"] = phase[2] / draws * 1e9;
  state.counters["replay_ns"] = phase[3] / draws * 1e9;
  state.counters["flush_ns"] = phase[4] / draws * 1e9;
  state.counters["execute_cpu_ns"] = phase_cpu[2] / draws * 1e9;
  state.counters["replay_cpu_ns"] = phase_cpu[3] / draws * 1e9;
  state.counters["pipelines_after_frame1"] = double(compiled_after_first);
  state.counters["pipelines_total"] = double(device->GetPipelineCompileCount());
  state.counters["frame_memory_MB"] = double(scene.pool->high_water()) / (1 << 20);
  if (compiled_after_first != 0) state.SkipWithError("a pipeline was compiled after the first frame");
}
// Recording alone on the null backend, by how much changes per draw: what the
// copy-on-write render state costs (a changed constant, texture or stream makes
// the next snapshot copy the pipeline and the changed block). Counters: ns and
// frame-memory bytes per draw.
void BM_RecordDraws(benchmark::State& state) {
  const int32_t variety = int32_t(state.range(0));
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kNull, kWidth, kHeight, 64 << 20, &error))
    return state.SkipWithError(error);
  Recorder recorder(&scene);
  double seconds = 0;
  int64_t bytes = 0;
  auto frame = [&](bool measure) {
    const int64_t used = scene.pool->GetUsedSize();
    const double t0 = q7bench::WallSeconds();
    recorder.BeginFrame();
    constexpr int32_t kPerEnv = (kDraws + GraphicsBenchScene::kEnvCount - 1) / GraphicsBenchScene::kEnvCount;
    for (int32_t e = 0; e < GraphicsBenchScene::kEnvCount; ++e)
      recorder.Record(e, e * kPerEnv, std::min(kDraws, (e + 1) * kPerEnv), variety);
    const double t1 = q7bench::WallSeconds();
    if (measure) {
      seconds += t1 - t0;
      bytes += std::abs(scene.pool->GetUsedSize() - used);
      state.SetIterationTime(t1 - t0);
    }
    recorder.EndFrame();
  };
  for (int32_t i = 0; i < GraphicsBenchScene::kWarmUpFrames; ++i) frame(false);
  for (auto _ : state) frame(true);
  const double draws = double(kDraws) * double(state.iterations());
  state.counters["record_ns"] = seconds / draws * 1e9;
  state.counters["bytes_per_draw"] = double(bytes) / draws;
}
BENCHMARK(BM_RecordDraws)->ArgName("variety")->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK(BM_DrawCommands)->ArgName("vulkan")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
