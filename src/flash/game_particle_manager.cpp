#include "flash/game_particle_manager.h"

#include "flash/game_particle_root.h"
#include "kernel/log.h"

namespace {

GameParticleManager* g_instance = nullptr;

bool InRange(int32_t slot) { return slot >= 0 && slot < GameParticleManager::kSlotCount; }

}  // namespace

GameParticleManager* GameParticleManager::Create() {
  if (g_instance == nullptr) g_instance = new GameParticleManager();
  return g_instance;
}

GameParticleManager* GameParticleManager::GetInstance() { return g_instance; }

void GameParticleManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

GameParticleManager::~GameParticleManager() {
  for (Slot*& slot : slots_) {
    if (slot == nullptr) continue;
    delete slot->root;
    delete slot;
    slot = nullptr;
  }
}

int32_t GameParticleManager::CreateRoot(int32_t count, const char* name, int32_t slot) {
  if (count <= 0) return -1;
  if (slot == -1) {
    for (int32_t i = 0; i < kSlotCount && slot == -1; ++i) {
      if (slots_[i] == nullptr) slot = i;
    }
    if (slot == -1) return -1;
  } else if (!InRange(slot) || slots_[slot] != nullptr) {
    return -1;
  }
  auto* root = new GameParticleRoot(count, name, slot);
  slots_[slot] = new Slot{root, false};
  ++live_count_;
  if (!root->IsMade()) {
    // The slot goes with the next window-frame deletion, like any released one.
    KtLog(KtLogLevel::kError, "GameParticleManager: no root of %d particles for \"%s\"", count,
          root->GetName());
    slots_[slot]->release_requested = true;
    return -1;
  }
  return slot;
}

GameParticleRoot* GameParticleManager::GetParticle(int32_t slot) const {
  return InRange(slot) && slots_[slot] != nullptr ? slots_[slot]->root : nullptr;
}

void GameParticleManager::Release(int32_t slot) {
  if (InRange(slot) && slots_[slot] != nullptr) slots_[slot]->release_requested = true;
}

bool GameParticleManager::IsReleaseRequested(int32_t slot) const {
  return InRange(slot) && slots_[slot] != nullptr && slots_[slot]->release_requested;
}

void GameParticleManager::DeleteReleased() {
  for (Slot*& slot : slots_) {
    if (slot == nullptr || !slot->release_requested) continue;
    const std::lock_guard<std::mutex> hold(lock_);
    delete slot->root;
    delete slot;
    slot = nullptr;
    --live_count_;
  }
}

void GameParticleManager::Update() {
  for (Slot* slot : slots_) {
    if (slot != nullptr && !slot->release_requested) slot->root->Update();
  }
}

void GameParticleManager::SetLayerPaused(int32_t layer, int32_t paused) {
  if (layer >= 30 && layer <= 32) return;
  for (Slot* slot : slots_) {
    if (slot != nullptr && slot->root->layer == layer) slot->root->paused = paused;
  }
}
