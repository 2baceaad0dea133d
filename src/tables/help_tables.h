#pragma once
// Help and tutorials: the help messages and their buttons, the tutorials,
// their buttons and pictures.
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in help_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

class HelpTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(HelpTable)
  static const char16_t* GetMessage(const DataTableRow& row) { return row.GetText(2, 27); }
  // The same id in the help-mode names.
  static const char16_t* GetModeName(const DataTableRow& row) { return row.GetText(2, 25); }
  static const char16_t* GetMessageQwerty(const DataTableRow& row) { return row.GetText(3, 27); }
  static const char16_t* GetMessageAzerty(const DataTableRow& row) { return row.GetText(4, 27); }
  static const char* GetFirstButtonLabel(const DataTableRow& row) { return row.GetString(5); }
  static const char* GetTutorialLabel(const DataTableRow& row) { return row.GetString(6); }
  static bool HasTutorial(const DataTableRow& row) { return row.IsNonEmpty(6); }
};

// HelpButtonTable and HelpButtonWinTable share their columns.
class HelpButtonColumns : public TableClass {
 public:
  static int16_t GetNumber(const DataTableRow& row) { return row.GetS16(1); }
  static int16_t GetKeyKind(const DataTableRow& row) { return row.GetS16(2); }
  static int16_t GetButton1(const DataTableRow& row) { return row.GetS16(3); }
  static int16_t GetButton2(const DataTableRow& row) { return row.GetS16(4); }
  static const char16_t* GetMessage(const DataTableRow& row) { return row.GetText(5, 26); }

 protected:
  using TableClass::TableClass;
};

class HelpButtonTable : public HelpButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(HelpButtonTable)
};

class HelpButtonWinTable : public HelpButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(HelpButtonWinTable)
};

class TutorialTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialTable)
  static uint16_t GetNumber(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetTitle(const DataTableRow& row) { return row.GetU16(2); }
  static const char* GetFirstButtonLabel(const DataTableRow& row) { return row.GetString(3); }
  // i = 1-4: "使用画像ラベル2" .. "使用画像ラベル5"; anything else "使用画像ラベル1".
  static const char* GetImageLabel(const DataTableRow& row, int32_t i);
  static bool SwapsDecideButton(const DataTableRow& row) { return row.GetFlag(9); }
};

// TutorialButtonTable and TutorialButtonWinTable share their columns.
class TutorialButtonColumns : public TableClass {
 public:
  static uint16_t GetAccessNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetText(const DataTableRow& row) { return row.GetText(2, 31); }

 protected:
  using TableClass::TableClass;
};

class TutorialButtonTable : public TutorialButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialButtonTable)
};

class TutorialButtonWinTable : public TutorialButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialButtonWinTable)
};

class TutorialGraphicsTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialGraphicsTable)
  static uint16_t GetAccessNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char* GetFlashName(const DataTableRow& row) { return row.GetString(2); }
  static uint16_t GetTitle(const DataTableRow& row) { return row.GetU16(3); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(4, 33); }
  // i = 1-9: "詳細テキスト2" .. "詳細テキスト10"; anything else "詳細テキスト1".
  static const char16_t* GetDetailText(const DataTableRow& row, int32_t i);
};
