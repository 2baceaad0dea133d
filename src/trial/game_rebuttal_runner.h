#pragma once
// GameRebuttalRunner: the trial controller's rebuttal runner in the game, the
// real RebuttalShowdown behind the controller's rebuttal states. At Start it
// builds the showdown's records from the controller's rebuttal area (the
// data, one round per section, each statement's data and sprite record);
// each statement the controller presents flies with the story's parsed
// text, after the round of its section was set; the showdown's state is
// read back as the codes the phases expect (1 repeat, 2 round won, 3
// emptied, 4 refuted, 5 wrong blade, 6 time up, 7 voice gone; the record's
// label is the blade thrust), and the outcome cues are its advance commands.
//
// The owner steps it once a logic frame (Update) before the controller's
// frame; it lets the showdown go once the controller has left the
// rebuttal's states. Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/rebuttal_showdown.h"
#include "trial/trial_debate_runner.h"

class TrialController;
struct TrialDebateArea;

class GameRebuttalRunner final : public TrialDebateRunner {
 public:
  GameRebuttalRunner(TrialController& trial, const RebuttalShowdownParts& parts);
  ~GameRebuttalRunner() override;
  GameRebuttalRunner(const GameRebuttalRunner&) = delete;
  GameRebuttalRunner& operator=(const GameRebuttalRunner&) = delete;

  void Update();
  RebuttalShowdown& Showdown() { return showdown_; }
  const RebuttalData& Data() const { return data_; }
  // The round the section `section` plays (the whole list when it has none).
  const RebuttalRoundData& Round(int32_t section) const;

  bool Serves(int32_t runner) override { return runner == kRebuttal; }
  void Start(int32_t runner, int32_t mode) override;
  bool IsReady(int32_t runner) override;
  int32_t Result(int32_t runner) override;
  bool IsRunning(int32_t runner) override;
  void End(int32_t runner) override;
  TrialRunnerRecord GetRecord(int32_t runner) override;
  float GetSpeed(int32_t runner) override;
  void Present(int32_t lane, int32_t statement, int32_t position) override;
  void CutTo(int32_t lane, int32_t statement) override;
  void Advance(int32_t command) override;
  bool IsAdvanceDone() override;

 private:
  struct Records;
  int32_t _SectionOf(int32_t statement) const;
  bool _Running() const { return running_ && showdown_.active != 0; }

  TrialController& trial_;
  RebuttalShowdown showdown_;
  RebuttalData data_;
  std::unique_ptr<Records> records_;
  bool running_ = false;
};
