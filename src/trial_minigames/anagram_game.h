#pragma once
// The anagram: the player spells the answer to a question by catching its
// letters, in order, out of a field of letters drifting over a dark stage
// lit by the background, the wave and the spot. Right letters fill the answer
// slots; wrong ones cost voice. Won when every slot is filled, lost when the
// voice or the time runs out. The concentration gauge buys the spot (decide
// held) and half-speed concentration (RB held).
//
// RunAnagram is a blocking call on the logic thread: the trial controller
// and the debug launcher name the stage and the mascot item, run it, and read
// the failed and mascot-caught flags. Data the game cannot run on (a package
// that fails, a missing stage row, answer file or spot row, counts outside
// their ranges) ends it at once as a loss, with a log line and the error the
// caller ends the story on.
#include <cstdint>

#include "trial/minigame_break_overlay.h"
#include "trial_minigames/anagram_answer_panel.h"
#include "trial_minigames/anagram_answer_table.h"
#include "trial_minigames/anagram_host.h"
#include "trial_minigames/anagram_item_pool.h"
#include "trial_minigames/anagram_question_panel.h"
#include "trial_minigames/anagram_status_hud.h"
#include "trial_minigames/catch_cursor_holder.h"
#include "trial_minigames/catch_kit_holders.h"

// The controller interface: set before RunAnagram, read after it.
void SetAnagramStage(const char* label);
void SetAnagramMascotItem(int32_t allowed);
void RunAnagram(AnagramHost& host);
int32_t HasAnagramFailed();
int32_t WasAnagramMascotCaught();
// The last run's broken-data line ("" when it could run).
const char* GetAnagramError();

class AnagramGame {
 public:
  enum State : int32_t {
    kLoading = 0,
    kPreparing = 1,
    kIntro = 2,
    kFirstLetter = 3,
    kReveal = 4,
    kNormal = 5,
    kSpot = 6,
    kConcentration = 7,
    kSpotConcentration = 8,
    kChecking = 9,
    kMascotPause = 10,
    kHelp = 11,
    kSolved = 12,
    kCutIn = 13,
    kShatter = 14,
    kTimeUp = 15,
    kGameOver = 16,
    kReleasing = 17,
    kClosing = 18,
    kEnded = 19,
  };
  static constexpr uint32_t kConcentrationModeCost = 2000;

  AnagramGame(AnagramHost& host, const char* stage, bool mascot_allowed);
  ~AnagramGame();
  AnagramGame(const AnagramGame&) = delete;
  AnagramGame& operator=(const AnagramGame&) = delete;

  // One frame of the game (after the frame wait); false once it has ended.
  bool Frame();

  int32_t GetState() const { return state_; }
  bool HasFailed() const { return failed_; }
  // What made the data unusable; "" for a game that ran (won or lost).
  const char* GetError() const { return error_; }
  bool WasMascotCaught() const { return mascot_caught_; }
  float GetTimeLeft() const { return time_left_; }
  uint32_t GetInitialTime() const { return initial_time_; }
  uint32_t GetLettersFound() const { return letters_found_; }
  uint32_t GetLettersToFind() const { return letters_to_find_; }
  const AnagramItemPool& GetPool() const { return pool_; }
  AnagramItemPool& GetPool() { return pool_; }
  const CatchSpotHolder& GetSpot() const { return spot_; }
  const CatchCursorHolder& GetCursor() const { return cursor_; }
  const AnagramQuestionPanel& GetQuestion() const { return question_; }
  const char* GetPackage() const { return package_; }

 private:
  bool _Setup();
  void _StepParts();
  bool _ArePartsIdle() const;
  bool _IsReady();
  void _Start();
  void _StartPlay();
  void _UpdateWorld(bool hover, float dt);
  void _Refill(int32_t steps);
  void _Spend(uint32_t amount);
  void _Drain();
  void _PlayStates();
  void _RunSteps(int32_t steps, float dt, bool hover);
  bool _TryCatch();
  void _CheckAnswer();
  void _CatchFirstLetter();
  void _FinishPlay();
  void _Clear();
  void _GameOver();
  void _TimeUp();
  void _ShowSolvedCutin();
  void _Teardown();
  void _ReleasePackages();
  void _EndBrokenData(const char* what);
  void _ToggleGuide();
  void _BeginConcentration();
  void _EndConcentration();
  void _Goto(int32_t slot, const char* label);
  bool _IsPlaying(int32_t slot);
  AnagramGauges _Gauges();
  bool _Skill(const char* label) { return host_.IsSkillEquipped(label); }

  AnagramHost& host_;
  FlashSlots& flash_;
  char stage_[64] = {};
  bool mascot_allowed_ = false;
  char package_[96] = {};
  char background_package_[96] = {};
  char font_package_[96] = {};
  char cutin_package_[96] = {};
  int32_t state_ = kLoading;
  int32_t counter_ = 0;
  int32_t return_state_ = kNormal;
  bool failed_ = false;
  char error_[160] = {};
  bool mascot_caught_ = false;
  bool torn_down_ = false;
  bool font_ready_ = false;

  CatchCameraHolder camera_;
  CatchBgHolder bg_;
  CatchCursorHolder cursor_;
  CatchWaveHolder wave_;
  CatchSpotHolder spot_;
  AnagramItemPool pool_;
  AnagramStatusHud hud_;
  AnagramAnswerPanel answer_panel_;
  AnagramQuestionPanel question_;
  MinigameBreakOverlay banner_;
  MinigameEndOverlay closing_;
  int32_t frame_slot_ = -1, concentrate_slot_ = -1, ok_slot_ = -1, ng_slot_ = -1;
  int32_t mascot_slot_ = -1, timeup_slot_ = -1, cutin_slot_ = -1;
  bool ok_playing_ = false, ng_playing_ = false, mascot_playing_ = false;
  AnagramAnswerTable answer_;
  char background_[32] = {};
  uint32_t initial_time_ = 0;
  float time_left_ = 0.0f;
  uint32_t warning_time_ = 0;
  uint32_t kinds_ = 0, items_ = 0;
  uint32_t miss_damage_ = 0;
  uint32_t transforms_ = 0;
  uint32_t spot_threshold_ = 0, spot_open_cost_ = 0, spot_running_cost_ = 0;
  uint32_t letters_to_find_ = 0, letters_found_ = 0;
  char16_t caught_letter_ = 0;
  int32_t question_line_ = 0;
};
