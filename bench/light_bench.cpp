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
//   light_pass_8_points (Vulkan, lavapipe where there is no GPU): a
//     1920 x 1080 light pass of 8 smooth point lights over a geometry buffer
//     (a floor seen from above and in front), into two colour targets over the
//     scene's depth, against the same frame without the lights (its depth copy
//     and clear). Goal: the lights under 25 % of the 16.67 ms frame. Argument
//     0: each light's own draw (the full screen for these: their spheres are
//     large against their depth); 1: the game frame's light pass
//     (Op::LightPassFrame::DrawLights: a bounded light whose volume lies in
//     front of the eye drawn through its volume's stencil, the shader run only
//     where the floor lies inside it); 2: the same pass with each light cut to
//     its sphere's rectangle instead (the pass before the volumes). The
//     pictures of 1 and 2 must be the first one's (checked); 3: the pass of 1
//     without its shading (the volumes' meshes and stencil draws as they are,
//     no pixel shader: no colour read or written), so that 1 less 3 is the
//     shading and blending of the lit pixels. Rows 0-2 also count the light
//     shader's runs (runs_per_pixel: the pixels each light's shader ran on,
//     summed over the lights, per pixel of the picture) against the runs
//     that can add light (in_range_per_pixel: floor points within a light's
//     range), so that what the volumes shade in vain shows. Each frame is
//     timed three ways: wall time from its recording to the GPU's completion
//     (light_ms, baseline_ms), wall time from its submission on (the GPU's
//     work alone: *_gpu_ms; the recording and playback of the command list
//     take about a millisecond) and the process's CPU time over the frame,
//     the rasterizer's threads included (*_cpu_ms). The pipelines are made
//     in the warm-up frames; the baseline is the GPU's real work (clearing
//     three 1920 x 1080 targets and the depth copy), not a fixed cost of the
//     driver. On a loaded machine the wall times stretch with the share of
//     the cores left to the rasterizer's threads; the CPU time divided by the
//     cores is what an idle machine's wall time would be at best.
//   shadow_depth_40_casters (null GPU): the depth pass of 40 crates (12
//     triangles each) into both cascades' 2048 x 2048 maps, recorded and
//     played on the null device. Goal: under 5 % of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "bench_runner.h"
#include "graphics_bench_scene.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/render_target.h"
#include "kernel/camera.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/kt2_light_resource.h"
#include "model/light_shader_blocks.h"
#include "model_components/light_pass_frame.h"
#include "model_components/shadow_map_targets.h"
#include "resource/builtin_shader.h"
#include "resource/render_target_textures.h"
#include "support/crate_scene.h"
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
  // Wall time and the thread's CPU time: on a loaded machine the wall time
  // of such short sections carries other processes' turns.
  double ours = 0, loop = 0, ours_cpu = 0, loop_cpu = 0;
  for (auto _ : state) {
    double cpu = q7bench::ThreadSeconds();
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 100; ++k) {
      const float position[3] = {float(k % 37) - 18.0f, 0.5f, float(k % 23) - 11.0f};
      benchmark::DoNotOptimize(probe.Update(index, position, 4, 0.2f));
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ours_cpu += q7bench::ThreadSeconds() - cpu;
    cpu = q7bench::ThreadSeconds();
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
    loop_cpu += q7bench::ThreadSeconds() - cpu;
  }
  state.counters["ratio_to_loop_cpu"] = loop_cpu > 0 ? ours_cpu / loop_cpu : 0;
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
  double tree = 0, scan = 0, tree_cpu = 0, scan_cpu = 0;  // wall and the thread's CPU time
  for (auto _ : state) {
    double cpu = q7bench::ThreadSeconds();
    auto start = std::chrono::steady_clock::now();
    for (size_t q = 0; q < boxes.size(); q += 2) {
      manager->QueryPointLights(boxes[q], boxes[q + 1], &list);
      found_tree += static_cast<size_t>(list.GetCount());
    }
    tree += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tree_cpu += q7bench::ThreadSeconds() - cpu;
    cpu = q7bench::ThreadSeconds();
    start = std::chrono::steady_clock::now();
    for (size_t q = 0; q < boxes.size(); q += 2) {
      const KtVector& lo = boxes[q];
      const KtVector& hi = boxes[q + 1];
      const KtVector centre{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1};
      Op::Light::Node* best[4];
      int count = 0;
      manager->ForEachLiveNode(manager->GetGroup(Op::Light::kLightPoint), [&](Op::Light::Node* n) {
        const KtSphere& s = n->GetSphereValue();
        if (n->IsLightEnabled() == 0 || s.centre.x - s.radius > hi.x || lo.x > s.centre.x + s.radius ||
            s.centre.y - s.radius > hi.y || lo.y > s.centre.y + s.radius || s.centre.z - s.radius > hi.z ||
            lo.z > s.centre.z + s.radius)
          return;
        const float dx = s.centre.x - centre.x, dy = s.centre.y - centre.y, dz = s.centre.z - centre.z;
        const float d = dx * dx + dy * dy + dz * dz;
        int at = count < 4 ? count : 4;
        while (at > 0) {
          const KtSphere& o = best[at - 1]->GetSphereValue();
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
    scan_cpu += q7bench::ThreadSeconds() - cpu;
  }
  if (found_tree != found_scan) {
    state.SkipWithError("the tree and the scan found different numbers of lights");
  }
  const double queries = double(boxes.size() / 2) * double(state.iterations());
  state.counters["tree_ns_per_query"] = tree / queries * 1e9;
  state.counters["scan_ns_per_query"] = scan / queries * 1e9;
  state.counters["ratio_to_scan"] = scan > 0 ? tree / scan : 0;
  state.counters["ratio_to_scan_cpu"] = scan_cpu > 0 ? tree_cpu / scan_cpu : 0;
  state.counters["lights_per_query"] = double(found_tree) / queries;
  manager->DestroyNow();
  LightModuleSoftFinal();
}
BENCHMARK(BM_PointLightQuery_VsFullScan)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr double kFrameMs = 1000.0 / 60.0;

// The point lights' own resource with no pixel shader in the light pass: the
// same meshes and stencil draws, none of the shading (row 3's lights).
class UnshadedPointResource : public Kt2LightResource {
 public:
  explicit UnshadedPointResource(const Kt2LightResource& shaded) : shaded_(shaded) {}
  float GetVolumeScale() const override { return shaded_.GetVolumeScale(); }
  float GetBoundScale() const override { return shaded_.GetBoundScale(); }
  int32_t GetVertexShader(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetVertexShader(pass, mode, variant);
  }
  Kt2LightPixelShaderRef GetPixelShader(int32_t, int32_t, int32_t) const override { return {-1, -1}; }
  int32_t GetPrimitiveType(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetPrimitiveType(pass, mode, variant);
  }
  const float* GetVertexData(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetVertexData(pass, mode, variant);
  }
  uint16_t GetVertexStride(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetVertexStride(pass, mode, variant);
  }
  uint32_t GetVertexCount(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetVertexCount(pass, mode, variant);
  }
  const uint16_t* GetIndexData(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetIndexData(pass, mode, variant);
  }
  uint32_t GetIndexCount(int32_t pass, int32_t mode, int32_t variant) const override {
    return shaded_.GetIndexCount(pass, mode, variant);
  }
  int32_t GetOwnPixelShaderCount() const override { return shaded_.GetOwnPixelShaderCount(); }

 private:
  const Kt2LightResource& shaded_;
};

// A frame of the light pass: targets, clear, depth copy, then `lights` drawn.
struct LightPassFrame {
  KtRenderTarget* diffuse = nullptr;
  KtRenderTarget* specular = nullptr;
  KtRenderTarget* normal = nullptr;
  KtRenderTarget* depth_texture = nullptr;
  KtRenderTarget* depth = nullptr;
  KtRenderTargetTextures<2> textures{KtRenderTargetTextureCache::WhenFull::kRefuse,
                                     KtRenderTargetTextureCache::Release::kAtOnce};

  ~LightPassFrame() {
    textures.Clear();
    for (KtRenderTarget* t : {diffuse, specular, normal, depth_texture, depth}) KtReleaseRenderTarget(t);
  }

  bool Make(int32_t width, int32_t height) {
    KtRenderTargetRecord record;
    record.width = record.pitch = width;
    record.height = height;
    record.name = "light diffuse";
    diffuse = new KtRenderTarget(record);
    record.name = "light specular";
    specular = new KtRenderTarget(record);
    record.name = "gbuffer normal";
    normal = new KtRenderTarget(record);
    record.name = "gbuffer depth";
    record.format = platform::GpuFormat::kR32Float;
    depth_texture = new KtRenderTarget(record);
    record.name = "light depth";
    record.format = platform::GpuFormat::kUnknown;
    record.kind = kKtRenderTargetKindDepth;
    depth = new KtRenderTarget(record);
    return diffuse->GetColorView() && specular->GetColorView() && normal->GetColorView() &&
           depth_texture->GetColorView() && depth->GetDepthView();
  }

  void Record(KtEnv& env, int32_t width, int32_t height, const Kt2LightCamera& camera,
              const std::vector<const Kt2Light*>& lights, Op::LightPassFrame* light_pass) {
    KtPassNode* pass = env.GetPassNode(kKtPassRender);
    env.SetPassNode(pass);
    env.SetRenderTarget(kKtRenderTargetColor0, diffuse);
    env.SetRenderTarget(kKtRenderTargetColor0 + 1, specular);
    env.SetRenderTarget(kKtRenderTargetDepth, depth);
    env.SetScreenSize(float(width), float(height));
    env.SetClearColor(0u);
    env.SetDrawCallback(&KtEngineClearColorDepthCallback);
    env.AddDrawCommand(pass, 1e30f, 0);
    env.SetTexture(12, textures.Get(normal));
    env.SetTexture(15, textures.Get(depth_texture));
    env.SetTextureFilter(12, 0);
    env.SetTextureFilter(15, 0);
    env.SetVertexShader(GetBuiltinVertexShader(56));
    env.SetPixelShader(GetLightPixelShader(kKt2LightPsDepthCopy));
    env.SetDefaultDrawCallback();
    env.SetColorWriteMask(0, 0);
    env.SetDepthTest(1, 7);
    env.SetDepthWrite(1);
    env.SetVertexDeclaration(GetVertexDeclarationP3());
    const Kt2LightMesh* quad = GetLightScreenGeometry(0);
    env.SetVertexStream(0, quad->vertices.data(), 12, quad->GetVertexCount());
    env.SetPrimitive(0, quad->primitive, 0, quad->GetVertexCount());
    env.AddDrawCommand(pass, 0.0f, 0);
    env.SetColorWriteMask(0, 0xF);
    env.SetColorWriteMask(1, 0xF);
    env.SetDepthWrite(0);
    env.SetBlendEnable(0, 1);
    env.SetBlendEnable(1, 1);
    env.SetBlendFactor(1, 1, 1, 1);
    if (light_pass != nullptr) {
      light_pass->DrawLights(env, camera, lights.data(), int32_t(lights.size()), float(width), float(height));
      return;
    }
    for (const Kt2Light* light : lights) light->Draw(env, camera, nullptr);
  }
};

// What one frame of the light bench took: the wall time from the start of
// the recording to the GPU's completion, the part of it from the submission
// on (the GPU's work alone, the recording and the command list's playback
// left out), and the CPU time of the whole process meanwhile (the software
// rasterizer's threads included): under load the wall times stretch with the
// share of the cores the machine leaves us, the CPU time much less.
struct FrameTimes {
  double ms = 0;
  double gpu_ms = 0;
  double cpu_ms = 0;
  FrameTimes& operator+=(const FrameTimes& o) {
    ms += o.ms, gpu_ms += o.gpu_ms, cpu_ms += o.cpu_ms;
    return *this;
  }
};

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Plays the recorded frame, waits for the GPU; the times since `start` (wall)
// and `cpu_start` (the process's CPU clock).
FrameTimes PlayFrame(q7bench::GraphicsBenchScene& scene, KtEnv& env, double start, double cpu_start) {
  KtDrawCommandList list = env.commands();
  KtEnv::GatherCommands(env.root(), &list, 1);
  KtEnv::ExecuteNodes(env.root());
  scene.server->FinishAndExecuteCommandList(true);
  scene.device()->GetImmediateContext()->Flush();
  const double submitted = q7bench::WallSeconds();
  scene.WaitForGpu();
  const double done = q7bench::WallSeconds();
  FrameTimes times;
  times.ms = (done - start) * 1e3;
  times.gpu_ms = (done - submitted) * 1e3;
  times.cpu_ms = (ProcessCpuSeconds() - cpu_start) * 1e3;
  env.EndFrame();
  scene.pool->EndFrame();
  return times;
}

void BM_LightPass_EightPointLights(benchmark::State& state) {
  constexpr int32_t kWidth = 1920, kHeight = 1080;
  q7bench::GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kVulkan, kWidth, kHeight, 32 << 20, &error))
    q7bench::SetupFailed(std::string("Vulkan: ") + error);
  LightModuleSoftInit();
  if (GetLightPixelShader(kKt2LightPsPoint) == nullptr) q7bench::SetupFailed("the light shaders could not be made");
  if (!CreateBuiltinVertexDeclarations()) q7bench::SetupFailed("the built-in vertex declarations could not be made");
  {
    LightPassFrame frame;
    if (!frame.Make(kWidth, kHeight)) q7bench::SetupFailed("the light pass's targets could not be made");
    // The camera and a floor seen by it: normal up, gloss 0.4, specular 0.5.
    const KtVector eye{0, 6, -9, 1}, target{0, 0, 2, 1}, up{0, 1, 0, 0};
    KtMatrix view, projection, inverse_vp;
    MatrixLookAt(&view, &eye, &target, &up);
    MatrixPerspectiveFov(&projection, 60.0f, 1.0f, float(kHeight) / float(kWidth), 0.5f, 80.0f);
    const Kt2LightCamera camera = MakeLightCamera(view, projection, eye);
    MatrixInverse(&inverse_vp, &camera.view_projection, true);
    KtVector n = Kt2LightTransform(KtVector{0, 1, 0, 0}, view);
    Vec3Normalize(&n, &n);
    std::vector<uint8_t> normal(size_t(kWidth) * kHeight * 4);
    std::vector<float> depth(size_t(kWidth) * kHeight, 1.0f);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const float nx = (x + 0.5f) / kWidth * 2 - 1, ny = 1 - (y + 0.5f) / kHeight * 2;
        const KtVector a = Kt2LightTransform(KtVector{nx, ny, 0, 1}, inverse_vp);
        const KtVector b = Kt2LightTransform(KtVector{nx, ny, 1, 1}, inverse_vp);
        const float oy = a.y / a.w, dy = b.y / b.w - oy;
        const size_t i = size_t(y) * kWidth + x;
        const uint8_t px[4] = {uint8_t((n.x * 0.5f + 0.5f) * 255), uint8_t((n.y * 0.5f + 0.5f) * 255), 102, 128};
        std::memcpy(&normal[i * 4], px, 4);
        if (dy >= 0) continue;
        const float t = -oy / dy;
        const KtVector p{a.x / a.w + (b.x / b.w - a.x / a.w) * t, 0.0f, a.z / a.w + (b.z / b.w - a.z / a.w) * t, 1};
        const KtVector clip = Kt2LightTransform(p, camera.view_projection);
        depth[i] = clip.z / clip.w;
      }
    }
    platform::GpuContext* context = scene.server->GetDeferredContext();
    context->UpdateTexture(frame.normal->GetTexture(), 0, nullptr, normal.data(), kWidth * 4);
    context->UpdateTexture(frame.depth_texture->GetTexture(), 0, nullptr, depth.data(), kWidth * 4);
    scene.server->FinishAndExecuteCommandList(true);

    const bool unshaded = state.range(0) == 3;
    Kt2LightResource* shaded = GetLightResource(kKt2LightPoint);
    if (shaded == nullptr) q7bench::SetupFailed("the point lights' resource is missing");
    UnshadedPointResource unshaded_resource(*shaded);
    std::vector<std::unique_ptr<Kt2LightPoint>> points;
    for (int32_t i = 0; i < 8; ++i) {
      const float x = -6.0f + 12.0f * float(i % 4) / 3.0f, z = i < 4 ? 0.0f : 5.0f;
      points.push_back(std::make_unique<Kt2LightPoint>("bench point", unshaded ? &unshaded_resource : nullptr,
                                                       KtVector{1.0f, 0.8f, 0.6f, 1.0f},
                                                       KtVector{x, 1.0f, z, 1.0f}, KtVector{1.0f, 0.0f, 0.2f, 1.0f},
                                                       1.5f, 0.1f, 3.0f));
    }
    std::vector<const Kt2Light*> lights;
    for (const auto& p : points) lights.push_back(p.get());
    KtEnv& env = *scene.envs[0];
    Op::LightPassFrame pass;
    Op::LightPassFrame* cut = state.range(0) >= 1 ? &pass : nullptr;
    pass.SetVolumeBoundedLights(state.range(0) == 1 || unshaded);
    auto frame_ms = [&](const std::vector<const Kt2Light*>& drawn, Op::LightPassFrame* with = nullptr) {
      const double start = q7bench::WallSeconds(), cpu_start = ProcessCpuSeconds();
      KtGraphicBindThread(&env, scene.packets[0].get(), 0);
      env.BeginFrame();
      frame.Record(env, kWidth, kHeight, camera, drawn, with);
      const FrameTimes times = PlayFrame(scene, env, start, cpu_start);
      KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
      return times;
    };
    for (int32_t i = 0; i < q7bench::GraphicsBenchScene::kWarmUpFrames; ++i) {
      frame_ms(lights, cut);
      frame_ms({});
    }
    FrameTimes with, without;
    int64_t iterations = 0;
    for (auto _ : state) {
      with += frame_ms(lights, cut);
      without += frame_ms({});
      ++iterations;
    }
    const double frames = iterations > 0 ? double(iterations) : 1.0;
    const double light_ms = (with.ms - without.ms) / frames;
    state.counters["light_ms"] = light_ms;
    state.counters["baseline_ms"] = without.ms / frames;
    state.counters["frame_share"] = light_ms / kFrameMs;
    // The same from the submission on, and in the process's CPU time.
    state.counters["light_gpu_ms"] = (with.gpu_ms - without.gpu_ms) / frames;
    state.counters["baseline_gpu_ms"] = without.gpu_ms / frames;
    state.counters["light_cpu_ms"] = (with.cpu_ms - without.cpu_ms) / frames;
    state.counters["baseline_cpu_ms"] = without.cpu_ms / frames;
    // What the lights reached: the share of pixels they lit, in the last lit frame.
    frame_ms(lights, cut);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!scene.server->ReadBackTarget(frame.diffuse, &rgba, &w, &h) || rgba.empty())
      q7bench::SetupFailed("the light pass's picture could not be read back");
    if (unshaded) {
      // Nothing lit: the volumes' draws ran (the count), their colour not.
      state.counters["through_volume"] = pass.GetCounts().through_volume;
      if (pass.GetCounts().through_volume != int32_t(lights.size()))
        state.SkipWithError("not every light was drawn through its volume");
    } else if (cut != nullptr) {
      // The cut lights light what the whole-screen draws light.
      state.counters["scissored"] = pass.GetCounts().scissored;
      frame_ms(lights);
      std::vector<uint8_t> whole;
      if (!scene.server->ReadBackTarget(frame.diffuse, &whole, &w, &h) || whole.size() != rgba.size())
        q7bench::SetupFailed("the whole-screen picture could not be read back");
      int32_t most = 0;
      // The light in red, green and blue: the targets' alpha carries nothing
      // (each draw adds 1 where it runs, which the volumes do not everywhere).
      for (size_t i = 0; i < whole.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(whole[i]) - int(rgba[i])));
      state.counters["max_difference"] = most;
      state.counters["through_volume"] = pass.GetCounts().through_volume;
      // Through the volumes the device coordinates come interpolated over the
      // volume's faces, not the screen's quad: two steps apart at most, as
      // the lights' own test of their two modes allows.
      if (most > (state.range(0) == 1 ? 2 : 1))
        state.SkipWithError("the cut lights' picture differs from the whole-screen one");
    }
    int64_t lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
    state.counters["lit_share"] = double(lit) / double(rgba.size() / 4);
    if (!unshaded) {
      // How many pixels each light's shader ran on, summed over the lights
      // (a run sets the diffuse target's alpha, which the clear leaves 0; the
      // blend saturates it, so each light is drawn alone), against the floor
      // points within each light's range (from the depth): the runs that can
      // add light. The rest ran past the range and added nothing.
      int64_t runs = 0;
      for (const Kt2Light* light : lights) {
        frame_ms({light}, cut);
        std::vector<uint8_t> one;
        if (!scene.server->ReadBackTarget(frame.diffuse, &one, &w, &h))
          q7bench::SetupFailed("a light's picture could not be read back");
        for (size_t i = 3; i < one.size(); i += 4) runs += one[i] != 0;
      }
      int64_t in_range = 0;
      for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
          const float z = depth[size_t(y) * kWidth + x];
          if (z >= 1.0f) continue;
          const float nx = (x + 0.5f) / kWidth * 2 - 1, ny = 1 - (y + 0.5f) / kHeight * 2;
          const KtVector ph = Kt2LightTransform(KtVector{nx, ny, z, 1}, inverse_vp);
          for (const auto& light : points) {
            const KtVector& c = light->GetPosition();
            const float dx = ph.x / ph.w - c.x, dy = ph.y / ph.w - c.y, dz = ph.z / ph.w - c.z;
            const float r = light->GetAttenuationRange();
            in_range += dx * dx + dy * dy + dz * dz < r * r;
          }
        }
      }
      const double pixels = double(rgba.size() / 4);
      state.counters["runs_per_pixel"] = double(runs) / pixels;
      state.counters["in_range_per_pixel"] = double(in_range) / pixels;
    }
    if (lit == 0 && !unshaded) state.SkipWithError("the lights lit nothing");
    if (lit != 0 && unshaded) state.SkipWithError("the unshaded volumes wrote colour");
  }
  ReleaseBuiltinVertexDeclarations();
  LightModuleSoftFinal();
}
BENCHMARK(BM_LightPass_EightPointLights)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_ShadowDepthPass_FortyCasters(benchmark::State& state) {
  q7bench::GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kNull, 64, 64, 16 << 20, &error))
    q7bench::SetupFailed(std::string("null GPU: ") + error);
  LightModuleSoftInit();
  if (GetLightVertexShader(kKt2LightVsShadowDepth) == nullptr)
    q7bench::SetupFailed("the shadow depth shader could not be made");
  if (!CreateBuiltinVertexDeclarations()) q7bench::SetupFailed("the built-in vertex declarations could not be made");
  {
    Op::ShadowServer server(0.5f, 80.0f, 60.0f, 2);
    server.GetCascade(0)->SetSplit(0.0f, 0.15f);
    server.GetCascade(1)->SetSplit(0.1f, 0.3f);
    for (int32_t i = 0; i < 2; ++i)
      server.GetCascade(i)->SetBounds(KtVector{-30, -1, -30, 1}, KtVector{30, 8, 30, 1});
    server.SetLightDirection(KtVector{0.4f, -1.0f, 0.3f, 0.0f});
    KtCameraLookAt look;
    look.SetEye(0, 6, -12);
    look.SetTarget(0, 0, 4);
    look.SetUp(0, 1, 0);
    Op::ShadowView view;
    view.camera = &look;
    view.eye = KtVector{0, 6, -12, 1};
    view.target = KtVector{0, 0, 4, 1};
    if (!server.Update(0, &view)) q7bench::SetupFailed("the shadow server could not fit the view");
    std::vector<std::unique_ptr<q7test::CrateCaster>> crates;
    for (int32_t i = 0; i < 40; ++i) crates.push_back(std::make_unique<q7test::CrateCaster>(float(i % 8) * 2 - 7, float(i / 8) * 2));
    Op::ShadowMapTargets maps;
    if (!maps.Create(server, 2048, 2048)) q7bench::SetupFailed("the shadow maps could not be made");
    KtEnv& env = *scene.envs[0];
    auto pass_ms = [&]() {
      const double start = q7bench::WallSeconds(), cpu_start = ProcessCpuSeconds();
      KtGraphicBindThread(&env, scene.packets[0].get(), 0);
      env.BeginFrame();
      for (const auto& crate : crates) server.AddCaster(crate.get(), 0);
      Op::ShadowDepthPassGpu pass(env, maps, env.GetPassNode(kKtPassShadow));
      server.DrawDepth(0, pass);
      server.ClearCasters();
      const double ms = PlayFrame(scene, env, start, cpu_start).ms;
      KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
      return ms;
    };
    for (int32_t i = 0; i < q7bench::GraphicsBenchScene::kWarmUpFrames; ++i) pass_ms();
    double total = 0.0;
    int64_t iterations = 0;
    for (auto _ : state) {
      total += pass_ms();
      ++iterations;
    }
    const double ms = iterations > 0 ? total / double(iterations) : 0.0;
    int64_t drawn = 0;
    for (const auto& crate : crates) drawn += crate->draws;
    // Every crate into both cascades each pass, warm-up passes included.
    if (drawn != int64_t(crates.size()) * 2 * (iterations + q7bench::GraphicsBenchScene::kWarmUpFrames))
      state.SkipWithError("not every caster was drawn into both cascades");
    state.counters["depth_pass_ms"] = ms;
    state.counters["frame_share"] = ms / kFrameMs;
  }
  ReleaseBuiltinVertexDeclarations();
  LightModuleSoftFinal();
}
BENCHMARK(BM_ShadowDepthPass_FortyCasters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
