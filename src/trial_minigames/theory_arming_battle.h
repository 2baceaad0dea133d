#pragma once
// TheoryArmingBattle: what the argument battle (TheoryArmingGame) and its
// chapter-6 variant in the courtroom (TheoryArmingChainGame) share. Both load
// the same tables, packages, music and question and set the same status up;
// both play section after section (the section's music, the beat clock, the
// face buttons and fever, the attacks, the section's end), fail a question
// alike and end alike (the cut-ins, the phase record on a win, the voice
// written back). Each battle keeps its own states and says where it differs:
// by its rules (TheoryArmingBattleRules) and by the hooks below, which the
// base gives the argument battle's way (the opponent is the screen's flash
// character) or none.
//
// The per-frame rules of the status (the clock, fever, the attack of an empty
// tension gauge, the ends by time and voice) are UpdateTheoryArmingStatus.
#include <cstdint>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_lq.h"
#include "trial_minigames/theory_arming_music.h"
#include "trial_minigames/theory_arming_param.h"
#include "trial_minigames/theory_arming_resource.h"
#include "trial_minigames/theory_arming_screen.h"
#include "trial_minigames/theory_arming_status.h"

// The battle's rules of every playing frame: the clock, the landed hit (the
// opponent's reaction only with `hit_reaction`), fever, concentration, the
// attack of an empty tension gauge, and the ends by time and voice.
void UpdateTheoryArmingStatus(TheoryArmingStatus& status, TheoryArmingScreen& screen, bool hit_reaction);

// Where the two battles' rules part.
struct TheoryArmingBattleRules {
  // The log's and the reports' prefix ("theory arming").
  const char* name = "";
  // The pause press opens the help.
  bool help = false;
  // The attacks' messages show in a window.
  bool attack_messages = false;
  // The opponent reacts to every landed hit.
  bool hit_reaction = false;
  // A section's quota reached breaks the argument (its question follows)
  // rather than moving on to the next section.
  bool quota_breaks = false;
  // After its move at a section's end the section waits for the opponent to settle.
  bool settles_after_move = false;
  // A question that ends on the clock or the voice ends the battle at once;
  // otherwise the battle goes round to the next section first.
  bool question_end_is_final = false;
  // The time over and the won or lost end are reported.
  bool reports_ends = false;
};

class TheoryArmingBattle {
 public:
  // What the battles' steps answer.
  enum Outcome : int32_t { kBattleRunning = 0, kBattleWon = 1, kBattleLost = 2 };
  // A load ends failed when none of its parts has become ready for this many
  // frames in which the loads could move on (the host's HaveLoadsRun).
  static constexpr int32_t kLoadLimitFrames = 30 * 60;

  TheoryArmingBattle(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                     TheoryArmingLqView& question, const TheoryArmingBattleRules& rules);
  virtual ~TheoryArmingBattle() = default;
  TheoryArmingBattle(const TheoryArmingBattle&) = delete;
  TheoryArmingBattle& operator=(const TheoryArmingBattle&) = delete;

  const char* GetError() const { return error_[0] != '\0' ? error_ : param_.GetError(); }
  int32_t GetQuestionState() const { return question_state_; }
  bool IsTimeOver() const { return time_over_ != 0; }
  bool IsVoiceLost() const { return voice_lost_ != 0; }
  const TheoryArmingParam& GetParam() const { return param_; }
  const TheoryArmingMusic& GetMusic() const { return music_; }
  const TheoryArmingLq& GetQuestion() const { return lq_; }

 protected:
  // The section loop's state of the open help.
  static constexpr uint32_t kHelpState = 11;
  enum LoadStep : int32_t { kLoadWaiting = 0, kLoadReady = 1, kLoadFailed = 2 };
  enum Answer : int32_t { kAnswering = 0, kAnswerPicked = 1, kAnswerTimedOut = 2 };

  // ---- The parts where the battles differ.
  // The opponent: a move of its move table, whether it stands idle, its break.
  virtual void _OpponentMove(int32_t move) { screen_.OpponentMove(move); }
  virtual bool _IsOpponentIdle() { return screen_.IsOpponentIdle(); }
  virtual void _OpponentBreak() { screen_.OpponentBreak(); }
  // Every beat, after the opponent's move.
  virtual void _OnBeat() {}
  // The sounds of the battle's own beside the music and the voices.
  virtual void _StartOwnSounds(int32_t /*section*/) {}
  virtual void _StopOwnSounds() {}
  // The objects stepped every playing frame (the screen, the music, the question).
  virtual void _UpdateObjects();
  // The question of a broken argument: its start and its step (true once over).
  virtual void _StartQuestion() = 0;
  virtual bool _UpdateQuestion() = 0;
  // The end: the battle's own objects close; a lost voice's cut-in has ended.
  virtual void _CloseOwnObjects() {}
  virtual void _FadeOutAfterLoss() {}

  // ---- Shared steps.
  void _Fail(const char* what);
  // The line of the battle's progress, after its name.
  void _Report(const char* what);
  // The tables of `stage` once loaded: the stage's row, its index and the screen's tables.
  LoadStep _ReadStage(const char* stage);
  // The packages, the screen, the music and the question, with the two font packages.
  void _RequestParts(TheoryArmingResource::Package font_a, TheoryArmingResource::Package font_b);
  // True once `ready` parts have stayed so for the load limit.
  bool _LoadTimedOut(int32_t ready);
  // Fonts 1 and 2 from the two font packages, then the status by the tables.
  bool _SetUpStatus(TheoryArmingResource::Package font_a, const char* name_a, TheoryArmingResource::Package font_b,
                    const char* name_b);
  // The sections until the battle is over (true then).
  bool _UpdateSections();
  void _OpenHelp();
  // The answering of an open question.
  Answer _AnswerQuestion();
  void _ReportQuestion(const char* asked);
  void _FailQuestion();
  // The final cut-in, with the finishing voice when `voice`.
  void _PlayFinalCutin(bool voice);
  // Once the final cut-in has ended: the finishing music, true.
  bool _StartFinishingBgm();
  // The clock or the voice has ended the question (and the battle).
  bool _QuestionEndsBattle();
  // The end's states from `first` on: won, time over, voice lost, the time-up
  // cut-in, the last cut-in, the close, its frames, the result (answered then).
  int32_t _StepEnd(uint32_t& state, uint32_t first);
  // The frame's updates after the battle's step.
  void _UpdateFrame();
  // Tables, packages and the status go.
  void _ReleaseTables();

  TheoryArmingHost& host_;
  TheoryArmingScreen& screen_;
  TheoryArmingBattleRules rules_;
  TheoryArmingParam param_;
  TheoryArmingResource resource_;
  TheoryArmingMusic music_;
  TheoryArmingLq lq_;
  TheoryArmingStatus* status_ = nullptr;

  uint32_t section_state_ = 0;
  uint32_t saved_section_state_ = 0;
  int32_t question_state_ = 0;
  int32_t section_end_state_ = 0;
  int32_t result_ = 0;
  int32_t voice_lost_ = 0;
  int32_t time_over_ = 0;
  uint32_t won_ = 0;
  uint32_t active_ = 0;
  int32_t finished_for_good_ = 0;
  uint32_t fade_at_end_ = 0;
  int32_t section_wait_ = 0;
  int32_t start_wait_ = 0;
  int32_t end_wait_ = 0;
  int32_t load_wait_ = 0;
  int32_t load_ready_parts_ = 0;  // parts ready when load_wait_ last restarted
  uint32_t answer_sound_ = 0;
  TheoryArmingPad pad_;
  char error_[192] = {};

 private:
  bool _UpdateBeat();
  void _UpdateInput();
  bool _UpdateSectionEnd();
  void _StopSounds(int32_t fade_frames);
};
