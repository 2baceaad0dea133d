#include "tables/map_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kMapColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"エリア名", 2}, {"マップ名", 3}, {"タイプ", 4}, {"", 0},
};

constexpr DataColumnBinding kGrandMapColumns[] = {{kLabel, 0}, {kSaveNo, 1}, {"名前", 2}, {"", 0}};

constexpr DataColumnBinding kPositionColumns[] = {
    {kLabel, 0},   {kSaveNo, 1},  {"表示名", 2},         {"マップ", 3},
    {"Ｘ座標", 4}, {"Ｙ座標", 5}, {"選択時リンク先", 6}, {"", 0},
};

constexpr DataColumnBinding kVodezaDateColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"エリア", 2}, {"対応マップID", 3}, {"", 0},
};

}  // namespace

Q7_RESIDENT_TABLE(MapTable, map, "Map.dat", kMapColumns, kLabel)
Q7_RESIDENT_TABLE(GrandMapTable, grand_map, "GrandMap.dat", kGrandMapColumns, kLabel)
Q7_RESIDENT_TABLE(PositionTable, position, "Position.dat", kPositionColumns, kLabel)
Q7_RESIDENT_TABLE(VodezaDateTable, vodeza_date, "VodezaDate.dat", kVodezaDateColumns, kLabel)
