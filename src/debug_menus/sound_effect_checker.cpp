#include "debug_menus/sound_effect_checker.h"

#include "debug_menus/checker_list_cursor.h"
#include "debug_menus/se_checker_panels.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "shell/frame_draw_lists.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "shell/wrapping_step.h"
#include "tables/game_resident_manager.h"

namespace {

enum Op : int32_t {
  kOpCreate,
  kOpKill,
  kOpShowBanks,   // a: row
  kOpHideBanks,
  kOpBankRow,     // a: row
  kOpBankValues,  // a: type bank, b: chapter bank | ready bits << 16
  kOpBuildList,
  kOpHideList,
  kOpListCursor,  // a: top, b: cursor
  kOpPlay,        // a: cursor
  kOpStop,        // a: cursor
  kOpStopAll,
  kOpPitchUp,     // a: cursor
  kOpPitchDown,   // a: cursor
};

GameResidentManager* Resident() { return GameResidentManager::GetInstance(); }

bool ResidentsReady() {
  const GameResidentManager* resident = Resident();
  return resident == nullptr || (resident->IsModeResidentReady() && resident->IsChapterResidentReady());
}

void UpdateResidents() {
  if (GameResidentManager* resident = Resident()) {
    resident->UpdateModeResident();
    resident->UpdateChapterResident();
  }
}

void RequestResidents(int32_t mode, int32_t chapter) {
  if (GameResidentManager* resident = Resident()) {
    resident->RequestModeResident(mode);
    resident->RequestChapterResident(chapter);
  }
}

}  // namespace

struct SoundEffectChecker::_Command {
  SoundEffectChecker* checker;
  int32_t op;
  int32_t a;
  int32_t b;
};

SoundEffectChecker& SoundEffectChecker::Instance() {
  static SoundEffectChecker* checker = new SoundEffectChecker();
  return *checker;
}

void SoundEffectChecker::_Post(int32_t op, int32_t a, int32_t b) {
  const _Command command{this, op, a, b};
  queue_->Post(&SoundEffectChecker::_Run, &command, sizeof command);
}

// Window thread.
void SoundEffectChecker::_Run(void* payload) {
  const _Command& c = *static_cast<const _Command*>(payload);
  SoundEffectChecker* self = c.checker;
  SeCheckerBankTask* bank = self->bank_panel_.load();
  SeCheckerSoundTask* sound = self->sound_panel_.load();
  GameSoundManager* sounds = GameSoundManager::GetInstance();
  auto cue = [sound](int32_t cursor) {
    return sound != nullptr && cursor >= 0 && cursor < sound->count.load() ? sound->names[cursor] : nullptr;
  };
  switch (c.op) {
    case kOpCreate:
      if (bank == nullptr) self->bank_panel_.store(new SeCheckerBankTask(self->parent_));
      if (sound == nullptr) self->sound_panel_.store(new SeCheckerSoundTask(self->parent_, &self->table_));
      return;
    case kOpKill:
      // At the start of the window frame, before any walk of the tree.
      if (bank != nullptr) bank->DestroyNow();
      if (sound != nullptr) sound->DestroyNow();
      self->bank_panel_.store(nullptr);
      self->sound_panel_.store(nullptr);
      return;
    default:
      break;
  }
  if (bank != nullptr) {
    switch (c.op) {
      case kOpShowBanks:
        bank->cursor = c.a;
        bank->visible = 1;
        break;
      case kOpHideBanks:
        bank->visible = 0;
        break;
      case kOpBankRow:
        bank->cursor = c.a;
        break;
      case kOpBankValues:
        bank->typeBank = c.a;
        bank->chapterBank = static_cast<int16_t>(c.b & 0xffff);
        bank->typeReady = (c.b >> 16) & 1;
        bank->chapterReady = (c.b >> 17) & 1;
        break;
      default:
        break;
    }
  }
  if (sound == nullptr) return;
  switch (c.op) {
    case kOpBuildList:
      sound->Build();
      break;
    case kOpHideList:
      sound->visible = 0;
      break;
    case kOpListCursor:
      sound->list.top = c.a;
      sound->list.cursor = c.b;
      sound->pitchRatio = 1.0f;
      break;
    case kOpPlay:
      if (const char* name = cue(c.a)) {
        const int32_t handle = sounds->PlaySe(name, 1.0f);
        if (sounds->IsSeLooping(handle)) sound->loopMarks[c.a] = 1;
      }
      sound->pitchRatio = 1.0f;
      break;
    case kOpStop:
      sounds->StopSe(cue(c.a));
      sound->pitchRatio = 1.0f;
      break;
    case kOpStopAll:
      sounds->StopAllSe();
      sound->pitchRatio = 1.0f;
      break;
    case kOpPitchUp:
    case kOpPitchDown:
      if (c.op == kOpPitchUp) {
        sound->pitchRatio *= SeCheckerSoundTask::kPitchStep;
      } else {
        sound->pitchRatio /= SeCheckerSoundTask::kPitchStep;
      }
      sounds->SetSePitch(cue(c.a), sound->pitchRatio);
      break;
    default:
      break;
  }
}

void SoundEffectChecker::Open(KtTask* parent, RenderCommandQueue* queue) {
  if (phase_ != kClosed) Close();
  queue_ = queue != nullptr ? queue : &RenderCommandQueue::Instance();
  parent_ = parent;
  bank_panel_.store(nullptr);
  sound_panel_.store(nullptr);
  pad_.Reset();
  table_.Unload();
  bank_row_ = 0;
  type_bank_ = 0;
  chapter_bank_ = -1;
  list_cursor_ = 0;
  list_top_ = 0;
  builds_seen_ = 0;
  shown_ready_ = -1;
  _Post(kOpCreate);
  PackageManager* packages = PackageManager::GetInstance();
  package_requested_ = true;
  if (!packages->IsRequested(kPackage)) packages->Request(kPackage, kPackageCategory);
  RequestResidents(GameResidentManager::kModeNone, GameResidentManager::kChapterNone);
  GameSoundManager::GetInstance()->FadeBgmVolume(0.0f, 30);
  phase_ = kStarting;
}

bool SoundEffectChecker::_Step() {
  switch (phase_) {
    case kStarting:
      _StepStarting();
      break;
    case kBanks:
      _StepBanks();
      break;
    case kBuilding:
      _StepBuilding();
      break;
    case kList:
      _StepList();
      break;
    case kLeaving:
      return _StepLeaving();
    default:
      return true;
  }
  if (phase_ == kBanks) _PostBankValues();
  return false;
}

void SoundEffectChecker::_PostBankValues() {
  // The bank panel colours the shown values by their resident sets' state.
  const GameResidentManager* resident = Resident();
  const int32_t ready = (resident == nullptr || resident->IsModeResidentReady() ? 1 : 0) |
                        (resident == nullptr || resident->IsChapterResidentReady() ? 2 : 0);
  const int32_t shown = type_bank_ | ((chapter_bank_ + 1) << 8) | (ready << 16);
  if (shown == shown_ready_) return;
  shown_ready_ = shown;
  _Post(kOpBankValues, type_bank_, (chapter_bank_ & 0xffff) | (ready << 16));
}

void SoundEffectChecker::_StepStarting() {
  PackageManager* packages = PackageManager::GetInstance();
  if (bank_panel_.load() == nullptr || sound_panel_.load() == nullptr) return;
  const bool failed = packages->IsFailed(kPackage);
  if ((!packages->IsLoaded(kPackage) && !failed) || !ResidentsReady()) return;
  UpdateResidents();
  const PackageIndex* index = failed ? nullptr : packages->Find(kPackage);
  const void* image = index != nullptr ? index->GetData(SeCheckerTable::kFileName) : nullptr;
  const int32_t size = index != nullptr ? index->GetSize(SeCheckerTable::kFileName) : 0;
  // Without the table the banks can still be switched; the list then stays empty.
  if (image == nullptr || size <= 0 || !table_.Load(image, static_cast<size_t>(size))) {
    KtLog(KtLogLevel::kError, "SoundEffectChecker: no \"%s\" in \"%s\"", SeCheckerTable::kFileName, kPackage);
  }
  bank_row_ = 0;
  type_bank_ = 0;
  chapter_bank_ = -1;
  _Post(kOpShowBanks, bank_row_);
  RequestResidents(type_bank_, chapter_bank_);
  phase_ = kBanks;
}

void SoundEffectChecker::_StepBanks() {
  if (pad_.IsTrigger(CheckerPad::kB)) {
    if (bank_row_ == 2 && ResidentsReady()) {
      UpdateResidents();
      list_cursor_ = 0;
      list_top_ = 0;
      builds_seen_ = sound_panel_.load()->builds.load();  // before the post: on the window thread it runs at once
      _Post(kOpHideBanks);
      _Post(kOpBuildList);
      phase_ = kBuilding;
      return;
    }
    if (bank_row_ == 3) {
      _Leave();
      return;
    }
  }
  const int32_t direction = pad_.IsRepeat(CheckerPad::kLeft) ? -1 : pad_.IsRepeat(CheckerPad::kRight) ? 1 : 0;
  if (direction != 0) {
    const bool fresh = pad_.IsTrigger(direction < 0 ? CheckerPad::kLeft : CheckerPad::kRight);
    GameResidentManager* resident = Resident();
    if (bank_row_ == 0 && StepWrapping(&type_bank_, direction, 0, SeCheckerBankTask::kTypeBankCount - 1, fresh)) {
      if (resident != nullptr) resident->RequestModeResident(type_bank_);
    } else if (bank_row_ == 1 && StepWrapping(&chapter_bank_, direction, SeCheckerBankTask::kFirstChapterBank,
                                           SeCheckerBankTask::kLastChapterBank, fresh)) {
      if (resident != nullptr) resident->RequestChapterResident(chapter_bank_);
    }
  }
  const int32_t move = pad_.IsRepeat(CheckerPad::kDown) ? 1 : pad_.IsRepeat(CheckerPad::kUp) ? -1 : 0;
  if (move != 0 && StepWrapping(&bank_row_, move, 0, SeCheckerBankTask::kRowCount - 1,
                             pad_.IsTrigger(move > 0 ? CheckerPad::kDown : CheckerPad::kUp))) {
    _Post(kOpBankRow, bank_row_);
  }
}

void SoundEffectChecker::_StepBuilding() {
  const SeCheckerSoundTask* sound = sound_panel_.load();
  if (sound == nullptr || sound->builds.load() == builds_seen_) return;
  if (sound->count.load() > 0) {
    phase_ = kList;
    return;
  }
  // No row of the table is in a loaded bank: back to the bank panel rather than wait for ever.
  KtLog(KtLogLevel::kWarning, "SoundEffectChecker: no cue of \"%s\" is in a loaded bank", SeCheckerTable::kFileName);
  _Post(kOpHideList);
  _Post(kOpShowBanks, bank_row_);
  phase_ = kBanks;
}

void SoundEffectChecker::_StepList() {
  const SeCheckerSoundTask* sound = sound_panel_.load();
  const int32_t count = sound != nullptr ? sound->count.load() : 0;
  CheckerListCursor list{list_top_, list_cursor_};
  if (pad_.IsTrigger(CheckerPad::kB)) {
    _Post(kOpPlay, list_cursor_);
  } else if (pad_.IsTrigger(CheckerPad::kY)) {
    _Post(kOpStop, list_cursor_);
  } else if (pad_.IsTrigger(CheckerPad::kX)) {
    _Post(kOpStopAll);
  } else if (pad_.IsTrigger(CheckerPad::kA)) {
    GameSoundManager::GetInstance()->StopAllSe();
    _Post(kOpHideList);
    RequestResidents(type_bank_, chapter_bank_);
    _Post(kOpShowBanks, bank_row_);
    shown_ready_ = -1;
    phase_ = kBanks;
  } else if (list.Move(pad_, count)) {
    list_top_ = list.top;
    list_cursor_ = list.cursor;
    _Post(kOpListCursor, list_top_, list_cursor_);
  } else if (pad_.IsRepeat(CheckerPad::kRight)) {
    _Post(kOpPitchUp, list_cursor_);
  } else if (pad_.IsRepeat(CheckerPad::kLeft)) {
    _Post(kOpPitchDown, list_cursor_);
  }
}

void SoundEffectChecker::_Leave() {
  RequestResidents(GameResidentManager::kModeAdventure, GameResidentManager::kChapterNone);
  _Post(kOpKill);
  phase_ = kLeaving;
}

bool SoundEffectChecker::_StepLeaving() {
  if (bank_panel_.load() != nullptr || sound_panel_.load() != nullptr || !ResidentsReady()) return false;
  UpdateResidents();
  table_.Unload();
  if (package_requested_) PackageManager::GetInstance()->Release(kPackage);
  package_requested_ = false;
  ResetFrameDrawList();
  SetGameMode(kNextMode);
  GameSoundManager::GetInstance()->StopAllSe();
  phase_ = kClosed;
  return true;
}

void SoundEffectChecker::Close() {
  if (phase_ == kClosed) return;
  if (bank_panel_.load() != nullptr || sound_panel_.load() != nullptr || phase_ == kStarting) _Post(kOpKill);
  table_.Unload();
  if (package_requested_) PackageManager::GetInstance()->Release(kPackage);
  package_requested_ = false;
  GameSoundManager::GetInstance()->StopAllSe();
  phase_ = kClosed;
}

void RunSeCheckerMode(KtTask* task_root) { RunCheckerMode(SoundEffectChecker::Instance(), task_root); }
