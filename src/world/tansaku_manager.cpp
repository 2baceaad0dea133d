#include "world/tansaku_manager.h"

#include <new>

#include "kernel/log.h"

namespace {

TansakuManager* g_tansaku = nullptr;

}  // namespace

TansakuManager* TansakuManager::GetInstance() {
  if (g_tansaku == nullptr) {
    g_tansaku = new (std::nothrow) TansakuManager;
    if (g_tansaku == nullptr) KtLog(KtLogLevel::kError, "TansakuManager: no memory");
  }
  return g_tansaku;
}

TansakuManager* TansakuManager::Peek() { return g_tansaku; }

void TansakuManager::Update() {
  if (auto_move_frames_ < 0) return;
  if (auto_move_frames_ > 0) --auto_move_frames_;
  if (auto_move_frames_ > 0) return;
  auto_move_frames_ = -1;
  PostEvent(kEventOther, -1, kCameraMoveEnded);
}

void TansakuManager::Destroy() {
  delete g_tansaku;
  g_tansaku = nullptr;
}

void TansakuManager::PlacePlayer(int32_t start_point, int32_t /*view*/, int32_t /*frames*/, float /*distance*/,
                                 float /*height_offset*/, float /*a*/, int32_t /*b*/) {
  start_point_ = start_point;
  ++place_count_;
}
