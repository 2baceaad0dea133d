#pragma once
// The argument battle (TheoryArmingGame): it loads its tables, packages and
// screen objects, sets the battle status up by difficulty and skills, then
// plays section after section (the beat clock spawns notes, the face buttons
// are judged, the opponent attacks when the tension runs out), asks the final
// question when the argument is broken, and ends won, lost on an empty voice
// gauge or lost on the timer, writing the voice back and, on a win, the
// trial's phase record. Data it cannot run on ends it as a loss with the
// error line (GetTheoryArmingError), which its caller turns into the story's
// end.
//
// The battle's shared part, its sections, questions' answering and end, is
// TheoryArmingBattle's.
//
// RunTheoryArming is a blocking call on the logic thread: the trial
// controller and the debug launcher name the stage, run it and read the result.
#include <cstdint>

#include "trial_minigames/theory_arming_battle.h"

// The entry: the stage label (at most 63 characters kept), the run, and the
// result: -1 while a battle runs, then 0 cleared, 1 lost; 0 before the first.
void SetTheoryArmingStage(const char* label);
void RunTheoryArming(TheoryArmingHost& host);
void RunTheoryArming(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                     TheoryArmingLqView& question);
int32_t GetTheoryArmingResult();
// The last run's broken-data line ("" when it could run).
const char* GetTheoryArmingError();

class TheoryArmingGame : public TheoryArmingBattle {
 public:
  enum Step : int32_t { kRunning = kBattleRunning, kCleared = kBattleWon, kLost = kBattleLost };

  TheoryArmingGame(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                   TheoryArmingLqView& question);
  explicit TheoryArmingGame(TheoryArmingHost& host);
  ~TheoryArmingGame() override;

  // Keeps the stage label, which must stay unchanged during the run, and starts.
  void SetStageLabel(const char* stage);
  void Start(const char* stage) { SetStageLabel(stage); }
  // Once a frame: kRunning until the battle is over.
  int32_t Step();
  // Releases the objects, the packages and the tables (the destructor does it too).
  void Destroy();

  uint32_t GetStepState() const { return step_state_; }
  uint32_t GetPlayState() const { return section_state_; }

 private:
  void _StartQuestion() override { question_state_ = 0; }
  // The final question.
  bool _UpdateQuestion() override;
  void _OnBeat() override { screen_.Pulse(); }

  uint32_t step_state_ = 0;
  int32_t finish_wait_ = 0;
  const char* stage_ = "";
  bool destroyed_ = false;
};
