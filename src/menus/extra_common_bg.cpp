#include "menus/extra_common_bg.h"

#include <cstdio>

#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/random.h"

namespace {

ExtraCommonBg* g_instance = nullptr;

}  // namespace

ExtraCommonBg* ExtraCommonBg::Create() {
  if (g_instance == nullptr) g_instance = new ExtraCommonBg;
  return g_instance;
}
ExtraCommonBg* ExtraCommonBg::GetInstance() { return g_instance; }
void ExtraCommonBg::Delete() {
  delete g_instance;
  g_instance = nullptr;
}

void ExtraCommonBg::Load() { LoadIndex(RandomIntRange(0, kBackgroundCount - 1)); }

void ExtraCommonBg::LoadIndex(int32_t index) {
  if (state_ != State::kIdle) return;
  index_ = index;
  std::snprintf(path_, sizeof(path_), kPathFormat, index);
  failed_ = false;
  GameFlashManager* flash = GameFlashManager::GetInstance();
  slots_[0] = flash != nullptr ? flash->Load(path_, kFlashGroup, -1) : -1;
  state_ = State::kLoading;
  if (slots_[0] < 0) {
    KtLog(KtLogLevel::kWarning, "extras: background %s cannot be asked for", path_);
    failed_ = true;
    state_ = State::kReady;
  }
}

void ExtraCommonBg::Update() {
  if (state_ != State::kLoading) return;
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || flash->IsFailed(slots_[0])) {
    KtLog(KtLogLevel::kWarning, "extras: background %s did not load", path_);
    ReleaseContent();
    failed_ = true;
    state_ = State::kReady;
    return;
  }
  if (!flash->IsLoaded(slots_[0])) return;
  // The background's other two layers play further instances of its movie.
  for (int32_t i = 1; i < kSlotCount; ++i) slots_[i] = flash->CreateInstance(slots_[0], "", -1);
  for (int32_t slot : slots_)
    if (slot >= 0) flash->SetLayer(slot, -1);
  state_ = State::kReady;
  if (shown_) Show();
}

void ExtraCommonBg::Show() {
  shown_ = true;
  PlayLabel("fl_wait");
}

void ExtraCommonBg::PlayLabel(const char* label) {
  label_ = label;
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr) return;
  for (int32_t slot : slots_)
    if (slot >= 0) flash->GotoLabelName(slot, label, 1);
}

void ExtraCommonBg::ReleaseContent() {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  // Instances go before the movie they play.
  for (int32_t i = kSlotCount - 1; i >= 0; --i) {
    if (flash != nullptr && slots_[i] >= 0) flash->Release(slots_[i]);
    slots_[i] = -1;
  }
  state_ = State::kIdle;
}
