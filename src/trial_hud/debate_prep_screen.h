#pragma once
// DebatePrepScreen: the briefing before a class trial (and again before a
// resumed one): the chapter's picture, title and explanation over its
// background, and the menu of skills, handbook, difficulty and begin, whose
// yes starts the trial. Seven flash players and the chapter's background
// package ("flash/common/program/br_bg/bg_NN.ktc"), stepped once a frame
// through its states 1-20 (0 idle); the menu's input is DebatePrepMenu's.
// A rebriefing shows the "_re_" pictures and other lines, and on yes fades to
// black instead of the opening animation, keeping the trial's results.
//
// DebatePrepRunner wraps it for the story: opened by the script's command,
// stepped every story frame, started once the player said yes, idle at the
// end (the story then deletes it).
#include <cstdint>
#include <memory>

#include "trial_hud/debate_prep_host.h"
#include "trial_hud/debate_prep_menu.h"
#include "trial_hud/trial_hud_element.h"

class FlashSlots;

class DebatePrepScreen final : public DebatePrepPlayers {
 public:
  static constexpr int32_t kPlayers = 7;
  static constexpr int32_t kReady = 3;
  // The states (State and lifecycle of the screen; 0 idle).
  enum State : int32_t { kIdle = 0, kReset = 1, kLoadBackground = 2, kWaitLoads = 3, kOpening = 4, kMenuComing = 5,
                         kMenuInput = 6, kItemLeaving = 7, kSkills = 8, kHandbook = 9, kDifficulty = 10,
                         kConfirmComing = 11, kConfirm = 12, kBeginning = 13, kTitleOut = 14, kBackgroundOut = 15,
                         kRebriefed = 16, kBlackIn = 17, kBlackShown = 18, kEnding = 19, kEnd = 20 };

  DebatePrepScreen(FlashSlots& flash, DebatePrepHost& host);
  ~DebatePrepScreen() override { Release(); }
  DebatePrepScreen(const DebatePrepScreen&) = delete;
  DebatePrepScreen& operator=(const DebatePrepScreen&) = delete;

  void Start(int32_t rebriefing);
  // One frame; -1 once the screen has ended, else 0.
  int32_t Step();
  // The seven players and the background package let go.
  void Release();

  int32_t GetState() const { return state_; }
  int32_t GetMenuCursor() const { return menu_.GetMenuCursor(); }
  int32_t GetConfirmCursor() const { return menu_.GetConfirmCursor(); }
  int32_t IsStarted() const { return started_; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }
  // The chapter's background package ("" before the screen asked for it).
  const char* GetBackgroundPath() const { return background_path_; }

  // DebatePrepPlayers: what the menu plays.
  void Play(int32_t player, const char* label) override;
  void PlayTitle(const char* label) override;
  void PlaySe(const char* cue) override { host_->PlaySe(cue); }
  void ClearTrialResults() override { host_->ClearTrialResults(); }

 private:
  void _LoadPlayers();
  bool _Ended(int32_t p) const;
  // The title's label, the menu's and the explanation's "fl_in": the menu comes.
  void _Opening(const char* title_label);
  void _WriteTexts();
  void _Text(int32_t p, const char* key, const char* table, int32_t line);
  void _Picture(int32_t p, const char* child, const char* format, int32_t number);
  void _Report(const char* line);

  FlashSlots* flash_;
  DebatePrepHost* host_;
  DebatePrepMenu menu_;
  TrialHudElement players_[kPlayers];
  int32_t state_ = kIdle;
  int32_t background_state_ = 0;
  int32_t rebriefing_ = 0;
  int32_t started_ = 0;
  int32_t chapter_ = 0;
  char background_path_[TrialHudElement::kPathSize] = {};
};

class DebatePrepRunner {
 public:
  enum State : int32_t { kIdle = 0, kStart = 1, kRunning = 2, kEnding = 5 };
  DebatePrepRunner(FlashSlots& flash, std::unique_ptr<DebatePrepHost> host);
  ~DebatePrepRunner() = default;
  DebatePrepRunner(const DebatePrepRunner&) = delete;
  DebatePrepRunner& operator=(const DebatePrepRunner&) = delete;

  // Keeps the rebriefing flag, pauses the world and starts at the next update.
  void Open(int32_t rebriefing);
  void Update();
  int32_t IsIdle() const { return state_ == kIdle ? 1 : 0; }
  int32_t IsStarted() const { return screen_.IsStarted(); }
  int32_t GetRebriefing() const { return rebriefing_; }
  DebatePrepScreen& Screen() { return screen_; }

 private:
  std::unique_ptr<DebatePrepHost> host_;
  DebatePrepScreen screen_;
  int32_t state_ = kIdle;
  int32_t rebriefing_ = 0;
};
