#pragma once
// The resident table set: one class per ".dat" file of the common resident
// package, each with its column list and the typed accessors of its rows,
// grouped by what the tables hold (chapter_tables.h, trial_tables.h,
// character_tables.h, handbook_tables.h, map_tables.h, casino_tables.h,
// gallery_tables.h, help_tables.h). GameResidentManager owns one instance of
// each (an array of 4 casino difficulty tables and of 6 result-rank tables: 46
// tables, resident_table_set.h) and loads them all at once.
//
// Game code reaches the manager's instance through the class: FindRow (label)
// and FirstRow give a DataTableRow, and the accessors read from it. An
// accessor on a null row, or on a column the file lacks, gives 0 / null.
// Text accessors read a text id and look it up in the global text-table set
// (null before it exists).
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

class GameResidentManager;

// The manager's instance of the class, and its rows by label and from the top.
#define Q7_RESIDENT_TABLE_ENTRY_POINTS(Class)      \
 public:                                           \
  Class();                                         \
  static const TableClassInfo kInfo;               \
  static Class* Get(GameResidentManager* manager); \
  static DataTableRow FindRow(const char* label);  \
  static DataTableRow FirstRow();                  \
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(0); }
