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
// RunTheoryArming is a blocking call on the logic thread: the trial
// controller and the debug launcher name the stage, run it and read the result.
#include <cstdint>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_lq.h"
#include "trial_minigames/theory_arming_music.h"
#include "trial_minigames/theory_arming_param.h"
#include "trial_minigames/theory_arming_resource.h"
#include "trial_minigames/theory_arming_screen.h"
#include "trial_minigames/theory_arming_status.h"

// The entry: the stage label (at most 63 characters kept), the run, and the
// result: -1 while a battle runs, then 0 cleared, 1 lost; 0 before the first.
void SetTheoryArmingStage(const char* label);
void RunTheoryArming(TheoryArmingHost& host);
void RunTheoryArming(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                     TheoryArmingLqView& question);
int32_t GetTheoryArmingResult();
// The last run's broken-data line ("" when it could run).
const char* GetTheoryArmingError();

// The battle's rules of every playing frame: the clock, the landed hit (the
// opponent's reaction only with `hit_reaction`), fever, concentration, the
// attack of an empty tension gauge, and the ends by time and voice.
void UpdateTheoryArmingStatus(TheoryArmingStatus& status, TheoryArmingScreen& screen, bool hit_reaction);

class TheoryArmingGame {
 public:
  enum Step : int32_t { kRunning = 0, kCleared = 1, kLost = 2 };
  // The battle ends when none of its packages has become ready for this many
  // frames in which the loads could move on (the host's HaveLoadsRun).
  static constexpr int32_t kLoadLimitFrames = 30 * 60;

  TheoryArmingGame(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                   TheoryArmingLqView& question);
  explicit TheoryArmingGame(TheoryArmingHost& host);
  ~TheoryArmingGame();
  TheoryArmingGame(const TheoryArmingGame&) = delete;
  TheoryArmingGame& operator=(const TheoryArmingGame&) = delete;

  // Keeps the stage label, which must stay unchanged during the run, and starts.
  void SetStageLabel(const char* stage);
  void Start(const char* stage) { SetStageLabel(stage); }
  // Once a frame: kRunning until the battle is over.
  int32_t Step();
  // Releases the objects, the packages and the tables (the destructor does it too).
  void Destroy();

  const TheoryArmingParam& GetParam() const { return param_; }
  const TheoryArmingMusic& GetMusic() const { return music_; }
  const TheoryArmingLq& GetQuestion() const { return lq_; }
  const char* GetError() const { return error_[0] != '\0' ? error_ : param_.GetError(); }
  uint32_t GetStepState() const { return step_state_; }
  uint32_t GetPlayState() const { return play_state_; }
  int32_t GetQuestionState() const { return question_state_; }
  bool IsVoiceLost() const { return voice_lost_ != 0; }
  bool IsTimeOver() const { return time_over_ != 0; }

 private:
  void _Fail(const char* what);
  void _Setup();
  bool _UpdateBattle();
  bool _UpdateBeat();
  void _UpdateInput();
  void _OpenHelp();
  bool _UpdateSectionEnd();
  bool _UpdateFinalQuestion();
  void _UpdateStatus();

  TheoryArmingHost& host_;
  TheoryArmingScreen& screen_;
  TheoryArmingNoteView& notes_;
  TheoryArmingParam param_;
  TheoryArmingResource resource_;
  TheoryArmingMusic music_;
  TheoryArmingLq lq_;
  TheoryArmingStatus* status_ = nullptr;

  uint32_t step_state_ = 0;
  uint32_t play_state_ = 0;
  int32_t question_state_ = 0;
  int32_t section_end_state_ = 0;
  int32_t result_ = 0;
  int32_t voice_lost_ = 0;
  int32_t time_over_ = 0;
  uint32_t won_ = 0;
  uint32_t active_ = 0;
  int32_t section_wait_ = 0;
  int32_t end_wait_ = 0;
  uint32_t saved_play_state_ = 0;
  int32_t finish_wait_ = 0;
  const char* stage_ = "";
  uint32_t answer_sound_ = 0;
  int32_t start_wait_ = 0;
  int32_t load_wait_ = 0;
  int32_t load_ready_parts_ = 0;  // parts ready when load_wait_ last restarted
  bool destroyed_ = false;
  TheoryArmingPad pad_;
  char error_[192] = {};
};
