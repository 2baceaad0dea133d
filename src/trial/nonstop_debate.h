#pragma once
// NonstopDebate: the trial's central minigame in its three kinds (nonstop,
// mass panic over three views, kokovekto). Statements scroll over the
// courtroom while a time limit runs; the player aims, picks a truth bullet
// and fires it at a weak or agreement point, shoots noise away with the
// silencer, slows or speeds time, and may turn a bullet into a lie.
//
// A state machine stepped once a logic frame by the trial manager; the trial
// controller starts it, feeds it statements and polls GetResult. Split by
// concern: the states and intro (nonstop_debate.cpp), the speed and time
// (nonstop_debate_speed.cpp), the aimed shot (nonstop_debate_shots.cpp), the
// silencer (nonstop_debate_silencers.cpp), the lie and the looks
// (nonstop_debate_lies.cpp), the end sequences and the result record
// (nonstop_debate_sequences.cpp). Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/bullet_shot.h"
#include "trial/debate_speed_mode.h"
#include "trial/hit_reactions.h"
#include "trial/nonstop_debate_court.h"
#include "trial/nonstop_debate_data.h"
#include "trial/saiban_aim_cursor.h"
#include "trial/saiban_court_part.h"
#include "trial/statement_board.h"
#include "trial/weak_spot_markers.h"

class PadInputManager;
class TrialCutinLink;
class TrialHudLink;
class TrialSoundCalls;

// What the debate works on, handed in by its owner; every part outlives it.
struct NonstopDebateLinks {
  const PadInputManager& input;
  TrialHudLink& hud;
  TrialCutinLink& cutins;
  TrialSoundCalls& sounds;
  NonstopDebateCourt& court;
  DebateStatementSprites& sprites;
  DebateBoardHost& host;
};

class NonstopDebate final : public SaibanCourtPart, private DebateSpeedHost {
 public:
  enum Kind : int32_t { kNonstop = 0, kMassPanic = 1, kKokovekto = 2 };
  enum State : int32_t {
    kIdle = 0,
    kIntro = 1,
    kPanicIntro = 2,
    kReady = 3,
    kPlay = 4,
    kLoopEnded = 5,
    kRefute = 6,
    kLieRefute = 7,
    kPanicRefute = 8,
    kRefuted = 9,
    kWrongBullet = 10,
    kAfterWrongBullet = 11,
    kTimeUp = 12,
    kTimedOut = 13,
    kVoiceGone = 14,
    kVoiceOut = 15,
  };
  enum Result : int32_t { kNoResult = 0, kLoopEnd = 1, kRefutation = 2, kWrong = 3, kTimeOver = 4, kNoVoice = 5 };
  // What a shot step ends with.
  enum ShotResult : int32_t { kShotNone = 0, kShotHit = 1, kShotPerfect = 2, kShotWrong = 3 };
  static constexpr int32_t kLanes = 3;
  // Default camera patterns for a data field of 0.
  static constexpr int32_t kIntroPattern = 706, kReadyPattern = 710, kRefutePattern = 712;
  // The shot steps of the play state.
  static constexpr int32_t kAimStep = 15, kFireStep = 16, kFlightStep = 20, kReloadStep = 21, kListStep = 22,
                           kLieStep = 25, kLieHeldStep = 26;
  static constexpr int32_t kLieChargeFrames = 60, kSilencerChargeFrames = 60;
  static constexpr int32_t kPhaseKindNonstop = 0, kPhaseKindPanic = 8;

  explicit NonstopDebate(const NonstopDebateLinks& links);
  ~NonstopDebate() override;
  NonstopDebate(const NonstopDebate&) = delete;
  NonstopDebate& operator=(const NonstopDebate&) = delete;

  // Starts a kind with its record (nonstop and kokovekto: `nonstop`; mass
  // panic: `panic`). `phase` is the trial phase whose record the debate
  // writes (0-49; another leaves the record unwritten). False, nothing
  // started, for an unknown kind or a missing record.
  bool Start(int32_t kind, NonstopDebateData* nonstop, MassPanicData* panic, int32_t phase);
  void Update() override;
  int32_t IsReady() const { return state == kReady ? 1 : 0; }
  int32_t GetResult() const;
  // A statement while accepting: 1, or 0 refused (not accepting, a lane
  // outside, a full board). `text` and `sprite` fly; `data` says what
  // refutes it. Each stays the caller's while the statement lives.
  int32_t StartStatement(const DebateStatementText* text, const DebateStatementRecord* sprite,
                         const NonstopStatementData* data);
  // Mass panic: the statement record without adding a statement.
  int32_t SetCurrentStatement(const NonstopStatementData* data);
  int32_t AddNoise(const DebateStatementText* text, const DebateStatementRecord* sprite,
                   const NonstopStatementData* data);
  struct HitInfo {
    int32_t bulletId = 0, answer = -1, view = 0, number = 0;
  };
  const HitInfo& GetHitInfo() const { return hitInfo; }
  int32_t TakeShoutBroken();
  void SetShoutBroken(int32_t flag);
  int32_t GetAimView() const { return kind == kMassPanic ? aimView : 0; }
  void Release();
  void ReleaseIfActive() {
    if (active != 0) Release();
  }
  void SetPlayPostprocess();
  void SetConcentrationPostprocess();
  void SetSpeedMode(int32_t mode) { speed.SetMode(mode); }
  // One play frame of the speed modes and the timer (fast is refused while a
  // lie is loaded): 1 when time has run out.
  int32_t StepSpeedAndTime();

  StatementBoard* GetBoard() const { return board_.get(); }
  SaibanAimCursor* GetCursor() const { return cursor_.get(); }
  HitReactions* GetSilencers() const { return silencers_.get(); }
  WeakSpotMarkers* GetMarkers() const { return markers_.get(); }
  const NonstopStatementData* GetStatementData(int32_t slot) const {
    return slot >= 0 && slot < StatementBoard::kSlots ? slotData_[slot] : nullptr;
  }

  // Fields, in the game's order.
  int32_t kind = kNonstop;
  int32_t state = kIdle;
  int32_t step = 0;
  float stepTimer = 0.0f;
  float stepLimit = 0.0f;
  int32_t active = 0;
  int32_t accepting = 0;
  int32_t resume = 0;
  // The speed mode and factor, the time left, the voice and concentration
  // gauges and their looks.
  DebateSpeedMode speed;
  float timeLimit = 0.0f;
  int32_t hitSpeaker = -1;
  int32_t hitLane = 0;
  int32_t laneCount = 1;
  int32_t currentStatement[kLanes] = {};
  int32_t statementCount[kLanes] = {};
  int32_t lieCharge = 0;
  int32_t lieActive = 0;
  int32_t lieCost = 0;
  int32_t grenade = 0;
  int32_t silencerCharge = 0;
  int32_t noiseAdded = 0;
  int32_t strictBullets = 1;
  int32_t hits = 0;
  int32_t hitsNeeded = 1;
  float shotPoint[2] = {};
  int32_t bulletId = -1;
  int32_t shotResolved = 0;
  int32_t perfect = 0;
  int32_t agreed = 0;
  int32_t aimView = -1;
  int32_t postprocessKind = 0;  // 0 none yet, 1 play, 2 lie, 3 concentration
  int32_t silencerAllowed = 0;
  float silencerCooldown = 0.0f;
  int32_t lieAllowed = 0;
  NonstopDebateData* nonstopData = nullptr;
  MassPanicData* panicData = nullptr;
  const NonstopStatementData* currentData = nullptr;
  HitInfo hitInfo;
  int32_t shoutBroken = 0;
  int32_t phase = -1;  // the trial phase whose record is written; -1 none

 private:
  // nonstop_debate.cpp
  void _SetStep(int32_t next, float limit = 0.0f);
  bool _Waited();
  void _Intro();
  void _Play();
  bool _LoopEnded() const;
  void _ShowPlayHud();
  void _HidePlayHud();
  int32_t _Lane(const NonstopStatementData* data) const;
  void _TakeStatement(const NonstopStatementData& data, int32_t lane);
  int32_t _RefuseLane(const NonstopStatementData* data) const;
  int32_t _Pattern(int32_t value, int32_t fallback) const { return value != 0 ? value : fallback; }
  int32_t _IntroTarget() const;
  int32_t _LanePattern(int32_t lane, int32_t which) const;  // 0 intro, 1 ready, 2 refute
  // nonstop_debate_shots.cpp: a result of the shot steps (0 none yet).
  int32_t _ShotSteps();
  int32_t _AimFrame();
  int32_t _Flight();
  int32_t _HitSpot(int32_t slot, int32_t character, uint8_t tag);
  bool _Counts(int32_t slot) const;
  void _AutoAim();
  void _Hover();
  void _BulletList();
  void _ClearCharges();
  void _EndShot();
  // nonstop_debate_silencers.cpp
  bool _FireSilencer(int32_t shot_kind);
  void _StepSilencers();
  void _SilencerHit(int32_t slot, uint8_t tag, const float* point);
  void _TimeBonus(const NonstopStatementData* data, const float* position);
  void _ZeroDistanceShot();
  // nonstop_debate_lies.cpp
  void _LieCharge();
  void _StartLie();
  void _LieHeld();
  void _ApplyLieCost();
  void _ResetPostprocess();
  void _SetLook(int32_t look_kind);
  // nonstop_debate_sequences.cpp
  int32_t _EndVariant() const;
  void _WriteResult();
  void _Refute();
  void _LieRefute();
  void _WrongBullet();
  void _TimeUpSequence();
  void _VoiceGoneSequence();
  bool _ShotEnded();
  // nonstop_debate_speed.cpp: what a change of speed reaches here.
  void SetMoversSpeed(float factor) override;
  void WriteSpeedMode(int32_t mode) override;
  void SetFastPostprocess(int32_t on) override;
  void SetWeakSpotMarkers(int32_t enabled) override;
  void EnterConcentrationView() override;
  void LeaveConcentrationView() override;
  void PlayVibration(const char* name) override;

  NonstopDebateLinks links_;
  std::unique_ptr<SaibanAimCursor> cursor_;
  std::unique_ptr<StatementBoard> board_;
  std::unique_ptr<BulletShot> shot_;
  std::unique_ptr<HitReactions> silencers_;
  std::unique_ptr<WeakSpotMarkers> markers_;
  // The statement data of each board slot (not owned).
  const NonstopStatementData* slotData_[StatementBoard::kSlots] = {};
};
