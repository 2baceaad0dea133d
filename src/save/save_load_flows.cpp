#include "save/save_load_flows.h"

#include "kernel/log.h"

namespace {

SaveLoadFlows* g_flows = nullptr;

void LogNoScreen(const char* what) {
  KtLog(KtLogLevel::kWarning, "save/load: no save/load screen is installed; the %s fails", what);
}

}  // namespace

void SaveLoadFlows::OpenSlots(int32_t mode) { LogNoScreen(mode == kModeLoad ? "load" : "save"); }
void SaveLoadFlows::OpenDemoSlots(int32_t mode) { LogNoScreen(mode == kModeLoad ? "demo load" : "demo save"); }
void SaveLoadFlows::WriteSlot(int32_t /*slot*/) { LogNoScreen("save"); }

SaveLoadFlows& GetSaveLoadFlows() {
  static SaveLoadFlows none;
  return g_flows != nullptr ? *g_flows : none;
}

void SetSaveLoadFlows(SaveLoadFlows* flows) { g_flows = flows; }

void ClearSaveLoadFlows(const SaveLoadFlows* flows) {
  if (g_flows == flows) g_flows = nullptr;
}
