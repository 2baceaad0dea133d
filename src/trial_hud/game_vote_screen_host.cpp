#include <cstdio>

#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/random.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "tables/chapter_tables.h"
#include "tables/resident_services.h"
#include "tables/trial_tables.h"
#include "trial/trial_report.h"
#include "trial_hud/vote_screen_host.h"
#include "world/characters/view_camera_handover.h"

bool GameVoteScreenHost::FindVoteRow(int32_t chapter, VoteRow* out) {
  char label[32];
  std::snprintf(label, sizeof(label), "CHAPTER%d_VOTE", chapter);
  const DataTableRow row = VoteTable::FindRow(label);
  if (!row.IsValid()) return false;
  out->winner = VoteTable::GetCulprit(row);
  out->seconds = VoteTable::GetTimeSeconds(row);
  for (int32_t n = 0; n < 16; ++n) out->votes[n] = VoteTable::GetVotes(row, n);
  return true;
}

int32_t GameVoteScreenHost::ChapterSaveNumber(const char* label) {
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  return row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
}

// The save keeps no record of who has died yet: everyone is alive.
bool GameVoteScreenHost::IsCharaAlive(const char* /*label*/) { return true; }

VoteInput GameVoteScreenHost::ReadInput() {
  VoteInput keys;
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return keys;
  keys.up = input->IsUpRepeat(0);
  keys.down = input->IsDownRepeat(0);
  keys.left = input->IsLeftRepeat(0);
  keys.right = input->IsRightRepeat(0);
  keys.up_trigger = input->IsUpTrigger(0);
  keys.down_trigger = input->IsDownTrigger(0);
  keys.left_trigger = input->IsLeftTrigger(0);
  keys.right_trigger = input->IsRightTrigger(0);
  const int32_t wheel = input->GetMouseWheel();
  keys.wheel_up = wheel > 0 ? 1 : 0;
  keys.wheel_down = wheel < 0 ? 1 : 0;
  keys.decide = input->IsDecideTrigger(1);
  keys.any = input->IsAnyKeyTrigger();
  return keys;
}

void GameVoteScreenHost::PlaySe(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, 1.0f);
}

void GameVoteScreenHost::PlayVoice(const char* cue) {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  if (sound == nullptr) return;
  if (voice_ >= 0) sound->StopVoiceByHandle(voice_);
  voice_ = sound->PlayVoice(cue, 1.0f);
}

int32_t GameVoteScreenHost::RandomIntRange(int32_t low, int32_t high) { return ::RandomIntRange(low, high); }

int32_t GameVoteScreenHost::TextLanguage() { return ResidentTextLanguageIndex(); }

void GameVoteScreenHost::RequestPackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(path)) packages->Request(path, kMemoryScreenEtc);
}

bool GameVoteScreenHost::IsPackageLoaded(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsLoaded(path);
}

bool GameVoteScreenHost::IsPackageFailed(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages == nullptr || packages->IsFailed(path) || !packages->IsRequested(path);
}

void GameVoteScreenHost::ReleasePackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsRequested(path)) packages->Release(path);
}

void GameVoteScreenHost::Report(const char* line) { ReportTrialLine(line); }

void GameVoteScreenHost::PlacePlayer(int32_t slot, const float* position, const float* rotation, const float* scale) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr) return;
  flash->SetPositionVec(slot, position);
  flash->SetRotationVec(slot, rotation);
  flash->SetScaleVec(slot, scale);
}

void GameVoteScreenHost::HoldCourtCamera(bool on) {
  if (on) {
    HandGameCameraToView(0);
  } else {
    TakeGameCameraFromView(0);
  }
}
