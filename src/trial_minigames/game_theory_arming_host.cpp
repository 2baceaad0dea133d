#include "trial_minigames/game_theory_arming_host.h"

#include <algorithm>

#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "shell/game_server.h"
#include "shell/game_server_settings.h"
#include "shell/language_selection.h"
#include "trial_minigames/theory_arming_music.h"

namespace {

// The face buttons' pad bits by button: B (circle), A (cross), X (square), Y (triangle).
constexpr uint32_t kFaceBits[4] = {kPadButtonEast, kPadButtonSouth, kGamePadSquare, kGamePadTriangle};

}  // namespace

int32_t GameTheoryArmingHost::GetGlyphSet() {
  const GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return TheoryGlyphSet(0, kPadKindUnknown);
  return TheoryGlyphSet(server->settings().GetPadHelpType(), server->settings().GetPadKind());
}

int32_t GameTheoryArmingHost::GetTextLanguage() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

void GameTheoryArmingHost::SetVoice(int32_t value) {
  const int32_t max = static_cast<int32_t>(packages_.GetVoiceMax());
  packages_.SetVoice(static_cast<uint32_t>(std::clamp(value, 0, std::max(max, 0))));
}

void GameTheoryArmingHost::PrepareScreen() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().CreateViewTarget(0);
}

void GameTheoryArmingHost::RestoreScreen() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().DestroyViewTarget(0);
}

TheoryArmingPad GameTheoryArmingHost::GetPad() {
  const PadInputManager& pad = packages_.GetPad();
  TheoryArmingPad out;
  for (uint32_t b = 0; b < 4; ++b) {
    if (pad.IsPadTrigger(kFaceBits[b], 1) != 0) out.pressed |= 1u << b;
    if (pad.IsPadRelease(kFaceBits[b], 1) != 0) out.released |= 1u << b;
  }
  out.fever = pad.IsPadTrigger(kGamePadR1, 1) != 0;
  out.pause = packages_.IsPauseTrigger();
  return out;
}

void GameTheoryArmingHost::Report(const char* event) {
  KtMediaReport(event);
}

uint32_t GameTheoryArmingHost::PlaySe(const char* cue) {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  const int32_t handle = sound != nullptr ? sound->PlaySe(cue, 1.0f) : 0;
  return handle > 0 ? static_cast<uint32_t>(handle) : 0u;
}

void GameTheoryArmingHost::StopSe(uint32_t handle) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance(); sound != nullptr && handle != 0) {
    sound->StopSeByHandle(static_cast<int32_t>(handle));
  }
}

void GameTheoryArmingHost::PlayBgm(const char* label) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance(); sound != nullptr && label != nullptr && label[0]) {
    sound->PlayBgm(label, 1.0f, 0, 0);
  }
}

void GameTheoryArmingHost::StopBgm(int32_t fade_frames) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopBgm(fade_frames);
}

void GameTheoryArmingHost::PlayVoice(const char* label) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance(); sound != nullptr && label != nullptr && label[0]) {
    sound->PlayVoice(label, 1.0f);
  }
}

void GameTheoryArmingHost::StopVoices() {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopAllVoices();
}

void GameTheoryArmingHost::PauseSounds(bool paused) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) {
    sound->PauseAllVoices(paused ? 1 : 0);
    sound->PauseBgm(paused ? 1 : 0);
  }
}

void GameTheoryArmingHost::WriteResult(const TheoryArmingResult& result) {
  // The trial's phase record has the anagram's shape: kind, tenths, the limit,
  // the frames left and the two difficulties.
  AnagramResult record;
  record.kind = result.kind;
  record.tenths = result.time;
  record.initial_time = result.time_limit;
  record.time_left = result.time_left;
  record.first_difficulty = result.first_difficulty;
  record.second_difficulty = result.second_difficulty;
  results_.WriteResult(record);
}
