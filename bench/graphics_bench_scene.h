#pragma once
// What the graphics core's benchmarks share: a graphic server of a given size
// over a null window (the null backend with its call record off, or Vulkan),
// the resource layer's hooks with the built-in shaders, a few textures made
// from memory, the position + texture-coordinate declaration, the frame memory
// and the seven drawing environments (the window thread's and the six draw
// workers'), and a GPU wait through an event query.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_context.h"
#include "platform/window.h"
#include "resource/builtin_shader.h"
#include "resource/resource_install.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"

namespace q7bench {

inline platform::GpuPtr<platform::GpuDevice> NullDeviceWithoutRecord(const platform::GpuDeviceOptions& options) {
  platform::GpuDeviceOptions quiet = options;
  quiet.record_calls = false;
  return platform::CreateGpuDevice(platform::GpuBackendKind::kNull, quiet, nullptr);
}

// CPU time of the calling thread, in seconds.
inline double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One screen-space quad as four vertices of 6 floats (x, y, z 0.5, w 1, u, v),
// corners clockwise from the top-left.
inline void WriteQuadVertices(float* out, float x, float y, float size) {
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t v = 0; v < 4; ++v, out += 6) {
    out[0] = x + corners[v][0] * size;
    out[1] = y + corners[v][1] * size;
    out[2] = 0.5f;
    out[3] = 1.0f;
    out[4] = corners[v][0];
    out[5] = corners[v][1];
  }
}

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// The measured frames of a whole-screen benchmark, after its warm-up: each
// iteration's time is the frame's; frame time, share of the 60 Hz budget and
// time until submission (what `frame` adds to *submit) are reported.
template <class Frame>
void MeasureScreenFrames(benchmark::State& state, Frame&& frame, double* submit) {
  *submit = 0;
  double total = 0;
  for (auto _ : state) {
    const double seconds = frame();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  const double frames = double(state.iterations());
  state.counters["frame_ms"] = total / frames * 1e3;
  state.counters["budget"] = total / frames / kFrameBudgetSeconds;
  state.counters["submit_ms"] = *submit / frames * 1e3;
}

struct GraphicsBenchScene {
  static constexpr int32_t kEnvCount = 1 + kKtGraphicWorkerCount;
  static constexpr int32_t kTextureCount = 8;
  static constexpr uint32_t kTextureEdge = 64;

  std::unique_ptr<platform::NullWindow> window;
  std::unique_ptr<KtGraphicServer> server;
  KtIGraphicServer* previous_graphic = nullptr;
  std::unique_ptr<KtDynamicPacketServer> pool;
  std::unique_ptr<KtDynamicPacket> packets[kEnvCount];
  std::unique_ptr<KtDynamicPacket> video_packet;
  std::unique_ptr<KtEnv> envs[kEnvCount];
  std::unique_ptr<Kt2VertexDeclaration> declaration;
  std::unique_ptr<Kt2Texture> textures[kTextureCount];
  platform::GpuPtr<platform::GpuQuery> query;
  bool modules_started = false;

  // False (with the reason in `error`) when the backend does not start.
  bool Start(platform::GpuBackendKind backend, int32_t width, int32_t height, int32_t pool_size, const char** error) {
    platform::WindowDesc desc;
    desc.class_name = "GraphicsBench";
    desc.client_width = width;
    desc.client_height = height;
    desc.vulkan = false;
    window = std::make_unique<platform::NullWindow>(desc);
    KtGraphicServerSettings settings;
    settings.size_index = 0;
    settings.custom_width = width;
    settings.custom_height = height;
    settings.settings[0] = 0;  // render size = the custom size
    settings.settings[1] = width;
    settings.settings[2] = height;
    settings.backend = backend;
    if (backend == platform::GpuBackendKind::kNull) settings.create_device = &NullDeviceWithoutRecord;
    server = std::make_unique<KtGraphicServer>(settings, window.get());
    if (server->GetDevice() == nullptr || server->GetDeferredContext() == nullptr ||
        server->GetRenderColorTarget() == nullptr) {
      *error = "no GPU device";
      return false;
    }
    previous_graphic = KtGetEngineServers().graphic;
    KtGetEngineServers().graphic = server.get();
    KtResourceInstall();
    KtGetHardwareLayerModules()[4].SoftInit();  // "ShaderEmbedded": the built-in shaders
    modules_started = true;
    if (GetBuiltinVertexShader(23) == nullptr || GetBuiltinPixelShader(1) == nullptr) {
      *error = "no built-in shaders";
      return false;
    }
    pool = std::make_unique<KtDynamicPacketServer>(pool_size);
    for (int32_t i = 0; i < kEnvCount; ++i) {
      packets[i] = std::make_unique<KtDynamicPacket>(i == 0 ? "main" : "thread", 0x40000);
      envs[i] = std::make_unique<KtEnv>(i == 0 ? "main" : "thread", packets[i].get());
    }
    video_packet = std::make_unique<KtDynamicPacket>("video", 0x40000);

    // Position float4 and texture coordinate float2.
    declaration = std::make_unique<Kt2VertexDeclaration>(2, 1);
    declaration->SetStream(0, nullptr, 24, 0);
    declaration->AddElement(0, kKt2DeclUsagePosition, 0, 0, 4);
    declaration->AddElement(0, kKt2DeclUsageTexcoord, 0, 16, 2);
    if (declaration->Finish() != 1) {
      *error = "declaration refused";
      return false;
    }
    std::vector<uint32_t> pixels(kTextureEdge * kTextureEdge);
    for (int32_t t = 0; t < kTextureCount; ++t) {
      for (uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | (((i * 7u + uint32_t(t) * 40u) & 0xFFu) << (8 * (t % 3))) | ((i / 64u) << 8);
      textures[t] = std::make_unique<Kt2Texture>();
      if (!textures[t]->CreateFromMemory("bench texture", kKt2FormatRgba8, pixels.data(),
                                         uint32_t(pixels.size() * 4), kTextureEdge, kTextureEdge, kTextureEdge * 4, 0,
                                         1) ||
          textures[t]->GetView() == nullptr) {
        *error = "texture refused";
        return false;
      }
    }
    query = server->GetDevice()->CreateQuery(platform::GpuQueryType::kEvent);
    return true;
  }

  ~GraphicsBenchScene() {
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    if (server && server->GetDevice() != nullptr) WaitForGpu();
    query.reset();
    for (auto& texture : textures) texture.reset();
    declaration.reset();
    for (auto& env : envs) env.reset();
    for (auto& packet : packets) packet.reset();
    video_packet.reset();
    pool.reset();
    if (modules_started) {
      KtGetHardwareLayerModules()[4].SoftFinal();
      KtResourceUninstall();
    }
    if (server) KtGetEngineServers().graphic = previous_graphic;
    server.reset();
    window.reset();
  }

  platform::GpuDevice* device() const { return server->GetDevice(); }

  // Sends the immediate context's work and waits until the GPU has done it.
  void WaitForGpu() {
    platform::GpuContext* immediate = device()->GetImmediateContext();
    if (!query) {
      immediate->Flush();
      return;
    }
    immediate->End(query.get());
    immediate->Flush();
    bool done = false;
    // Polled with short sleeps: a spinning thread would take a core from the
    // driver's rasteriser threads.
    while (immediate->GetQueryData(query.get(), &done) && !done)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

  // A whole-screen frame on environment 0 of the window thread: begins the
  // frame with the render target, a virtual screen of the target's size and
  // a clear; the caller records its draws, then EndScreenFrame plays the
  // frame, waits for the GPU and returns the seconds since `start` (the time
  // until the submission goes to `submit`; the calling thread's CPU clock at
  // the submission, before the wait's polling, to `submitted_thread_seconds`).
  KtEnv& BeginScreenFrame(int32_t width, int32_t height, float r, float g, float b) {
    KtEnv& env = *envs[0];
    KtGraphicBindThread(&env, packets[0].get(), 0);
    env.BeginFrame();
    env.SetRenderTarget(0, server->GetRenderColorTarget());
    env.SetVirtualScreen(float(width), float(height));
    env.SetClearColor(r, g, b, 1.0f);
    env.SetDrawCallback(&KtEngineClearColorCallback);
    env.AddDrawCommand(env.GetPassNode(kKtPassSystemInit), 0.0f, 0);
    env.SetDefaultDrawCallback();
    return env;
  }
  double EndScreenFrame(double start, double* submit) {
    KtEnv& env = *envs[0];
    KtDrawCommandList list = env.commands();
    KtGraphicBindThread(nullptr, video_packet.get(), kKtGraphicNoSlot);
    KtEnv::GatherCommands(env.root(), &list, 1);
    KtEnv::ExecuteNodes(env.root());
    server->FinishAndExecuteCommandList(true);
    device()->GetImmediateContext()->Flush();
    const double submitted = q7bench::WallSeconds();
    submitted_thread_seconds = q7bench::ThreadSeconds();
    WaitForGpu();
    const double done = q7bench::WallSeconds();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    env.EndFrame();
    pool->EndFrame();
    *submit += submitted - start;
    return done - start;
  }

  // Frames before the measured ones: every pool of frame memory has been
  // touched once, and every pipeline of a repeated scene compiled.
  static constexpr int32_t kWarmUpFrames = kKtDynamicPacketPoolCount;
  double submitted_thread_seconds = 0;

  static int32_t Param(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }
};

}  // namespace q7bench
