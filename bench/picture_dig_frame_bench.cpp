// One frame of the picture dig in play, on the null GPU: a 16 x 12 grid (192
// pieces, every one glowing and framed, a group removed and taken back every
// eight frames so colour transitions run), ten pictures placed behind it by
// the picture layer's own arrangement job on a low-class job worker (one
// pulsing, one flashing, one shaking now and then), and the status display
// (gauges with the voice falling every two seconds, the running timer) on
// flash slots that only count the calls. The logic frame runs on a thread of
// its own, as "MainThread" does, and posts the tasks' records through a queue
// that the window thread plays at its frame; each thread's part is measured on
// its own CPU clock.
//
// Counters: logic_ms and window_ms (means a frame), worst_ms (the slowest
// frame, both parts), frame_share (both parts over the 16.67 ms frame: goal
// at most 0.05), picture_draws (the pictures' quads a frame: 10 and the
// pulse's second image) and batched_draws. The set-up stops with an error when
// the pictures are not placed (a package refused, a picture without cells).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_runner.h"
#include "dig_bench_setup.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics_bench_scene.h"
#include "kernel/job_server.h"
#include "kernel/window_command_poster.h"
#include "resource/game_shader_set.h"
#include "support/threaded_poster.h"
#include "trial_minigames/dig_game_image.h"
#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/dig_piece_task.h"
#include "trial_minigames/imagination_status_hud.h"
#include "trial_minigames/imagination_table.h"
#include "writers/srd_texture_writer.h"

namespace {

constexpr int32_t kCols = 16, kRows = 12, kColours = 6, kPictures = 10;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint32_t kPictureSide = 64;
constexpr int32_t kSizes[kPictures] = {3, 3, 2, 2, 3, 2, 2, 3, 2, 2};

// The logic thread: runs one piece of work when asked and answers with the
// CPU seconds it took on that thread. The caller sleeps until it is done.
class LogicThread {
 public:
  LogicThread() : thread_([this] { _Loop(); }) {}
  ~LogicThread() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  double Run(std::function<void()> work) {
    std::unique_lock<std::mutex> hold(lock_);
    work_ = std::move(work);
    done_ = false;
    wake_.notify_all();
    wake_.wait(hold, [this] { return done_; });
    return seconds_;
  }

 private:
  void _Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return quit_ || work_ != nullptr; });
      if (quit_) return;
      std::function<void()> work = std::move(work_);
      work_ = nullptr;
      hold.unlock();
      const double start = q7bench::ThreadSeconds();
      work();
      const double seconds = q7bench::ThreadSeconds() - start;
      hold.lock();
      seconds_ = seconds;
      done_ = true;
      wake_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::function<void()> work_;
  bool done_ = false, quit_ = false;
  double seconds_ = 0.0;
  std::thread thread_;
};

// The picture packages, loaded at once: picture i is package "pic_i.KTC"
// holding one disc texture, whose texels it also keeps on the CPU.
class PictureHost final : public q7bench::DigBenchHost {
 public:
  PictureHost() : texels(q7bench::DigDiscPicture(kPictureSide)) {
    for (int32_t i = 0; i < kPictures; ++i) {
      SrdWriter writer;
      SrdTexture texture;
      std::string error;
      const std::string name = "pic_" + std::to_string(i);
      if (!BuildSrdTexture(name, texels.data(), kPictureSide, kPictureSide, SrdTextureEncoding::kRgba8, false,
                           &texture, &error) ||
          !AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images[i], &error))
        q7bench::SetupFailed("picture " + name + ": " + error);
      q7bench::LoadDigResourceFile(images[i], &files[i], "picture " + name);
    }
  }
  bool IsPackageLoaded(const char*) override { return true; }
  Kt2ResourceFile* GetPackageResource(const char* path, const char*) override {
    int32_t i = -1;
    if (std::sscanf(path, "minigame/imagination/pic_%d.KTC", &i) != 1 || i < 0 || i >= kPictures) return nullptr;
    return &files[i];
  }
  const uint8_t* GetTexels(Kt2ResourceFile*, uint32_t* width, uint32_t* height) override {
    *width = *height = kPictureSide;
    return texels.data();
  }

  std::vector<uint8_t> texels;
  SrdImages images[kPictures];  // what `files` read
  Kt2ResourceFile files[kPictures];
};

// The status display's two players load at once; every call is counted.
class CountingFlash final : public FlashSlots {
 public:
  int32_t LoadFromMemory(const void*, size_t, Kt2ResourceFile*, const void*, size_t, const char*, int32_t) override {
    return next++;
  }
  bool IsLoaded(int32_t) const override { return true; }
  bool IsFailed(int32_t) const override { return false; }
  int32_t GotoLabel(int32_t, uint32_t, int32_t) override { return int32_t(++calls); }
  void SetChildVisible(int32_t, const char*, int32_t) override { ++calls; }
  void SetChildPosition(int32_t, const char*, float, float) override { ++calls; }
  void SetChildTextureItem(int32_t, const char*, int32_t, int32_t) override { ++calls; }
  int32_t next = 0;
  int64_t calls = 0;
};

std::string PictureTableText() {
  std::string text = "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n";
  for (int32_t i = 0; i < kPictures; ++i)
    text += "pic_" + std::to_string(i) + "\t" + std::to_string(kSizes[i]) + "\t" + (i == 4 ? "100" : "0") + "\t\n";
  return text;
}

void BM_PictureDigFrame(benchmark::State& state) {
  q7bench::GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kNull, 1920, 1080, 32 << 20, &error)) return state.SkipWithError(error);
  if (!CreateBuiltinVertexDeclarations()) q7bench::SetupFailed("the built-in vertex declarations");
  CreateGameShaderSet();
  KtJobServerParameters parameters;
  parameters.threads_per_class = 1;
  KtJobServer jobs(&parameters);
  jobs.CreateCpuThreads();
  q7test::ThreadedPoster poster;
  KtSetWindowCommandPoster(&poster);
  {
    q7bench::DigPieceData pieces;
    PictureHost host;
    CountingFlash hud_flash;
    q7bench::NoDigFlash effects;
    std::vector<uint8_t> table_bytes;
    std::string text_error;
    DigGameImageTable table;
    if (!DatBuildFromText(PictureTableText(), &table_bytes, &text_error) ||
        !table.Load(table_bytes.data(), table_bytes.size()))
      q7bench::SetupFailed("the picture table: " + text_error);

    LogicThread logic_thread;
    auto pannel = std::make_unique<DigGamePannel>(host, effects);
    auto image = std::make_unique<DigGameImage>(host);
    ImaginationStatusHud hud;
    ImaginationGauges gauges{10000, 10000, 6000, 10000, 1, 1};

    // Set-up as the game does it: the grid's colouring and the pictures'
    // placement on the low-class worker, the logic thread polling them while
    // the window thread makes their tasks; each side given 4 ms a round.
    bool ready = false;
    for (int32_t round = 0; round < 2500 && !ready; ++round) {
      logic_thread.Run([&] {
        if (round == 0) {
          if (!pannel->Setup(kCols, kRows, kColours, {})) return;
          image->Setup(kCols, kRows, "imagination", table.FirstRow(), "US");
          hud.LoadGauge(hud_flash, nullptr, 0, nullptr);
          hud.LoadTime(hud_flash, nullptr, 0, nullptr);
          hud.Setup(30 * 60);
        }
        pannel->Step();
        image->Step();
        hud.Step(hud_flash);
        ready = pannel->IsIdle() && image->IsIdle() && hud.IsIdle() && round > 0;
      });
      poster.RunAll();
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    if (!ready) q7bench::SetupFailed("the grid or the pictures were never ready (10 s)");
    if (image->GetCount() != kPictures || image->GetFailedCount() != 0)
      q7bench::SetupFailed("the pictures were not all listed and loaded: " + std::to_string(image->GetCount()) +
                           " listed, " + std::to_string(image->GetFailedCount()) + " failed");
    int32_t cells[kPictures] = {};
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c)
        if (const int32_t p = image->PictureAt(c, r); p >= 0 && p < kPictures) ++cells[p];
    for (int32_t i = 0; i < kPictures; ++i)
      if (cells[i] == 0) q7bench::SetupFailed("picture " + std::to_string(i) + " was not placed on the grid");

    logic_thread.Run([&] {
      // Vertical pairs: every piece can be removed, so every piece glows and is framed.
      for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kCols; ++c) pannel->PieceAt(c, r)->colour = (c + r / 2) % kColours;
      pannel->Start(&pieces.textures, pieces.colours.data(), pieces.colours.size(), 1);
      image->Show();
      image->SetState(2, kDigImagePulse);
      image->SetState(5, kDigImageFlash);
      hud.Show(hud_flash, 90 * 60, gauges);
      hud.TimerIn(hud_flash);
      pannel->Step();
      image->Step();
    });
    poster.RunAll();
    DigGameDraw* draw = pannel->GetDrawTask();
    DigGameImageTask* pictures = image->GetTask();
    if (draw == nullptr || pictures == nullptr) q7bench::SetupFailed("no draw task for the grid or the pictures");

    int64_t frame = 0;
    uint32_t time_left = 90 * 60;
    auto logic = [&] {
      if (frame % 8 == 0) {
        pannel->Remove(5, 4);
      } else if (frame % 8 == 4) {
        pannel->Undo();
      }
      if (frame % 45 == 0) image->Shake(7);
      if (frame % 120 == 0) gauges.voice = gauges.voice > 1000 ? gauges.voice - 500 : 10000;
      pannel->MarkRemovable();
      pannel->Update(float(kFrameSeconds));
      pannel->Step();
      image->Update(float(kFrameSeconds));
      image->Step();
      time_left = time_left > 0 ? time_left - 1 : 90 * 60;
      hud.SetTime(hud_flash, time_left);
      hud.Update(hud_flash, gauges);
      hud.Step(hud_flash);
      ++frame;
    };
    auto window = [&]() -> double {
      const double start = q7bench::ThreadSeconds();
      poster.RunAll();
      KtEnv& env = scene.BeginScreenFrame(1920, 1080, 0.0f, 0.0f, 0.0f);
      host.place = {&env, env.GetPassNode(kKtPassRender), nullptr, nullptr};
      pictures->PrePhase3();
      q7bench::RunDigDrawPhases(draw);
      double submit = 0.0;
      scene.EndScreenFrame(q7bench::WallSeconds(), &submit);
      return scene.submitted_thread_seconds - start;
    };
    for (int32_t i = 0; i < q7bench::GraphicsBenchScene::kWarmUpFrames; ++i) {
      logic_thread.Run(logic);
      window();
    }
    if (pictures->GetLastDraws() < kPictures) q7bench::SetupFailed("the pictures were not drawn");
    if (draw->GetBatchedDraws() < DigGameDraw::kColourBuffers + 1)
      q7bench::SetupFailed("the tiles and glows were not drawn");

    double logic_total = 0.0, window_total = 0.0, worst = 0.0;
    int32_t picture_draws = 0, batched = 0;
    const int64_t calls_before = hud_flash.calls;
    for (auto _ : state) {
      const double logic_seconds = logic_thread.Run(logic);
      const double window_seconds = window();
      state.SetIterationTime(logic_seconds + window_seconds);
      logic_total += logic_seconds;
      window_total += window_seconds;
      worst = std::max(worst, logic_seconds + window_seconds);
      picture_draws = std::max(picture_draws, pictures->GetLastDraws());
      batched = std::max(batched, draw->GetBatchedDraws());
    }
    const double frames = double(state.iterations());
    state.counters["logic_ms"] = logic_total / frames * 1e3;
    state.counters["window_ms"] = window_total / frames * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["frame_share"] = (logic_total + window_total) / frames / kFrameSeconds;
    state.counters["picture_draws"] = picture_draws;
    state.counters["batched_draws"] = batched;
    state.counters["hud_calls"] = double(hud_flash.calls - calls_before) / frames;

    // Down as the game takes it down: the tasks' kills played by the window side.
    logic_thread.Run([&] {
      image->Finish();
      pannel->Finish();
      hud.Release();
    });
    for (int32_t round = 0; round < 2500; ++round) {
      poster.RunAll();
      bool idle = false;
      logic_thread.Run([&] {
        pannel->Step();
        image->Step();
        hud.Step(hud_flash);
        idle = pannel->IsIdle() && image->IsIdle() && hud.IsIdle();
      });
      if (idle) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    logic_thread.Run([&] {
      image.reset();
      pannel.reset();
    });
    poster.RunAll();
  }
  KtSetWindowCommandPoster(nullptr);
  ReleaseGameShaderSet();
  ReleaseBuiltinVertexDeclarations();
}
BENCHMARK(BM_PictureDigFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
