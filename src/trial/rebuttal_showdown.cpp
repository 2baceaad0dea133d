#include "trial/rebuttal_showdown.h"

#include "kernel/log.h"
#include "trial/rebuttal_host.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"

RebuttalShowdown::RebuttalShowdown(const RebuttalShowdownParts& parts) : speed(*this, parts.hud), parts_(parts) {}

RebuttalShowdown::~RebuttalShowdown() { ReleaseIfActive(); }

void RebuttalShowdown::_EnsureParts() {
  if (board == nullptr) board = std::make_unique<StatementBoard>(parts_.statement_sprites, parts_.board_host);
  if (cursor == nullptr) cursor = std::make_unique<SwordCursor>(parts_.hud, parts_.host);
  if (gauge == nullptr) gauge = std::make_unique<TugGauge>(parts_.hud);
  if (slashes == nullptr) slashes = std::make_unique<Slashes>(parts_.hud, parts_.host);
  if (markers == nullptr) markers = std::make_unique<WeakSpotMarkers>(board.get());
  if (comboDisplay == nullptr) comboDisplay = std::make_unique<ComboDisplay>(parts_.hud);
}

void RebuttalShowdown::Start(int32_t start_kind, RebuttalData* record) {
  kind = start_kind == 1 ? 1 : 0;
  data = record;
  _SetState(kIntro, 1);
  speed.ReadGauges();
  speed.factor = 1.0f;
  timeLimit = data != nullptr ? float(data->time_limit) : 0.0f;
  speed.timeLeft = timeLimit;
  accepting = resume = locked = 0;
  currentNumber = -1;
  roundData = nullptr;
  currentText = nullptr;
  currentRecord = nullptr;
  bladeId = -1;
  perfect = 0;
  hit = HitRecord{};
  _EnsureParts();
  blade.reset();
  for (auto& d : slot_data_) d = nullptr;
  active = 1;
  if (data == nullptr) _Fail("a rebuttal showdown started without its data");
}

void RebuttalShowdown::_SetState(int32_t to, int32_t at_step) {
  state = to;
  step = at_step;
  stepTimer = 0.0f;
}

void RebuttalShowdown::_Fail(const char* what) {
  KtLog(KtLogLevel::kError, "rebuttal showdown: %s", what);
  parts_.host.FailStory(what);
  accepting = 0;
  Release();
  _SetState(kFailed, 0);
}

void RebuttalShowdown::Update() {
  if (state == kIdle || state == kFailed) return;
  if (board != nullptr) {
    board->SetSpeed(speed.factor);
    board->Update();
  }
  if (blade != nullptr) blade->Update();
  if (gauge != nullptr) {
    gauge->Update();
    if (cursor != nullptr) cursor->splitX = gauge->SplitX();
  }
  if (cursor != nullptr) cursor->Update();
  if (slashes != nullptr) slashes->Update();
  if (markers != nullptr) markers->Update();
  if (comboDisplay != nullptr) comboDisplay->Update();
  switch (state) {
    case kIntro: _Intro(); break;
    case kPlay: _Play(); break;
    case kShowing: _Showing(); break;
    case kWonCue:
    case kLostCue: _OutcomeCue(); break;
    case kSwordLock: _SwordLock(); break;
    case kRefuting: _Refuting(); break;
    case kWrongBlade: _WrongBlade(); break;
    case kTimeUp: _TimeUp(); break;
    case kVoiceGone: _VoiceGone(); break;
    default: break;
  }
}

int32_t RebuttalShowdown::GetResult() const {
  switch (state) {
    case kRoundRepeat: return kRepeat;
    case kRoundWon: return kWon;
    case kRoundEmptied: return kEmptied;
    case kRefuted: return kRefutedResult;
    case kAfterWrongBlade: return kWrongBladeResult;
    case kTimeUpDone: return kTimeUpResult;
    case kVoiceGoneDone: return kVoiceGoneResult;
    case kFailed: return kFailedResult;
    default: return kNone;
  }
}

void RebuttalShowdown::StartOutcome(int32_t n) {
  if (n == 1) _SetState(kWonCue, 15);
  if (n == 2) _SetState(kLostCue, 17);
}

const RebuttalStatementData* RebuttalShowdown::SlotData(int32_t slot) const {
  return slot >= 0 && slot < StatementBoard::kSlots ? slot_data_[slot] : nullptr;
}

void RebuttalShowdown::_StartCameras(const RebuttalStatementData* record) {
  if (record == nullptr) return;
  if (record->camera_pattern[0] != -1) {
    parts_.host.StartCamera(0, record->camera_pattern[0], record->speaker, record->blend_frames);
  }
  if (record->camera_pattern[1] != -1) {
    parts_.host.StartCamera(1, record->camera_pattern[1], record->second_chara, record->blend_frames);
  }
}

int32_t RebuttalShowdown::StartStatement(const DebateStatementText* text, const DebateStatementRecord* sprite_record,
                                         const RebuttalStatementData* record) {
  if (accepting == 0) return 0;
  // The loop's end is read from the round: a statement before it would run a
  // round with no end.
  if (roundData == nullptr) {
    KtLog(KtLogLevel::kWarning, "rebuttal showdown: a statement came before its round data; refused");
    return 0;
  }
  if (resume != 0) {
    speed.ReadVoice();
    locked = 0;
  }
  if (locked != 0) return 0;
  currentText = text;
  currentRecord = record;
  currentNumber = record != nullptr ? record->number : -1;
  currentLength = record != nullptr ? record->display_length : 0;
  lastNumber = roundData->last_statement;
  if (text != nullptr && board != nullptr) {
    const int32_t slot = board->Add(0, text, sprite_record);
    if (slot >= 0) slot_data_[slot] = record;
  }
  _StartCameras(record);
  state = kPlay;
  return 1;
}

int32_t RebuttalShowdown::SetCurrentStatement(const RebuttalStatementData* record) {
  if (accepting == 0) return 0;
  if (roundData == nullptr) {
    KtLog(KtLogLevel::kWarning, "rebuttal showdown: a statement came before its round data; refused");
    return 0;
  }
  if (resume != 0) speed.ReadVoice();
  if (locked != 0) return 0;
  currentRecord = record;
  currentNumber = record != nullptr ? record->number : -1;
  currentLength = record != nullptr ? record->display_length : 0;
  lastNumber = roundData->last_statement;
  _StartCameras(record);
  state = kPlay;
  return 1;
}

int32_t RebuttalShowdown::AddNoise(const DebateStatementText* text, const DebateStatementRecord* sprite_record,
                                   const RebuttalStatementData* record) {
  if (accepting == 0 || locked != 0 || board == nullptr) return 0;
  const int32_t slot = board->Add(1, text, sprite_record);
  if (slot >= 0) slot_data_[slot] = record;
  return 1;
}

int32_t RebuttalShowdown::ShowStatement(const DebateStatementText* text, const DebateStatementRecord* sprite_record,
                                        const RebuttalStatementData* record) {
  if (accepting == 0 || board == nullptr) return 0;
  currentNumber = -1;
  currentText = text;
  currentRecord = record;
  currentLength = record != nullptr ? record->display_length : 0;
  const int32_t slot = board->Add(0, text, sprite_record);
  if (slot >= 0) slot_data_[slot] = record;
  _StartCameras(record);
  _SetState(kShowing, 0);
  return 1;
}

void RebuttalShowdown::_ShowPlayHud() {
  parts_.hud.RebuttalCylinderCommand(2);
  parts_.hud.ShowStatus(1);
  parts_.hud.ShowSpeakerPlate();
  parts_.hud.ShowTimer(int32_t(speed.timeLeft));
  if (cursor != nullptr) cursor->SetShown(1);
}

void RebuttalShowdown::_HidePlayHud() {
  parts_.hud.RebuttalCylinderCommand(3);
  parts_.hud.HideStatus(1);
  parts_.hud.HideSpeakerPlate();
  parts_.hud.HideTimer();
  if (cursor != nullptr) cursor->SetShown(0);
  if (comboDisplay != nullptr) comboDisplay->Hide();
}

void RebuttalShowdown::Release() {
  parts_.host.StopAllSe();
  comboDisplay.reset();
  slashes.reset();
  gauge.reset();
  cursor.reset();
  markers.reset();
  board.reset();
  blade.reset();
  for (auto& d : slot_data_) d = nullptr;
  parts_.host.SetViewPostprocess(0, 2, nullptr);
  parts_.host.SetViewPostprocess(1, 2, nullptr);
  postprocessKind = 0;
  active = 0;
}

void RebuttalShowdown::ReleaseIfActive() {
  if (active != 0) Release();
}
