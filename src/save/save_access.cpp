#include "save/save_access.h"

#include <atomic>

#include "shell/trophy_manager.h"

namespace {
std::atomic<SaveTrophyListener> g_listener{nullptr};
}  // namespace

void SetSaveTrophyListenerForTest(SaveTrophyListener listener) { g_listener.store(listener); }

namespace save_access {

int32_t CheckedSaveNo(const DataTableRow& row, uint32_t save_no, uint32_t limit, const char* table, const char* label) {
  if (!row.IsValid()) {
    KtLog(KtLogLevel::kWarning, "save image: no row \"%s\" in %s", label != nullptr ? label : "(null)", table);
    return -1;
  }
  if (save_no >= limit) {
    KtLog(KtLogLevel::kWarning, "save image: save number %u of \"%s\" in %s is beyond its field (%u entries)", save_no,
          label, table, limit);
    return -1;
  }
  return static_cast<int32_t>(save_no);
}

void RequestTrophy(int32_t id) {
  TrophyManager* manager = TrophyManager::GetInstance();
  if (manager == nullptr) return;
  manager->Unlock(id);
  if (SaveTrophyListener listener = g_listener.load()) listener(id);
}

}  // namespace save_access
