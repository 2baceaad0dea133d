// A frame of 2,000 textured quads at 1920x1080 on Vulkan (lavapipe where there
// is no GPU): through the graphics core (the window thread's environment
// records, the commands are gathered, sorted and executed into the deferred
// context, replayed on the immediate context), the built-in textured shader
// pair (vertex shader 23: virtual-screen position and texture coordinate;
// pixel shader 1: the texture) with four 64x64 textures, alpha blended, into
// the 1080p render target after a clear, then sent and waited for. The quads
// are 64x64 pixels (sprites; the argument names the edge), scattered over the
// screen: 8.2 million pixels, about four screens of overdraw.
//
// Counters: frame_ms (wall, recording to the GPU's end) and budget (frame_ms /
// 16.67 ms), submit_ms (the CPU part: until the command buffer is sent) and
// pipelines compiled after the first frame (must stay 0) and in all.
//
// lavapipe rasterises on one thread per core that meet at barriers for every
// bin pass: on a machine busy with other work a preempted thread holds the
// whole frame up, so take the best repetitions (--benchmark_repetitions=5).
// Whole repetitions of 100-500 ms frames were the driver's bin memory faulted
// in again every frame (glibc trimming its heaps); the Vulkan backend keeps
// freed heap memory on CPU adapters (see its README).
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics_bench_scene.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr int32_t kQuads = 2000;
constexpr int32_t kWidth = 1920, kHeight = 1080;

void BM_TexturedQuadFrame(benchmark::State& state) {
  const float edge = float(state.range(0));
  GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kVulkan, kWidth, kHeight, 32 << 20, &error))
    return state.SkipWithError(error);
  std::vector<float> vertices(size_t(kQuads) * 4 * 6);
  uint32_t seed = 777;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int32_t q = 0; q < kQuads; ++q) {
    const float x = float(next() % uint32_t(kWidth - edge)), y = float(next() % uint32_t(kHeight - edge));
    q7bench::WriteQuadVertices(&vertices[size_t(q) * 4 * 6], x, y, edge);
  }
  platform::GpuDevice* device = scene.device();

  double submit = 0;
  auto frame = [&]() {
    const double t0 = q7bench::WallSeconds();
    KtEnv& env = scene.BeginScreenFrame(kWidth, kHeight, 0.0f, 0.0f, 0.0f);
    KtPassNode* render = env.GetPassNode(kKtPassRender);
    env.SetVertexDeclaration(scene.declaration.get());
    env.SetVertexShader(GetBuiltinVertexShader(23));
    env.SetPixelShader(GetBuiltinPixelShader(1));
    env.SetDepthTest(0, 8);
    env.SetDepthWrite(0);
    env.SetCullMode(1);
    env.SetAlphaBlend();
    for (int32_t q = 0; q < kQuads; ++q) {
      env.SetTexture(0, scene.textures[(q / 8) % 4].get());
      env.SetVertexStream(0, &vertices[size_t(q) * 24], 24, 4);
      env.SetPrimitive(0, 7, 0, 4);
      env.AddDrawCommand(render, float(q % 100), 0);
    }
    return scene.EndScreenFrame(t0, &submit);
  };

  frame();
  const uint64_t compiled_first = device->GetPipelineCompileCount();
  for (int32_t i = 1; i < GraphicsBenchScene::kWarmUpFrames; ++i) frame();
  q7bench::MeasureScreenFrames(state, frame, &submit);
  const uint64_t compiled_after_first = device->GetPipelineCompileCount() - compiled_first;
  state.counters["pipelines_after_frame1"] = double(compiled_after_first);
  state.counters["pipelines_total"] = double(device->GetPipelineCompileCount());
  if (compiled_after_first != 0) state.SkipWithError("a pipeline was compiled after the first frame");
}
BENCHMARK(BM_TexturedQuadFrame)->ArgName("edge")->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
