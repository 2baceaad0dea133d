#pragma once
// ScrumDebateHud: the scrum debate's screen. The left team's statements are
// answered one by one from a wheel of the right team's statements: the topic,
// one plate per statement in two columns with the speakers' portraits, the
// team plates and jets, the speaker markers, the statement-number lights,
// the wheel the player turns with up and down, the confirm (Y) and the
// closing push phase with its OK and MISS marks. 42 players, 36 picture
// packages (the topic's four and a left and right portrait per character).
//
// The controller decides what is right; the HUD mirrors the scrum data it is
// bound to, turns the wheel and writes the candidate and confirmed answers
// into the data's progress array. What it reads of the game goes through
// ScrumHudHost (base: no input, nothing loaded, nothing playing).
// Logic thread only.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"

class FlashSlots;

// The scrum area of the trial controller as the HUD reads it.
struct ScrumHudData {
  static constexpr int32_t kRows = 10;
  static constexpr int32_t kStatements = 2 * kRows;
  // Progress fields: 0-9 the right statement at each wheel position (2j + 1),
  // 10-19 the candidate per left row, 20-29 the confirmed answer, 30-39 the
  // answered flags; 43 the statement step (even: a left statement, -1 none),
  // 46 answer locked, 47 input suspended.
  enum Progress : int32_t { kWheel = 0, kCandidate = 10, kConfirmed = 20, kAnswered = 30, kStep = 43, kLocked = 46,
                            kSuspended = 47, kProgress = 48 };
  int8_t rows = 0;
  uint8_t statements = 0;
  const char16_t* team_names[2] = {};  // left, right
  int16_t speakers[kStatements] = {};  // even records left, odd right
  int16_t initial_positions[kRows] = {};
  const char16_t* left_texts[kRows] = {};
  const char16_t* right_texts[kRows] = {};
  int32_t progress[kProgress] = {};
  float timer = 0.0f;  // progress field 42
};

// What the scrum HUD reads of the player's input in one frame.
struct ScrumHudInput {
  bool y = false;                             // the trial's Y action (confirm)
  bool up_repeat = false, down_repeat = false;  // any up / down, with key repeat
};

class ScrumHudHost {
 public:
  virtual ~ScrumHudHost() = default;
  virtual const char* LanguageWord() const { return "US"; }
  // The current chapter's save number (its topic packages take it minus 1).
  virtual int32_t ChapterSaveNumber() const { return 1; }
  virtual bool StoryFlag(int32_t /*flag*/) const { return false; }
  virtual bool IsSkillEquipped(const char* /*label*/) const { return false; }
  virtual const char16_t* Text(const char* /*table*/, int32_t /*line*/) const { return nullptr; }
  // The story-script state's play flag and player character.
  virtual bool IsPlaying() const { return true; }
  virtual int32_t PlayerCharacter() const { return 0; }
  // The pad icon set of the push prompt (0-3).
  virtual int32_t PadIconSet() const { return 0; }
  virtual ScrumHudInput ReadInput() const { return {}; }
  // The debate runner: a statement being presented, and its floating texts.
  virtual bool IsStatementInProgress() const { return false; }
  virtual void ClearFloatingTexts() {}
  virtual void PlaySe(const char* /*cue*/) {}
  virtual void PlayVoice(const char* /*name*/) {}
  virtual void StopVoices() {}
  virtual void SetHudBusy(int32_t /*value*/) {}
  // Picture packages by name (the package manager, option 6).
  virtual void RequestPackage(const char* /*name*/) {}
  virtual bool IsPackageLoaded(const char* /*name*/) const { return false; }
  virtual bool IsPackageRequested(const char* /*name*/) const { return false; }
  virtual void ReleasePackage(const char* /*name*/) {}
  // The debate's side of the screen's data: filled at the open (false: no
  // debate to show), brought up to date before each frame (the statement
  // step), and the answer the player confirmed for a left row handed to the
  // debate, which judges it: 1 right, 0 wrong, -1 no judgement.
  virtual bool FillData(ScrumHudData* /*data*/) { return false; }
  virtual void StepData(ScrumHudData* /*data*/) {}
  virtual int32_t AnswerGiven(int32_t /*row*/, int32_t /*statement*/) { return -1; }
};

// The do-nothing host, for an owner without a game.
inline ScrumHudHost& NoScrumHudHost() {
  static ScrumHudHost none;
  return none;
}

class ScrumDebateHud {
 public:
  static constexpr int32_t kPlayers = 42;
  static constexpr int32_t kPackages = 36;
  static constexpr int32_t kCharacters = 16;
  static constexpr int32_t kRows = ScrumHudData::kRows;
  enum Player : int32_t { kTopicFrame = 0, kLeftPlate = 1, kRightPlate = 11, kStartBanner = 21, kPush = 22,
                          kPushCutIn = 23, kOk = 24, kMiss = 28, kCheck = 32, kCursor = 33, kLeftSpeaker = 34,
                          kRightSpeaker = 35, kTopic = 36, kLeftTeam = 37, kRightTeam = 38, kLights = 39,
                          kLeftJet = 40, kRightJet = 41 };
  // A player's load state: 0 none, 1 requested, 2 loading, 3 copy requested,
  // 4 copy loading, 5 ready.
  enum PlayerState : int32_t { kNone = 0, kRequested = 1, kLoading = 2, kCopyRequested = 3, kCopyLoading = 4,
                               kReady = 5 };
  enum State : int32_t { kOff = 0, kOpen = 1, kLoadingAll = 2, kTexts = 3, kStarting = 4, kRunning = 5,
                         kWheelForward = 6, kWheelBack = 7, kAnswerRight = 8, kAnswerWrong = 9, kClose = 11 };
  static constexpr int32_t kWheelFrames = 10;
  static constexpr int32_t kConfirmFrames = 30;

  ScrumDebateHud(FlashSlots& flash, ScrumHudHost& host) : flash_(&flash), host_(&host) {}
  // The game's host, once the trial scene has one (before the screen opens).
  void SetHost(ScrumHudHost& host) { host_ = &host; }
  ~ScrumDebateHud() { Release(); }
  ScrumDebateHud(const ScrumDebateHud&) = delete;
  ScrumDebateHud& operator=(const ScrumDebateHud&) = delete;

  // Keeps the data (the controller's, it outlives the HUD's use of it).
  // Refused, with the HUD unbound, when a row count is outside 1-10, a
  // statement count exceeds two a row, or a wheel position is outside the
  // rows or taken twice; a speaker outside 0-15 has no portrait. Returns
  // null or what is wrong.
  const char* BindData(ScrumHudData* data);
  void Command(int32_t n);
  void Update();
  void SetJetEffect(int32_t side, int32_t kind);
  void SetPushButton(int32_t button);
  void ShowPushResult(bool ok);
  void SetSlide(float percent);
  bool IsIdle() const;
  bool IsSettled() const;
  // A player whose package can never load (missing, unreadable) was left
  // out: the screen is not whole, and the debate should not wait on it.
  bool IsFailed() const { return failed_; }
  void Release();
  void SetBusyFlag(int32_t value) { host_->SetHudBusy(value); }

  int32_t GetState() const { return state_; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }
  int32_t GetPlayerState(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].state : -1; }
  int32_t GetPackageState(int32_t i) const { return i >= 0 && i < kPackages ? package_states_[i] : -1; }
  const char* GetPackageName(int32_t i) const { return i >= 0 && i < kPackages ? package_names_[i] : ""; }
  int32_t GetRightOrder(int32_t row) const { return row >= 0 && row < kRows ? right_order_[row] : -1; }
  bool IsRightLarge(int32_t row) const { return row >= 0 && row < kRows && right_large_[row] != 0; }
  bool IsLeftLarge(int32_t row) const { return row >= 0 && row < kRows && left_large_[row] != 0; }
  int32_t GetRightTop() const { return right_top_; }
  int32_t GetFocusPosition() const { return focus_position_; }
  int32_t GetAnsweredCount() const { return answered_count_; }
  int32_t GetCurrentLeftRow() const { return current_left_row_; }
  int32_t GetPushButton() const { return push_button_; }
  int32_t GetInputFrames() const { return input_frames_; }
  bool IsSpeakerNeeded(int32_t side, int32_t character) const {
    return side >= 0 && side < 2 && character >= 0 && character < kCharacters &&
           speaker_needed_[side * kCharacters + character] != 0;
  }

  // The table of row places (left x, y, right x) at k places below the top.
  static void RowPlace(int32_t k, float* left_x, float* y, float* right_x);
  // The push player's texture for a pad icon set (0-3) and button (0-3).
  static int32_t PushImage(int32_t icon_set, int32_t button, bool miss);
  // The voice played when a statement of `speaker` is confirmed.
  static const char* ConfirmVoice(int32_t player_character, int32_t speaker);

 private:
  int32_t _Rows() const { return data_ != nullptr ? data_->rows : 0; }
  int32_t _Step() const { return data_ != nullptr ? data_->progress[ScrumHudData::kStep] : -1; }
  // The right row whose wheel position is `position` (-1 none).
  int32_t _RightAt(int32_t position) const;
  void _Play(int32_t p, const char* label);
  void _PlayRight(int32_t position, const char* label);
  void _SpeakerOffRight(int32_t jet);
  void _LayOut();
  void _WheelStart(bool forward);
  void _WheelStep();
  void _WheelFinish();
  void _LoadPackages();
  void _LoadPlayers();
  bool _PlayersComplete() const;
  bool _PackagesComplete() const;
  void _Texts();
  void _Bookkeeping();
  void _Place();
  void _Input();
  void _Confirm();
  void _Text(int32_t p, const char* key, const char16_t* text);
  void _ClearText(int32_t p, const char* key);

  FlashSlots* flash_;
  ScrumHudHost* host_;
  ScrumHudData* data_ = nullptr;
  TrialHudElement players_[kPlayers];
  int32_t state_ = kOff;
  int32_t current_left_row_ = 0;
  int32_t right_top_ = 0;
  int32_t scroll_frames_ = 0;
  int16_t left_order_[kRows] = {};
  int16_t right_order_[kRows] = {};
  int16_t initial_right_order_[kRows] = {};
  int16_t right_large_[kRows] = {};
  int16_t left_large_[kRows] = {};
  float scroll_offset_[kRows][2] = {};
  float push_out_offset_[kRows][2] = {};
  int32_t focus_position_ = 0;
  int32_t answered_count_ = 0;
  int32_t speaker_needed_[2 * kCharacters] = {};
  int32_t package_states_[kPackages] = {};
  char package_names_[kPackages][128] = {};
  int32_t push_phase_ = 0;
  int32_t ok_copy_ = 0, miss_copy_ = 0;
  int32_t miss_flash_frames_ = 0;
  int32_t push_wait_counter_ = 0;
  int32_t cursor_shown_ = 0, left_speaker_shown_ = 0, right_speaker_shown_ = 0;
  int32_t input_frames_ = 0;
  int32_t push_button_ = -1;
  bool failed_ = false;
};
