// The time from a script reference to its first executed command, on the
// sample game's data (build/<preset>/data/WIN: the archives bound as the game
// binds them in English, the resident data loaded, the label tables bound from
// it), through the story's own path: a reference handed to the script manager,
// then one WrdScriptManager::Step a logic frame until the interpreter traces
// its first command (the clock stops in the trace sink, at that line).
//
// - Loaded_Call: the script's two packages and the story data are loaded and
//   held by a run; CallScript("chap0/prologue_top", "lab_Top", 0) on it.
// - Loaded_TemporaryRun: StartTemporaryRun on the same reference while its
//   two packages are loaded and requested (held by the benchmark, standing in
//   for whatever loaded them).
// - Archives: StartTemporaryRun with nothing of the story in memory: the
//   previous iteration's run is stopped (StopRun) and the package manager
//   stepped until its records of the group's packages and the story data are
//   gone, so that every iteration reads both packages from the archives again
//   (the operating system's page cache stays warm, as in a game that has run
//   for a while).
//
// A frame is one call of the story's frame wait (WrdScriptManager::
// SetFrameWait): the story loop waits, then steps (as RunStory does), and
// UnloadScripts, which StartTemporaryRun calls, waits one frame of its own.
// In the game that wait is WaitNextFrame, a pacing sleep to the next 1/60 s,
// while the window thread steps the package manager once and the file
// server's load chain twice a frame. The timed runs install a wait that does
// only those steps and never sleeps, so "ms" (and the time column) is the
// work. "frames" is what the game takes: counted in a few runs before the
// timed ones whose wait also sleeps to the end of a 1/60 s frame, as
// WaitNextFrame does ("ms_60fps" is their time). At 60 frames a second the
// game adds frames * 16.7 ms to "ms": the work is far below a frame, so the
// start takes frames * 16.7 ms there. "work_frames" counts the waits of the
// timed runs: without the sleep, frames that only wait for the file server's
// load thread are counted too.
//
// The data directory: Q7_SAMPLE_DATA (the data/WIN folder), else the sample
// game of this build tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "kernel/job_server.h"
#include "platform/thread.h"
#include "save/save_data.h"
#include "script_vm/wrd_interpreter.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_state_reset.h"
#include "shell/language_selection.h"
#include "shell/partition_table_file.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kReference = "chap0/prologue_top";
constexpr const char* kLabel = "lab_Top";
constexpr double kFrameMs = 1000.0 / 60.0;
// A start that has not run its first command after this many frames has
// failed (a load that never ends); the benchmark reports it.
constexpr int32_t kMaxFrames = 20000;

// ---------------------------------------------------------------- frames

bool g_paced = false;
int32_t g_frames = 0;
Clock::time_point g_frame_start;

// What a frame must step for loads to go on: the window thread's package
// manager step and its two passes of the file server's load chain.
void PumpLoads() {
  PackageManager::GetInstance()->Update();
  UpdateFileServer();
  UpdateFileServer();
}

// The story's frame wait during a measured start.
void FrameWait() {
  ++g_frames;
  PumpLoads();
  if (g_paced) {
    // The frame's pacing: sleep until the frame's end (a late wake only
    // lengthens this frame, as the game's carried fraction would absorb).
    const auto end = g_frame_start +
                     std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kFrameMs));
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now).count();
      platform::SleepMicroseconds(uint32_t(std::max<int64_t>(left, 1)));
    }
    g_frame_start = Clock::now();
  }
}

// Frames outside the measurement (set-up, letting go between iterations),
// with a short sleep so the load thread gets the core.
bool PumpUntil(bool (*done)(void*), void* context, int32_t max_frames = kMaxFrames) {
  for (int32_t i = 0; i < max_frames; ++i) {
    if (done(context)) return true;
    if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->Update();
    PumpLoads();
    platform::SleepMilliseconds(1);
  }
  return done(context);
}

// ---------------------------------------------------------------- the first command

class FirstCommand final : public WrdTraceSink {
 public:
  void Arm() {
    seen_ = false;
    line_.clear();
  }
  void TraceCommand(uint16_t position, const char* line) override {
    if (seen_) return;
    at_ = Clock::now();
    seen_ = true;
    char text[16];
    std::snprintf(text, sizeof(text), "%04X ", position);
    line_ = std::string(text) + line;
  }
  bool seen() const { return seen_; }
  Clock::time_point at() const { return at_; }
  const std::string& line() const { return line_; }

 private:
  bool seen_ = false;
  Clock::time_point at_;
  std::string line_;
};

// ---------------------------------------------------------------- the engine

std::string DataDirectory() {
  if (const char* env = std::getenv("Q7_SAMPLE_DATA"); env != nullptr && *env != '\0') return env;
  return Q7_SAMPLE_DATA_DIR;
}

// The engine parts the story needs, made once for the process (the singletons
// live on, as in the game).
struct Engine {
  std::string error;
  std::string data;
  PartitionTableFile table;
  PartitionDescriptor partitions[kPartitionArchiveCount];
  KtFileServer* server = nullptr;
  WrdScriptManager* manager = nullptr;
  FirstCommand sink;
  char script_package[kWrdNameSize] = {};
  char text_package[kWrdNameSize] = {};

  Engine() {
    data = DataDirectory();
    if (KtJobServer::GetInstance() == nullptr) {
      KtJobServerParameters parameters;
      parameters.threads_per_class = 2;
      if (auto* jobs = new KtJobServer(&parameters)) jobs->CreateCpuThreads();
    }
    char text[512] = {};
    if (!LoadPartitionTable(data.c_str(), &table, text, sizeof text)) {
      error = "no sample data in " + data + ": " + text;
      return;
    }
    const int32_t count = MakeGamePartitions(table.records, table.count, "english", partitions);
    KtFileServerSettings settings;
    settings.host_root = data.c_str();
    settings.partitions = partitions;
    settings.partition_count = count;
    server = new KtFileServer(settings);
    WaitPartitions(-1);

    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    GameResidentManager* resident = GameResidentManager::Create();
    if (resident == nullptr) {
      error = "no resident manager";
      return;
    }
    resident->RequestResidentPackages();
    PumpUntil(
        [](void* r) {
          auto* m = static_cast<GameResidentManager*>(r);
          return m->IsResidentLoaded() || m->IsResidentFailed();
        },
        resident);
    if (!resident->IsResidentLoaded()) {
      error = std::string("the resident data did not load: ") + resident->GetFailedPackageName();
      return;
    }
    if (CreateSaveData() == nullptr) {
      error = "no save data";
      return;
    }
    SaveData::InitNewGame();
    manager = WrdScriptManager::Create();  // the label tables from the resident data
    if (manager == nullptr || manager->GetInterpreter() == nullptr) {
      error = "no script manager";
      return;
    }
    manager->SetTextLanguage(kTextLanguageUs);
    manager->GetInterpreter()->SetTraceSink(&sink);
    WrdScriptManager::SetFrameWait(&FrameWait);
    // The group's package names as script loading makes them: the folder
    // follows the state's format version.
    const int32_t group = WrdScriptManager::FindScriptGroup("chap0", 5);
    WrdScriptState fresh;
    WrdResetState(&fresh, 0);
    if (!WrdScriptManager::MakeGroupPackageNames(group, fresh.format_version, manager->GetLanguageWord(),
                                                 script_package, text_package)) {
      error = "no package names for chap0";
    }
  }

  bool GroupLoaded() const {
    PackageManager* packages = PackageManager::GetInstance();
    return packages->IsLoaded(script_package) && packages->IsLoaded(text_package);
  }
  // No record of the group's packages or the story data is left.
  bool StoryGone() const {
    PackageManager* packages = PackageManager::GetInstance();
    if (packages->GetState(script_package) >= 0 || packages->GetState(text_package) >= 0) return false;
    for (int32_t i = 0; i < WrdScriptManager::kWrdDataCount; ++i) {
      char name[kWrdNameSize];
      if (WrdScriptManager::MakeWrdDataPackageName(i, manager->GetLanguageWord(), name) != nullptr &&
          packages->GetState(name) >= 0)
        return false;
    }
    return true;
  }
  // Stops any run and waits until the story's packages are taken apart.
  bool LetGo() {
    manager->StopRun();
    return PumpUntil([](void* e) { return static_cast<Engine*>(e)->StoryGone(); }, this);
  }
};

Engine& GetEngine() {
  static Engine engine;
  return engine;
}

// ---------------------------------------------------------------- one start

struct Start {
  bool ok = false;
  double ms = 0;
  int32_t frames = 0;
  std::string failure;
};

// `begin` hands the reference to the manager; then the story loop (a frame
// wait, a step) runs until the first command has been traced.
template <typename Begin>
Start MeasureStart(Engine& engine, bool paced, Begin begin) {
  Start start;
  WrdScriptManager* manager = engine.manager;
  engine.sink.Arm();
  g_paced = paced;
  g_frames = 0;
  const Clock::time_point t0 = Clock::now();
  g_frame_start = t0;
  if (!begin()) {
    start.failure = std::string("the manager refused ") + kReference;
    return start;
  }
  while (!engine.sink.seen() && g_frames < kMaxFrames) {
    WrdScriptManager::WaitFrame();
    if (manager->Step() == 0 && !engine.sink.seen()) {
      start.failure = std::string("the run ended before its first command: ") + manager->GetLoadError();
      return start;
    }
  }
  g_paced = false;
  if (!engine.sink.seen()) {
    start.failure = "no command after " + std::to_string(kMaxFrames) + " frames";
    return start;
  }
  start.ok = true;
  start.ms = std::chrono::duration<double, std::milli>(engine.sink.at() - t0).count();
  start.frames = g_frames;
  return start;
}

// Runs `prepare` (untimed) and a start, `paced_runs` times paced and then once
// per benchmark iteration unpaced, and reports the counters.
template <typename Prepare, typename Begin>
void RunStarts(benchmark::State& state, Prepare prepare, Begin begin, int32_t paced_runs = 3) {
  Engine& engine = GetEngine();
  if (!engine.error.empty()) {
    state.SkipWithError(engine.error.c_str());
    return;
  }
  double paced_ms = 0;
  int32_t paced_frames = 0;
  for (int32_t i = 0; i < paced_runs; ++i) {
    std::string why;
    if (!prepare(&why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    const Start start = MeasureStart(engine, true, begin);
    if (!start.ok) {
      state.SkipWithError(start.failure.c_str());
      return;
    }
    paced_ms += start.ms;
    paced_frames = std::max(paced_frames, start.frames);
  }
  double ms = 0;
  int64_t frames = 0, runs = 0;
  for (auto _ : state) {
    std::string why;
    if (!prepare(&why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    const Start start = MeasureStart(engine, false, begin);
    if (!start.ok) {
      state.SkipWithError(start.failure.c_str());
      break;
    }
    state.SetIterationTime(start.ms / 1000.0);
    ms += start.ms;
    frames += start.frames;
    ++runs;
  }
  engine.LetGo();
  if (runs == 0) return;
  state.counters["ms"] = ms / double(runs);
  state.counters["frames"] = paced_frames;
  state.counters["ms_60fps"] = paced_runs > 0 ? paced_ms / paced_runs : 0;
  state.counters["work_frames"] = double(frames) / double(runs);
  state.SetLabel(engine.sink.line());
}

// ---------------------------------------------------------------- the cases

void BM_ScriptStart_Loaded_Call(benchmark::State& state) {
  Engine& engine = GetEngine();
  bool held = false;
  // A run whose group and story data are loaded: started once, its loads
  // stepped (without running the script) until everything is in.
  auto prepare = [&](std::string* why) {
    if (held) return true;
    if (!engine.error.empty() || !engine.LetGo()) {
      *why = "the story's packages were not let go";
      return false;
    }
    WrdScriptManager* m = engine.manager;
    if (!m->StartTemporaryRun(kReference, kLabel)) {
      *why = "StartTemporaryRun refused the reference";
      return false;
    }
    const bool loaded = PumpUntil(
        [](void* p) {
          auto* manager = static_cast<WrdScriptManager*>(p);
          const int32_t result = manager->UpdateLoad();
          if (result == WrdScriptManager::kLoadFailed) return true;
          for (uint8_t s : manager->Loader().wrd_data_state) {
            if (s != 5) return false;
          }
          return result == 0;
        },
        m);
    if (!loaded || m->HasLoadError()) {
      *why = std::string("the story did not load: ") + m->GetLoadError();
      return false;
    }
    held = true;
    return true;
  };
  RunStarts(state, prepare, [&] { return engine.manager->CallScript(kReference, kLabel, 0); });
}

void BM_ScriptStart_Loaded_TemporaryRun(benchmark::State& state) {
  Engine& engine = GetEngine();
  auto prepare = [&](std::string* why) {
    if (!engine.error.empty()) {
      *why = engine.error;
      return false;
    }
    engine.manager->StopRun();
    PackageManager* packages = PackageManager::GetInstance();
    packages->Request(engine.script_package, kMemoryScript);
    packages->Request(engine.text_package, kMemoryScript);
    if (!PumpUntil([](void* e) { return static_cast<Engine*>(e)->GroupLoaded(); }, &engine)) {
      *why = "the group's packages did not load";
      return false;
    }
    return true;
  };
  RunStarts(state, prepare, [&] { return engine.manager->StartTemporaryRun(kReference, kLabel); });
}

void BM_ScriptStart_Archives(benchmark::State& state) {
  Engine& engine = GetEngine();
  auto prepare = [&](std::string* why) {
    if (engine.error.empty() && engine.LetGo()) return true;
    *why = engine.error.empty() ? "the story's packages were not let go" : engine.error;
    return false;
  };
  RunStarts(state, prepare, [&] { return engine.manager->StartTemporaryRun(kReference, kLabel); });
}

BENCHMARK(BM_ScriptStart_Loaded_Call)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_ScriptStart_Loaded_TemporaryRun)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_ScriptStart_Archives)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
