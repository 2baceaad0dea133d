// One logic frame of the argument battle in play: the sample stage's tables
// and charts, every beat a note (taps, holds and mashes in turn, a faster
// chart so that many notes are live at once), a player who presses each note
// at its impact, and the status rules; the screen and the notes draw nothing
// (null views). 3600 frames: a minute of play.
//
// Counters: frame_share, the mean frame over a 16.67 ms frame (goal: at most
// 0.001); worst_share, the slowest frame over 16.67 ms; notes, the notes
// spawned in the minute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "trial_minigames/theory_arming_game.h"
#include "writers/dat_writer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::string ReadSample(const std::string& name) {
  std::ifstream in(std::string(Q7_CONTENT_DIR) + "/minigame/theory_arming/theory_arming_param/" + name + ".tsv");
  if (!in) q7bench::SetupFailed("no sample table " + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A chart of 16 beats at 240 BPM, every beat a note: tap, hold, mash, tap ...
std::string BusyChart() {
  std::string text = ReadSample("chart_level1_a");
  text.resize(text.find('\n') + 1);
  for (int32_t beat = 0; beat < 16; ++beat) {
    const int32_t kind = beat % 3;
    char row[512];
    std::snprintf(
        row, sizeof(row),
        "BPM%03d\t%s\t240\t4\t%d\t4\t%s\t-1\t400\t300\t0.5\t1.0\t-10.0\t0.0\t0.8\t1.0\t0.8\t1.0\t0.8\t1.0\t"
        "0.8\t1.0\t0.8\t1.0\t0.8\t1.0\t60\tword_tide\tword_tide\tword_tide\tword_tide\tword_tide\tword_tide\n",
        beat, beat == 0 ? "bgm_trial" : "", kind,
        kind == 1   ? "10.0"
        : kind == 2 ? "2.5"
                    : "0.0");
    text += row;
  }
  return text;
}

class BenchHost final : public TheoryArmingHost {
 public:
  BenchHost() {
    for (const char* file :
         {"theory_base", "theory_word", "theory_stage", "theory_move_pattern", "theory_move_pattern_ep6",
          "theory_panel_ep6", "theory_chain_common_ep6", "theory_chain_ep6", "theory_chain_anm_in_ep6",
          "theory_chain_anm_in_end_ep6", "theory_chain_anm_normal_ep6", "theory_chain_anm_break_ep6",
          "theory_chain_anm_final_ep6", "theory_enemy_effect_ep6"}) {
      Build(file, ReadSample(file));
    }
    for (const char* chart : {"chart_level1_a", "chart_level1_b", "chart_level2"}) Build(chart, BusyChart());
  }
  void Build(const std::string& name, const std::string& text) {
    std::string error;
    if (!DatBuildFromText(text, &images[name + ".dat"], &error)) q7bench::SetupFailed(name + ": " + error);
  }
  bool IsPackageLoaded(const char*) override { return true; }
  bool IsPackageFailed(const char*) override { return false; }
  const void* GetPackageFile(const char*, const char* name, size_t* size) override {
    auto it = images.find(name);
    *size = it != images.end() ? it->second.size() : 0;
    return it != images.end() ? it->second.data() : nullptr;
  }
  int32_t GetSecondDifficulty() override { return 1; }
  // A voice and a clock that last the minute whatever the player misses.
  int32_t GetVoice() override { return 30000; }
  int32_t GetVoiceMax() override { return 30000; }
  int32_t GetConcentrationMax() override { return 10000; }
  TheoryArmingPad GetPad() override { return press; }

  std::map<std::string, std::vector<uint8_t>> images;
  TheoryArmingPad press;
};

// The oldest live note pressed at its impact, a hold released at its target, a mash pressed.
TheoryArmingPad PerfectPress(const TheoryArmingMusic& music) {
  TheoryArmingPad pad;
  int32_t target = -1;
  for (int32_t i = 0; i < TheoryArmingMusic::kSlots; ++i) {
    const TheoryArmingMusic::Slot& s = music.GetSlot(i);
    if (s.active == 0 || s.judged != 0) continue;
    if (target < 0 || s.order < music.GetSlot(target).order) target = i;
  }
  if (target < 0) return pad;
  const TheoryArmingMusic::Slot& s = music.GetSlot(target);
  const uint32_t bit = 1u << s.button;
  if (s.kind == TheoryArmingMusic::kMash) {
    pad.pressed = bit;
  } else if (s.holding != 0) {
    if (static_cast<int32_t>(s.held) == s.hold_target) pad.released = bit;
  } else if (static_cast<int32_t>(s.lifetime - s.elapsed) == 20) {
    pad.pressed = bit;
  }
  return pad;
}

void BM_TheoryArmingFrame(benchmark::State& state) {
  BenchHost host;
  // The opponent's HP and the clock made to last the minute.
  std::string stage = ReadSample("theory_stage");
  const std::string from = "theory_stage1\t0\t90\t300\t300\t";
  const size_t at = stage.find(from);
  if (at == std::string::npos) q7bench::SetupFailed("the sample stage row changed");
  stage.replace(at, from.size(), "theory_stage1\t0\t600\t60000\t60000\t");
  host.Build("theory_stage", stage);
  TheoryArmingGame game(host);
  game.SetStageLabel("theory_stage1");
  for (int32_t frame = 0; frame < 100 && game.GetStepState() != 11; ++frame) game.Step();
  if (game.GetStepState() != 11) q7bench::SetupFailed(std::string("the battle did not start: ") + game.GetError());
  double total = 0.0, worst = 0.0;
  for (auto _ : state) {
    host.press = PerfectPress(game.GetMusic());
    const auto start = std::chrono::steady_clock::now();
    const int32_t step = game.Step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (step != TheoryArmingGame::kRunning) q7bench::SetupFailed("the battle ended in the minute");
    state.SetIterationTime(seconds);
    total += seconds;
    worst = std::max(worst, seconds);
  }
  state.counters["frame_share"] = total / double(state.iterations()) / kFrameSeconds;
  state.counters["worst_share"] = worst / kFrameSeconds;
  state.counters["notes"] = game.GetMusic().GetSpawnCount();
}
BENCHMARK(BM_TheoryArmingFrame)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
