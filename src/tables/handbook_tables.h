#pragma once
// The notebook (techou): its pages, the school rules (kousoku) and its map.
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in handbook_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

class TechouTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TechouTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetHelpText(const DataTableRow& row) { return row.GetText(2, 15); }
  static const char16_t* GetUnselectableText(const DataTableRow& row) { return row.GetText(3, 15); }
  static int16_t GetPositionX(const DataTableRow& row) { return row.GetS16(4); }
  static int16_t GetPositionY(const DataTableRow& row) { return row.GetS16(5); }
};

class KousokuTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(KousokuTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetPage(const DataTableRow& row) { return row.GetU16(2); }
  static const char16_t* GetText(const DataTableRow& row) { return row.GetText(3, 18); }
};

class TechouMapTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TechouMapTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static int16_t GetArea(const DataTableRow& row) { return row.GetS16(2); }
  static const char16_t* GetMapName(const DataTableRow& row) { return row.GetText(3, 9); }
  static uint16_t GetMapX(const DataTableRow& row) { return row.GetU16(4); }
  static uint16_t GetMapY(const DataTableRow& row) { return row.GetU16(5); }
  static uint16_t GetAddedMap(const DataTableRow& row) { return row.GetU16(6); }
  static int16_t GetDisplayType(const DataTableRow& row) { return row.GetS16(7); }
  static int16_t GetDisplayOrder(const DataTableRow& row) { return row.GetS16(8); }
  static int16_t GetJumpMap(const DataTableRow& row) { return row.GetS16(9); }
  static int16_t GetJumpPosition(const DataTableRow& row) { return row.GetS16(10); }
  static int16_t GetParentJumpPosition(const DataTableRow& row) { return row.GetS16(11); }
};
