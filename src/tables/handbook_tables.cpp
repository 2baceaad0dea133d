#include "tables/handbook_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kTechouColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"ヘルプテキスト(B-Techou)", 2},
    {"選べないときのテキスト(B-Techou)", 3},
    {"表示位置Ｘ", 4},
    {"表示位置Ｙ", 5},
    {"", 0},
};

constexpr DataColumnBinding kKousokuColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"表示ページ", 2}, {"テキスト(B-TechouKousoku)", 3}, {"", 0},
};

constexpr DataColumnBinding kTechouMapColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"エリア", 2},
    {"手帳内マップ名", 3},
    {"マップ座標X", 4},
    {"マップ座標Y", 5},
    {"追加マップ", 6},
    {"表示タイプ", 7},
    {"表示順序", 8},
    {"ジャンプマップ", 9},
    {"ジャンプ位置", 10},
    {"親マップの近隣ジャンプポイント位置", 11},
    {"", 0},
};

}  // namespace

Q7_RESIDENT_TABLE(TechouTable, techou, "Techou.dat", kTechouColumns, kLabel)
Q7_RESIDENT_TABLE(KousokuTable, kousoku, "Kousoku.dat", kKousokuColumns, kLabel)
Q7_RESIDENT_TABLE(TechouMapTable, techou_map, "TechouMap.dat", kTechouMapColumns, kLabel)
