#pragma once
// What the .cpp files of the resident tables share: the common column names,
// the manager, the threshold search and the macros that define a class's
// info, constructor and entry points. Included by those .cpp files only.
#include <cstdint>
#include <cstring>

#include "tables/game_resident_manager.h"

namespace {

constexpr const char* kLabel = "ラベル";
constexpr const char* kSaveNo = "セーブNo";

GameResidentManager* Manager() { return GameResidentManager::GetInstance(); }

// Threshold search: the row with the largest threshold not above `value`
// (unsigned; the last of equal ones), else the first row.
[[maybe_unused]] DataTableRow FindByThreshold(const TableClass* table, int32_t slot, uint32_t value) {
  DataTableRow found = DataTableRow::First(table);
  uint32_t best = 0;
  for (DataTableRow row = found; row.IsValid(); row.Next()) {
    const uint32_t threshold = row.GetU32(slot);
    if (threshold >= best && threshold <= value) {
      found = row;
      best = threshold;
    }
  }
  return found;
}

[[maybe_unused]] bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

// Info, constructor and the manager's entry points of a class with a label.
#define Q7_RESIDENT_TABLE(Class, member, file, columns, key)                                    \
  const TableClassInfo Class::kInfo = {#Class, file, columns, key};                             \
  Class::Class() : TableClass(kInfo) {}                                                         \
  Class* Class::Get(GameResidentManager* manager) {                                             \
    return manager != nullptr ? &manager->GetTables()->member : nullptr;                        \
  }                                                                                             \
  DataTableRow Class::FindRow(const char* label) {                                              \
    const Class* table = Get(Manager());                                                        \
    return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow(); \
  }                                                                                             \
  DataTableRow Class::FirstRow() { return DataTableRow::First(Get(Manager())); }

// The same for the classes that share their columns with a sibling.
#define Q7_RESIDENT_SIBLING_TABLE(Class, Base, member, file, columns)                           \
  const TableClassInfo Class::kInfo = {#Class, file, columns, kLabel};                          \
  Class::Class() : Base(kInfo) {}                                                               \
  Class* Class::Get(GameResidentManager* manager) {                                             \
    return manager != nullptr ? &manager->GetTables()->member : nullptr;                        \
  }                                                                                             \
  DataTableRow Class::FindRow(const char* label) {                                              \
    const Class* table = Get(Manager());                                                        \
    return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow(); \
  }                                                                                             \
  DataTableRow Class::FirstRow() { return DataTableRow::First(Get(Manager())); }
