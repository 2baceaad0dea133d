#include "tables/help_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kHelpColumns[] = {
    {kLabel, 0},
    {"ヘルプモード(システムテキスト表示)", 1},
    {"システムメッセージ", 2},
    {"システムメッセージ(Win-QW用)", 3},
    {"システムメッセージ(Win-AZ用)", 4},
    {"ボタンデータアクセス先頭ラベル", 5},
    {"チュートリアルラベル", 6},
    {"", 0},
};

constexpr DataColumnBinding kHelpButtonColumns[] = {
    {kLabel, 0}, {"番号", 1}, {"表示キー種類", 2}, {"ボタン1", 3}, {"ボタン2", 4}, {"ボタンメッセージ", 5}, {"", 0},
};

constexpr DataColumnBinding kTutorialColumns[] = {
    {kLabel, 0},
    {"番号", 1},
    {"ボタン表示のタイトルテキスト/テクスチャ番号", 2},
    {"使用ボタン先頭ラベル", 3},
    {"使用画像ラベル1", 4},
    {"使用画像ラベル2", 5},
    {"使用画像ラベル3", 6},
    {"使用画像ラベル4", 7},
    {"使用画像ラベル5", 8},
    {"決定ボタン入れ替え", 9},
    {"", 0},
};

constexpr DataColumnBinding kTutorialButtonColumns[] = {
    {kLabel, 0},
    {"アクセス番号", 1},
    {"表示テキスト", 2},
    {"", 0},
};

constexpr DataColumnBinding kTutorialGraphicsColumns[] = {
    {kLabel, 0},
    {"アクセス番号", 1},
    {"使用するフラッシュ名", 2},
    {"対応するタイトルテキスト/テクスチャ", 3},
    {"対応する説明テキスト", 4},
    {"詳細テキスト1", 5},
    {"詳細テキスト2", 6},
    {"詳細テキスト3", 7},
    {"詳細テキスト4", 8},
    {"詳細テキスト5", 9},
    {"詳細テキスト6", 10},
    {"詳細テキスト7", 11},
    {"詳細テキスト8", 12},
    {"詳細テキスト9", 13},
    {"詳細テキスト10", 14},
    {"", 0},
};

}  // namespace

Q7_RESIDENT_TABLE(HelpTable, help, "Help.dat", kHelpColumns, kLabel)
Q7_RESIDENT_SIBLING_TABLE(HelpButtonTable, HelpButtonColumns, help_button, "HelpButton.dat", kHelpButtonColumns)
Q7_RESIDENT_SIBLING_TABLE(HelpButtonWinTable, HelpButtonColumns, help_button_win, "HelpButtonWin.dat",
                          kHelpButtonColumns)
Q7_RESIDENT_TABLE(TutorialTable, tutorial, "Tutorial.dat", kTutorialColumns, kLabel)
Q7_RESIDENT_SIBLING_TABLE(TutorialButtonTable, TutorialButtonColumns, tutorial_button, "TutorialButton.dat",
                          kTutorialButtonColumns)
Q7_RESIDENT_SIBLING_TABLE(TutorialButtonWinTable, TutorialButtonColumns, tutorial_button_win, "TutorialButtonWin.dat",
                          kTutorialButtonColumns)
Q7_RESIDENT_TABLE(TutorialGraphicsTable, tutorial_graphics, "TutorialGraphics.dat", kTutorialGraphicsColumns, kLabel)

const char* TutorialTable::GetImageLabel(const DataTableRow& row, int32_t i) {
  return row.GetString(i >= 1 && i <= 4 ? 4 + i : 4);
}

const char16_t* TutorialGraphicsTable::GetDetailText(const DataTableRow& row, int32_t i) {
  return row.GetText(i >= 1 && i <= 9 ? 5 + i : 5, 32);
}
