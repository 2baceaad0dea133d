// The sound and vibration commands: BGM, SE, JIN, VOI and VIB.
//
// Each records in the script state what a continued game must start again
// (the music with its volume, the looping effects, the shakes). While the
// story is fast-forwarded, one-shot effects, voices and jingles are left out.
// Names go through the label tables; a name no table holds ends the story
// with an error at the command (as the flow commands do).
#include <cstdio>
#include <cstring>

#include "adventure/adv_ui_manager.h"
#include "media/game_sound_manager.h"
#include "script/wrd_command_context.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_lookahead.h"
#include "script/wrd_sound_output.h"
#include "script/wrd_world_command_support.h"
#include "trial/trial_controller.h"
#include "world/characters/camera_manager.h"
#include "trial/saiban_manager.h"

using namespace wrd_world;

namespace {

// ---------------------------------------------------------------- the output

class GameSoundOutput final : public WrdSoundOutput {
 public:
  void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag) override {
    GameSoundManager::GetInstance()->PlayBgm(cue, volume, fade, flag);
  }
  void StopBgm(int32_t fade) override { GameSoundManager::GetInstance()->StopBgm(fade); }
  void PauseBgm(int32_t on) override { GameSoundManager::GetInstance()->PauseBgm(on); }
  void FadeBgmVolume(float volume, int32_t frames) override {
    GameSoundManager::GetInstance()->FadeBgmVolume(volume, frames);
  }
  bool IsBgmPlaying() override { return GameSoundManager::GetInstance()->IsBgmPlaying(); }
  const char* GetBgmName() override { return GameSoundManager::GetInstance()->GetBgmName(); }
  void PlaySe(const char* cue, float volume) override { GameSoundManager::GetInstance()->PlaySe(cue, volume); }
  void StopSe(const char* cue) override { GameSoundManager::GetInstance()->StopSe(cue); }
  bool IsLoopingSe(const char* cue) override { return GameSoundManager::GetInstance()->IsLoopingSe(cue); }
  void PlayJingle(const char* cue, float volume) override { GameSoundManager::GetInstance()->PlayJingle(cue, volume); }
  void PlayVoice(const char* cue, float volume) override { GameSoundManager::GetInstance()->PlayVoice(cue, volume); }
  void PlayVoicePanned(const char* cue, float volume, float pan) override {
    GameSoundManager::GetInstance()->PlayVoicePanned(cue, volume, pan);
  }
  void PrepareVoice(const char* cue) override { GameSoundManager::GetInstance()->PrepareVoice(cue); }
  void StopAllVoices() override { GameSoundManager::GetInstance()->StopAllVoices(); }
  void PauseSeAndVoices(int32_t on) override {
    GameSoundManager::GetInstance()->PauseAllSe(on);
    GameSoundManager::GetInstance()->PauseAllVoices(on);
  }
  void StopAllSe() override { GameSoundManager::GetInstance()->StopAllSe(); }
};

GameSoundOutput g_game_sound;
WrdSoundOutput* g_output = nullptr;

constexpr int32_t kLoopingSlots = 4;
constexpr int32_t kShakeTargets = 6;  // 0-2 game cameras, 3-5 kinema layers
constexpr int32_t kNoTarget = 6;
constexpr float kSeSpeedLimit = 6.0f;
constexpr float kVoiceSpeedLimit = 2.0f;
constexpr float kShakeScale = 1.0f / 160.0f;

// A volume or fade time of "sound_param_label.dat" (none: 0).
std::optional<int32_t> SoundParam(WrdInterpreter* in, const WrdScriptManager* manager, const char* text,
                                  const char* what) {
  if (Empty(text)) return 0;
  return Number(in, manager, kWrdLabelSoundParam, text, what);
}

// Whether an effect or voice plays at the speed of this frame.
bool PassesFastForward(WrdScriptManager* manager, float limit) {
  if (manager->GetFlag(WrdScriptManager::kFlagNoSpeedUp) != 0) return true;
  const TrialController* trial = manager->Scene().GetTrialController();
  if (trial != nullptr && trial->phase != 2) return true;
  return manager->Story().speed_factor <= limit;
}

bool StoreName(WrdInterpreter* in, char (&field)[16], const char* name) {
  if (WrdCopyText(field, sizeof(field), name)) return true;
  in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "%s: \"%.60s\" is longer than the 15 characters kept for it",
           Mnemonic(in), name != nullptr ? name : "");
  return false;
}

// ---------------------------------------------------------------- BGM

bool IsFieldBgm(int32_t id) { return id == 5 || id == 84; }

int32_t RunBgm(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const char* name = in->GetText(0);
  const std::optional<int32_t> volume_number = SoundParam(in, manager, in->GetText(1), "volume");
  if (!volume_number) return 0;
  const std::optional<int32_t> fade = SoundParam(in, manager, in->GetText(2), "fade time");
  if (!fade) return 0;
  const float volume = static_cast<float>(*volume_number) / 100.0f;

  if (Equal(name, "BgmChangeVolume")) {
    cx->Sound().FadeBgmVolume(volume, *fade);
    state->bgm_volume = volume;
    return 0;
  }
  if (Equal(name, "BgmPauseOn") || Equal(name, "BgmPauseOff")) {
    cx->Sound().PauseBgm(Equal(name, "BgmPauseOn") ? 1 : 0);
    return 0;
  }
  if (Equal(name, "BgmStop")) {
    cx->Sound().StopBgm(*fade);
    state->bgm_id = -1;
    return 0;
  }
  const std::optional<int32_t> id = Number(in, manager, kWrdLabelBgm, name, "music");
  if (!id || !StoreName(in, state->bgm_cue, name)) return 0;
  AdvUiManager* adv = cx->scene.GetAdvUi();
  // The two field themes share their music: switching between them keeps it playing.
  if (IsFieldBgm(*id) && IsFieldBgm(state->bgm_id)) {
    state->bgm_id = static_cast<int16_t>(*id);
    state->bgm_volume = volume;
    if (!cx->Sound().IsBgmPlaying()) {
      cx->Sound().PlayBgm(name, volume, *fade, 0);
      if (adv != nullptr) adv->NoteBgm(*id);
    }
    return 1;
  }
  const char* playing = cx->Sound().IsBgmPlaying() ? cx->Sound().GetBgmName() : nullptr;
  if (playing == nullptr || std::strcmp(playing, name) != 0) {
    cx->Sound().PlayBgm(name, volume, *fade, 0);
    if (adv != nullptr) adv->NoteBgm(*id);
  }
  state->bgm_id = static_cast<int16_t>(*id);
  state->bgm_volume = volume;
  return 0;
}

// ---------------------------------------------------------------- SE and JIN

int32_t RunSe(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const char* name = in->GetText(0);
  const std::optional<int32_t> id = Number(in, manager, kWrdLabelSe, name, "sound effect");
  if (!id) return 0;
  const std::optional<int32_t> volume_number = SoundParam(in, manager, in->GetText(1), "volume");
  if (!volume_number) return 0;
  const float volume = static_cast<float>(*volume_number) / 100.0f;
  const bool looping = cx->Sound().IsLoopingSe(name);
  if (!looping && !PassesFastForward(manager, kSeSpeedLimit)) return 0;
  if (volume == 0.0f) {
    cx->Sound().StopSe(name);
    if (looping) {
      for (int32_t i = 0; i < kLoopingSlots; ++i) {
        if (state->se_id[i] != *id) continue;
        state->se_id[i] = -1;
        state->se_volume[i] = 0.0f;
        std::memset(state->se_cue[i], 0, sizeof(state->se_cue[i]));
      }
    }
    return 0;
  }
  if (volume < 0.0f) return 0;
  cx->Sound().PlaySe(name, volume);
  if (looping) {
    for (int32_t i = 0; i < kLoopingSlots; ++i) {
      if (state->se_id[i] != -1) continue;
      // A fifth looping effect plays but is not recorded.
      if (!StoreName(in, state->se_cue[i], name)) return 0;
      state->se_id[i] = static_cast<int16_t>(*id);
      state->se_volume[i] = volume;
      break;
    }
  }
  return 0;
}

int32_t RunJin(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> volume_number = SoundParam(in, manager, in->GetText(1), "volume");
  if (!volume_number) return 0;
  if (manager->Story().speed_factor == 1.0f)
    cx->Sound().PlayJingle(in->GetText(0), static_cast<float>(*volume_number) / 100.0f);
  return 0;
}

// ---------------------------------------------------------------- VOI

// The first argument of the next VOI on the straight way from `position`,
// null when the way turns or the code ends first.
const char* NextVoice(const WrdInterpreter* in, uint32_t position) {
  const int64_t found = WrdFindAhead(in, position, kWrdVOI, kWrdOpcodeCount);
  return found < 0 ? nullptr : WrdArgumentAhead(in, static_cast<uint32_t>(found), 0);
}

int32_t RunVoi(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  const char* name = in->GetText(0);
  const char* level = in->GetText(1);
  if (Equal(level, "ModCriminalset")) {
    if (SaibanManager* court = managers.Courtroom()) court->SetCriminalVoice(name);
    return 0;
  }
  if (Equal(name, "VoiceStop")) {
    cx->Sound().StopAllVoices();
    return 1;
  }
  const std::optional<int32_t> volume_number = SoundParam(in, manager, level, "voice volume");
  if (!volume_number) return 0;
  const float volume = static_cast<float>(*volume_number) / 100.0f;
  if (!WrdCopyText(manager->Story().voice_name, sizeof(manager->Story().voice_name), name != nullptr ? name : "")) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "VOI: the voice \"%.60s...\" is longer than 63 characters",
             name);
    return 0;
  }
  if (PassesFastForward(manager, kVoiceSpeedLimit)) {
    if (Equal(level, "VoiLeftVolDefault") || Equal(level, "VoiLeftVolMid") || Equal(level, "VoiLeftVolLow")) {
      cx->Sound().PlayVoicePanned(name, volume, -1.0f);
    } else if (Equal(level, "VoiRightVolDefault") || Equal(level, "VoiRightVolMid") || Equal(level, "VoiRightVolLow")) {
      cx->Sound().PlayVoicePanned(name, volume, 1.0f);
    } else {
      cx->Sound().PlayVoice(name, volume);
    }
  }
  // The next line's voice is made ready while this one plays.
  const char* next = NextVoice(in, in->GetPc() + in->GetArgumentBytes());
  if (next != nullptr && !Equal(next, "VoiceStop")) cx->Sound().PrepareVoice(next);
  return 0;
}

// ---------------------------------------------------------------- VIB

int32_t RunVib(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const char* target_name = in->GetText(0);
  int32_t target = kNoTarget;
  if (target_name != nullptr && std::strstr(target_name, "Camera") != nullptr) {
    const std::optional<int32_t> camera = Number(in, manager, kWrdLabelCamera, target_name, "camera");
    if (!camera) return 0;
    target = *camera;
  } else if (target_name != nullptr && std::strstr(target_name, "Kine") != nullptr) {
    const std::optional<int32_t> kinema = Number(in, manager, kWrdLabelMode, target_name, "kinema position");
    if (!kinema) return 0;
    target = *kinema + 3;
  }
  const std::optional<int32_t> amplitude = Number(in, manager, kWrdLabelParam, in->GetText(1), "amplitude");
  if (!amplitude) return 0;
  std::optional<int32_t> duration = Number(in, manager, kWrdLabelParam, in->GetText(2), "duration");
  if (!duration) return 0;
  if (*duration == 0) duration = -1;  // endless
  // KNM's move holds the shake until it has finished.
  if (in->hold_countdown != 0) return in->Wait();
  if (target < 0 || target >= kShakeTargets) return 0;
  state->shake_amplitude[target] = *amplitude;
  state->shake_duration[target] = *duration;
  manager->ApplyShake(target, *amplitude, *duration);
  return 0;
}

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdBGM, RunBgm}, {kWrdSE, RunSe}, {kWrdJIN, RunJin}, {kWrdVOI, RunVoi}, {kWrdVIB, RunVib},
};

}  // namespace

void WrdScriptManager::ApplyShake(int32_t target, int32_t amplitude, int32_t duration) {
  const WrdWorld& managers = context_.world;
  if (GetFlag(kFlagKinema) != 0) {
    if (scene_.GetAdvUi() != nullptr) scene_.GetAdvUi()->ShakeKinema(target, amplitude, duration);
    return;
  }
  if (target < 0 || target > 2 || working_ == nullptr) return;
  const int32_t kind = working_->GetWork(kWorkMode);
  if (kind == 1 || kind == 3) {
    GameCamera* camera =
        managers.Cameras() != nullptr ? managers.Cameras()->GetCamera(target) : nullptr;
    if (camera == nullptr) return;
    if (amplitude != 0) {
      camera->StartShake(static_cast<float>(amplitude) * kShakeScale, duration);
    } else {
      camera->StopShake(duration);
    }
  } else if (kind == 2) {
    SaibanManager* court = managers.Courtroom();
    if (SaibanCamera* camera = court != nullptr ? court->GetCamera(target) : nullptr) {
      if (amplitude != 0) {
        camera->StartShake(duration, static_cast<float>(amplitude) * kShakeScale);
      } else {
        camera->StopShake(0);
      }
    }
  }
}

WrdSoundOutput* WrdGetSoundOutput() { return g_output != nullptr ? g_output : &g_game_sound; }
void WrdSetSoundOutput(WrdSoundOutput* output) { g_output = output; }

WrdHandlerList WrdSoundCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

WrdSoundOutput& WrdCommandContext::Sound() const { return *WrdGetSoundOutput(); }
