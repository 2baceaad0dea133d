// The program world's views of the running story: the scene controller's and
// the screens'.
#include "script/wrd_program_world_story.h"

#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/bgm_visualizer_source.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"

// ---------------------------------------------------------------- the controller's

void WrdProgWorldStory::ClearWaitMark() {
  if (WrdScriptState* state = manager_.GetWorkingState()) state->external_wait = 0;
}

int32_t WrdProgWorldStory::GetFlag(int32_t n) { return manager_.GetFlag(n); }

// The pad-trigger flag: the press that ended the turn must be let go first.
void WrdProgWorldStory::SetPadTrigger(int32_t on) { manager_.Story().button_guard = on; }

void WrdProgWorldStory::JumpToNumberedLabel(int32_t label) {
  char line[48];
  std::snprintf(line, sizeof(line), "program world: turn %d", label);
  KtMediaReport(line);
  manager_.JumpToNumberLabel(label);
}

int32_t WrdProgWorldStory::GetSlotChara(int32_t slot) {
  const WrdScriptState* state = manager_.GetWorkingState();
  if (state == nullptr || slot < 0 || slot >= kWrdCharaSlotCount) return -1;
  return state->chara_id[slot];
}

ProgWorldStory::Pose WrdProgWorldStory::GetSlotPose(int32_t slot) {
  const WrdScriptState* state = manager_.GetWorkingState();
  if (state == nullptr || slot < 0 || slot >= kWrdCharaSlotCount) return {};
  return {state->pworld_look_mode[slot], state->pworld_look_arg[slot], state->pworld_look_arg2[slot]};
}

// ---------------------------------------------------------------- the screens'

TrialHudInput WrdProgramWorldScreensStory::ReadInput() const {
  const PadInputManager* pad = PadInputManager::GetInstance();
  TrialHudInput input;
  if (pad == nullptr) return input;
  input.decide = pad->IsAdvDecideTrigger() != 0;
  input.decide_held = pad->IsAdvDecideHeld() != 0;
  input.auto_toggle = pad->IsAdvAutoTrigger() != 0;
  input.hide_toggle = pad->IsAdvHideUiTrigger() != 0;
  input.show = pad->IsAdvShowUiTrigger() != 0;
  input.up = pad->IsUpRepeat(1) != 0;
  input.down = pad->IsDownRepeat(1) != 0;
  input.up_pressed = pad->IsUpTrigger(1) != 0;
  input.down_pressed = pad->IsDownTrigger(1) != 0;
  return input;
}

void WrdProgramWorldScreensStory::Report(const char* line) { KtMediaReport(line); }

bool WrdProgramWorldScreensStory::IsMenuOpen() const {
  return manager_.Story().backlog_open != 0 || manager_.Story().handbook_open != 0;
}

void WrdProgramWorldScreensStory::SetMessageWaiting(bool on) { manager_.SetMessageWaiting(on ? 1 : 0); }

void WrdProgramWorldScreensStory::JumpToLabel(const char* label) {
  if (label == nullptr) return;
  int32_t option = -1;
  if (std::sscanf(label, "Choice%d", &option) == 1) {
    char line[48];
    std::snprintf(line, sizeof(line), "program world: choice %d", option);
    KtMediaReport(line);
  }
  manager_.JumpToChoiceLabel(label);
  manager_.ClearMessageWindow();
}

void WrdProgramWorldScreensStory::BgmLevels(float out[kBgmBands]) const {
  static_assert(kBgmBands == BgmVisualizerSource::kLevelCount);
  music_->GetBgmVisualizer(out);
}

bool WrdProgramWorldScreensStory::IsWindowHidden() const { return manager_.IsWindowHidden() != 0; }
void WrdProgramWorldScreensStory::SetWindowHidden(bool hidden) { manager_.SetWindowHidden(hidden ? 1 : 0); }
bool WrdProgramWorldScreensStory::IsAutoMode() const { return manager_.IsAutoMode() != 0; }
void WrdProgramWorldScreensStory::SetAutoMode(bool on) { manager_.SetAutoMode(on ? 1 : 0); }
bool WrdProgramWorldScreensStory::IsSkipping() const { return manager_.IsSkipping() != 0; }

namespace {
// The message window's name and icon pictures load with option 5.
constexpr int32_t kPackedPackageOption = 5;
}  // namespace

bool WrdProgramWorldScreensStory::RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) {
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* index = packages != nullptr && pack != nullptr ? packages->Find(pack) : nullptr;
  void* image = index != nullptr && entry != nullptr ? index->GetData(entry) : nullptr;
  const int32_t bytes = image != nullptr ? index->GetSize(entry) : 0;
  if (image == nullptr || bytes <= 0 || name == nullptr || size < int32_t(PackageManager::kMemoryNameSize)) {
    KtLog(KtLogLevel::kWarning, "program world: \"%s\" is not in \"%s\"; no picture", entry != nullptr ? entry : "",
          pack != nullptr ? pack : "");
    return false;
  }
  char memory_name[PackageManager::kMemoryNameSize];
  MakeMemoryPackageName(memory_name, image);
  // The image lives as long as the pack: it stays registered under its address.
  packages->RegisterMemoryImage(image, size_t(bytes));
  std::snprintf(name, size_t(size), "%s", memory_name);
  packages->Request(name, kPackedPackageOption);
  return true;
}
