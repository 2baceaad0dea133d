#pragma once
// GameTrialDebateRunner: the trial controller's debate runner in the game.
// The nonstop runner is the real NonstopDebate (nonstop, mass panic,
// kokovekto): at Start it gets its records built from the controller's data
// areas, each statement the controller presents flies with its text from the
// story's statement table (the record's text index), and its state is read
// back as the codes the controller's phases expect. The rebuttal and scrum
// debates are GameRebuttalRunner's and GameScrumRunner's (TrialRunnerSet
// hands the controller all three); alone, this runner serves none of them.
//
// The owner steps it once a logic frame (Update) before the controller's
// frame; it releases the debate once the controller has left the debate's
// states. Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/nonstop_debate.h"
#include "trial/trial_debate_runner.h"

class TrialController;
struct TrialDebateArea;

class GameTrialDebateRunner final : public TrialDebateRunner {
 public:
  GameTrialDebateRunner(TrialController& trial, const NonstopDebateLinks& links);
  ~GameTrialDebateRunner() override;
  GameTrialDebateRunner(const GameTrialDebateRunner&) = delete;
  GameTrialDebateRunner& operator=(const GameTrialDebateRunner&) = delete;

  // One logic frame of the running debate.
  void Update();
  NonstopDebate& Nonstop() { return nonstop_; }

  bool Serves(int32_t runner) override { return runner == kNonstop; }
  void Start(int32_t runner, int32_t mode) override;
  bool IsReady(int32_t runner) override;
  int32_t Result(int32_t runner) override;
  bool IsRunning(int32_t runner) override;
  void End(int32_t runner) override;
  TrialRunnerRecord GetRecord(int32_t runner) override;
  float GetSpeed(int32_t runner) override;
  void Present(int32_t lane, int32_t statement, int32_t position) override;
  void CutTo(int32_t lane, int32_t statement) override;
  bool TakeBreakSignal() override;
  int32_t GetAimLane() override;
  int32_t GetFocusLane() override;

 private:
  static constexpr int32_t kLanes = NonstopDebate::kLanes;
  struct Lane;
  const TrialDebateArea& _Area(int32_t lane) const;
  void _BuildLane(int32_t lane, const TrialDebateArea& area);
  bool _Running() const { return running_ && nonstop_.active != 0; }

  TrialController& trial_;
  DebateBoardHost& host_;  // the views under the screen
  NonstopDebate nonstop_;
  NonstopDebateData nonstop_data_;
  MassPanicData panic_data_;
  std::unique_ptr<Lane[]> lanes_;
  int32_t mode_ = 0;
  bool running_ = false;
};
