#pragma once
// Fakes of the kernel's services (kernel/engine_services.h). Each records its
// calls in its FakeCallLog ("env.push main", "file.update", ...) and answers
// with what its public fields hold.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kernel/draw_command_list.h"
#include "kernel/engine_services.h"
#include "support/fake_call_log.h"

// Render environments are seven fake objects ("main", then "thread0".."thread5"
// in creation order), never dereferenced by the kernel.
class FakeRenderService : public KtIRenderService, public FakeCallLog {
 public:
  struct FakeEnv {
    int32_t index;
  };
  static constexpr int32_t kEnvCount = 7;

  // The next fake environment without a call noted (null once all seven are out).
  KtEnv* MakeEnv() { return created < kEnvCount ? AsEnv(&envs[created++]) : nullptr; }
  // "main", "thread0".."thread5", "null", or "?" for an environment not made here.
  std::string EnvName(KtEnv* env) const {
    if (env == nullptr) return "null";
    for (int32_t i = 0; i < kEnvCount; ++i) {
      if (env == AsEnv(&envs[i])) return i == 0 ? "main" : "thread" + std::to_string(i - 1);
    }
    return "?";
  }
  // The thread hooks seen, as (type, phase).
  std::vector<std::pair<int32_t, int32_t>> Hooks() const {
    std::lock_guard<std::mutex> lock(hook_mutex_);
    return hooks_;
  }
  void ClearHooks() {
    std::lock_guard<std::mutex> lock(hook_mutex_);
    hooks_.clear();
  }

  KtEnv* CurrentEnv() override { return current_env; }
  void PushState(KtEnv* env) override { Note("env.push %s", EnvName(env).c_str()); }
  void PopState(KtEnv* env) override { Note("env.pop %s", EnvName(env).c_str()); }
  KtRenderState* SnapshotRenderState() override {
    snapshots.fetch_add(1);
    return render_snapshot;
  }
  KtRenderState* ExchangeRenderState(KtRenderState* state) override {
    Note("env.exchange");
    KtRenderState* previous = exchanged;
    exchanged = state;
    return previous;
  }
  void DrawRootPhase3(KtEnv* env, int32_t clear_color, int32_t clear_depth) override {
    Note("env.root3 %s %d %d", EnvName(env).c_str(), clear_color, clear_depth);
  }
  void OnThreadHook(int32_t hook_type, int32_t phase) override {
    std::lock_guard<std::mutex> lock(hook_mutex_);
    hooks_.emplace_back(hook_type, phase);
  }
  KtEnv* CreateEnv(const char* name, KtDynamicPacket* packet) override {
    Note("env.create %s %s", name, packet != nullptr ? "packet" : "no-packet");
    return MakeEnv();
  }
  void DestroyEnv(KtEnv* env) override { Note("env.destroy %s", EnvName(env).c_str()); }
  void SetThreadEnvironments(KtEnv* main_env, KtDynamicPacket* main_packet, KtDynamicPacket* video_packet,
                             KtEnv* const* workers, KtDynamicPacket* const* packets, int32_t count) override {
    int32_t filled = 0;
    for (int32_t i = 0; i < count; ++i) filled += workers[i] != nullptr && packets[i] != nullptr;
    Note("env.tables %s %d %d %d", EnvName(main_env).c_str(), main_packet != nullptr, video_packet != nullptr,
         filled);
  }
  void BindThread(KtEnv* env, KtDynamicPacket* packet, int32_t slot) override {
    Note("env.bind %s %d %d", EnvName(env).c_str(), packet != nullptr, slot);
  }
  void BeginEnvFrame(KtEnv* env) override { Note("env.begin %s", EnvName(env).c_str()); }
  void AttachWorker(KtEnv* worker, KtEnv* main_env) override {
    Note("env.attach %s %s", EnvName(worker).c_str(), EnvName(main_env).c_str());
  }
  void InitRenderState(KtEnv* env) override { Note("env.init %s", EnvName(env).c_str()); }
  void EndEnvFrame(KtEnv* env) override { Note("env.end %s", EnvName(env).c_str()); }
  KtPassNode* EnvRoot(KtEnv* env) override {
    Note("env.root %s", EnvName(env).c_str());
    return root();
  }
  // The list's count names its environment: 1 main, 2-7 the workers.
  void EnvCommands(KtEnv* env, KtDrawCommandList* out) override {
    *out = KtDrawCommandList{};
    for (int32_t i = 0; i < kEnvCount; ++i)
      if (env == AsEnv(&envs[i])) out->count = i + 1;
  }
  void BeginDisplayDrawing(KtEnv* env, KtRenderTarget* color, KtRenderTarget* depth) override {
    Note("env.display %s %s %s", EnvName(env).c_str(), FakeTargetName(color), FakeTargetName(depth));
  }
  void DrawLetterbox(KtEnv* env, KtRenderTarget* frame, KtRenderTarget* display, float c, float d) override {
    Note("env.letterbox %s %s %s %.4f %.4f", EnvName(env).c_str(), FakeTargetName(frame), FakeTargetName(display), c,
         d);
  }
  void ResetAttributePackets() override { Note("video.attributes"); }
  void GatherCommands(KtPassNode* root_node, const KtDrawCommandList* lists, int32_t count) override {
    std::string counts;
    for (int32_t i = 0; lists != nullptr && i < count; ++i) counts += std::to_string(lists[i].count);
    Note("video.gather %s %d %s", root_node == root() ? "root" : "?", count, counts.c_str());
  }
  void ExecuteNodes(KtPassNode* /*root*/) override { Note("video.execute"); }

  // The fake pass-node root every environment hands out.
  KtPassNode* root() { return reinterpret_cast<KtPassNode*>(&root_tag_); }

  FakeEnv envs[kEnvCount] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}};
  int32_t created = 0;
  KtEnv* current_env = nullptr;
  KtRenderState* render_snapshot = nullptr;  // what SnapshotRenderState hands out
  KtRenderState* exchanged = nullptr;        // the state ExchangeRenderState swaps with
  std::atomic<int32_t> snapshots{0};

 private:
  static KtEnv* AsEnv(const FakeEnv* env) { return reinterpret_cast<KtEnv*>(const_cast<FakeEnv*>(env)); }

  int32_t root_tag_ = 0;
  mutable std::mutex hook_mutex_;
  std::vector<std::pair<int32_t, int32_t>> hooks_;
};

// Deferred releases go at once, or with `hold` wait for the next Rotate, so
// that a test sees what waited for its frame.
class FakeVideoResourceService : public KtIVideoResourceService, public FakeCallLog {
 public:
  ~FakeVideoResourceService() override { ReleasePending(); }
  void SetReleaseMode(int32_t mode) override { Note("vrm.mode %d", mode); }
  void Activate() override { Note("vrm.activate"); }
  void Rotate() override {
    Note("vrm.rotate");
    ReleasePending();
  }
  void DeferFree(void* block) override {
    Note("vrm.free");
    pending_.push_back({block, nullptr});
    if (!hold) ReleasePending();
  }
  void DeferDestroy(void* object, void (*destroy)(void* object)) override {
    Note("vrm.destroy");
    pending_.push_back({object, destroy});
    if (!hold) ReleasePending();
  }
  bool HasPendingReleases() override { return !pending_.empty(); }

  bool hold = false;

 private:
  struct Pending {
    void* object;
    void (*destroy)(void* object);  // null: a heap block
  };
  void ReleasePending() {
    std::vector<Pending> pending;
    pending.swap(pending_);
    for (const Pending& p : pending) {
      if (p.destroy != nullptr) {
        p.destroy(p.object);
      } else {
        KtIVideoResourceService::DeferFree(p.object);  // the default frees at once
      }
    }
  }
  std::vector<Pending> pending_;
};

class FakeTextService : public KtITextService, public FakeCallLog {
 public:
  KtTextState* SnapshotState() override {
    snapshots.fetch_add(1);
    return text_snapshot;
  }
  void ApplyState(const KtTextState* snapshot) override {
    std::lock_guard<std::mutex> lock(applied_mutex_);
    applied_.push_back(snapshot);
  }
  void Flush() override { Note("text.flush"); }
  void ResetFrame() override { Note("text.reset"); }

  std::vector<const KtTextState*> Applied() const {
    std::lock_guard<std::mutex> lock(applied_mutex_);
    return applied_;
  }

  KtTextState* text_snapshot = nullptr;  // what SnapshotState hands out
  std::atomic<int32_t> snapshots{0};

 private:
  mutable std::mutex applied_mutex_;
  std::vector<const KtTextState*> applied_;
};

class FakeFileService : public KtIFileService, public FakeCallLog {
 public:
  void PrepareFileSystem(const KtGameServerParameters& /*parameters*/) override { Note("file.prepare"); }
  void CreateFileServer(const KtGameServerParameters& /*parameters*/) override { Note("file.create"); }
  void UpdateFileServer() override { Note("file.update"); }
  void RunMiddlewareServer() override { Note("middleware.run"); }
};

class FakeModelService : public KtIModelService, public FakeCallLog {
 public:
  void SetSkinningSwitch(int32_t value) override { Note("model.switch %d", value); }
};

// A frame hook that notes "<name>.begin" and "<name>.end".
class FakeFrameHook : public KtIFrameHook, public FakeCallLog {
 public:
  explicit FakeFrameHook(std::string name = "hook") : name_(std::move(name)) {}
  void BeginFrame() override { Note("%s.begin", name_.c_str()); }
  void EndFrame() override { Note("%s.end", name_.c_str()); }

 private:
  std::string name_;
};

// One fake of every service, installed together; a test may route every
// fake's calls into one trace.
struct FakeServices {
  FakeRenderService render;
  FakeVideoResourceService video_resources;
  FakeTextService text;
  FakeFileService file;
  FakeModelService model;

  void Install() {
    KtEngineServices& services = KtGetEngineServices();
    services.render = &render;
    services.video_resources = &video_resources;
    services.text = &text;
    services.file = &file;
    services.model = &model;
  }
  void RouteCalls(const std::function<void(const std::string&)>& sink) {
    for (FakeCallLog* log : {static_cast<FakeCallLog*>(&render), static_cast<FakeCallLog*>(&video_resources),
                             static_cast<FakeCallLog*>(&text), static_cast<FakeCallLog*>(&file),
                             static_cast<FakeCallLog*>(&model)})
      log->sink = sink;
  }
};
