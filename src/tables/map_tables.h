#pragma once
// Places: the maps, the grand map, the positions on them, and the map areas
// of the Vodeza mode (VodezaDate.dat).
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in map_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

class MapTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(MapTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetAreaName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char16_t* GetMapName(const DataTableRow& row) { return row.GetWideString(3); }
  static const char* GetType(const DataTableRow& row) { return row.GetString(4); }
};

class GrandMapTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(GrandMapTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
};

class PositionTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(PositionTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetDisplayName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char* GetMap(const DataTableRow& row) { return row.GetString(3); }
  static float GetX(const DataTableRow& row) { return row.GetF32(4); }
  static float GetY(const DataTableRow& row) { return row.GetF32(5); }
  static const char* GetSelectLink(const DataTableRow& row) { return row.GetString(6); }
};

class VodezaDateTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(VodezaDateTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static int16_t GetArea(const DataTableRow& row) { return row.GetS16(2); }
  static uint16_t GetMapId(const DataTableRow& row) { return row.GetU16(3); }
};
