#include "tables/experiance_data_table.h"

#include <atomic>

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

namespace {

constexpr int32_t kValueSlot = 0;
constexpr DataColumnBinding kColumns[] = {{"経験値", kValueSlot}, {"", 0}};

std::atomic<ExperienceReceiver*> g_receiver{nullptr};

}  // namespace

const TableClassInfo ExperianceDataTable::kInfo = {"ExperianceDataTable", kFileName, kColumns, "ラベル"};

ExperianceDataTable::ExperianceDataTable() : TableClass(kInfo) {}

ExperianceDataTable* ExperianceDataTable::GetInstance() {
  static ExperianceDataTable table;
  return &table;
}

void ExperianceDataTable::SetReceiver(ExperienceReceiver* receiver) { g_receiver.store(receiver); }

bool ExperianceDataTable::_Bind() {
  if (GetKeyIndex() != nullptr) return true;
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  if (resident == nullptr || !resident->IsResidentLoaded()) return false;
  const void* image = resident->GetData(kFileName);
  const int32_t size = resident->GetSize(kFileName);
  // A file that was refused once is not parsed (and logged) again at every question.
  if (image == nullptr || size <= 0 || image == refused_image_) return false;
  if (Load(image, static_cast<size_t>(size)) && GetKeyIndex() != nullptr) return true;
  refused_image_ = image;
  return false;
}

std::optional<uint16_t> ExperianceDataTable::FindValue(const char* name) {
  if (name == nullptr || !_Bind()) return std::nullopt;
  const DataTableRow row(this, FindLabelRow(name));
  if (!row.IsValid()) return std::nullopt;
  return row.GetU16(kValueSlot);
}

int32_t ExperianceDataTable::ApplyByName(const char* name) {
  const std::optional<uint16_t> value = FindValue(name);
  if (!value) {
    KtLog(KtLogLevel::kWarning, "%s: no row \"%.60s\"", kFileName, name != nullptr ? name : "");
    return 0;
  }
  ExperienceReceiver* receiver = g_receiver.load();
  if (receiver == nullptr) {
    KtLog(KtLogLevel::kWarning, "%s: nobody takes the experience of \"%.60s\"", kFileName, name);
    return 0;
  }
  receiver->AddExperience(*value);
  return 1;
}

void ExperianceDataTable::Reset() {
  Unload();
  refused_image_ = nullptr;
}
