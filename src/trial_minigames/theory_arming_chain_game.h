#pragma once
// TheoryArmingChainGame: chapter 6's argument battle in the courtroom. The
// opponent is a character model bound by chains and ringed by photo panels;
// each of the first three sections ends in an interim question (a right
// answer breaks that section's chains, a wrong one costs voice and gives the
// opponent HP back) and the last in the final question. The battle's rules
// (set-up, judgements, the beat clock, the per-frame status) are the argument
// battle's (TheoryArmingBattle); only its loading, its play loop and its
// questions differ.
//
// The trial controller owns it: it starts the load, hands over the
// opponent's model slot, steps the load, swings the intro camera in, updates
// the opponent until the play starts, then steps the play until it answers
// won (1) or lost (2, time over included), releases the tables and deletes it.
#include <cstdint>

#include "trial_minigames/theory_arming_battle.h"
#include "trial_minigames/theory_arming_chain.h"
#include "trial_minigames/theory_arming_enemy_effect_ep6.h"
#include "trial_minigames/theory_arming_enemy_ep6.h"
#include "trial_minigames/theory_arming_panel_ep6.h"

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

class TheoryArmingChainGame : public TheoryArmingBattle {
 public:
  enum Step : int32_t { kRunning = kBattleRunning, kWon = kBattleWon, kLost = kBattleLost };
  static constexpr const char* kStage = "theory_stage6";
  // The courtroom's stage object of each section.
  static constexpr int32_t kStageObjects[TheoryArmingStatus::kSections] = {18, 18, 20, 22};
  // How long a question's end waits for the voices to stop (10 s).
  static constexpr int32_t kVoiceWaitFrames = 10 * 60;

  TheoryArmingChainGame(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                        TheoryArmingLqView& question, TheoryArmingChainView& chains, TheoryArmingCourt& court);
  ~TheoryArmingChainGame() override;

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

  uint32_t GetLoadState() const { return load_state_; }
  uint32_t GetPlayState() const { return play_state_; }
  uint32_t GetSectionState() const { return section_state_; }
  const TheoryArmingChain& GetChains() const { return chain_; }
  const TheoryArmingEnemyEp6& GetOpponent() const { return enemy_; }
  const TheoryArmingPanelEp6& GetPanels() const { return panels_; }

 private:
  // The opponent is the courtroom's model, moved by the chapter's move table.
  void _OpponentMove(int32_t move) override;
  bool _IsOpponentIdle() override { return enemy_.IsMotionDone(); }
  void _OpponentBreak() override {}
  void _StartOwnSounds(int32_t section) override { chain_.StartSound(section); }
  void _StopOwnSounds() override { chain_.StopSound(); }
  void _UpdateObjects() override;
  // The interim questions of the first three sections and the final one.
  void _StartQuestion() override;
  bool _UpdateQuestion() override;
  void _CloseOwnObjects() override { chain_.End(); }
  void _FadeOutAfterLoss() override { court_.FadeOutBlack(); }
  void _ShowStageObject(int32_t section);

  TheoryArmingCourt& court_;
  TheoryArmingEnemyEp6 enemy_;
  TheoryArmingPanelEp6 panels_;
  TheoryArmingChain chain_;
  TheoryArmingEnemyEffectEp6 effect_;

  uint32_t load_state_ = 0;
  uint32_t play_state_ = 0;
  int32_t question_wait_ = 0;
  int32_t input_active_ = 0;
  int32_t model_slot_ = -1;
  int32_t finishing_wait_ = 0;
  int32_t voice_wait_ = 0;
  bool destroyed_ = false;
};
