#pragma once
// ScrumDebate: two groups of the cast argue; the opposing side's statements
// come one after another and the player picks who of the own side answers
// (the trial HUD and the controller judge the pick). Then, or when the
// controller asks, the climax: the shown face buttons pressed in time push a
// gauge up through five rounds, a failed round pushes it back one.
//
// Owned by the trial manager and stepped once a logic frame; the trial
// controller starts it, feeds its statements and reads its small result
// code. A state and a step run each sequence (opening, intro, play, climax,
// win, time up, voice gone; scrum_debate.cpp, scrum_debate_climax.cpp,
// scrum_debate_endings.cpp). Time is speed-scaled (DebateSpeedMode) while
// sequence waits count plain frames.
//
// Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/debate_speed_mode.h"
#include "trial/saiban_court_part.h"
#include "trial/scrum_debate_data.h"

class DebateBoardHost;
class DebateStatementSprites;
class ScrumDebateCourt;
class StatementBoard;
class TrialCutinLink;
class TrialHudLink;
class TrialSoundCalls;

// What a frame's input asks of the scrum.
struct ScrumDebateInput {
  DebateSpeedInput speed;
  int32_t anyKey = 0;
  int32_t button = -1;  // the face button pressed (0-3), -1 none
};
// From the game's input actions; null presses nothing.
ScrumDebateInput ReadScrumDebateInput(const PadInputManager* input);

// What the scrum works on, handed in by its owner (all outlive it).
struct ScrumDebateLinks {
  TrialHudLink& hud;
  TrialCutinLink& cutin;
  TrialSoundCalls& sound;
  ScrumDebateCourt& court;
  DebateStatementSprites& sprites;
  DebateBoardHost& boardHost;
  DebateSpeedScales scales = {};
};

class ScrumDebate final : public SaibanCourtPart {
 public:
  enum State : int32_t {
    kIdle = 0,
    kOpening = 1,
    kOpeningDone = 2,
    kIntro = 3,
    kReady = 4,
    kPlay = 5,
    kClimax = 7,
    kClimaxLost = 8,
    kWinning = 9,
    kWon = 10,
    kTimingOut = 11,
    kTimeUp = 12,
    kLosingVoice = 13,
    kVoiceGone = 14,
    kFailed = 15,  // a cut-in or the HUD could never load
  };
  enum Result : int32_t {
    kResultNone = 0,
    kResultStatementDone = 1,
    kResultWon = 2,
    kResultLost = 3,
    kResultTimeUp = 4,
    kResultVoiceGone = 5,
    kResultFailed = -1,  // the controller ends the story with GetFailure()
  };
  // The courtroom's presiding character, whom the sequences' shots aim at,
  // and the lead-in of every shot.
  static constexpr int32_t kJudge = 20;
  static constexpr int32_t kCameraBlend = 15;
  enum GaugeMode : int32_t { kGaugeStill = 0, kGaugeToTarget = 1, kGaugeHover = 2, kGaugeRise = 3, kGaugeFall = 4 };

  explicit ScrumDebate(const ScrumDebateLinks& links);
  ~ScrumDebate() override;
  ScrumDebate(const ScrumDebate&) = delete;
  ScrumDebate& operator=(const ScrumDebate&) = delete;

  // The stands' opening sequence; done in state 2.
  void StartOpening();
  int32_t IsOpeningDone() const { return state == kOpeningDone ? 1 : 0; }
  // The intro and then play over the data (kept, not owned), writing the
  // result into phase record `phase` (0-49; another number stores none).
  // 0, logged, without data.
  int32_t Start(ScrumDebateData* data, int32_t phase);
  int32_t IsReady() const { return state == kReady ? 1 : 0; }
  // Play on, concentration forbidden while `lock` is set; the voice re-read
  // and the concentration filled.
  void Resume(int32_t lock);
  // 1 when taken (only while accepting).
  int32_t StartStatement(const ScrumDebateStatement& statement, int32_t slot);
  // The player confirmed an answer: the statement ends now.
  void EndStatement();
  void EndPlay();
  void StartClimax();
  int32_t GetResult() const;
  const char* GetFailure() const { return failure_; }
  void Release();
  void ReleaseIfActive();

  // The speed modes' step and forced mode, on this debate's fields.
  int32_t StepSpeedAndTime(const DebateSpeedInput& input);
  void SetSpeedMode(int32_t mode) { speed.SetMode(mode); }

  // One frame: the board, the state's handler, then the gauge.
  void Update(const ScrumDebateInput& input);
  // The manager's step: this frame's input from the game's input actions.
  void Update() override;

  StatementBoard* GetBoard() const { return board_.get(); }

  // Fields, in the game's order.
  int32_t state = kIdle;
  int32_t step = 0;
  float stepTimer = 0.0f;
  float stepLimit = 0.0f;
  int32_t active = 0;
  int32_t statementSlot = 0;
  int32_t statementDone = 0;
  int32_t playOn = 0;
  int32_t concentrationLock = 0;
  int32_t accepting = 0;
  int32_t timerRunning = 0;
  float timeLimit = 0.0f;
  int32_t statementNumber = 0;
  int32_t dataFlag = 0;
  float elapsed = 0.0f;
  float length = 0.0f;
  int32_t postprocessKind = 0;  // 0 none, 1 play, 2 concentration
  ScrumDebateData* data = nullptr;
  ScrumDebateStatement statement;
  int32_t phase = -1;
  // The climax.
  int32_t climaxRound = 0;
  int32_t rightPresses = 0;
  int32_t wrongPresses = 0;
  int32_t promptShown = 0;
  int32_t promptIndex = 0;
  int32_t expectedButton = 0;
  int32_t promptPresses = 0;
  int32_t promptPressesNeeded = 0;
  float promptTimer = 0.0f;
  float promptTime = 0.0f;
  int32_t gaugeMode = kGaugeStill;
  int32_t hoverDown = 0;
  float gaugeVelocity = 0.0f;
  float gaugeValue = 0.0f;
  float gaugeTarget = 0.0f;
  int32_t gaugeLook = 0;  // 0 neutral, 1 falling or hovering, 2 rising
  // Mode, factor, gauges, time left and the looks.
  DebateSpeedMode speed;

 private:
  // What a speed change reaches here.
  class SpeedHost final : public DebateSpeedHost {
   public:
    explicit SpeedHost(ScrumDebate& scrum) : scrum_(scrum) {}
    void SetMoversSpeed(float factor) override;
    void WriteSpeedMode(int32_t mode) override;
    void SetFastPostprocess(int32_t on) override;
    void EnterConcentrationView() override;
    void LeaveConcentrationView() override;

   private:
    ScrumDebate& scrum_;
  };

  void _Goto(int32_t new_state, int32_t new_step, float limit = 0.0f);
  // The step timer has counted to its limit this frame.
  bool _Waited();
  // View 0's shot.
  void _Camera(int32_t pattern, int32_t character);
  void _Opening();
  void _Intro(const ScrumDebateInput& input);
  void _Play(const ScrumDebateInput& input);
  // scrum_debate_climax.cpp
  void _Climax(const ScrumDebateInput& input);
  void _ClimaxRoundStart();
  void _ClimaxPress(int32_t button);
  void _ChoosePrompt(int32_t index);
  void _HidePrompt();
  void _StepGauge();
  void _SetGaugeLook(int32_t look);
  // scrum_debate_endings.cpp
  void _Win();
  void _TimeUp();
  void _VoiceGone();
  void _StoreResult();
  // A wait that can never end: the debate stops and reports it.
  void _Fail(const char* what);
  void _SetPlayPostprocess();
  void _SetConcentrationPostprocess();

  TrialHudLink& hud_;
  TrialCutinLink& cutin_;
  TrialSoundCalls& sound_;
  ScrumDebateCourt& court_;
  DebateStatementSprites& sprites_;
  DebateBoardHost& boardHost_;
  SpeedHost speedHost_;
  std::unique_ptr<StatementBoard> board_;
  char failure_[96] = {};
};
