// A frame's worth of deferred-context work (10 000 mixed commands: bindings,
// clears, copies, scaled copies) recorded, replayed on the null backend's
// immediate context and let go, with the chunked command stream against the
// way command lists were kept before: one std::function per command, each a
// heap block (kept below as the baseline). Both in the same iteration, taking
// turns to go first. Counters: ns per command to record and to replay (replay
// includes letting go of the list), and the ratios new / old; "direct_ns" is
// the same calls made straight on the immediate context, the floor of a replay. The null
// device keeps no call record here: formatting and keeping some 30 000 lines a
// frame would be most of what is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "gpu_empty_drawing_context.h"
#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"

namespace {

using namespace platform;

constexpr int kCommands = 10000;

// ---------------------------------------------------------------------------
// The baseline: the deferred context as it was, one std::function per command.

class FunctionCommandList final : public GpuCommandList {
 public:
  using Operation = std::function<void(GpuContext*)>;
  explicit FunctionCommandList(std::vector<Operation> operations) : operations_(std::move(operations)) {}
  size_t OperationCount() const override { return operations_.size(); }
  void Replay(GpuContext* context) const {
    for (const Operation& op : operations_) op(context);
  }

 private:
  std::vector<Operation> operations_;
};

class FunctionDeferredContext final : public q7bench::GpuEmptyDrawingContext {
 public:
  FunctionDeferredContext(GpuCallTrace* trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  bool IsDeferred() const override { return true; }

  void ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) override {
    if (view == nullptr) return;
    if (trace_) {
      trace_->AddF("%s.ClearRenderTargetView %s %g %g %g %g", name_.c_str(), GpuTraceName(view->texture()).c_str(),
                   rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    auto held = GpuPtr<GpuRenderTargetView>::Share(view);
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back([held, r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3]](GpuContext* context) {
      const float c[4] = {r, g, b, a};
      context->ClearRenderTargetView(held.get(), c);
    });
  }

  void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override {
    if (view == nullptr) return;
    if (trace_) {
      trace_->AddF("%s.ClearDepthStencilView %s %u %g %u", name_.c_str(), GpuTraceName(view->texture()).c_str(), flags,
                   depth, stencil);
    }
    auto held = GpuPtr<GpuDepthStencilView>::Share(view);
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back([held, flags, depth, stencil](GpuContext* context) {
      context->ClearDepthStencilView(held.get(), flags, depth, stencil);
    });
  }

  void CopyResource(GpuTexture2D* destination, GpuTexture2D* source) override {
    if (destination == nullptr || source == nullptr) return;
    if (trace_) {
      trace_->AddF("%s.CopyResource %s %s", name_.c_str(), GpuTraceName(destination).c_str(),
                   GpuTraceName(source).c_str());
    }
    auto dst = GpuPtr<GpuTexture2D>::Share(destination);
    auto src = GpuPtr<GpuTexture2D>::Share(source);
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back([dst, src](GpuContext* context) { context->CopyResource(dst.get(), src.get()); });
  }

  void BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                   const GpuRect& source_rect, GpuFilter filter) override {
    if (destination == nullptr || source == nullptr) return;
    if (trace_) {
      trace_->AddF("%s.BlitTexture %s %d %d %d %d %s %d %d %d %d %s", name_.c_str(),
                   GpuTraceName(destination).c_str(), destination_rect.left, destination_rect.top,
                   destination_rect.right, destination_rect.bottom, GpuTraceName(source).c_str(), source_rect.left,
                   source_rect.top, source_rect.right, source_rect.bottom,
                   filter == GpuFilter::kLinear ? "linear" : "point");
    }
    auto dst = GpuPtr<GpuTexture2D>::Share(destination);
    auto src = GpuPtr<GpuTexture2D>::Share(source);
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back([dst, src, destination_rect, source_rect, filter](GpuContext* context) {
      context->BlitTexture(dst.get(), destination_rect, src.get(), source_rect, filter);
    });
  }

  GpuPtr<GpuCommandList> FinishCommandList(bool) override {
    std::vector<FunctionCommandList::Operation> operations;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      operations.swap(operations_);
    }
    if (trace_) trace_->AddF("%s.FinishCommandList %zu", name_.c_str(), operations.size());
    return GpuPtr<GpuCommandList>::Adopt(new FunctionCommandList(std::move(operations)));
  }
  void ExecuteCommandList(GpuCommandList*, bool) override {}
  bool MapSubresource(GpuTexture2D*, uint32_t, GpuMapMode, GpuMappedTexture*) override { return false; }
  void Unmap(GpuTexture2D*) override {}
  void Flush() override {}

  void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override {
    if (trace_) {
      std::string names;
      for (uint32_t i = 0; i < count; ++i) {
        names += ' ';
        names += views && views[i] ? GpuTraceName(views[i]->texture()) : "null";
      }
      trace_->AddF("%s.PSSetShaderResources %u %u%s", name_.c_str(), start, count, names.c_str());
    }
    std::vector<GpuPtr<GpuShaderResourceView>> held(count);
    for (uint32_t i = 0; i < count; ++i) held[i] = GpuPtr<GpuShaderResourceView>::Share(views ? views[i] : nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back([start, held = std::move(held)](GpuContext* context) {
      std::vector<GpuShaderResourceView*> list(held.size());
      for (size_t i = 0; i < held.size(); ++i) list[i] = held[i].get();
      context->PSSetShaderResources(start, static_cast<uint32_t>(list.size()), list.data());
    });
  }

  void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override {
    if (trace_) trace_->AddF("%s.PSSetSamplers %u %u", name_.c_str(), start, count);
    std::vector<GpuPtr<GpuSamplerState>> held(count);
    for (uint32_t i = 0; i < count; ++i) held[i] = GpuPtr<GpuSamplerState>::Share(samplers ? samplers[i] : nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back([start, held = std::move(held)](GpuContext* context) {
      std::vector<GpuSamplerState*> list(held.size());
      for (size_t i = 0; i < held.size(); ++i) list[i] = held[i].get();
      context->PSSetSamplers(start, static_cast<uint32_t>(list.size()), list.data());
    });
  }
  GpuShaderResourceView* PSGetShaderResource(uint32_t) override { return nullptr; }
  GpuSamplerState* PSGetSampler(uint32_t) override { return nullptr; }

 private:
  GpuCallTrace* trace_;
  std::string name_;
  std::mutex mutex_;
  std::vector<FunctionCommandList::Operation> operations_;
};

// ---------------------------------------------------------------------------
// The frame

// What a frame's draws would bind and touch: small targets, so that the pixel
// work of clears and copies does not hide the cost of the commands themselves.
struct Scene {
  GpuPtr<GpuDevice> device;
  std::vector<GpuPtr<GpuTexture2D>> textures;
  std::vector<GpuPtr<GpuShaderResourceView>> views;
  std::vector<GpuPtr<GpuSamplerState>> samplers;
  std::vector<GpuPtr<GpuRenderTargetView>> targets;
  GpuPtr<GpuDepthStencilView> depth;
  GpuPtr<GpuTexture2D> copy_a, copy_b;

  bool Make() {
    GpuDeviceOptions options;
    options.record_calls = false;
    device = CreateGpuDevice(GpuBackendKind::kNull, options, nullptr);
    if (!device) return false;
    GpuTextureDesc desc;
    desc.width = desc.height = 4;
    desc.bind = kGpuBindShaderResource | kGpuBindRenderTarget;
    for (int i = 0; i < 64; ++i) {
      desc.name = "texture" + std::to_string(i);
      textures.push_back(device->CreateTexture2D(desc, nullptr));
      views.push_back(device->CreateShaderResourceView(textures.back().get(), nullptr));
      if (i < 8) targets.push_back(device->CreateRenderTargetView(textures.back().get()));
    }
    for (int i = 0; i < 8; ++i) {
      GpuSamplerDesc sampler;
      sampler.address_u = i & 1 ? GpuAddressMode::kWrap : GpuAddressMode::kClamp;
      sampler.min_lod = float(i);
      samplers.push_back(device->CreateSamplerState(sampler));
    }
    desc.name = "depth";
    desc.format = GpuFormat::kD24UnormS8Uint;
    desc.bind = kGpuBindDepthStencil;
    GpuPtr<GpuTexture2D> depth_texture = device->CreateTexture2D(desc, nullptr);
    depth = device->CreateDepthStencilView(depth_texture.get());
    copy_a = textures[8];
    copy_b = textures[9];
    return depth && copy_a && copy_b && views.back() && samplers.back();
  }
};

struct Command {
  enum Kind : uint8_t { kViews, kSamplers, kClear, kClearDepth, kCopy, kBlit } kind;
  uint8_t start, count, first;
};

// A fixed mix: per draw-sized batch mostly bindings (1-4 views, 1-2
// samplers), with clears, copies and scaled copies between them.
std::vector<Command> MakeFrame(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Command> frame;
  for (int i = 0; i < kCommands; ++i) {
    const uint32_t roll = random() % 100;
    Command c{};
    if (roll < 45) {
      c = {Command::kViews, uint8_t(random() % 8), uint8_t(1 + random() % 4), uint8_t(random() % 60)};
    } else if (roll < 70) {
      c = {Command::kSamplers, uint8_t(random() % 4), uint8_t(1 + random() % 2), uint8_t(random() % 7)};
    } else if (roll < 80) {
      c = {Command::kClear, 0, 0, uint8_t(random() % 8)};
    } else if (roll < 85) {
      c = {Command::kClearDepth, 0, 0, 0};
    } else if (roll < 95) {
      c = {Command::kCopy, 0, 0, 0};
    } else {
      c = {Command::kBlit, 0, 0, 0};
    }
    frame.push_back(c);
  }
  return frame;
}

void Record(GpuContext* context, const Scene& scene, const std::vector<Command>& frame) {
  GpuShaderResourceView* views[4];
  GpuSamplerState* samplers[2];
  const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (const Command& c : frame) {
    switch (c.kind) {
      case Command::kViews:
        for (int i = 0; i < c.count; ++i) views[i] = scene.views[c.first + i].get();
        context->PSSetShaderResources(c.start, c.count, views);
        break;
      case Command::kSamplers:
        for (int i = 0; i < c.count; ++i) samplers[i] = scene.samplers[c.first + i].get();
        context->PSSetSamplers(c.start, c.count, samplers);
        break;
      case Command::kClear:
        context->ClearRenderTargetView(scene.targets[c.first].get(), color);
        break;
      case Command::kClearDepth:
        context->ClearDepthStencilView(scene.depth.get(), kGpuClearDepth | kGpuClearStencil, 1.0f, 0);
        break;
      case Command::kCopy:
        context->CopyResource(scene.copy_b.get(), scene.copy_a.get());
        break;
      case Command::kBlit:
        context->BlitTexture(scene.copy_a.get(), GpuRect{0, 0, 4, 4}, scene.copy_b.get(), GpuRect{0, 0, 2, 2},
                             GpuFilter::kPoint);
        break;
    }
  }
}

struct Times {
  double record = 0, replay = 0;
};

// Records the frame, then replays the list on the immediate context and lets it go.
template <class Replay>
void RunFrame(GpuContext* deferred, const Scene& scene, const std::vector<Command>& frame, Replay replay,
              Times* times) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  Record(deferred, scene, frame);
  GpuPtr<GpuCommandList> list = deferred->FinishCommandList(false);
  const auto recorded = Clock::now();
  replay(list.get());
  list.reset();
  const auto done = Clock::now();
  times->record += std::chrono::duration<double>(recorded - start).count();
  times->replay += std::chrono::duration<double>(done - recorded).count();
}

void BM_GpuCommandRecordReplay(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no null device");
  const std::vector<Command> frame = MakeFrame(20261214);
  GpuContext* immediate = scene.device->GetImmediateContext();
  GpuPtr<GpuContext> chunked = scene.device->CreateDeferredContext();
  auto functions = GpuPtr<GpuContext>::Adopt(new FunctionDeferredContext(nullptr, "deferred"));
  auto replay_chunked = [immediate](GpuCommandList* list) { immediate->ExecuteCommandList(list, false); };
  auto replay_functions = [immediate](GpuCommandList* list) {
    static_cast<FunctionCommandList*>(list)->Replay(immediate);
  };

  // One frame each first: the chunk pool and the heap start warm.
  Times warm;
  RunFrame(chunked.get(), scene, frame, replay_chunked, &warm);
  RunFrame(functions.get(), scene, frame, replay_functions, &warm);

  Times ours, theirs;
  double direct = 0;
  bool ours_first = true;
  for (auto _ : state) {
    // The same calls made straight on the immediate context: the work any replay has to do.
    const auto start = std::chrono::steady_clock::now();
    Record(immediate, scene, frame);
    direct += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ours_first) {
      RunFrame(chunked.get(), scene, frame, replay_chunked, &ours);
      RunFrame(functions.get(), scene, frame, replay_functions, &theirs);
    } else {
      RunFrame(functions.get(), scene, frame, replay_functions, &theirs);
      RunFrame(chunked.get(), scene, frame, replay_chunked, &ours);
    }
    ours_first = !ours_first;
  }
  const double commands = double(kCommands) * double(state.iterations()) / 1e9;
  state.counters["direct_ns"] = direct / commands;
  state.counters["record_ns"] = ours.record / commands;
  state.counters["replay_ns"] = ours.replay / commands;
  state.counters["function_record_ns"] = theirs.record / commands;
  state.counters["function_replay_ns"] = theirs.replay / commands;
  state.counters["record_ratio"] = theirs.record > 0 ? ours.record / theirs.record : 0;
  state.counters["replay_ratio"] = theirs.replay > 0 ? ours.replay / theirs.replay : 0;
  state.counters["ratio"] = theirs.record + theirs.replay > 0
                                ? (ours.record + ours.replay) / (theirs.record + theirs.replay)
                                : 0;
}
BENCHMARK(BM_GpuCommandRecordReplay)->Unit(benchmark::kMillisecond);

}  // namespace
