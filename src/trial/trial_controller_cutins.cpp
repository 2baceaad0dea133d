// The trial controller's cut-ins as the debates drive them: the start
// cut-ins (load, play, release) and the refutation cut-in's crack and break
// by its variant. Loads go through the flash slots; one that can never load
// ends the debate's wait and the story with its error line.
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "trial/trial_controller.h"

namespace {

constexpr const char* kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
constexpr const char* kStartPaths[TrialController::kStartCutins] = {
    "flash/event/t_nonstop_start_%s.ktc", "flash/event/t_panic_start_%s.ktc", "flash/event/t_hanron_start_%s.ktc",
    "flash/event/kokovekto_start_%s.ktc", "flash/event/t_timeup_%s.ktc"};
constexpr int32_t kCutinGroup = 6;
constexpr int32_t kStartPriority = 5000;
constexpr int32_t kRebuttalPlay = 7;
// A shown part reports done from its fourth query on.
constexpr int32_t kShownCalls = 4;

const char* LanguageWord(int32_t language) {
  return language >= 0 && language < 7 ? kLanguageWords[language] : kLanguageWords[0];
}

}  // namespace

TrialCutinStory& TrialController::GameCutinStory() {
  static GameTrialCutinStory story;
  return story;
}

void TrialController::_PlayCutin(int32_t slot, const char* label, int32_t priority) {
  flash_->SetPriority(slot, priority);
  flash_->GotoLabelName(slot, label, 1);
}

bool TrialController::_CutinFailed(int32_t slot, const char* what) {
  if (slot >= 0 && !flash_->IsFailed(slot)) return false;
  if (!cutin_failure_reported_) {
    char text[96];
    std::snprintf(text, sizeof text, "the trial's %s cut-in cannot be loaded", what);
    KtLog(KtLogLevel::kError, "TrialController: %s", text);
    cutin_story_->FailStory(text);
    cutin_failure_reported_ = true;
  }
  return true;
}

void TrialController::StartCutinCommand(int32_t type) {
  if (type < 0 || type > 14) return;
  start_cutin_ = type / 3;
  int32_t& slot = start_slots_[start_cutin_];
  switch (type % 3) {
    case 0: {
      char path[64];
      std::snprintf(path, sizeof path, kStartPaths[start_cutin_], LanguageWord(cutin_story_->TextLanguage()));
      if (slot >= 0) flash_->Release(slot);
      slot = flash_->Load(path, kCutinGroup, -1);
      break;
    }
    case 1:
      if (slot >= 0) {
        const int32_t language = cutin_story_->TextLanguage();
        const bool lang = type == kRebuttalPlay && (language == 2 || language == 3);
        _PlayCutin(slot, lang ? "fl_in_lang" : "fl_in", kStartPriority);
      }
      break;
    default:
      if (slot >= 0) flash_->Release(slot);
      slot = -1;
      break;
  }
}

int32_t TrialController::IsStartCutinState(int32_t query) {
  if (query != 0 && query != 1) return 0;
  const int32_t slot = start_slots_[start_cutin_];
  if (_CutinFailed(slot, "start")) return 1;
  if (query == 0) return flash_->IsLoaded(slot) ? 1 : 0;
  return flash_->IsPlayEnd(slot) ? 1 : 0;
}

bool TrialController::FormatCutinName(const char* format, const char* word, char* out, size_t size) {
  if (format == nullptr || size == 0) return false;
  int32_t places = 0;
  for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p + 1, '%')) {
    if (p[1] != 's') return false;
    ++places;
  }
  if (places != 1) return false;
  const int32_t n = std::snprintf(out, size, format, word);
  return n >= 0 && static_cast<size_t>(n) < size;
}

void TrialController::_LoadRefuteCutin() {
  if (refute_.cutin >= 0) flash_->Release(refute_.cutin);
  refute_.cutin = -1;
  if (cutin_kind < 0 || cutin_kind >= kCutinKinds) return;
  const char* format = cutin_names_[cutin_kind].names[refute_.variant];
  // Data without a cut-in for the variant shows the crack and break alone.
  if (format[0] == '\0') return;
  char name[64], path[96];
  if (!FormatCutinName(format, LanguageWord(cutin_story_->TextLanguage()), name, sizeof name)) {
    KtLog(KtLogLevel::kWarning, "trial: cut-in name \"%s\" is not one \"%%s\" format; no cut-in", format);
    return;
  }
  std::snprintf(path, sizeof path, "flash/event/%s%s", name, ".ktc");
  refute_.cutin = flash_->Load(path, kCutinGroup, -1);
}

void TrialController::SetCutinCommand(int32_t variant, int32_t command) {
  if (variant < 0 || variant > 5) return;
  // The kokovekto debate agrees when bullet 198 was fired, whatever the runner asked.
  refute_.variant = cutin_kind == 3 && fired_bullet == 198 ? 2 : variant;
  const int32_t v = refute_.variant;
  // The scrum and the Japanese text play the plain labels, the others the language's.
  const bool plain = cutin_kind == 4 || cutin_story_->TextLanguage() == 1;
  char path[64];
  switch (command) {
    case 0: {
      _LoadRefuteCutin();
      const char* crack = v >= 4            ? "flash/event/t_vekto_uso_enogu.ktc"
                          : v >= 2          ? "flash/event/t_vekto_sansei_crack.ktc"
                          : cutin_kind == 2 ? "flash/event/t_vekto_hanron_crack.ktc"
                          : cutin_kind == 1 ? "flash/event/t_vekto_panic_crack_01.ktc"
                                            : "flash/event/t_vekto_crack.ktc";
      const char* brk = v >= 4            ? "flash/event/t_vekto_uso_break_%s%s"
                        : v >= 2          ? "flash/event/t_vekto_sansei_break_%s%s"
                        : cutin_kind == 1 ? "flash/event/t_vekto_panic_break_%s%s"
                                          : "flash/event/t_vekto_break_%s%s";
      refute_.crack = flash_->Load(crack, kCutinGroup, -1);
      std::snprintf(path, sizeof path, brk, LanguageWord(cutin_story_->TextLanguage()), ".ktc");
      refute_.brk = flash_->Load(path, kCutinGroup, -1);
      refute_.pending = refute_.shown = -1;
      break;
    }
    case 1:  // the cut-in comes in
      if (refute_.cutin >= 0) {
        flash_->SetLayer(refute_.cutin, -2);
        refute_.pending = 2;
        _ShowPending();
      }
      break;
    case 2:
      if (refute_.cutin >= 0) flash_->GotoLabelName(refute_.cutin, plain ? "fl_out" : "fl_out_lang", 1);
      break;
    case 3:  // the crack comes in
      refute_.pending = 0;
      _ShowPending();
      break;
    case 4:  // the cut-in stops; the crack with it unless it is the lie's paint
      if (refute_.cutin >= 0) flash_->GotoLabelName(refute_.cutin, "fl_stop", 1);
      if (v < 4 && refute_.crack >= 0) _PlayCutin(refute_.crack, "fl_stop", 100200);
      break;
    case 5:  // the break comes in
      refute_.pending = 1;
      _ShowPending();
      break;
    case 6:
      if (refute_.brk >= 0) _PlayCutin(refute_.brk, "fl_out", v >= 4 ? 100300 : 100060);
      if (v >= 4 && refute_.crack >= 0) _PlayCutin(refute_.crack, "fl_stop", 100200);
      break;
    case 7:
      for (int32_t* slot : {&refute_.cutin, &refute_.crack, &refute_.brk}) {
        if (*slot >= 0) flash_->Release(*slot);
        *slot = -1;
      }
      refute_.pending = refute_.shown = -1;
      break;
    default:
      break;  // the cut-in's own stages: not played yet, done at once
  }
}

// A part asked to come in waits for its package; one that failed counts as shown and done.
void TrialController::_ShowPending() {
  if (refute_.pending < 0) return;
  const int32_t slot = _RefuteSlot(refute_.pending);
  const bool failed = _CutinFailed(slot, "refutation");
  if (!failed && !flash_->IsLoaded(slot)) return;
  if (!failed) {
    const bool plain = cutin_kind == 4 || cutin_story_->TextLanguage() == 1;
    const int32_t priority = refute_.pending == 2   ? 100030
                             : refute_.pending == 0 ? 100200
                             : refute_.variant >= 4 ? 100300
                                                    : 100060;
    _PlayCutin(slot, refute_.pending == 2 && !plain ? "fl_in_lang" : "fl_in", priority);
  }
  refute_.shown = refute_.pending;
  refute_.shown_calls = 0;
  refute_.pending = -1;
}

int32_t TrialController::IsCutinReady() {
  if (refute_.cutin >= 0 && !_CutinFailed(refute_.cutin, "refutation") && !flash_->IsLoaded(refute_.cutin)) return 0;
  for (const int32_t slot : {refute_.crack, refute_.brk}) {
    if (!_CutinFailed(slot, "refutation") && !flash_->IsLoaded(slot)) return 0;
  }
  return 1;
}

int32_t TrialController::IsCutinDone() {
  _ShowPending();
  if (refute_.pending >= 0) return 0;
  if (refute_.shown < 0) return 1;
  const int32_t slot = _RefuteSlot(refute_.shown);
  if (_CutinFailed(slot, "refutation")) return 1;
  if (refute_.shown_calls < kShownCalls) {
    ++refute_.shown_calls;
    return 0;
  }
  return flash_->IsPlayEnd(slot) ? 1 : 0;
}
