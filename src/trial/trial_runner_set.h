#pragma once
// TrialRunnerSet: the trial manager's three debate runners as the one runner
// the controller is handed: each call that names a runner goes to it; the
// statements (Present, CutTo) go to the runner started last, since one
// debate runs at a time; the panic's, the rebuttal's and the scrum's own
// calls go to theirs. The runners stay their owner's.
#include <cstdint>

#include "trial/trial_debate_runner.h"

class TrialRunnerSet final : public TrialDebateRunner {
 public:
  TrialRunnerSet(TrialDebateRunner& nonstop, TrialDebateRunner& rebuttal, TrialDebateRunner& scrum)
      : nonstop_(nonstop), rebuttal_(rebuttal), scrum_(scrum) {}

  bool Serves(int32_t runner) override { return _Of(runner).Serves(runner); }
  void Start(int32_t runner, int32_t mode) override;
  bool IsReady(int32_t runner) override { return _Of(runner).IsReady(runner); }
  int32_t Result(int32_t runner) override { return _Of(runner).Result(runner); }
  bool IsRunning(int32_t runner) override { return _Of(runner).IsRunning(runner); }
  void End(int32_t runner) override { _Of(runner).End(runner); }
  TrialRunnerRecord GetRecord(int32_t runner) override { return _Of(runner).GetRecord(runner); }
  float GetSpeed(int32_t runner) override { return _Of(runner).GetSpeed(runner); }

  void Present(int32_t lane, int32_t statement, int32_t position) override {
    _Of(started_).Present(lane, statement, position);
  }
  void CutTo(int32_t lane, int32_t statement) override { _Of(started_).CutTo(lane, statement); }
  bool TakeBreakSignal() override { return nonstop_.TakeBreakSignal(); }
  int32_t GetAimLane() override { return nonstop_.GetAimLane(); }
  int32_t GetFocusLane() override { return nonstop_.GetFocusLane(); }

  void Advance(int32_t command) override { rebuttal_.Advance(command); }
  bool IsAdvanceDone() override { return rebuttal_.IsAdvanceDone(); }

  void StartOpening() override { scrum_.StartOpening(); }
  bool IsOpeningDone() override { return scrum_.IsOpeningDone(); }
  void Run(int32_t command) override { scrum_.Run(command); }
  float GetRemainingTime() override { return scrum_.GetRemainingTime(); }
  void EndExchange() override { scrum_.EndExchange(); }
  void StartClimax() override { scrum_.StartClimax(); }
  int32_t GetClimaxResult() override { return scrum_.GetClimaxResult(); }
  int32_t GetPairAnswer(int32_t pair) override { return scrum_.GetPairAnswer(pair); }
  void ResetPairs(int32_t pairs) override { scrum_.ResetPairs(pairs); }

  int32_t GetStarted() const { return started_; }

 private:
  TrialDebateRunner& _Of(int32_t runner) {
    return runner == kRebuttal ? rebuttal_ : runner == kScrum ? scrum_ : nonstop_;
  }

  TrialDebateRunner& nonstop_;
  TrialDebateRunner& rebuttal_;
  TrialDebateRunner& scrum_;
  int32_t started_ = kNonstop;
};
