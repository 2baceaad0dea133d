#include "bonus/board/rsc_success_table_manager.h"

#include <cstring>

#include "files/package_index.h"
#include "kernel/log.h"

namespace {

RscSuccessTableManager* g_manager = nullptr;

bool IsDataTableName(const char* name) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  return length > 4 && std::strcmp(name + length - 4, ".dat") == 0;
}

}  // namespace

RscSuccessTableManager* RscSuccessTableManager::Create() {
  if (g_manager == nullptr) g_manager = new RscSuccessTableManager();
  return g_manager;
}

RscSuccessTableManager* RscSuccessTableManager::GetInstance() { return g_manager; }

void RscSuccessTableManager::Destroy() {
  if (g_manager == nullptr) return;
  g_manager->ReleaseTables();
  delete g_manager;
  g_manager = nullptr;
}

void RscSuccessTableManager::LoadTables() {
  asked_ = true;
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr || packages->IsRequested(kPackage)) return;
  requested_ = packages->Request(kPackage, kPackageCategory);
}

void RscSuccessTableManager::Update() {
  if (!asked_ || ready_) return;
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsLoaded(kPackage)) _Build();
}

bool RscSuccessTableManager::IsFailed() const {
  if (!asked_ || ready_) return false;
  PackageManager* packages = PackageManager::GetInstance();
  return packages == nullptr || packages->IsFailed(kPackage) || !packages->IsRequested(kPackage);
}

void RscSuccessTableManager::_Build() {
  tables_.clear();
  const PackageIndex* index = PackageManager::GetInstance()->Find(kPackage);
  for (uint32_t i = 0; index != nullptr && i < index->GetCount(); ++i) {
    const PackageEntry* entry = index->GetEntry(i);
    if (entry == nullptr || entry->kind != kPackageKindRaw || !IsDataTableName(entry->name)) continue;
    auto table = std::make_unique<DataTable>();
    if (entry->data == nullptr || entry->size <= 0 || !table->Parse(entry->data, static_cast<size_t>(entry->size))) {
      KtLog(KtLogLevel::kError, "RscSuccessTableManager: \"%s\" of \"%s\" is no data table", entry->name, kPackage);
      continue;
    }
    tables_.push_back(_Table{entry->name, std::move(table)});
  }
  ready_ = true;
}

const DataTable* RscSuccessTableManager::FindTable(const char* file_name) const {
  if (file_name == nullptr) return nullptr;
  for (const _Table& t : tables_) {
    if (std::strcmp(t.name, file_name) == 0) return t.table.get();
  }
  return nullptr;
}

void RscSuccessTableManager::ReleaseTables() {
  tables_.clear();
  ready_ = false;
  if (requested_) {
    if (PackageManager* packages = PackageManager::GetInstance()) packages->Release(kPackage);
  }
  requested_ = false;
  asked_ = false;
}
