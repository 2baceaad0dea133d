// The trial HUD's logic frame in a running nonstop debate: the facade with
// every screen (conversation window revealing a line, status HUD with its
// timer, the cylinder with five bullets open for input and its wheel, the
// debate HUD with all of the nonstop debate's elements loaded, the choice
// prompt and retry window idle), stepped once a frame with the calls the
// debate makes each frame (timer, pointer, an effect now and then). No
// runner or controller runs; the flash slots load at once and only count
// the calls, so the HUD's own work is timed.
//
// Counters: frame_share, the HUD frame over a 16.67 ms frame; vs_calls, its
// time over the same number of flash calls made bare on the same slots,
// timed in the same iteration (what the HUD adds to the calls it makes);
// flash_calls, the calls a frame makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bench_runner.h"
#include "flash/flash_slots.h"
#include "trial_hud/trial_hud.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Loads at once; counts what the screens ask of it.
class CountingFlash final : public FlashSlots {
 public:
  int32_t Load(const char*, int32_t, int32_t) override { return Count(next++); }
  int32_t CreateInstance(int32_t, const char*, int32_t) override { return Count(next++); }
  bool IsLoaded(int32_t) const override { return true; }
  bool IsFailed(int32_t) const override { return false; }
  int32_t GotoLabelName(int32_t, const char*, int32_t) override { return Count(1); }
  int32_t GotoLabel(int32_t, uint32_t, int32_t) override { return Count(1); }
  void SetPosition(int32_t, float, float) override { Count(0); }
  void SetRotation(int32_t, float) override { Count(0); }
  void SetAlpha(int32_t, float) override { Count(0); }
  void SetActive(int32_t, int32_t) override { Count(0); }
  void SetVisible(int32_t, int32_t) override { Count(0); }
  void SetDictionaryText(int32_t, uint32_t, const char16_t*) override { Count(0); }
  void SetChildVisible(int32_t, const char*, int32_t) override { Count(0); }
  void SetChildColor4(int32_t, const char*, float, float, float, float) override { Count(0); }
  void SetChildPosition(int32_t, const char*, float, float) override { Count(0); }
  void SetChildTextureByName(int32_t, const char*, const char*) override { Count(0); }
  void SetChildTextureItem(int32_t, const char*, int32_t, int32_t) override { Count(0); }
  int32_t Count(int32_t value) {
    ++calls;
    return value;
  }
  int32_t next = 0;
  int64_t calls = 0;
};

// A nonstop debate with five bullets, a line to reveal and the player aiming.
class DebateStory final : public TrialHudStory {
 public:
  int32_t DebateKind() const override { return 0; }
  int32_t DebateBulletCount() const override { return 5; }
  int32_t DebateBullet(int32_t i) const override { return 10 + i; }
  bool IsPackageLoaded(const char*) const override { return true; }
  const char16_t* Text(const char*, int32_t) const override { return u"The lantern was lit after midnight."; }
  int32_t WindowLayout() const override { return 0; }
};

struct Rig {
  CountingFlash flash;
  DebateStory story;
  std::unique_ptr<TrialHud> hud = std::make_unique<TrialHud>(flash, story);
  const char16_t* line = u"Nobody crossed the courtyard after the bell, so the lantern must have been lit before.";

  Rig() {
    hud->DebateControl(0);
    hud->ShowStatus(1);
    hud->ShowTimer(180 * 60);
    hud->SetCylinderMode(0);
    hud->CylinderCommand(0);
    Frames(10);
    hud->CylinderCommand(1);
    Frames(400);  // the loading effect and the bullets' fly-in
    hud->CylinderCommand(2);
    Frames(15);
    if (hud->Cylinder().GetPhase() != 15) q7bench::SetupFailed("the cylinder did not open for input");
    if (hud->IsDebateHudReady() == 0) q7bench::SetupFailed("the debate HUD did not load");
    hud->SetConversationText(line, 1.0f);
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) hud->Update();
  }
};

void BM_TrialHudNonstopFrame(benchmark::State& state) {
  Rig rig;
  double hud_seconds = 0.0, bare_seconds = 0.0;
  int64_t frame = 0, hud_calls = 0;
  const float at[2] = {960.0f, 540.0f};
  for (auto _ : state) {
    const int64_t before = rig.flash.calls;
    const auto start = std::chrono::steady_clock::now();
    rig.hud->SetTimerValue(static_cast<int32_t>(180 * 60 - frame % 10000));
    rig.hud->SetPointer(0, static_cast<float>(frame % 360));
    if (frame % 30 == 0) rig.hud->PlayDebateEffect(2, at, static_cast<int32_t>(frame / 30 % 3));
    if (frame % 240 == 0) rig.hud->SetConversationText(rig.line, 1.0f);
    rig.hud->Update();
    const auto middle = std::chrono::steady_clock::now();
    const int64_t calls = rig.flash.calls - before;
    FlashSlots* slots = &rig.flash;
    benchmark::DoNotOptimize(slots);
    for (int64_t i = 0; i < calls; ++i) slots->SetAlpha(static_cast<int32_t>(i), 1.0f);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    hud_seconds += seconds;
    bare_seconds += std::chrono::duration<double>(end - middle).count();
    hud_calls += calls;
    state.SetIterationTime(seconds);
    ++frame;
  }
  if (hud_calls == 0) q7bench::SetupFailed("the HUD made no flash calls");
  state.counters["frame_share"] = hud_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["vs_calls"] = hud_seconds / bare_seconds;
  state.counters["flash_calls"] = double(hud_calls) / double(state.iterations());
}
BENCHMARK(BM_TrialHudNonstopFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
