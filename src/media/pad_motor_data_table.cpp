#include "media/pad_motor_data_table.h"

#include <cstring>

#include "tables/data_table_row.h"

namespace {

enum Slot : int32_t { kWait, kLPower, kLSec, kLInterval, kSPower, kSSec, kSInterval, kLLoop, kSLoop, kId };

constexpr DataColumnBinding kColumns[] = {
    {"Wait", kWait},       {"L Power", kLPower},       {"L Sec", kLSec}, {"L Interval Sec", kLInterval},
    {"S Power", kSPower},  {"S Sec", kSSec},           {"S Interval Sec", kSInterval},
    {"L Loop", kLLoop},    {"S Loop", kSLoop},         {"ID", kId},      {"", 0},
};

}  // namespace

// No key column: the label index sorts by hash, and the first row of a name must win.
const TableClassInfo PadMotorDataTable::kInfo = {"PadMotorDataTable", PadMotorDataTable::kFileName, kColumns,
                                                 nullptr};

bool PadMotorDataTable::Find(const char* name, PadMotorPattern* out) const {
  if (name == nullptr || out == nullptr) return false;
  for (uint32_t i = 0; i < GetRowCount(); ++i) {
    const DataTableRow row(this, GetRow(i));
    const char* id = row.GetString(kId);
    if (id == nullptr || std::strcmp(id, name) != 0) continue;
    out->wait = row.GetF32(kWait);
    out->l_power = row.GetF32(kLPower);
    out->l_seconds = row.GetF32(kLSec);
    out->l_interval = row.GetF32(kLInterval);
    out->l_loop = row.GetU16(kLLoop);
    out->s_power = row.GetF32(kSPower);
    out->s_seconds = row.GetF32(kSSec);
    out->s_interval = row.GetF32(kSInterval);
    out->s_loop = row.GetU16(kSLoop);
    return true;
  }
  return false;
}
