// The trial controller's logic frame in a running debate: the nonstop
// debate (five statements of chapter 1's shape read from a built file, an
// effect slot shown and following its speaker, the voice-speed sync, the
// statement player) and the three-lane panic debate whose split views tween
// every frame (a new layout every 10 frames over 10 frames). The runner
// always runs and reports nothing; the flash and HUD do nothing, so the
// controller's own work is timed.
//
// Counters: frame_share, the controller frame over a 16.67 ms frame (goals:
// nonstop under 0.03, panic under 0.04); vs_area_copy, its time over one
// copy of the nonstop data area timed in the same iteration.
//
// BM_NonstopFrameWithHudAndRunner times the whole logic frame of a running
// nonstop debate: the game's runner stepping the real NonstopDebate (aim
// cursor, board, speed and timer), the controller with its statement
// player, and the trial HUD with all its screens (conversation window,
// status HUD, cylinder and wheel, debate HUD) over flash slots that load
// at once; the statements' sprites draw nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "media/pad_input_manager.h"
#include "trial/game_trial_debate_runner.h"
#include "trial/nonstop_debate_court.h"
#include "trial/trial_controller.h"
#include "trial/trial_sound_calls.h"
#include "trial_hud/trial_hud.h"
#include "writers/debate_file_writer.h"
#include "support/debate_entry_packages.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

class AlwaysRunning final : public TrialDebateRunner {
 public:
  bool IsReady(int32_t) override { return true; }
  bool IsRunning(int32_t) override { return true; }
  int32_t GetAimLane() override { return aim; }
  int32_t aim = 0;
};

class ModelWorld final : public TrialEffectWorld {
 public:
  bool GetSpeakerModel(int32_t, float* anchor, float* rotation) override {
    anchor[0] = 1.0f, anchor[1] = 1.5f, anchor[2] = -2.0f;
    rotation[0] = 0.0f, rotation[1] = 30.0f, rotation[2] = 0.0f;
    return true;
  }
};

// Slots that load at once; their plays end or run for ever.
class LoadedFlash final : public FlashSlots {
 public:
  int32_t Load(const char*, int32_t, int32_t) override { return next++; }
  bool IsLoaded(int32_t) const override { return true; }
  bool IsFailed(int32_t) const override { return false; }
  bool IsPlayEnd(int32_t) const override { return plays_end; }
  int32_t next = 0;
  bool plays_end = false;
};

class ThreeViewStory final : public TrialPhaseStory {
 public:
  int32_t GetSplitCount() override { return 3; }
};

std::vector<uint8_t> Build(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!DebateBuildFromText(text, &bytes, &error)) q7bench::SetupFailed("debate file: " + error);
  return bytes;
}

std::string StatementsText(const char* kind) {
  std::string text = std::string("kind ") + kind + "\nheader\n  time_limit 180\n";
  for (int32_t i = 0; i < 5; ++i) {
    text += "statement\n  position " + std::to_string(i % 2) + "\n  text_index " + std::to_string(i) +
            "\n  effect_slot " + (i == 1 ? "0" : "-1") + "\n  answer_bullet -1\n  speaker " +
            std::to_string(3 + i % 2) + "\n  duration 0.5\n";
  }
  return text + "cutins\n";
}

struct Rig {
  AlwaysRunning runner;
  ModelWorld world;
  LoadedFlash flash;
  ThreeViewStory story;
  TrialSplitViewCameras cameras;
  q7test::DebateEntryPackages packages;
  std::unique_ptr<TrialController> trial = std::make_unique<TrialController>();
  TrialDebateArea copy;

  Rig(const char* kind, int32_t request, int32_t running_state) {
    packages.statements = Build(StatementsText(kind));
    std::string types = "kind type\nslot\n  names \"t_fx_a\" \"t_fx_b\" \"non\"\n";
    for (int32_t i = 1; i < 32; ++i) types += "slot\n  names \"non\" \"non\" \"non\"\n";
    packages.types = Build(types + "table\n");
    trial->SetDebateRunner(runner);
    trial->SetEffectWorld(world);
    trial->SetFlash(flash);
    trial->SetSplitViewCameras(cameras);
    if (request == 5) trial->SetPhaseStory(story);
    trial->SetDebatePackages(packages);
    const int32_t kind_number = request == 5 ? 1 : 0;
    int32_t loaded = 0;
    for (int32_t i = 0; i < 4 && loaded == 0; ++i) loaded = trial->LoadDebateData(kind_number, 1, 0, 1, 1);
    if (loaded != 1) q7bench::SetupFailed("the debate data did not load");
    trial->request = request;
    trial->debate_state = 4;
    for (int32_t i = 0; i < 40 && trial->phase != running_state; ++i) trial->Frame();
    if (trial->phase != running_state) q7bench::SetupFailed("the debate did not reach its running state");
  }
  // The lists stop at their ends: start them over so every frame walks statements.
  void Rewind() {
    if (trial->NonstopArea().cursor >= trial->NonstopArea().count) trial->NonstopArea().ResetStatements();
    for (int32_t lane = 0; lane < TrialController::kPanicLanes; ++lane) {
      TrialDebateArea& a = trial->PanicLane(lane);
      if (a.cursor >= a.count) a.ResetStatements();
    }
  }
};

void TimeFrames(benchmark::State& state, Rig& rig, bool tween) {
  double frame_seconds = 0.0, copy_seconds = 0.0;
  int64_t frame = 0;
  for (auto _ : state) {
    rig.Rewind();
    const auto start = std::chrono::steady_clock::now();
    if (tween && frame % 10 == 0) {
      const float x = static_cast<float>((frame / 10) % 5) * 60.0f - 120.0f;
      rig.trial->SetSplitView({x, 0.0f}, 8.0f, 20.0f, 10, 24.0f, 24.0f, 1, x * 0.5f, 0.0f);
    }
    rig.trial->Frame();
    const auto middle = std::chrono::steady_clock::now();
    std::memcpy(static_cast<void*>(&rig.copy), &rig.trial->NonstopArea(), sizeof rig.copy);
    benchmark::DoNotOptimize(&rig.copy);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    frame_seconds += seconds;
    copy_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(seconds);
    ++frame;
  }
  state.counters["frame_share"] = frame_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["vs_area_copy"] = frame_seconds / copy_seconds;
}

void BM_NonstopControllerFrame(benchmark::State& state) {
  Rig rig("nonstop", 1, 21);
  TimeFrames(state, rig, false);
  if (rig.trial->phase != 21) q7bench::SetupFailed("the nonstop debate left its running state");
}
BENCHMARK(BM_NonstopControllerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PanicControllerFrameWithSplitTween(benchmark::State& state) {
  Rig rig("panic", 5, 40);
  TimeFrames(state, rig, true);
  if (rig.trial->phase != 40) q7bench::SetupFailed("the panic debate left its running state");
}
BENCHMARK(BM_PanicControllerFrameWithSplitTween)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A story whose packages are there and which holds two truth bullets.
class TwoBulletStory final : public TrialHudStory {
 public:
  bool IsPackageLoaded(const char*) const override { return true; }
  int32_t HeldBulletCount() const override { return 2; }
  int32_t HeldBullet(int32_t i) const override { return i + 1; }
  int32_t DebateBulletCount() const override { return 2; }
  int32_t DebateBullet(int32_t i) const override { return i + 1; }
  int32_t DebateKind() const override { return 0; }
};

struct FullRig {
  PadInputManager input;
  LoadedFlash flash;  // with its plays ended, the screens walk their whole flows
  TwoBulletStory story;
  TrialHud hud{flash, story};
  TrialSoundCalls sounds;
  DebateStatementSprites sprites;
  q7test::DebateEntryPackages packages;
  TrialController trial;
  GameTrialDebateRunner runner{trial, {input, hud, trial, sounds, NoNonstopDebateCourt(), sprites,
                                       DefaultDebateBoardHost()}};

  FullRig() {
    flash.plays_end = true;
    packages.statements = Build(StatementsText("nonstop"));
    std::string types = "kind type\n";
    for (int32_t i = 0; i < 32; ++i) types += "slot\n  names \"non\" \"non\" \"non\"\n";
    packages.types = Build(types + "table\n");
    trial.SetDebateRunner(runner);
    trial.SetHudLink(hud);
    trial.SetFlash(flash);
    trial.SetDebatePackages(packages);
    TrialStatementTable* table = trial.GetStatementTable(0, 0);
    if (table == nullptr) q7bench::SetupFailed("no statement table");
    table->count = 5;
    for (int32_t i = 0; i < 5; ++i) {
      TrialStatement& s = table->statements[i];
      std::memset(&s, 0, sizeof s);
      const char16_t line[] = u"The lantern burned all night long";
      for (int32_t k = 0; line[k] != 0; ++k) {
        s.text[k] = line[k];
        s.colour[k] = 24;
        s.size[k] = 1.0f;
      }
    }
    int32_t loaded = 0;
    for (int32_t i = 0; i < 4 && loaded == 0; ++i) loaded = trial.LoadDebateData(0, 1, 0, 1, 1);
    if (loaded != 1) q7bench::SetupFailed("the debate data did not load");
    trial.request = 1;
    trial.debate_state = 4;
    for (int32_t i = 0; i < 400 && !(trial.phase == 21 && runner.IsRunning(TrialDebateRunner::kNonstop)); ++i) Frame();
    if (trial.phase != 21 || !runner.IsRunning(TrialDebateRunner::kNonstop))
      q7bench::SetupFailed("the nonstop debate did not reach its play");
  }
  void Frame() {
    runner.Update();
    trial.Frame();
    hud.Update();
  }
};

void BM_NonstopFrameWithHudAndRunner(benchmark::State& state) {
  FullRig rig;
  double frame_seconds = 0.0, copy_seconds = 0.0;
  TrialDebateArea copy;
  for (auto _ : state) {
    // The time never runs out; a loop that ended unrefuted goes round again
    // as the story's branch would send it (its end taken, phase 24).
    TrialDebateArea& area = rig.trial.NonstopArea();
    rig.runner.Nonstop().speed.timeLeft = 1000.0f;
    if (rig.trial.phase == 22) {
      rig.trial.TakeWorkEnd(nullptr);
      rig.trial.phase = 24;
    }
    const auto start = std::chrono::steady_clock::now();
    rig.Frame();
    const auto middle = std::chrono::steady_clock::now();
    std::memcpy(static_cast<void*>(&copy), &area, sizeof copy);
    benchmark::DoNotOptimize(&copy);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    frame_seconds += seconds;
    copy_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(seconds);
  }
  if (rig.trial.phase < 21 || rig.trial.phase > 24) q7bench::SetupFailed("the nonstop debate ended");
  state.counters["frame_share"] = frame_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["vs_area_copy"] = frame_seconds / copy_seconds;
}
BENCHMARK(BM_NonstopFrameWithHudAndRunner)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
