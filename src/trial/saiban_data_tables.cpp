#include "trial/saiban_data_tables.h"

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

namespace {

constexpr DataColumnBinding kCameraColumns[] = {
    {"ID", 0},        {"Speed", 1},      {"Frame", 2},     {"ST_ROT", 3},     {"ST_ROT_Z", 4},  {"ST_HEIGHT", 5},
    {"ST_LEN", 6},    {"ST_FOVY", 7},    {"ST_UP", 8},     {"ST_POS", 9},     {"ED_ROT", 10},   {"ED_ROT_Z", 11},
    {"ED_HEIGHT", 12}, {"ED_LEN", 13},   {"ED_FOVY", 14},  {"ED_UP", 15},     {"ED_POS", 16},   {"Loop", 17},
    {"Type", 18},     {"DOF", 19},       {"カメラパターン", 20}, {"", 0}};

// One column per character id, named by the id: 0-15 and 20-25 (slots 1-22).
constexpr DataColumnBinding kPositionColumns[] = {
    {"ID", 0},  {"0", 1},   {"1", 2},   {"2", 3},   {"3", 4},   {"4", 5},   {"5", 6},   {"6", 7},   {"7", 8},
    {"8", 9},   {"9", 10},  {"10", 11}, {"11", 12}, {"12", 13}, {"13", 14}, {"14", 15}, {"15", 16}, {"20", 17},
    {"21", 18}, {"22", 19}, {"23", 20}, {"24", 21}, {"25", 22}, {"定数", 23}, {"", 0}};

// Character ids 0-21 (slots 1-22).
constexpr DataColumnBinding kRotationColumns[] = {
    {"ID", 0},  {"0", 1},   {"1", 2},   {"2", 3},   {"3", 4},   {"4", 5},   {"5", 6},   {"6", 7},
    {"7", 8},   {"8", 9},   {"9", 10},  {"10", 11}, {"11", 12}, {"12", 13}, {"13", 14}, {"14", 15},
    {"15", 16}, {"16", 17}, {"17", 18}, {"18", 19}, {"19", 20}, {"20", 21}, {"21", 22}, {"", 0}};

SaibanTableImage ResidentImage(const GameResidentManager* resident, const char* name) {
  if (resident == nullptr) return {};
  const void* data = resident->GetData(name);
  const int32_t size = resident->GetSize(name);
  if (data == nullptr || size <= 0) return {};
  return {data, static_cast<size_t>(size)};
}

void LoadTable(TableClass* table, const SaibanTableImage& image) {
  const char* file = table->GetInfo().file_name;
  if (image.data == nullptr) {
    // The courtroom still works without it: its lookups give empty cursors.
    KtLog(KtLogLevel::kError, "SaibanManager: \"%s\" is missing; its table stays empty", file);
    return;
  }
  table->Load(image.data, image.size);
}

// The first row whose 32-bit "ID" equals `id`.
DataTableRow FindSet(const TableClass& table, int32_t id) {
  for (DataTableRow row = table.FirstRow(); row; row.Next()) {
    if (row.GetS32(0) == id) return row;
  }
  return {};
}

}  // namespace

const TableClassInfo SaibanCameraDataTable::kInfo = {"SaibanCameraDataTable", kFileName, kCameraColumns, nullptr};
const TableClassInfo SaibanCharaPosDataTable::kInfo = {"SaibanCharaPosDataTable", kFileName, kPositionColumns,
                                                       nullptr};
const TableClassInfo SaibanCharaRotDataTable::kInfo = {"SaibanCharaRotDataTable", kFileName, kRotationColumns,
                                                       nullptr};

SaibanCameraDataTable::SaibanCameraDataTable() : TableClass(kInfo) {}
SaibanCharaPosDataTable::SaibanCharaPosDataTable() : TableClass(kInfo) {}
SaibanCharaRotDataTable::SaibanCharaRotDataTable() : TableClass(kInfo) {}

int32_t SaibanCharaPosDataTable::GetPositionNumber(const DataTableRow& row, int32_t chara) {
  if (chara >= 0 && chara <= 15) return row.GetS16(1 + chara);
  if (chara >= 20 && chara <= 25) return row.GetS16(17 + (chara - 20));
  return -1;
}

float SaibanCharaRotDataTable::GetAngle(const DataTableRow& row, int32_t chara) {
  if (chara < 0 || chara > 21) return 0.0f;
  return -row.GetF32(1 + chara);
}

SaibanTableImages SaibanTableImages::FromResident(const GameResidentManager* resident) {
  return {ResidentImage(resident, SaibanCameraDataTable::kFileName),
          ResidentImage(resident, SaibanCharaPosDataTable::kFileName),
          ResidentImage(resident, SaibanCharaRotDataTable::kFileName)};
}

void SaibanDataTables::Load(const SaibanTableImages& images) {
  LoadTable(&camera_, images.camera);
  camera_row_count_ = static_cast<int32_t>(camera_.GetRowCount());
  LoadTable(&position_, images.position);
  seat_set_ = 0;
  LoadTable(&rotation_, images.rotation);
}

DataTableRow SaibanDataTables::FindCameraRow(int32_t id) const {
  const int16_t key = static_cast<int16_t>(id);
  for (DataTableRow row = camera_.FirstRow(); row; row.Next()) {
    if (SaibanCameraDataTable::GetId(row) == key) return row;
  }
  return {};
}

DataTableRow SaibanDataTables::GetPositionRow() const { return FindSet(position_, seat_set_); }
DataTableRow SaibanDataTables::GetRotationRow() const { return FindSet(rotation_, 0); }

int32_t SaibanDataTables::GetPositionNumber(int32_t chara) const {
  return SaibanCharaPosDataTable::GetPositionNumber(GetPositionRow(), chara);
}

float SaibanDataTables::GetAngle(int32_t chara) const {
  return SaibanCharaRotDataTable::GetAngle(GetRotationRow(), chara);
}
