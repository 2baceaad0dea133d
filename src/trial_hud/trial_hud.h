#pragma once
// TrialHud: the class trial's heads-up screens behind one facade, made by the
// script manager with a trial scene. It owns its screens (the conversation
// window, the status HUD, the bullet cylinder with its wheel, the debate
// HUD), steps them once a logic frame in that order and forwards the
// trial's and the story's calls, the rebuttal's sword cylinder and the
// scrum debate's screen among them. The screens draw on the flash
// slots and read the story through what the owner hands in; by default
// nothing (no players, a new game's gauges).
//
// Until the conversation window holds the story itself, the story's lines
// still end by the stand-in's rules below (decide or auto ends the button
// wait); the window shows them, and its placements and labels answer as the
// window does (not yet while its players load).
#include <cstdint>

#include "adventure/adv_choice_window.h"
#include "trial/panic_cut_in_windows.h"
#include "trial/trial_hud_link.h"
#include "trial_hud/bullet_cylinder_hud.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud/rebuttal_cylinder_hud.h"
#include "trial_hud/retry_window.h"
#include "trial_hud/save_and_end_window.h"
#include "trial_hud/scrum_debate_hud.h"
#include "trial_hud/story_bullet_plate_host.h"
#include "trial_hud/trial_choice_prompt.h"
#include "trial_hud/trial_conversation_window.h"
#include "trial_hud/trial_status_hud.h"

class FlashSlots;

class TrialHud : public TrialHudLink {
 public:
  explicit TrialHud(FlashSlots& flash, TrialHudStory& story = NoTrialHudStory(),
                    TruthBulletDraw& bullets = NoTruthBulletDraw(), TextScrollItem& texts = NoTextScrollItem());
  TrialHud();
  ~TrialHud() override;
  TrialHud(const TrialHud&) = delete;
  TrialHud& operator=(const TrialHud&) = delete;
  static TruthBulletDraw& NoTruthBulletDraw();
  static SaveAndEndHost& NoSaveAndEndHost();

  static constexpr int32_t kMessageCapacity = 512;  // UTF-16 units with the terminator
  static constexpr int32_t kNobody = 998;           // the speaker when no one speaks

  // One frame against the player's input, as AdvUiManager::Update: an open
  // choice window takes the presses; else decide ends the message window's
  // button wait, and so does the auto mode once the conversation window's
  // line has gone on by itself (at once when the window has no line to time).
  // The screens that hold the story step too. What the frame ended comes
  // back through TakeMessageDone, TakeChoicePick and TakeScreenEnd.
  void Update();
  // The story's auto mode: the conversation window's line goes on by itself
  // with it, after its voice, as the adventure's do.
  void SetAutoMode(int32_t on) {
    auto_mode_ = on != 0;
    conversation_.SetAutoMode(auto_mode_);
  }
  bool TakeMessageDone();
  bool TakeChoicePick(char (&out)[AdvChoiceWindow::kPickCapacity]) { return choice_window_.TakePick(out); }
  // The conversation window and the scrum HUD have nothing loading.
  int32_t IsSettled() override { return conversation_.IsSettled() && scrum_.IsSettled() ? 1 : 0; }
  int32_t IsPanicCutInFinished() override { return panic_cut_ins_.IsFinished(); }

  // The trial message window: the text back to empty and the window state.
  void ClearConversationText();
  void SetMessageText(const char16_t* text);
  const char16_t* GetMessageText() const { return message_; }
  int32_t GetWindowState() const { return window_state_; }
  // The story's lines in the trial (trial_hud_message.cpp): state only until
  // the trial screens draw them.
  struct MessageView {
    int32_t speaker = kNobody, plate = kNobody, await_button = 0, marker = 0;
    float speed = 0.0f;
    int32_t window[5] = {};  // the last OpenWindow's values
  };
  int32_t SetNamePlate(int32_t speaker, int32_t plate);  // 0: in place
  void SetConversationText(const char16_t* text, float speed);
  void SetWaitRequested(int32_t on);
  void EnableNextIndicator(int32_t show);
  // The plate's kind, row, column, mode and play; 1: placed.
  int32_t PlaceConversationWindow(int32_t kind, int32_t row, int32_t column, int32_t mode, int32_t play);
  const MessageView& GetMessageView() const { return message_view_; }
  // The trial's choice: the choice prompt with the answers, the cursor it
  // starts on and its time (frames, 0 none). 0 when the count is none of 2-4
  // or the cursor none of the answers.
  int32_t ShowChoices(int32_t count, int32_t value, int32_t time, const char16_t* const texts[4]) {
    return StartChoicePrompt(count, value, time, texts);
  }
  // A choice is up (the prompt, or the adventure screens' window): the
  // story holds until its pick.
  bool IsChoosing() const;
  AdvChoiceWindow& GetChoiceWindow() { return choice_window_; }

  // --- The trial message window's labels (trial_hud_window_label.cpp): the
  // last one is kept; 0 while the window's players still load (nothing
  // played: the caller asks again).
  int32_t PlayConversationLabel(const char* label);
  const char* GetConversationLabel() const { return window_label_; }
  // --- end of the window labels' block

 private:
  char window_label_[16] = {};
  MessageView message_view_;
  int32_t pending_speaker_ = -1;  // a speaker the window could not take yet, -1 none
  AdvChoiceWindow choice_window_;
  int32_t window_state_ = 0;
  bool auto_mode_ = false;
  bool message_done_ = false;
  char16_t message_[kMessageCapacity] = {};

  // ===== The trial screens the story's modes open (trial_hud_screens.cpp)
  // So far each records what it was asked; the screens draw once they exist.
 public:
  static constexpr int32_t kStatementCapacity = 200;
  // The timed question: its time in frames (0 or less: no limit) and text;
  // the cylinder asks it (kept here too for the story's checks).
  void StartTimedQuestion(int32_t time, const char16_t* question);
  struct TimedQuestion {
    int32_t started = 0, time = 0;
    const char16_t* question = nullptr;
  };
  const TimedQuestion& GetTimedQuestion() const { return timed_question_; }
  // The statement screen: `count` statements, each with its position pair,
  // text, first and second name and voice cue (the lists stay the caller's).
  void ShowStatements(int32_t count, const float (*positions)[2], const char16_t* const* texts,
                      const char* const* first_names, const char* const* second_names, const char* const* voices);
  struct Statements {
    int32_t shown = 0, count = 0;
    const float (*positions)[2] = nullptr;
    const char16_t* const* texts = nullptr;
    const char* const* first_names = nullptr;
    const char* const* second_names = nullptr;
    const char* const* voices = nullptr;
  };
  const Statements& GetStatements() const { return statements_; }
  // The four-text screen (a null text shows nothing).
  void ShowFourTexts(const char16_t* const texts[4]);
  const char16_t* GetFourText(int32_t i) const { return i >= 0 && i < 4 ? four_texts_[i] : nullptr; }
  int32_t GetFourTextsShown() const { return four_texts_shown_; }
  // The effect of the trial HUD the story starts (counted).
  void StartEffect();
  int32_t GetEffectsStarted() const { return effects_started_; }
  // The four-text screen and the effect hold the story until they end: so
  // far at the next frame (Update). Their end is reported once.
  bool TakeScreenEnd();
  // The status HUD: "fl_in" (ShowStatus) or "fl_out" (HideStatus) on the
  // normal set (0) or all elements (1).
  void ShowStatus(int32_t all) override;
  void HideStatus(int32_t all) override;
  int32_t GetStatus() const { return status_; }  // 0 hidden, 1 the normal set, 2 all

 private:
  void _StepScreens();
  bool _WaitEnds(bool decide);
  int32_t screen_frames_ = 0;
  bool screen_ended_ = false;
  TimedQuestion timed_question_;
  Statements statements_;
  const char16_t* four_texts_[4] = {};
  int32_t four_texts_shown_ = 0;
  int32_t effects_started_ = 0;
  int32_t status_ = 0;
  // ===== end of the trial screens

  // ===== The debate HUD's effects the trial's shots ask for
  // (trial_hud_debate_effects.cpp). Recorded until the debate HUD draws: a hit
  // mark (effect 14) holds its slot's shot-pending flag until the next frame.
 public:
  static constexpr int32_t kShotSlots = 3;
  static constexpr int32_t kEffectLogSize = 16;
  struct DebateEffect {
    int32_t type = 0;
    float position[2] = {};
    int32_t index = 0;
  };
  void SetWeapon(int32_t kind, float speed) override;
  void PlayDebateEffect(int32_t type, const float position[2], int32_t index) override;
  // 1 when the slot's shot-pending flag is clear (also for a slot outside 0-2).
  int32_t IsDebateEffectDone(int32_t index) override;
  int32_t GetWeapon() const { return weapon_; }
  float GetWeaponSpeed() const { return weapon_speed_; }
  // Effects played so far; the last kEffectLogSize are kept, oldest first.
  int32_t GetDebateEffectCount() const { return effect_count_; }
  const DebateEffect* GetDebateEffect(int32_t i) const;

 private:
  void _StepDebateEffects();
  int32_t weapon_ = 0;
  float weapon_speed_ = 1.0f;
  int32_t shot_pending_[kShotSlots] = {};
  DebateEffect effects_[kEffectLogSize];
  int32_t effect_count_ = 0;
  // ===== end of the debate HUD's effects

  // ===== The screens (trial_hud_parts.cpp): the link's calls forwarded.
 public:
  TrialConversationWindow& Conversation() { return conversation_; }
  TrialChoicePrompt& ChoicePrompt() { return choice_prompt_; }
  RetryWindow& Retry() { return retry_window_; }
  TrialStatusHud& Status() { return status_hud_; }
  BulletCylinderHud& Cylinder() { return cylinder_; }
  DebateHud& Debate() { return debate_; }
  // The choice prompt: 0 when the count (2-4) or the cursor is refused.
  void ClearChoiceChecks() { choice_prompt_.ClearChecks(); }
  int32_t StartChoicePrompt(int32_t count, int32_t initial_cursor, int32_t time_limit,
                            const char16_t* const texts[TrialChoicePrompt::kMostAnswers]) {
    return choice_prompt_.Start(count, initial_cursor, time_limit, texts) ? 1 : 0;
  }
  // The retry window
  void StartRetryWindow(const char16_t* choice0, const char16_t* choice1, const char16_t* choice2,
                        const char16_t* message) {
    retry_window_.Start(choice0, choice1, choice2, message);
  }
  // The save-and-end window (the story's mode 34), over the story's host.
  void SetSaveAndEndHost(SaveAndEndHost& host) { save_and_end_.SetHost(host); }
  void StartSaveAndEndWindow() { save_and_end_.Start(); }
  SaveAndEndWindow& SaveAndEnd() { return save_and_end_; }
  // The panic debate's three speaker windows, stepped with the screens once started.
  PanicCutInWindows& PanicCutIns() { return panic_cut_ins_; }
  // The status HUD
  void ShowSpeakerPlate() override { status_hud_.PlayElement(TrialStatusHud::kSpeaker, "fl_in", 1); }
  void HideSpeakerPlate() override { status_hud_.PlayElement(TrialStatusHud::kSpeaker, "fl_out", 1); }
  void ShowTimer(int32_t frames) override { status_hud_.ShowTimer(static_cast<float>(frames)); }
  void SetTimerValue(int32_t frames) override { status_hud_.SetTimerValue(static_cast<float>(frames)); }
  void HideTimer() override { status_hud_.PlayElement(TrialStatusHud::kTimer, "fl_out", 1); }
  float GetTimerValue() override { return status_hud_.GetTimerValue(); }
  void SetSpeakerInfo(int32_t statement, int32_t character, int32_t key) override {
    status_hud_.SetSpeaker(statement, character, key);
  }
  void SetStatementCount(int32_t count) override { status_hud_.SetStatementCount(count); }
  void SetDamagePreview(int32_t amount) override { status_hud_.SetDamagePreview(amount); }
  void SetInstantDrop(int32_t on) override { status_hud_.SetInstantDrop(on); }
  void RequestSlash(int32_t op) override { status_hud_.RequestSlash(op); }
  void PlaySlash(int32_t index) override { status_hud_.PlaySlash(index); }
  void FlashVoiceGauge() override;
  void SetStatusLieMode(int32_t on) { status_hud_.SetLieMode(on); }
  // The cylinder
  void StartBulletChoice(int32_t time_limit, const char16_t* question) { cylinder_.StartBulletChoice(time_limit, question); }
  void PrepareCylinder() {}
  void CylinderCommand(int32_t kind) override { cylinder_.Command(kind); }
  void SetCylinderMode(int32_t mode) override { cylinder_.SetMode(mode); }
  void CylinderInput(int32_t kind, float speed) override { cylinder_.Input(kind, speed); }
  void ReopenCylinder() override { cylinder_.Reopen(); }
  int32_t IsCylinderReady() override { return cylinder_.IsInputReady(); }
  int32_t GetSelectedBulletValue() override { return cylinder_.GetSelectedValue(); }
  // The cylinder first, then the debate HUD.
  void SetLieMode(int32_t on) override;
  void ResetLieMode() override;
  // The debate HUD
  int32_t DebateControl(int32_t mode) override { return debate_.Control(mode); }
  void PlayDebateEvent(int32_t code) override { debate_.PlayEvent(code); }
  int32_t ShowHitNumber(const float position[2], int32_t number) override {
    return debate_.ShowHitNumber(position, number);
  }
  void SetGrenadeCharge(float charge) override { debate_.SetGrenadeCharge(charge); }
  void PlayLineLabel(int32_t n) override { debate_.PlayLineLabel(n); }
  void SetRebuttalGauge(float value) override { debate_.SetRebuttalGauge(value); }
  void SetPointer(int32_t type, float angle) override { debate_.SetPointer(type, angle); }
  void SetWordOff(int32_t index, int32_t value, const char* label) override { debate_.SetWordOff(index, value, label); }
  void SetPanicLine(int32_t index, const float position[2], float angle, const char* label) override {
    debate_.SetPanicLine(index, position, angle, label);
  }
  void SetLieGauge(float value) override { debate_.SetLieGauge(value); }
  void HideLieFrame() override { debate_.HideLieFrame(); }
  int32_t IsDebateCutInFree(int32_t code) override { return debate_.IsCutInFree(code); }
  int32_t IsDebateHudReady() override { return debate_.IsReady(); }
  int32_t IsGrenadeIdle() override { return debate_.IsGrenadeIdle(); }
  int32_t GetDebateLineSide() override { return debate_.GetLineSide(); }

 private:
  void _UpdateScreens();
  TrialHudStory* story_;
  TrialConversationWindow conversation_;
  TrialChoicePrompt choice_prompt_;
  TrialStatusHud status_hud_;
  BulletCylinderHud cylinder_;
  DebateHud debate_;
  RetryWindow retry_window_;
  SaveAndEndWindow save_and_end_;
  FlashSlots* flash_;
  PanicCutInWindows panic_cut_ins_;
  // ===== end of the screens

  // ===== The rebuttal's cylinder over its sword list (its swords through the story
  // unless the game's are handed in), stepped after the other screens.
 public:
  RebuttalCylinderHud& Rebuttal() { return rebuttal_; }
  void RebuttalCylinderCommand(int32_t kind) override { rebuttal_.Command(kind); }
  void RebuttalCylinderInput(int32_t kind, float speed) override { rebuttal_.Input(kind, speed); }
  void ReopenRebuttalCylinder() override { rebuttal_.Reopen(); }
  int32_t IsRebuttalCylinderReady() override { return rebuttal_.IsInputReady(); }
  int32_t GetSelectedRebuttalBullet() override { return rebuttal_.GetSelectedValue(); }
  // The game's swords (sprites and font sprites) in place of the story's, which draw none;
  // before the first showdown, and kept while the facade lives.
  void SetSwordHost(BulletPlateHost& host) { rebuttal_.SetPlateHost(host); }

 private:
  StoryBulletPlateHost plate_host_{*story_};
  RebuttalCylinderHud rebuttal_{*flash_, *story_, plate_host_};
  // ===== end of the rebuttal's cylinder

  // ===== The scrum debate's screen (trial_hud_scrum.cpp) over the data its
  // host fills from the debate at the open; stepped last. Closed (no host,
  // no data) it is idle and its calls play nothing.
 public:
  ScrumDebateHud& Scrum() { return scrum_; }
  const ScrumHudData& GetScrumData() const { return scrum_data_; }
  void SetScrumHost(ScrumHudHost& host);
  void ScrumCommand(int32_t n) override;
  int32_t IsScrumIdle() override;
  void SetScrumPushButton(int32_t button) override { scrum_.SetPushButton(button); }
  void ShowScrumPushResult(int32_t ok) override { scrum_.ShowPushResult(ok != 0); }
  void SetScrumSlide(float percent) override { scrum_.SetSlide(percent); }
  void SetScrumJetEffect(int32_t side, int32_t kind) override { scrum_.SetJetEffect(side, kind); }
  int32_t IsScrumFailed() override { return scrum_.IsFailed() ? 1 : 0; }

 private:
  void _StepScrum();
  ScrumHudHost* scrum_host_ = &NoScrumHudHost();
  ScrumHudData scrum_data_;
  int32_t scrum_step_ = -1;  // the statement step the screen last opened its wheel for
  ScrumDebateHud scrum_{*flash_, NoScrumHudHost()};
  // ===== end of the scrum debate's screen
};

