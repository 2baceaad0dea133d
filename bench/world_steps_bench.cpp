// The world's two frame steps while the quay stands still: the world managers
// made as the game makes them over a game server (no window, no GPU), the
// quay's stage settings (content/models/place/HARBOUR.tsv) with 30 stage
// objects placed by background records and 10 lens flares at the lamp (the
// lamp flare's own tables, content/screen_effect/lensflare00), cameras 0-2
// with their tasks, the stage shown. After a warm-up in which everything has
// been handed over once:
// - BM_WorldLogicStep: UpdateWorldManagers, the logic thread's step;
// - BM_WorldWindowStep: PrepareWorldManagers, the camera tasks' phase 1 and
//   the flares' tasks, the window thread's step.
// Counters: frame_share, the mean step over a 16.67 ms frame (goal: below
// 0.01 each); posts, the commands posted per step to the render command
// queue, the window-command poster and the flares' window hand-over (goal: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "kernel/task.h"
#include "kernel/window_command_poster.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/render_command_queue.h"
#include "support/headless_game_server.h"
#include "world/characters/camera_manager.h"
#include "world/characters/camera_task.h"
#include "world/managers/world_managers.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_model_place.h"
#include "world/stage/lens_flare_manager.h"
#include "writers/dat_writer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kObjects = 30;
constexpr int32_t kFlares = 10;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) q7bench::SetupFailed("cannot read " + path);
  return text.str();
}

std::vector<uint8_t> BuildTable(const std::string& text, const char* what) {
  std::vector<uint8_t> image;
  std::string error;
  if (!DatBuildFromText(text, &image, &error)) q7bench::SetupFailed(std::string(what) + ": " + error);
  return image;
}

// Counts what reaches the window thread by the kernel's poster, and runs it.
class CountingPoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    ++posts;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + size);
    function(size > 0 ? copy.data() : const_cast<void*>(payload));
    return true;
  }
  int64_t posts = 0;
};

// The flares' package, window thread and sprites: the lamp's tables, three
// views, the light projected where it lies (on the screen), sprites that
// cost nothing; each window hand-over is counted and held for the window step.
class BenchFlareLinks final : public LensFlareLinks {
 public:
  bool RequestPackage(const char*) override { return true; }
  bool IsPackageRequested(const char*) override { return true; }
  bool IsPackageLoaded(const char*) override { return true; }
  void ReleasePackage(const char*) override {}
  bool ReadPackage(const char*, LensFlarePackageFiles* out) override {
    out->parts = parts;
    out->texture = texture;
    out->parts_texture_width = 256.0f;
    out->parts_texture_height = 64.0f;
    return true;
  }
  void PostToWindow(std::function<void()> command) override {
    ++posts;
    held.push_back(std::move(command));
  }
  int32_t GetViewCount() override { return 3; }
  KtVector ProjectToVirtualScreen(int32_t view, const KtVector&) override {
    return KtVector{700.0f + 100.0f * float(view), 300.0f, 5.0f, 1.0f};
  }
  void CreateSprites(int32_t, const LensFlareSpriteSource&, const LensFlareLayout&, LensFlareSpriteSlots*) override {}
  void ShowSprites(int32_t, const LensFlareLayout&, const LensFlareSpriteSlots&) override { ++shows; }
  void ReleaseSprites(int32_t, LensFlareSpriteSlots*) override {}

  void RunHeld() {
    std::vector<std::function<void()>> now;
    now.swap(held);
    for (auto& command : now) command();
  }

  std::vector<uint8_t> parts, texture;
  std::vector<std::function<void()>> held;
  int64_t posts = 0;
  int64_t shows = 0;
};

struct World {
  q7test::SteppedPacingClock clock;
  LogicFramePacer pacer{clock};
  FrameDrawLists lists;
  GameServer server{RenderCommandQueue::Instance(), pacer, lists};
  KtTask* root = nullptr;
  CountingPoster poster;
  BenchFlareLinks flare_links;
  BgModelPlace place;

  int64_t Posts() const {
    const RenderCommandQueue& queue = RenderCommandQueue::Instance();
    return int64_t(queue.this_frame_count()) + int64_t(queue.published_count()) + poster.posts + flare_links.posts;
  }
  void LogicStep() { UpdateWorldManagers(kWorldBootStateInitialised); }
  void WindowStep() {
    flare_links.RunHeld();
    PrepareWorldManagers(kWorldBootStateInitialised);
    for (int32_t c = 0; c < CameraTask::kCameraCount; ++c) {
      if (CameraTask* task = CameraTask::Get(c)) task->PrePhase1();
    }
    LensFlareManager::StepTasks(flare_links);
  }
};

World* TheWorld() {
  static World* world = [] {
    auto* w = new World;
    if (GameServer::GetInstance() != &w->server) q7bench::SetupFailed("the game server");
    KtSetWindowCommandPoster(&w->poster);
    const std::string content = Q7_CONTENT_DIR;
    w->flare_links.parts = BuildTable(ReadText(content + "/screen_effect/lensflare00/parts.tsv"), "parts.tsv");
    w->flare_links.texture = BuildTable(ReadText(content + "/screen_effect/lensflare00/texture.tsv"), "texture.tsv");
    // The quay's settings, with the stage objects' background records and the flares at the lamp.
    // The quay's own flare and background-object rows give way to the bench's.
    std::string place;
    {
      const std::string quay = ReadText(content + "/models/place/HARBOUR.tsv");
      size_t at = 0;
      while (at < quay.size()) {
        size_t end = quay.find('\n', at);
        end = end == std::string::npos ? quay.size() : end + 1;
        const std::string line = quay.substr(at, end - at);
        if (line.rfind("レンズフレア\t", 0) != 0 && line.rfind("背景オブジェクト\t", 0) != 0) place += line;
        at = end;
      }
    }
    for (int32_t n = 0; n < kObjects; ++n) {
      place += "背景オブジェクト\tNo." + std::to_string(n) + "\t0\t" + std::to_string(-300 + 20 * n) +
               "\t0\t200\t0\t1\t1\t0\t0\t-\n";
    }
    for (int32_t n = 0; n < kFlares; ++n)
      place += "レンズフレア\tNo." + std::to_string(n) + "\t0\t-400\t290\t300\t80\t0\t0\t0\t0\t-\n";
    const std::vector<uint8_t> table = BuildTable(place, "HARBOUR.tsv");
    if (!w->place.ReadTable(table.data(), table.size())) q7bench::SetupFailed("the quay's settings");
    if (w->place.GetBackgroundObjectCount() != size_t(kObjects) || w->place.GetLensFlares().size() != size_t(kFlares))
      q7bench::SetupFailed("the settings' objects and flares");

    CreateInputAndCameraManagers();
    w->root = new KtTask(static_cast<KtTask*>(nullptr), "TaskRoot");
    CreateCameraTasks(*w->root);
    CreateWorldManagers();
    LensFlareManager::GetInstance()->SetLinks(&w->flare_links);
    BgModel* stage = BgModel::GetInstance();
    for (int32_t n = 0; n < kObjects; ++n) {
      BgModelStageObject* object = stage->CreateStageObject(n);
      if (object == nullptr) q7bench::SetupFailed("a stage object");
      // Placed by its background-object row, as a loaded stage's object is.
      const StageBackgroundObject* row = w->place.GetSettings().GetBackgroundObjects().FindById(n);
      if (row == nullptr) q7bench::SetupFailed("a stage object's row");
      for (int i = 0; i < 3; ++i) object->position[i] = row->position[i];
      object->rotation[1] = row->yaw;
      object->scale[0] = row->scale[0];
      object->scale[1] = row->scale[1];
    }
    stage->SetVisible(true);
    LensFlareManager::GetInstance()->SetupFromStage(w->place.GetLensFlares());
    // Until the flares have faded in and every record has been handed over.
    for (int32_t frame = 0; frame < 240; ++frame) {
      w->LogicStep();
      w->WindowStep();
    }
    const LensFlareManager* flares = LensFlareManager::GetInstance();
    if (flares->GetCount() != kFlares) q7bench::SetupFailed("the flares are not all up");
    for (int32_t c = 0; c < 3; ++c) {
      if (CameraManager::GetInstance()->GetCamera(c) == nullptr || CameraTask::Get(c) == nullptr)
        q7bench::SetupFailed("cameras 0-2 and their tasks");
    }
    return w;
  }();
  return world;
}

template <typename Step>
void RunStep(benchmark::State& state, Step step) {
  World* w = TheWorld();
  const int64_t posts_before = w->Posts();
  const int64_t shows_before = w->flare_links.shows;
  double total = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step(*w);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double steps = double(state.iterations());
  state.counters["frame_share"] = total / steps / kFrameSeconds;
  state.counters["posts"] = double(w->Posts() - posts_before) / steps;
  state.counters["flare_shows"] = double(w->flare_links.shows - shows_before) / steps;
}

void BM_WorldLogicStep(benchmark::State& state) {
  RunStep(state, [](World& w) { w.LogicStep(); });
}
BENCHMARK(BM_WorldLogicStep)->Unit(benchmark::kMicrosecond);

void BM_WorldWindowStep(benchmark::State& state) {
  RunStep(state, [](World& w) { w.WindowStep(); });
}
BENCHMARK(BM_WorldWindowStep)->Unit(benchmark::kMicrosecond);

}  // namespace
