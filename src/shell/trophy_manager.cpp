#include "shell/trophy_manager.h"

#include <new>
#include <utility>

#include "kernel/log.h"
#include "platform/storefront.h"
#include "shell/logic_frame_services.h"
#include "shell/storefront_context.h"

const char* const kTrophyApiNames[kTrophyCount] = {
    "ID_ALL",
    "ID_PROLOGUE_CLEAR",
    "ID_CHAPTER1_CLEAR",
    "ID_CHAPTER2_CLEAR",
    "ID_CHAPTER3_CLEAR",
    "ID_CHAPTER4_CLEAR",
    "ID_CHAPTER5_CLEAR",
    "ID_ALL_CLEAR",
    "ID_EVENT_TANSAKU_ITEM",
    "ID_EVENT_NECROMANCY",
    "ID_EVENT_PROGRAM_WORLD",
    "ID_EVENT_OUTSIDE",
    "ID_EVENT_GRIMSIRE",
    "ID_LEVEL_MAX",
    "ID_KIZUNA_MAX",
    "ID_ALL_KIZUNA_MAX",
    "ID_ITEM_MAX",
    "ID_VEKTO",
    "ID_GAYA_BREAK_500",
    "ID_USO_VEKTO",
    "ID_V_VEKTO",
    "ID_ROUTE_URA",
    "ID_ALL_ROUTE_URA",
    "ID_EVENT_NIGHT",
    "ID_KAKURE_GRIMBAUL",
    "ID_ALL_KAKURE_GRIMBAUL",
    "ID_OBJECT_REACTION_1000",
    "ID_SARNRUN_HARD_S_CLEAR",
    "ID_SAKETSUKA_HARD_S_CLEAR",
    "ID_MONORISU_HARD_S_CLEAR",
    "ID_SLOT_77777",
    "ID_COIN_10000",
    "ID_VODEZA_TRUE_END",
    "ID_IKUSEI_CLEAR",
    "ID_IKUSEI_SHIREN_CLEAR",
    "ID_IKUSEI_ALL_CLEAR",
    "ID_RPG_BOSS_10F",
    "ID_RPG_BOSS_50F",
    "ID_RPG_HIDE_BOSS",
    "ID_ALL_CARD",
    "ID_ALL_GALLERY",
};

namespace {

TrophyManager* g_trophy_manager = nullptr;

// An id outside the table names nothing.
const char* ApiName(int32_t id) { return id >= 0 && id < kTrophyCount ? kTrophyApiNames[id] : nullptr; }

bool IsRequestable(int32_t id) { return id > kTrophyIdAll && id < kTrophyCount; }

}  // namespace

Trophy::Trophy() {
  platform::StorefrontUserStats* stats = GetStorefrontContext().user_stats;
  if (stats == nullptr) return;
  platform::StorefrontUserStatsListener listener;
  listener.stats_received = [this](const platform::StorefrontUserStatsReceived& r) { OnUserStatsReceived(r); };
  listener.stats_stored = [this](const platform::StorefrontUserStatsStored& r) { OnUserStatsStored(r); };
  listener.achievement_stored = [this](const platform::StorefrontUserAchievementStored& r) {
    OnUserAchievementStored(r);
  };
  registered_generation_ = platform::GetStorefrontGeneration();
  registered_with_ = stats;
  listener_ = stats->AddListener(std::move(listener));
}

Trophy::~Trophy() {
  // Not under lock_: a callback running on the window thread may be waiting for it,
  // and RemoveListener waits for that callback.
  if (registered_with_ != nullptr && platform::GetStorefrontGeneration() == registered_generation_) {
    registered_with_->RemoveListener(listener_);
  }
}

bool Trophy::RequestStats() {
  std::lock_guard<std::mutex> hold(lock_);
  if (_Ready()) return false;
  user_stats_ = GetStorefrontContext().user_stats;
  return user_stats_ != nullptr && user_stats_->RequestCurrentStats();
}

bool Trophy::_IsAchieved(const char* name) const {
  bool achieved = false;
  user_stats_->GetAchievement(name, &achieved);
  return achieved;
}

bool Trophy::Unlock(int32_t id) {
  const char* name = ApiName(id);
  std::lock_guard<std::mutex> hold(lock_);
  if (!_Ready() || name == nullptr || _IsAchieved(name)) return false;
  user_stats_->SetAchievement(name);
  store_pending_ = 1;
  return true;
}

bool Trophy::Clear(int32_t id) {
  const char* name = ApiName(id);
  std::lock_guard<std::mutex> hold(lock_);
  if (!_Ready() || name == nullptr || !_IsAchieved(name)) return false;
  user_stats_->ClearAchievement(name);
  store_pending_ = 1;
  return true;
}

bool Trophy::IsAchieved(int32_t id) {
  const char* name = ApiName(id);
  std::lock_guard<std::mutex> hold(lock_);
  return _Ready() && name != nullptr && _IsAchieved(name);
}

void Trophy::Update() {
  std::lock_guard<std::mutex> hold(lock_);
  if (_Ready() && store_pending_ != 0 && user_stats_->StoreStats()) store_pending_ = 0;
}

void Trophy::CheckAllUnlocked() {
  std::lock_guard<std::mutex> hold(lock_);
  _CheckAllUnlocked();
}

void Trophy::_CheckAllUnlocked() {
  const char* all = kTrophyApiNames[kTrophyIdAll];
  if (!_Ready() || _IsAchieved(all)) return;
  for (int32_t id = 1; id < kTrophyCount; ++id) {
    if (!_IsAchieved(kTrophyApiNames[id])) return;
  }
  // The next Update stores it; that store's own callback then finds it held.
  user_stats_->SetAchievement(all);
  store_pending_ = 1;
}

bool Trophy::_IsOurs(uint32_t app_id) const {
  const platform::StorefrontUtils* utils = GetStorefrontContext().utils;
  return app_id == (utils != nullptr ? utils->GetAppId() : 0u);
}

void Trophy::OnUserStatsReceived(const platform::StorefrontUserStatsReceived& received) {
  std::lock_guard<std::mutex> hold(lock_);
  if (user_stats_ == nullptr || !_IsOurs(received.app_id)) return;
  // Any other result changes nothing, and the statistics are not asked for again.
  if (received.result != platform::StorefrontResult::kOk) return;
  stats_valid_ = 1;
  // A run that ended between the store of the last of the forty and the store of
  // "ID_ALL" left them without it; otherwise only a store could grant it.
  _CheckAllUnlocked();
}

void Trophy::OnUserStatsStored(const platform::StorefrontUserStatsStored& stored) {
  std::lock_guard<std::mutex> hold(lock_);
  if (user_stats_ == nullptr || !_IsOurs(stored.app_id)) return;
  if (stored.result == platform::StorefrontResult::kOk) {
    _CheckAllUnlocked();
  } else if (stored.result == platform::StorefrontResult::kInvalidParam) {
    // The store was rejected as not matching the storefront's statistics: the
    // local ones are taken as received again.
    stats_valid_ = 1;
  }
}

void Trophy::OnUserAchievementStored(const platform::StorefrontUserAchievementStored&) {}

bool Trophy::IsStatsValid() const {
  std::lock_guard<std::mutex> hold(lock_);
  return stats_valid_ != 0;
}

bool Trophy::IsStorePending() const {
  std::lock_guard<std::mutex> hold(lock_);
  return store_pending_ != 0;
}

TrophyManager::TrophyManager() {
  for (int32_t& slot : unlock_queue_) slot = -1;
  for (int32_t& slot : clear_queue_) slot = -1;
}

TrophyManager* TrophyManager::Create() {
  if (g_trophy_manager == nullptr) {
    g_trophy_manager = new (std::nothrow) TrophyManager;
    if (g_trophy_manager == nullptr) KtLog(KtLogLevel::kError, "TrophyManager: no memory");
  }
  return g_trophy_manager;
}

TrophyManager* TrophyManager::GetInstance() { return g_trophy_manager; }

LogicFrameService& TrophyManager::FrameService() {
  struct Service final : LogicFrameService {
    void StepLogicFrame() override {
      if (TrophyManager* manager = GetInstance()) manager->Step();
    }
  };
  static Service service;
  return service;
}

void TrophyManager::Destroy() {
  delete g_trophy_manager;
  g_trophy_manager = nullptr;
}

void TrophyManager::Start() {
  std::lock_guard<std::mutex> hold(lock_);
  if (state_ == kStopped) _Enter(kRequestStats);
}

bool TrophyManager::_Queue(int32_t* queue, int32_t id) {
  for (int32_t i = 0; i < kQueueSize; ++i) {
    if (queue[i] == -1) {
      queue[i] = id;
      return true;
    }
  }
  return false;
}

void TrophyManager::Unlock(int32_t id) {
  if (!IsRequestable(id)) {
    KtLog(KtLogLevel::kWarning, "achievement %d refused: only 1-%d can be unlocked", id, kTrophyCount - 1);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  _Queue(unlock_queue_, id);
}

void TrophyManager::QueueClear(int32_t id) {
  if (ApiName(id) == nullptr) {
    KtLog(KtLogLevel::kWarning, "achievement %d refused: only 0-%d can be cleared", id, kTrophyCount - 1);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  _Queue(clear_queue_, id);
}

void TrophyManager::RequestStop() {
  std::lock_guard<std::mutex> hold(lock_);
  stop_request_ = 1;
}

void TrophyManager::RequestSettleStats() {
  std::lock_guard<std::mutex> hold(lock_);
  if (state_ == kIdle) _Enter(kSettleStats);
}

void TrophyManager::RequestSettle() {
  std::lock_guard<std::mutex> hold(lock_);
  if (state_ == kIdle) _Enter(kSettleRequest);
}

bool TrophyManager::IsIdle() const {
  std::lock_guard<std::mutex> hold(lock_);
  return state_ == kStopped || state_ == kIdle;
}

void TrophyManager::_Enter(State state) {
  state_ = state;
  entry_ = 1;
}

void TrophyManager::Step() {
  std::lock_guard<std::mutex> hold(lock_);
  trophy_.Update();
  const bool entering = entry_ != 0;
  entry_ = 0;
  switch (state_) {
    case kRequestStats:
      if (entering) {
        trophy_.RequestStats();
      } else {
        _Enter(kSettleStats);
      }
      break;
    case kSettleStats:
    case kSettleRequest:
      if (!entering) state_ = kIdle;
      break;
    case kIdle:
      _TakeWork();
      break;
    case kUnlocking:
    case kClearing:
      if (entering) {
        if (state_ == kUnlocking) {
          trophy_.Unlock(current_id_);
        } else {
          trophy_.Clear(current_id_);
        }
      } else {
        current_id_ = -1;
        state_ = kIdle;
      }
      break;
    case kStopping:
      stop_request_ = 0;
      state_ = kStopped;
      break;
    default:  // stopped
      break;
  }
}

// Unlocks before clears; in a queue the lowest slot first.
void TrophyManager::_TakeWork() {
  for (int32_t* queue : {unlock_queue_, clear_queue_}) {
    for (int32_t i = 0; i < kQueueSize; ++i) {
      if (queue[i] != -1) {
        current_id_ = queue[i];
        queue[i] = -1;
        _Enter(queue == unlock_queue_ ? kUnlocking : kClearing);
        return;
      }
    }
  }
  if (stop_request_ != 0) state_ = kStopping;
}

int32_t TrophyManager::GetState() const {
  std::lock_guard<std::mutex> hold(lock_);
  return state_;
}

int32_t TrophyManager::GetCurrentId() const {
  std::lock_guard<std::mutex> hold(lock_);
  return current_id_;
}

int32_t TrophyManager::GetQueuedCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  int32_t count = 0;
  for (int32_t slot : unlock_queue_) count += slot != -1 ? 1 : 0;
  return count;
}

int32_t TrophyManager::GetClearQueuedCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  int32_t count = 0;
  for (int32_t slot : clear_queue_) count += slot != -1 ? 1 : 0;
  return count;
}
