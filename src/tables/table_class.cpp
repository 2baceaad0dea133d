#include "tables/table_class.h"

#include <cstdio>
#include <cstring>

#include "kernel/log.h"

TableClass::TableClass(const TableClassInfo& info) : info_(&info) {
  for (const DataColumnBinding* b = info.columns; b != nullptr && b->name != nullptr && b->name[0] != '\0'; ++b) {
    if (b->slot >= slot_count_) slot_count_ = b->slot + 1;
  }
  // A list with a slot beyond the table is a mistake in the class; ResolveColumns refuses those slots.
  if (slot_count_ > kMaxSlots) slot_count_ = kMaxSlots;
  for (int32_t i = 0; i < kMaxSlots; ++i) {
    slots_[i] = -1;
    counts_[i] = 0;
  }
}

int32_t TableClass::SlotOffset(int32_t slot) const { return slot >= 0 && slot < slot_count_ ? slots_[slot] : -1; }

bool TableClass::Load(const void* image, size_t size, const char* source) {
  Unload();
  if (image == nullptr) return false;
  const char* file = source != nullptr ? source : info_->file_name != nullptr ? info_->file_name : "?";
  if (!Parse(image, size)) {
    KtLog(KtLogLevel::kError, "%s: \"%s\" is not a table it can read", info_->class_name, file);
    return false;
  }
  ResolveColumns(slots_, static_cast<size_t>(slot_count_), info_->columns);

  for (const DataColumnBinding* b = info_->columns; b->name != nullptr && b->name[0] != '\0'; ++b) {
    const DataColumn* column = FindColumn(b->name);
    if (column == nullptr || b->slot < 0 || b->slot >= slot_count_) {
      _AddMissing(b->name, file, "column");
    } else {
      counts_[b->slot] = column->count;
    }
  }
  if (info_->label_column != nullptr) {
    label_index_ = DataTable::GetLabelIndex(info_->label_column, 0);
    // Present but not a (non-empty) LABEL column: no lookup by label is possible.
    if (label_index_ == nullptr && FindColumn(info_->label_column) != nullptr) {
      _AddMissing(info_->label_column, file, "LABEL column");
    }
  }
  return true;
}

void TableClass::Unload() {
  DataTable::Unload();
  label_index_ = nullptr;
  missing_count_ = 0;
  for (int32_t i = 0; i < kMaxSlots; ++i) {
    slots_[i] = -1;
    counts_[i] = 0;
  }
}

void TableClass::_AddMissing(const char* column, const char* file, const char* what) {
  KtLog(KtLogLevel::kError, "%s: \"%s\" has no %s \"%s\"", info_->class_name, file, what, column);
  if (missing_count_ < kMaxSlots + 1) missing_[missing_count_++] = column;
}

const uint8_t* TableClass::FindLabelRow(const char* label) const { return FindRowByLabel(label, label_index_); }

int32_t TableClass::GetElementCount(int32_t slot) const { return slot >= 0 && slot < slot_count_ ? counts_[slot] : 0; }

const char* TableClass::GetMissingColumn(int32_t i) const {
  return i >= 0 && i < missing_count_ ? missing_[i] : nullptr;
}
