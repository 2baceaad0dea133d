// Colour-picking latency, in window frames, with the engine's frame order:
// each frame the offscreen pass is recorded, the previous frame's recording is
// executed (the video thread plays frame N - 1 while frame N is recorded and
// the window thread executes its list at frame N's end), then the manager's
// copy, and its read after the end of the frame. Requests made by the logic
// before a window frame count that frame as the first; an answer read at the
// end of frame A after a request before frame R took A - R + 1 frames. The
// frame counts are measured by reading back, not worked out.
//
// Per iteration, at a new random place: an object (a flat 16 x 16 quad in its
// picking colour, drawn with the built-in shaders) moves there and the pick
// follows it (scene_change_frames), then the pick moves off it onto empty
// space over the unchanged scene (pick_move_frames). Once per run:
// activation_frames from SetActive (1) to the first answer. readback_ms is the
// window thread's time in the copy and the read per frame (the map waits for
// the GPU). On the null backend (call record off; it clears, copies and maps
// real bytes but draws nothing, so only activation is measured there) and on
// Vulkan (lavapipe where there is no GPU).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "graphics/draw_entries.h"
#include "graphics/draw_execution.h"
#include "graphics/offscreen_manager.h"
#include "graphics_bench_scene.h"
#include "kernel/window_command_poster.h"
#include "support/holding_poster.h"
#include "support/single_view_draw_host.h"

namespace {

using q7bench::GraphicsBenchScene;

constexpr int32_t kEdge = 16;  // the object's size in target pixels
constexpr int32_t kMaxFrames = 30;
const float kObjectColor[3] = {0.25f, 0.5f, 0.75f};

// Task phase 3 of the offscreen pass: the one pickable object.
class ObjectHost : public q7test::SingleViewDrawHost {
 public:
  ObjectHost(KtEnv* env, const Kt2VertexDeclaration* declaration) : env_(env), declaration_(declaration) {}
  void RunPhase3(int32_t) override {
    // Vertices live in frame memory: they are read when the next frame executes this one.
    auto* v = static_cast<float*>(env_->packet()->Alloc(4 * 6 * sizeof(float)));
    if (v == nullptr) return;
    const float x0 = float(left) / 128.0f - 1.0f, x1 = float(left + kEdge) / 128.0f - 1.0f;
    const float y0 = 1.0f - float(top) / 128.0f, y1 = 1.0f - float(top + kEdge) / 128.0f;
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int32_t i = 0; i < 4; ++i) {
      float* p = v + i * 6;
      p[0] = corners[i][0], p[1] = corners[i][1], p[2] = 0.5f, p[3] = 1.0f, p[4] = 0.0f, p[5] = 0.0f;
    }
    KtPassNode* parent = env_->state()->pass_node;
    env_->PushState();
    KtPassNode* child = env_->CreateNode(parent, "DrawOffscreen", 0, parent->sort_mode);
    env_->SetPassNode(child);
    env_->SetDepthTest(0, 0);
    env_->SetDepthWrite(0);
    env_->SetCullMode(0);
    env_->SetVertexShader(GetBuiltinVertexShader(4));
    env_->SetPixelShader(GetBuiltinPixelShader(0));
    env_->current_state()->SetConstantFloat4(KtShaderParameterManager::GetInstance()->GetIndex("_kt_color"),
                                             kObjectColor[0], kObjectColor[1], kObjectColor[2], 1.0f);
    env_->SetVertexDeclaration(declaration_);
    env_->SetVertexStream(0, v, 24, 4);
    env_->SetPrimitive(0, 5, 0, 4);
    env_->AddDrawCommand(child, 0.0f, 0);
    env_->PopState();
  }

  int32_t left = 0, top = 0;  // the object's place in target pixels

 private:
  KtEnv* env_;
  const Kt2VertexDeclaration* declaration_;
};

class PickLoop {
 public:
  PickLoop(GraphicsBenchScene& scene, ObjectHost& host, OffscreenManager& manager)
      : scene_(scene), host_(host), manager_(manager) {}

  // One window frame; true when the answer (read at its end) is `want` (null: empty space).
  bool Frame(const float* want) {
    poster_.RunAll();
    KtEnv* env = scene_.envs[0].get();
    env->BeginFrame();
    manager_.DrawPass(env, &host_);
    const KtDrawCommandList recorded = env->commands();
    KtPassNode* root = env->root();
    env->EndFrame();
    if (previous_root_ != nullptr) {
      const KtDrawCommandList lists[1] = {previous_list_};
      KtEnv::GatherCommands(previous_root_, lists, 1);
      KtDrawExecutor& executor = KtDrawGetExecutor();
      executor.Begin(scene_.device(), scene_.device()->GetImmediateContext(), scene_.video_packet.get());
      KtEnv::ExecuteNodes(previous_root_);
      executor.End();
    }
    const double copy_start = q7bench::ThreadSeconds();
    manager_.CopyTarget();
    manager_.ReadResult();
    readback_seconds += q7bench::ThreadSeconds() - copy_start;
    ++frames;
    previous_root_ = root;
    previous_list_ = recorded;
    scene_.pool->EndFrame();
    float color[4] = {}, position[2] = {};
    manager_.GetPickResult(color, position);
    if (color[3] != 1.0f) return false;
    const float empty[3] = {0, 0, 0};
    const float* expected = want != nullptr ? want : empty;
    for (int32_t i = 0; i < 3; ++i)
      if (std::abs(color[i] - expected[i]) > 1.0f / 255.0f) return false;
    return true;
  }
  // Frames until the answer is `want`, counting the first frame after the request.
  int32_t FramesUntil(const float* want) {
    for (int32_t n = 1; n <= kMaxFrames; ++n) {
      manager_.RequestUpdate(1);  // the exploration code asks every frame
      if (Frame(want)) return n;
    }
    return kMaxFrames + 1;
  }

  q7test::HoldingPoster poster_;
  int64_t frames = 0;
  double readback_seconds = 0;

 private:
  GraphicsBenchScene& scene_;
  ObjectHost& host_;
  OffscreenManager& manager_;
  KtPassNode* previous_root_ = nullptr;
  KtDrawCommandList previous_list_{};
};

float ScreenX(int32_t column) { return (float(column) + 0.5f) * OffscreenManager::kScreenWidth / 256.0f; }
float ScreenY(int32_t row) { return (float(row) + 0.5f) * OffscreenManager::kScreenHeight / 256.0f; }

void BM_OffscreenPickLatency(benchmark::State& state, platform::GpuBackendKind backend) {
  GraphicsBenchScene scene;
  const char* error = "";
  if (!scene.Start(backend, 640, 360, 1 << 22, &error)) {
    state.SkipWithError(error);
    return;
  }
  Kt2VertexDeclaration* declaration = scene.declaration.get();  // position float4, texture coordinate float2
  ObjectHost host(scene.envs[0].get(), declaration);
  OffscreenManager manager(nullptr);
  if (!manager.IsUsable()) {
    state.SkipWithError("offscreen targets could not be made");
    return;
  }
  PickLoop loop(scene, host, manager);
  KtSetWindowCommandPoster(&loop.poster_);

  // Activation: the object sits under the pick from the start.
  host.left = host.top = 120;
  manager.SetActive(1);  // clears the pick position: the pick comes after it
  manager.RequestPick(ScreenX(128), ScreenY(128));
  const bool draws = backend != platform::GpuBackendKind::kNull;
  const int32_t activation = loop.FramesUntil(draws ? kObjectColor : nullptr);

  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> place(0, 256 - kEdge);
  int64_t scene_change = 0, pick_move = 0, rounds = 0;
  for (auto _ : state) {
    if (!draws) {
      loop.FramesUntil(nullptr);
      continue;
    }
    // A place clear of the last one, so that the old picture cannot answer.
    int32_t left, top;
    do {
      left = place(random);
      top = place(random);
    } while (std::abs(left - host.left) < kEdge && std::abs(top - host.top) < kEdge);
    host.left = left;
    host.top = top;
    manager.RequestPick(ScreenX(host.left + kEdge / 2), ScreenY(host.top + kEdge / 2));
    scene_change += loop.FramesUntil(kObjectColor);
    // Off the object's right edge by one pixel (or its left one near the border).
    const int32_t off = host.left + kEdge < 256 ? host.left + kEdge : host.left - 1;
    manager.RequestPick(ScreenX(off), ScreenY(host.top + kEdge / 2));
    pick_move += loop.FramesUntil(nullptr);
    ++rounds;
  }
  KtSetWindowCommandPoster(nullptr);
  state.counters["activation_frames"] = activation;
  if (rounds > 0) {
    state.counters["scene_change_frames"] = double(scene_change) / double(rounds);
    state.counters["pick_move_frames"] = double(pick_move) / double(rounds);
  }
  state.counters["readback_ms"] = loop.frames > 0 ? loop.readback_seconds / double(loop.frames) * 1e3 : 0.0;
}

BENCHMARK_CAPTURE(BM_OffscreenPickLatency, null, platform::GpuBackendKind::kNull)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OffscreenPickLatency, vulkan, platform::GpuBackendKind::kVulkan)
    ->Unit(benchmark::kMillisecond);

}  // namespace
