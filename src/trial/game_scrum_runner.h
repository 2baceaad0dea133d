#pragma once
// GameScrumRunner: the trial controller's scrum runner in the game, the real
// ScrumDebate behind the controller's scrum states. The opening and the
// debate are the scrum's; at Start it gets its data record from the
// controller's scrum area (the time limit; the climax's rounds and prompts
// keep this runner's defaults until the area holds the file's push stages
// and pairing steps), each statement the controller presents flies on its
// side with the story's parsed text, and the scrum's state is read back as
// the codes the phases expect (1 the statement shown, 4 time up, 5 voice
// gone; the climax 2 won, 3 lost). Its clock runs from the controller's run
// command to the exchange's end.
//
// The pairs: the answer the player gave each pair of statements (2j the
// claim, 2j + 1 the right answer) is kept here; the scrum HUD that lets the
// player pick it hands it in (SetPairAnswer). Until then no pair is matched
// and every exchange ends on the controller's 50000.
//
// The owner steps it once a logic frame (Update) with the frame's input,
// before the controller's frame; it lets the scrum go once the controller
// has left the scrum's states. Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/scrum_debate.h"
#include "trial/trial_debate_runner.h"

class PadInputManager;
class TrialController;

class GameScrumRunner final : public TrialDebateRunner {
 public:
  static constexpr int32_t kPairs = 10;
  GameScrumRunner(TrialController& trial, const PadInputManager& input, const ScrumDebateLinks& links);
  ~GameScrumRunner() override;
  GameScrumRunner(const GameScrumRunner&) = delete;
  GameScrumRunner& operator=(const GameScrumRunner&) = delete;

  void Update();
  ScrumDebate& Scrum() { return scrum_; }
  const ScrumDebateData& Data() const { return data_; }
  // The player's pick for pair `pair`: the statement that answers its claim.
  void SetPairAnswer(int32_t pair, int32_t statement);

  bool Serves(int32_t runner) override { return runner == kScrum; }
  void Start(int32_t runner, int32_t mode) override;
  bool IsReady(int32_t runner) override;
  int32_t Result(int32_t runner) override;
  bool IsRunning(int32_t runner) override;
  void End(int32_t runner) override;
  float GetSpeed(int32_t runner) override;
  void Present(int32_t side, int32_t statement, int32_t position) override;
  void StartOpening() override;
  bool IsOpeningDone() override;
  void Run(int32_t command) override;
  float GetRemainingTime() override;
  void EndExchange() override;
  void StartClimax() override;
  int32_t GetClimaxResult() override;
  int32_t GetPairAnswer(int32_t pair) override;
  void ResetPairs(int32_t pairs) override;

 private:
  struct Records;
  bool _Active() const { return scrum_.state != ScrumDebate::kIdle; }

  TrialController& trial_;
  const PadInputManager& input_;
  ScrumDebate scrum_;
  ScrumDebateData data_;
  std::unique_ptr<Records> records_;
  int32_t answers_[kPairs];
};
