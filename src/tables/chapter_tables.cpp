#include "tables/chapter_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kChapterColumns[] = {
    {kLabel, 0},
    {"表示名", 1},
    {kSaveNo, 2},
    {"セーブデータサブタイトル", 3},
    {"最初からのスクリプト", 4},
    {"非日常編からのスクリプト", 5},
    {"学級裁判からのスクリプト", 6},
    {"自由行動からのスクリプト", 7},
    {"スコア画面", 8},
    {"", 0},
};

constexpr DataColumnBinding kSaveSceneColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"セーブデータサブタイトル", 2},
    {"", 0},
};

constexpr DataColumnBinding kModeColumns[] = {{kLabel, 0}, {kSaveNo, 1}, {"", 0}};

}  // namespace

Q7_RESIDENT_TABLE(ChapterTable, chapter, "Chapter.dat", kChapterColumns, kLabel)
Q7_RESIDENT_TABLE(SaveSceneTable, save_scene, "SaveScene.dat", kSaveSceneColumns, kLabel)
Q7_RESIDENT_TABLE(ModeTable, mode, "Mode.dat", kModeColumns, kLabel)
Q7_RESIDENT_TABLE(ModeChapterTable, mode_chapter, "ModeChapter.dat", kModeColumns, kLabel)

bool ChapterTable::HasScoreScreen(const DataTableRow& row) { return Equal(row.GetString(8), "有り"); }
