#pragma once
// A scripted debate runner, a story and a HUD that record what the trial
// controller's debate phases ask of them, for the controller's tests.
#include <cstdint>
#include <string>
#include <vector>

#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

class ScriptedDebateRunner final : public TrialDebateRunner {
 public:
  void Start(int32_t runner, int32_t mode) override {
    started.push_back(runner * 10 + mode);
    running = true;
  }
  bool IsReady(int32_t) override { return ready; }
  int32_t Result(int32_t) override { return result; }
  bool IsRunning(int32_t) override { return running; }
  void End(int32_t) override { ended = true; }
  TrialRunnerRecord GetRecord(int32_t) override { return record; }
  float GetSpeed(int32_t) override { return speed; }
  void Present(int32_t lane, int32_t statement, int32_t) override { presented.push_back(lane * 100 + statement); }
  bool TakeBreakSignal() override {
    const bool signal = break_signal;
    break_signal = false;
    return signal;
  }
  int32_t GetFocusLane() override { return focus_lane; }
  void Advance(int32_t command) override { advances.push_back(command); }
  bool IsAdvanceDone() override { return advance_done; }
  float GetRemainingTime() override { return 0.0f; }
  void StartClimax() override { climax_started = true; }
  int32_t GetClimaxResult() override { return climax_result; }
  int32_t GetPairAnswer(int32_t pair) override {
    return pair >= 0 && pair < static_cast<int32_t>(answers.size()) ? answers[size_t(pair)] : -1;
  }
  void ResetPairs(int32_t) override { pairs_reset = true; }

  bool ready = true, running = true, ended = false, break_signal = false, advance_done = true;
  bool climax_started = false, pairs_reset = false;
  int32_t result = 0, focus_lane = -1, climax_result = 0;
  float speed = 1.0f;
  TrialRunnerRecord record;
  std::vector<int32_t> started, presented, advances, answers;
};

class RecordingPhaseStory final : public TrialPhaseStory {
 public:
  int32_t GetVoice() override { return voice; }
  void PlaySe(const char* cue) override { sounds.emplace_back(cue); }
  void PlayBgm(const char* name, int32_t id, float volume, int32_t frames) override {
    bgm = std::string(name) + " " + std::to_string(id) + " " + std::to_string(volume) + " " + std::to_string(frames);
  }
  int32_t GetSplitCount() override { return split; }
  void SetSplitCount(int32_t count) override { split = count; }
  bool IsFadeIdle() override { return fade_idle; }
  void FadeOut(float) override { ++fades; }
  int32_t GetLaneCameraPattern(int32_t lane) override { return lane_patterns[lane]; }
  void SetLaneCameraPattern(int32_t lane, int32_t pattern) override { lane_patterns[lane] = pattern; }
  void PlayCourtCamera(int32_t view, int32_t character, int32_t pattern, float) override {
    cameras.push_back(std::to_string(view) + " " + std::to_string(character) + " " + std::to_string(pattern));
  }
  int32_t voice = 100, split = 0, fades = 0;
  int32_t lane_patterns[TrialController::kPanicLanes] = {-1, -1, -1};
  std::vector<std::string> cameras;
  bool fade_idle = true;
  std::vector<std::string> sounds;
  std::string bgm;
};

class RecordingTrialHud final : public TrialHudLink {
 public:
  int32_t DebateControl(int32_t mode) override {
    debate_controls.push_back(mode);
    return 1;
  }
  int32_t DebateControlCalls() const { return static_cast<int32_t>(debate_controls.size()); }
  void CylinderCommand(int32_t kind) override { cylinder.push_back(kind); }
  void ScrumCommand(int32_t n) override { scrum.push_back(n); }
  void SetWordOff(int32_t element, int32_t lane, const char* label) override {
    word_offs.push_back(std::to_string(element) + " " + std::to_string(lane) + " " + label);
  }
  void SetPanicLine(int32_t element, const float position[2], float angle, const char* label) override {
    (void)position, (void)angle;
    panic_lines.push_back(std::to_string(element) + " " + label);
  }
  std::vector<int32_t> debate_controls, cylinder, scrum;
  std::vector<std::string> word_offs, panic_lines;
};

// A controller on the trial's road, with the fakes handed in.
struct DebateRig {
  DebateRig() {
    trial.SetDebateRunner(runner);
    trial.SetPhaseStory(story);
    trial.SetHudLink(hud);
  }
  // Frames until the story gets a branch (at most `frames`); "" when none came.
  std::string RunToBranch(int32_t frames = 100) {
    for (int32_t i = 0; i < frames; ++i) {
      trial.Frame();
      TrialController::WorkEnd end;
      if (trial.TakeWorkEnd(&end)) return end.pick;
    }
    return "";
  }
  // Asks for a debate (fonts ready) and runs until its running state.
  void StartDebate(int32_t request, int32_t running_state) {
    trial.request = request;
    trial.debate_state = 4;
    for (int32_t i = 0; i < 20 && trial.phase != running_state; ++i) trial.Frame();
  }
  ScriptedDebateRunner runner;
  RecordingPhaseStory story;
  RecordingTrialHud hud;
  TrialController trial;
};
