#include "shell/trophy_manager.h"

#include <new>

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

// An id outside the table names nothing: the queue takes any int, the storefront only names.
const char* ApiName(int32_t id) { return id >= 0 && id < kTrophyCount ? kTrophyApiNames[id] : nullptr; }

}  // namespace

bool Trophy::RequestStats() {
  if (_Ready()) return false;
  user_stats_ = GetStorefrontContext().user_stats;
  return user_stats_ != nullptr && user_stats_->RequestCurrentStats();
}

bool Trophy::Unlock(int32_t id) {
  const char* name = ApiName(id);
  if (!_Ready() || name == nullptr) return false;
  bool achieved = false;
  user_stats_->GetAchievement(name, &achieved);
  if (achieved) return false;
  user_stats_->SetAchievement(name);
  store_pending_.store(1);
  return true;
}

bool Trophy::Clear(int32_t id) {
  const char* name = ApiName(id);
  if (!_Ready() || name == nullptr) return false;
  bool achieved = false;
  user_stats_->GetAchievement(name, &achieved);
  if (!achieved) return false;
  user_stats_->ClearAchievement(name);
  store_pending_.store(1);
  return true;
}

void Trophy::Update() {
  if (_Ready() && store_pending_.load() != 0 && user_stats_->StoreStats()) store_pending_.store(0);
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

void TrophyManager::Unlock(int32_t id) {
  if (id == 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  for (int32_t& slot : unlock_queue_) {
    if (slot == -1) {
      slot = id;
      return;
    }
  }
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
