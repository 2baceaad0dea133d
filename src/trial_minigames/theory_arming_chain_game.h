#pragma once
// TheoryArmingChainGame: chapter 6's argument battle in the courtroom. The
// opponent is a character model bound by chains and ringed by photo panels;
// each of the first three sections ends in an interim question (a right
// answer breaks that section's chains, a wrong one costs voice and gives the
// opponent HP back) and the last in the final question. The battle's rules
// (set-up, judgements, the beat clock, the per-frame status) are the argument
// battle's; only its loading, its play loop and its questions differ.
//
// The trial controller owns it: it starts the load, hands over the
// opponent's model slot, steps the load, swings the intro camera in, updates
// the opponent until the play starts, then steps the play until it answers
// won (1) or lost (2, time over included), releases the tables and deletes it.
#include <cstdint>

#include "trial_minigames/theory_arming_chain.h"
#include "trial_minigames/theory_arming_enemy_effect_ep6.h"
#include "trial_minigames/theory_arming_enemy_ep6.h"
#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_lq.h"
#include "trial_minigames/theory_arming_music.h"
#include "trial_minigames/theory_arming_panel_ep6.h"
#include "trial_minigames/theory_arming_param.h"
#include "trial_minigames/theory_arming_resource.h"
#include "trial_minigames/theory_arming_screen.h"
#include "trial_minigames/theory_arming_status.h"

// What the chapter-6 battle asks of the courtroom around it besides the
// opponent's model: the stage objects that frame each section, the mode's
// resident package, the fade at a lost end and whether a voice still plays.
// The base has no stage objects, a resident package ready at once, no fade
// and no voice playing.
class TheoryArmingCourt : public TheoryArmingOpponentModel {
 public:
  virtual void SetStageObjectShown(int32_t /*object*/, bool /*shown*/) {}
  // The object's animation: kind 0, looped, from the start at speed 1.
  virtual void PlayStageObject(int32_t /*object*/) {}
  virtual void RequestModeResident(int32_t /*mode*/) {}
  virtual bool IsModeResidentReady() { return true; }
  virtual void UpdateModeResident() {}
  // Out to black at speed 60.
  virtual void FadeOutBlack() {}
  virtual bool IsVoicePlaying() { return false; }
};

class TheoryArmingChainGame {
 public:
  enum Step : int32_t { kRunning = 0, kWon = 1, kLost = 2 };
  static constexpr const char* kStage = "theory_stage6";
  // The courtroom's stage object of each section.
  static constexpr int32_t kStageObjects[TheoryArmingStatus::kSections] = {18, 18, 20, 22};
  // The load ends failed when none of its parts has become ready for this
  // many frames in which the loads could move on (the host's HaveLoadsRun).
  static constexpr int32_t kLoadLimitFrames = 30 * 60;
  // How long a question's end waits for the voices to stop (10 s).
  static constexpr int32_t kVoiceWaitFrames = 10 * 60;

  TheoryArmingChainGame(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                        TheoryArmingLqView& question, TheoryArmingChainView& chains, TheoryArmingCourt& court);
  ~TheoryArmingChainGame();
  TheoryArmingChainGame(const TheoryArmingChainGame&) = delete;
  TheoryArmingChainGame& operator=(const TheoryArmingChainGame&) = delete;

  // ---- In the order the trial uses them.
  void StartLoad() { load_state_ = 1; }
  void SetModelSlot(int32_t slot);
  bool IsInputActive() const { return input_active_ != 0; }
  void UpdateLoad();
  bool IsLoaded() const { return load_state_ == 0; }
  // The load ended on data the battle cannot run on (GetError says what):
  // IsLoaded answers true and the play ends lost at once.
  bool HasFailed() const { return error_[0] != '\0' || param_.HasFailed(); }
  void StartIntroCamera(int32_t frames) { enemy_.StartIntro(frames); }
  void UpdateOpponent() { enemy_.Update(); }
  void StartPlay() { play_state_ = 1; }
  // kRunning until the battle is over; never another value.
  int32_t Step();
  // The tables are unloaded (the trial's fonts come back with it).
  void ReleaseTables();
  void Destroy();

  const char* GetError() const { return error_[0] != '\0' ? error_ : param_.GetError(); }
  uint32_t GetLoadState() const { return load_state_; }
  uint32_t GetPlayState() const { return play_state_; }
  uint32_t GetSectionState() const { return section_state_; }
  int32_t GetQuestionState() const { return question_state_; }
  bool IsTimeOver() const { return time_over_ != 0; }
  bool IsVoiceLost() const { return voice_lost_ != 0; }
  const TheoryArmingParam& GetParam() const { return param_; }
  const TheoryArmingMusic& GetMusic() const { return music_; }
  const TheoryArmingLq& GetQuestion() const { return lq_; }
  const TheoryArmingChain& GetChains() const { return chain_; }
  const TheoryArmingEnemyEp6& GetOpponent() const { return enemy_; }
  const TheoryArmingPanelEp6& GetPanels() const { return panels_; }

 private:
  void _Fail(const char* what);
  void _UpdateObjects();
  bool _UpdateSections();
  bool _UpdateBeat();
  bool _UpdateSectionEnd();
  bool _UpdateQuestion();
  void _ReadQuestion();
  void _UpdateStatus();
  void _ShowStageObject(int32_t section);

  TheoryArmingHost& host_;
  TheoryArmingScreen& screen_;
  TheoryArmingCourt& court_;
  TheoryArmingParam param_;
  TheoryArmingResource resource_;
  TheoryArmingMusic music_;
  TheoryArmingLq lq_;
  TheoryArmingEnemyEp6 enemy_;
  TheoryArmingPanelEp6 panels_;
  TheoryArmingChain chain_;
  TheoryArmingEnemyEffectEp6 effect_;
  TheoryArmingStatus* status_ = nullptr;

  uint32_t load_state_ = 0;
  uint32_t play_state_ = 0;
  uint32_t section_state_ = 0;
  int32_t question_state_ = 0;
  int32_t section_end_state_ = 0;
  int32_t result_ = 0;
  int32_t voice_lost_ = 0;
  int32_t time_over_ = 0;
  uint32_t won_ = 0;
  int32_t active_ = 0;
  int32_t section_wait_ = 0;
  int32_t end_wait_ = 0;
  int32_t question_wait_ = 0;
  uint32_t answer_sound_ = 0;
  int32_t finished_for_good_ = 0;
  int32_t input_active_ = 0;
  int32_t model_slot_ = -1;
  int32_t finishing_wait_ = 0;
  uint32_t fade_at_end_ = 0;
  int32_t start_wait_ = 0;
  int32_t load_wait_ = 0;
  int32_t load_ready_parts_ = 0;  // parts ready when load_wait_ last restarted
  int32_t voice_wait_ = 0;
  bool destroyed_ = false;
  TheoryArmingPad pad_;
  char error_[192] = {};
};
