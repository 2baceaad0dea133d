#include "world/characters/chara_model_manager.h"

#include <atomic>
#include <new>

#include "kernel/log.h"
#include "kernel/random.h"

namespace {

CharaModelManager* g_manager = nullptr;
std::atomic<bool> g_background_held{false};

}  // namespace

CharaModelManager* CharaModelManager::Create() {
  if (g_manager == nullptr) {
    g_manager = new (std::nothrow) CharaModelManager;
    if (g_manager == nullptr) KtLog(KtLogLevel::kError, "CharaModelManager: no memory");
  }
  return g_manager;
}

CharaModelManager* CharaModelManager::GetInstance() { return g_manager; }

void CharaModelManager::Destroy() {
  delete g_manager;
  g_manager = nullptr;
}

CharaModelManager::~CharaModelManager() {
  for (CharaModel*& model : models_) {
    delete model;
    model = nullptr;
  }
}

CharaModel* CharaModelManager::GetCharaModel(int32_t slot) {
  return slot >= 0 && slot < kModelCount ? models_[slot] : nullptr;
}

int32_t CharaModelManager::FindCharaModelIndex(int32_t chara) const {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr && !release_pending_[i] && models_[i]->GetCharaId() == chara) return i;
  }
  return -1;
}

int32_t CharaModelManager::LoadModel(int32_t chara, int32_t animation, int32_t /*hint*/) {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr) continue;
    CharaModel* model = new (std::nothrow) CharaModel(chara, animation);
    if (model == nullptr) {
      KtLog(KtLogLevel::kError, "CharaModelManager: no memory for the model of character %d", chara);
      return -1;
    }
    models_[i] = model;
    release_pending_[i] = false;
    if (chara == failing_chara_) {
      model->MarkFailed();
    } else if (!IsBackgroundHeld()) {
      model->FinishLoads();
    }
    return i;
  }
  KtLog(KtLogLevel::kWarning, "CharaModelManager: all %d model slots are taken (character %d)", kModelCount, chara);
  return -1;
}

int32_t CharaModelManager::IsModelLoaded(int32_t index) const {
  return index >= 0 && index < kModelCount && models_[index] != nullptr && models_[index]->IsLoaded() ? 1 : 0;
}

int32_t CharaModelManager::IsModelFailed(int32_t index) const {
  return index >= 0 && index < kModelCount && models_[index] != nullptr && models_[index]->IsFailed() ? 1 : 0;
}

void CharaModelManager::ReleaseModel(int32_t index) {
  if (index < 0 || index >= kModelCount || models_[index] == nullptr) return;
  models_[index]->BeginRelease();
  release_pending_[index] = true;
  if (!IsBackgroundHeld()) _FinishBackground();
}

int32_t CharaModelManager::IsModelReleased(int32_t index) const {
  return index < 0 || index >= kModelCount || models_[index] == nullptr ? 1 : 0;
}

void CharaModelManager::ReleaseAll() {
  for (int32_t i = 0; i < kModelCount; ++i) {
    CharaModel* model = models_[i];
    // A model still loading is marked too: it goes once its load has ended,
    // so no model of an ended scene outlives it (and AreAllReleased comes).
    if (model == nullptr || release_pending_[i]) continue;
    model->BeginRelease();
    release_pending_[i] = true;
  }
  if (!IsBackgroundHeld()) _FinishBackground();
}

void CharaModelManager::HideAll() {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr && !release_pending_[i]) models_[i]->shown = 0;
  }
}

void CharaModelManager::ShowOnlyInView(int32_t view, int32_t chara) {
  const auto in_group = [](int32_t id) { return id >= 21 && id <= 25; };
  for (CharaModel* model : models_) {
    if (model == nullptr || !model->IsLoaded()) continue;
    const int32_t id = model->GetCharaId();
    const bool shown = chara >= 0 && (id == chara || (in_group(chara) && in_group(id)));
    model->SetViewVisible(view, shown ? 1 : 0);
  }
}

void CharaModelManager::ShowAllInAllViews() {
  for (CharaModel* model : models_) {
    if (model != nullptr) model->ShowInAllViews();
  }
}

bool CharaModelManager::IsReady() const {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr && !release_pending_[i] && !models_[i]->IsFailed() && !models_[i]->IsReady())
      return false;
  }
  return true;
}

namespace {

float StartDelay(float delay, float random_delay) {
  float d = delay > 0.0f ? delay : 0.0f;
  if (random_delay > 0.0f) d += RandomFloat(random_delay);
  return d;
}

}  // namespace

void CharaModelManager::SetAllReactionSpeeds(float speed) {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr && !release_pending_[i]) models_[i]->SetReactionSpeed(speed);
  }
}

void CharaModelManager::StartAllReactions(int32_t kind, float speed, float delay, float random_delay) {
  for (int32_t i = 0; i < kModelCount; ++i) {
    CharaModel* model = models_[i];
    if (model == nullptr || release_pending_[i] || model->shown == 0) continue;
    model->StartReaction(kind, speed, StartDelay(delay, random_delay));
  }
}

void CharaModelManager::StartAllFades(int32_t kind, float speed, float delay, float random_delay) {
  for (int32_t i = 0; i < kModelCount; ++i) {
    CharaModel* model = models_[i];
    if (model == nullptr || release_pending_[i] || model->shown == 0) continue;
    model->StartFade(kind, speed, StartDelay(delay, random_delay));
  }
}

// A model on its way out is not waited for: its move would never be seen.
bool CharaModelManager::AreReactionsDone() const {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr && !release_pending_[i] && !models_[i]->IsReactionDone()) return false;
  }
  return true;
}

bool CharaModelManager::AreFadesDone() const {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] != nullptr && !release_pending_[i] && !models_[i]->IsFadeDone()) return false;
  }
  return true;
}

bool CharaModelManager::AreAllReleased() const {
  if (IsBackgroundHeld()) return false;
  for (const CharaModel* model : models_) {
    if (model != nullptr) return false;
  }
  return true;
}

void CharaModelManager::SetMotionHold(int32_t value) {
  motion_hold_ = value;
  for (CharaModel* model : models_) {
    if (model != nullptr && model->GetMotion() != nullptr) model->GetMotion()->SetHold(value);
  }
}

bool CharaModelManager::LookupPoint(int32_t point, CharaPoint* out) const {
  return point_lookup_ != nullptr && out != nullptr && point_lookup_(point, out);
}

void CharaModelManager::_FinishBackground() {
  for (int32_t i = 0; i < kModelCount; ++i) {
    if (models_[i] == nullptr) continue;
    if (release_pending_[i]) {
      delete models_[i];
      models_[i] = nullptr;
      release_pending_[i] = false;
    } else {
      models_[i]->FinishLoads();
    }
  }
}

void CharaModelManager::Update() {
  if (!IsBackgroundHeld()) _FinishBackground();
  for (CharaModel* model : models_) {
    if (model != nullptr) model->Frame();
  }
}

void CharaModelManager::SetBackgroundHeld(bool held) { g_background_held.store(held); }
bool CharaModelManager::IsBackgroundHeld() { return g_background_held.load(); }

