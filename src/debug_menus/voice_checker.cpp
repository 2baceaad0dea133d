#include "debug_menus/voice_checker.h"

#include <algorithm>

#include "media/game_sound_manager.h"
#include "shell/frame_draw_lists.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"

namespace {

enum Op : int32_t {
  kOpCreate,
  kOpKill,
  kOpShowGroups,  // pointer: groups, a: count (a < 0 keeps the rows), b: cursor reset
  kOpHideGroups,
  kOpGroupCursor,  // a: top, b: cursor
  kOpShowVoices,   // pointer: names, a: count
  kOpHideVoices,
  kOpVoiceCursor,  // a: top, b: cursor
  kOpPlay,         // pointer: name
  kOpStop,
  kOpPrepare,
  kOpPause,  // a: flag
  kOpSpeed,  // a: ratio x 1000
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsSameVoiceGroup(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  int32_t i = 0;
  for (; i < 4; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    if (a[i] == '\0') return true;  // both ended
  }
  for (;; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    if (a[i] == '\0' || a[i] == '_') return true;
  }
}

int32_t CompareNamesNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  for (;; ++a, ++b) {
    const int32_t x = static_cast<unsigned char>(Lower(*a));
    const int32_t y = static_cast<unsigned char>(Lower(*b));
    if (x != y || x == 0) return x - y;
  }
}

struct VoiceChecker::_Command {
  VoiceChecker* checker;
  int32_t op;
  int32_t a;
  int32_t b;
  const void* pointer;
};

VoiceChecker& VoiceChecker::Instance() {
  static VoiceChecker* checker = new VoiceChecker();
  return *checker;
}

void VoiceChecker::_Post(int32_t op, int32_t a, int32_t b, const void* pointer) {
  const _Command command{this, op, a, b, pointer};
  queue_->Post(&VoiceChecker::_Run, &command, sizeof command);
}

// Window thread.
void VoiceChecker::_Run(void* payload) {
  const _Command& c = *static_cast<const _Command*>(payload);
  VoiceChecker* self = c.checker;
  VoiceCheckerNameTask* names = self->name_panel_.load();
  VoiceCheckerVoiceTask* voices = self->voice_panel_.load();
  GameSoundManager* sound = GameSoundManager::GetInstance();
  const char* cue = static_cast<const char*>(c.pointer);
  switch (c.op) {
    case kOpCreate:
      if (names == nullptr) self->name_panel_.store(new VoiceCheckerNameTask(self->parent_));
      if (voices == nullptr) self->voice_panel_.store(new VoiceCheckerVoiceTask(self->parent_));
      break;
    case kOpKill:
      if (names != nullptr) names->DestroyNow();
      if (voices != nullptr) voices->DestroyNow();
      self->name_panel_.store(nullptr);
      self->voice_panel_.store(nullptr);
      break;
    case kOpShowGroups:
      if (names == nullptr) break;
      if (c.a >= 0) {
        names->rows = static_cast<const VoiceGroup*>(c.pointer);
        names->rowCount = c.a;
      }
      if (c.b != 0) names->list = CheckerListCursor{};
      names->visible = 1;
      break;
    case kOpHideGroups:
      if (names != nullptr) names->visible = 0;
      break;
    case kOpGroupCursor:
      if (names != nullptr) names->list = CheckerListCursor{c.a, c.b};
      break;
    case kOpShowVoices:
      if (voices == nullptr) break;
      voices->rows = static_cast<const char* const*>(c.pointer);
      voices->rowCount = c.a;
      voices->list = CheckerListCursor{};
      voices->visible = 1;
      break;
    case kOpHideVoices:
      if (voices != nullptr) voices->visible = 0;
      break;
    case kOpVoiceCursor:
      if (voices != nullptr) voices->list = CheckerListCursor{c.a, c.b};
      break;
    case kOpPlay:
      sound->PlayVoice(cue, 1.0f);
      break;
    case kOpStop:
      sound->StopVoice(cue);
      break;
    case kOpPrepare:
      sound->PrepareVoice(cue);
      break;
    case kOpPause:
      sound->PauseAllVoices(c.a);
      break;
    case kOpSpeed:
      sound->SetVoiceSpeed(static_cast<float>(c.a) / 1000.0f);
      break;
    default:
      break;
  }
}

void VoiceChecker::Open(KtTask* parent, RenderCommandQueue* queue) {
  if (phase_ != kClosed) Close();
  queue_ = queue != nullptr ? queue : &RenderCommandQueue::Instance();
  parent_ = parent;
  name_panel_.store(nullptr);
  voice_panel_.store(nullptr);
  pad_.Reset();
  group_cursor_ = CheckerListCursor{};
  list_cursor_ = CheckerListCursor{};
  _Free();
  _Post(kOpCreate);
  GameSoundManager::GetInstance()->FadeBgmVolume(0.0f, 30);
  phase_ = kStarting;
}

void VoiceChecker::_CollectNames() {
  const GameSoundManager* sound = GameSoundManager::GetInstance();
  voice_names_.clear();
  voice_names_.reserve(kCueNumberCount);
  for (int32_t number = 0; number < kCueNumberCount; ++number) {
    // A number without a name is no cue of the sheet.
    if (const char* name = sound->GetVoiceCueName(number)) voice_names_.push_back(name);
  }
  std::stable_sort(voice_names_.begin(), voice_names_.end(),
                   [](const char* a, const char* b) { return CompareNamesNoCase(a, b) < 0; });
  voice_groups_.clear();
  for (size_t i = 0; i < voice_names_.size(); ++i) {
    if (i == 0 || !IsSameVoiceGroup(voice_names_[i - 1], voice_names_[i])) {
      voice_groups_.push_back(VoiceGroup{&voice_names_[i], 0});
    }
    ++voice_groups_.back().count;
  }
}

bool VoiceChecker::_Step() {
  switch (phase_) {
    case kStarting:
      if (name_panel_.load() == nullptr || voice_panel_.load() == nullptr) return false;
      _CollectNames();
      group_cursor_ = CheckerListCursor{};
      _Post(kOpShowGroups, static_cast<int32_t>(voice_groups_.size()), 1, voice_groups_.data());
      phase_ = kGroups;
      return false;
    case kGroups:
      _StepGroups();
      return false;
    case kVoices:
      _StepVoices();
      return false;
    case kLeaving:
      if (name_panel_.load() != nullptr || voice_panel_.load() != nullptr) return false;
      ResetFrameDrawList();
      SetGameMode(kNextMode);
      GameSoundManager::GetInstance()->StopAllVoices();
      _Free();
      phase_ = kClosed;
      return true;
    default:
      return true;
  }
}

void VoiceChecker::_StepGroups() {
  const int32_t count = static_cast<int32_t>(voice_groups_.size());
  if (pad_.IsTrigger(CheckerPad::kB) && group_cursor_.cursor < count) {
    const VoiceGroup& group = voice_groups_[static_cast<size_t>(group_cursor_.cursor)];
    _Post(kOpHideGroups);
    _Post(kOpShowVoices, group.count, 0, group.names);
    list_cursor_ = CheckerListCursor{};
    phase_ = kVoices;
  } else if (pad_.IsTrigger(CheckerPad::kA)) {
    _Post(kOpKill);
    phase_ = kLeaving;
  } else if (group_cursor_.Move(pad_, count)) {
    _Post(kOpGroupCursor, group_cursor_.top, group_cursor_.cursor);
  }
}

void VoiceChecker::_StepVoices() {
  if (pad_.IsTrigger(CheckerPad::kA)) {
    _Post(kOpHideVoices);
    _Post(kOpShowGroups, -1, 0, nullptr);  // the group list keeps its cursor
    phase_ = kGroups;
    return;
  }
  const VoiceGroup& group = voice_groups_[static_cast<size_t>(group_cursor_.cursor)];
  if (list_cursor_.Move(pad_, group.count)) _Post(kOpVoiceCursor, list_cursor_.top, list_cursor_.cursor);
  const char* name = list_cursor_.cursor < group.count ? group.names[list_cursor_.cursor] : nullptr;
  if (pad_.IsTrigger(CheckerPad::kB)) _Post(kOpPlay, 0, 0, name);
  if (pad_.IsTrigger(CheckerPad::kY)) _Post(kOpStop, 0, 0, name);
  if (pad_.IsTrigger(CheckerPad::kX)) _Post(kOpPrepare, 0, 0, name);
  if (pad_.IsTrigger(CheckerPad::kStart)) _Post(kOpPause, 1);
  if (pad_.IsTrigger(CheckerPad::kBack | CheckerPad::kTouchPad)) _Post(kOpPause, 0);
  // The stick's directions are the reverse of the panel's help lines.
  if (pad_.IsTrigger(CheckerPad::kRightStickRight)) _Post(kOpSpeed, 500);
  if (pad_.IsTrigger(CheckerPad::kRightStickLeft)) _Post(kOpSpeed, 2000);
  if (pad_.IsTrigger(CheckerPad::kLeftStickUp | CheckerPad::kLeftStickDown)) _Post(kOpSpeed, 1000);
}

void VoiceChecker::_Free() {
  voice_names_.clear();
  voice_names_.shrink_to_fit();
  voice_groups_.clear();
  voice_groups_.shrink_to_fit();
}

void VoiceChecker::Close() {
  if (phase_ == kClosed) return;
  _Post(kOpKill);
  GameSoundManager::GetInstance()->StopAllVoices();
  phase_ = kClosed;
}

void RunVoiceCheckerMode(KtTask* task_root) { RunCheckerMode(VoiceChecker::Instance(), task_root); }
