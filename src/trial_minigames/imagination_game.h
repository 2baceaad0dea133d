#pragma once
// The picture dig: pieces hide up to ten pictures; the player digs them away
// with the cursor and submits the picture that answers the question before
// the time runs out. A wrong picture costs voice; a grimbaul picture, when
// allowed, is caught. RunImagination blocks on the logic thread until the
// game has ended; the caller reads the flags below. Data the game cannot run
// on (its package failed, the problem row or the picture table missing) ends
// it as failed with a log line and an error line.
#include <cstdint>
#include <string>

#include "trial/minigame_break_overlay.h"
#include "trial_minigames/dig_game_bg.h"
#include "trial_minigames/dig_game_cursor.h"
#include "trial_minigames/dig_game_image.h"
#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/imagination_host.h"
#include "trial_minigames/imagination_panels.h"
#include "trial_minigames/imagination_status_hud.h"
#include "trial_minigames/imagination_table.h"

void SetImaginationProblem(const char* label);
void SetImaginationMascotAllowed(int32_t allowed);
void RunImagination(ImaginationHost& host);
int32_t HasImaginationFailed();
int32_t WasImaginationMascotCaught();
// Why the last run could not play ("" for one that ran).
const char* GetImaginationError();

class ImaginationGame {
 public:
  enum State : int32_t {
    kLoading = 0, kPreparing = 1, kIntro = 2, kRoller = 3, kReady = 4, kPlay = 5, kGrimbaulPause = 6,
    kConcentration = 7, kHelp = 8, kAnswer = 9, kBannerIn = 10, kBannerOut = 11, kSolvedPause = 12, kCutin = 13,
    kShatter = 14, kTimeUp = 15, kFailure = 16, kUnloading = 17, kClosing = 18, kExit = 19,
  };
  static constexpr const char* kPackageFormat = "minigame/imagination/imagination_%s.KTC";
  // Loading, preparing or unloading that has not ended after this many frames
  // ends the game failed with its line.
  static constexpr int32_t kLoadLimitFrames = 30 * 60;

  explicit ImaginationGame(ImaginationHost& host);
  ~ImaginationGame();
  ImaginationGame(const ImaginationGame&) = delete;
  ImaginationGame& operator=(const ImaginationGame&) = delete;

  // One frame of the loop; false once the game has ended.
  bool Frame();

  // Puts the cursor on a cell's centre (scripted play and tests).
  void AimAt(int32_t column, int32_t row);

  int32_t GetState() const { return state_; }
  int32_t GetTimeLeft() const { return time_left_; }
  int32_t GetPlayTime() const { return play_time_; }
  bool IsFailed() const { return failed_; }
  bool IsMascotCaught() const { return grimbaul_caught_; }
  const std::string& GetError() const { return error_; }
  DigGamePannel& Pannel() { return pannel_; }
  ImaginationStatusHud& Hud() { return hud_; }
  ImaginationClearBanner& Banner() { return banner_; }
  ImaginationQuestionPanel& Question() { return question_; }
  ImaginationMissHolder& Miss() { return miss_; }
  // The closing screens: game over after a loss, the crack and the break after the answer.
  MinigameEndOverlay& Closing() { return closing_; }
  // The five flash players: grid effect, background effect, grimbaul catch, time-up, cut-in.
  enum Slot : int32_t { kGridEffect = 0, kBgEffect = 1, kGrimbaulCatch = 2, kTimeUpFlash = 3, kCutinFlash = 4, kSlots = 5 };
  int32_t GetSlot(int32_t i) const { return i >= 0 && i < kSlots ? slots_[i] : -1; }
  int32_t GetRollerCount() const { return roller_count_; }
  bool IsQuestionOpen() const { return question_open_; }
  DigGameImage& Image() { return image_; }
  int32_t GetAnswerPicture() const { return answer_picture_; }

  // The rules, each one frame's work (public for the play frame's order).
  bool Setup();
  bool IsReady() const;
  void Start();
  void StartPlay();
  void UpdateWorld(bool input);
  void TickTimer();
  bool TryDig();
  bool TrySubmit(bool* grimbaul);
  void Undo();
  void ToggleGuide();
  void BeginConcentration();
  void EndConcentration();
  void PlanRoller();
  void RollerStep();
  void ExplodeAnswer();
  void ShowSolvedCutin();
  bool IsPictureCovered(int32_t picture) const;
  void UpdateFound();
  void RefreshGoggles();
  void ResetCrack();
  void Clear();
  void TimeUp();
  void GameOver();
  void Teardown();
  void WriteResult();

 private:
  void _StepParts();
  void _Refill();
  void _Fail(const std::string& why);
  void _PlayFrame();
  void _ConcentrationFrame();
  // The time-up, voice and pause checks of play and concentration; true when the state changed.
  bool _EndChecks();
  ImaginationGauges _Gauges();
  void _Goto(int32_t slot, const char* label);
  int32_t _SkillValue(const char* skill, int32_t otherwise);

  ImaginationHost& host_;
  std::string package_;
  DigGameCursor cursor_;
  DigGameImage image_;
  DigGamePannel pannel_;
  DigGameBg bg_;
  ImaginationStatusHud hud_;
  ImaginationClearBanner banner_;
  ImaginationMissHolder miss_;
  ImaginationQuestionPanel question_;
  MinigameBreakOverlay cut_in_;
  MinigameEndOverlay closing_;
  int32_t slots_[kSlots] = {-1, -1, -1, -1, -1};
  bool grimbaul_shown_ = false, question_open_ = false;
  int32_t help_return_ = kPlay;
  uint8_t roller_cells_[2][1024] = {};
  int32_t roller_count_ = 0;
  DigGameImageTable pictures_;
  std::string error_;
  int32_t state_ = kLoading;
  int32_t counter_ = 0;
  int32_t play_time_ = 0, time_left_ = 0, warning_time_ = 0;
  int32_t cols_ = 0, rows_ = 0;
  int32_t wrong_damage_ = 0, damage_cooldown_ = 0;
  int32_t break_hits_ = 0, break_penalty_ = 0;
  int32_t answer_found_ = 0, answer_picture_ = -1;
  int32_t crack_c_ = -999, crack_r_ = -999, crack_count_ = -1;
  bool failed_ = false, grimbaul_caught_ = false, torn_down_ = false, package_requested_ = false;
  bool parts_set_up_ = false, unload_overdue_ = false;
};
