#pragma once
// RebuttalShowdown: the one-on-one debate. The opponent's statements fly over
// a screen split into view 0 (the player's side) and view 1 (the
// opponent's); the player cuts them with slashes aimed by the sword cursor,
// each cut pushing the tug gauge, and ends it by thrusting the right truth
// blade through a statement's weak point. It runs in rounds: at the end of a
// round's loop the gauge decides won, repeated, emptied or a sword-lock (a
// button-mashing duel). Kind 0 is the rebuttal showdown, kind 1 a variant in
// which any blade counts on a weak point and no result record is written.
//
// The trial manager owns it and steps it every logic frame; the trial
// controller starts it, sets the round data before a round's first
// statement, feeds statements while it accepts them and reads the result.
// What it works on (the HUD, the controller's cut-ins, the game's services,
// the statements' sprites and courtroom, the font sprites and text tables)
// is handed in and outlives it. Logic thread only.
//
// rebuttal_showdown.cpp: start, the step, statements, results, release.
// rebuttal_showdown_play.cpp: the play frame, strokes and cuts.
// rebuttal_showdown_sequences.cpp: intro, sword-lock, outcomes, endings.
// rebuttal_showdown_speed.cpp: what the speed modes reach here, the looks.
#include <cstdint>
#include <memory>

#include "trial/debate_speed_mode.h"
#include "trial/rebuttal_combo_display.h"
#include "trial/rebuttal_records.h"
#include "trial/rebuttal_slashes.h"
#include "trial/rebuttal_sword_cursor.h"
#include "trial/rebuttal_tug_gauge.h"
#include "trial/rebuttal_word_blade.h"
#include "trial/saiban_court_part.h"
#include "trial/statement_board.h"
#include "trial/weak_spot_markers.h"

class DebateBoardHost;
class DebateStatementSprites;
class GameFontSpriteManager;
class RebuttalHost;
class StxTableSet;
class TrialCutinLink;
class TrialHudLink;

// What the showdown works on; every part outlives it.
struct RebuttalShowdownParts {
  TrialHudLink& hud;
  TrialCutinLink& cutins;
  RebuttalHost& host;
  DebateStatementSprites& statement_sprites;
  DebateBoardHost& board_host;
  GameFontSpriteManager& font_sprites;
  const StxTableSet& texts;
};

class RebuttalShowdown final : public SaibanCourtPart, private DebateSpeedHost {
 public:
  enum State : int32_t {
    kIdle = 0,
    kIntro = 1,
    kReady = 2,
    kPlay = 3,
    kRoundRepeat = 4,
    kRoundWon = 5,
    kRoundEmptied = 6,
    kShowing = 7,
    kShown = 8,
    kWonCue = 10,
    kWonCueDone = 11,
    kLostCue = 12,
    kLostCueDone = 13,
    kSwordLock = 14,
    kRefuting = 15,
    kRefuted = 16,
    kWrongBlade = 17,
    kAfterWrongBlade = 18,
    kTimeUp = 19,
    kTimeUpDone = 20,
    kVoiceGone = 21,
    kVoiceGoneDone = 22,
    kFailed = 23,  // a load that can never come; the story has ended
  };
  enum Result : int32_t {
    kFailedResult = -1,
    kNone = 0,
    kRepeat = 1,
    kWon = 2,
    kEmptied = 3,
    kRefutedResult = 4,
    kWrongBladeResult = 5,
    kTimeUpResult = 6,
    kVoiceGoneResult = 7,
  };
  static constexpr int32_t kMaxHits = StatementBoard::kListCapacity;
  static constexpr float kCentre[2] = {960.0f, 540.0f};

  explicit RebuttalShowdown(const RebuttalShowdownParts& parts);
  ~RebuttalShowdown() override;
  RebuttalShowdown(const RebuttalShowdown&) = delete;
  RebuttalShowdown& operator=(const RebuttalShowdown&) = delete;

  void Start(int32_t kind, RebuttalData* data);
  void Update() override;
  int32_t IsReady() const { return state == kReady ? 1 : 0; }
  int32_t GetResult() const;
  int32_t IsOutcomeDone() const { return state == kWonCueDone || state == kLostCueDone ? 1 : 0; }
  // 1: the round-won cue, 2: the round-lost cue.
  void StartOutcome(int32_t n);
  // The round the next statements belong to; set before its first statement.
  void SetRoundData(const RebuttalRoundData* round) { roundData = round; }
  // 1 when taken; 0 while not accepting, locked, or before the round data is set.
  int32_t StartStatement(const DebateStatementText* text, const DebateStatementRecord* sprite_record,
                         const RebuttalStatementData* record);
  int32_t SetCurrentStatement(const RebuttalStatementData* record);
  int32_t AddNoise(const DebateStatementText* text, const DebateStatementRecord* sprite_record,
                   const RebuttalStatementData* record);
  // A statement shown outside play (no number, no round).
  int32_t ShowStatement(const DebateStatementText* text, const DebateStatementRecord* sprite_record,
                        const RebuttalStatementData* record);
  struct HitRecord {
    int32_t bladeId = 0;
    int32_t statement = -1;
  };
  const HitRecord& GetHitInfo() const { return hit; }
  void Release();
  void ReleaseIfActive();
  void SetPlayPostprocess();
  void SetConcentrationPostprocess();

  // The speed modes: a forced mode, and one frame with concentration
  // allowed or not and the time counted or not (1 when it has run out).
  void SetSpeedMode(int32_t mode) { speed.SetMode(mode); }
  int32_t StepSpeedAndTime(bool allow_concentration, bool count_time);

  // A stroke's last movement, and the lines beside it 8 pixels off (32 with
  // "DOUTANUKI"), against the board at the stroke's stamp: the distinct
  // statements hit, at most kMaxHits.
  int32_t HitStroke(const float* from, const float* to, int32_t* slots, int32_t* characters, uint8_t* tags,
                    float (*points)[2]);
  // The statement data of a board slot (null for none).
  const RebuttalStatementData* SlotData(int32_t slot) const;

  // Fields, in the game's order.
  int32_t kind = 0;
  int32_t state = kIdle;
  int32_t step = 0;
  float stepTimer = 0.0f;
  float stepLimit = 0.0f;
  int32_t active = 0;
  int32_t accepting = 0;
  int32_t resume = 0;
  int32_t locked = 0;
  // The mode, its factor, the time left, the gauges and the looks.
  DebateSpeedMode speed;
  float timeLimit = 0.0f;
  float loopEndWait = 0.0f;
  int32_t hitSpeaker = 0, hitLane = 0;
  int32_t currentNumber = -1;
  int32_t lastNumber = 0;
  int32_t currentLength = 0;
  float bladeAngle = 0.0f;
  int32_t bladeId = -1;
  int32_t cut = 0;
  float slashStamp = -1.0f;
  int32_t combo = 0;
  int32_t perfect = 0;
  float feedBoostTimer = 0.0f;
  int32_t postprocessKind = 0;
  int32_t lockPresses = 0, lockFrames = 0, lockPressesNeeded = 0, lockFrameLimit = 0;
  RebuttalData* data = nullptr;
  const RebuttalRoundData* roundData = nullptr;
  const DebateStatementText* currentText = nullptr;
  const RebuttalStatementData* currentRecord = nullptr;
  std::unique_ptr<StatementBoard> board;
  HitRecord hit;
  std::unique_ptr<WeakSpotMarkers> markers;
  std::unique_ptr<SwordCursor> cursor;
  std::unique_ptr<TugGauge> gauge;
  std::unique_ptr<Slashes> slashes;
  std::unique_ptr<WordBlade> blade;
  std::unique_ptr<ComboDisplay> comboDisplay;

 private:
  // State handlers.
  void _Intro();
  void _Play();
  void _Strokes();
  void _ProcessSlash();
  void _BladeCuts();
  void _Showing();
  void _SwordLock();
  void _OutcomeCue();
  void _Refuting();
  void _WrongBlade();
  void _TimeUp();
  void _VoiceGone();
  // Helpers.
  void _SetState(int32_t to, int32_t at_step);
  void _Fail(const char* what);
  void _ShowPlayHud();
  void _HidePlayHud();
  void _StartCameras(const RebuttalStatementData* record);
  void _CutStatement(int32_t slot, const float* point);
  void _CountCut(const float* point);
  void _Shake(int32_t view, int32_t frames, float amplitude);
  void _Push(float push, int32_t with_sound);
  void _StoreResultRecord();
  void _EnsureParts();
  // What a change of speed reaches here.
  void SetMoversSpeed(float factor) override;
  void WriteSpeedMode(int32_t mode) override;
  void SetFastPostprocess(int32_t on) override;
  void SetWeakSpotMarkers(int32_t enabled) override;
  void EnterConcentrationView() override;
  void LeaveConcentrationView() override;
  void PlayVibration(const char* name) override;

  RebuttalShowdownParts parts_;
  const RebuttalStatementData* slot_data_[StatementBoard::kSlots] = {};
};
