#include "tables/character_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kPersonColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"漢字名", 2},
    {"身長", 3},
    {"体重", 4},
    {"胸囲", 5},
    {"血液型", 6},
    {"誕生日", 7},
    {"好きなもの", 8},
    {"嫌いなもの", 9},
    {"特記事項１", 10},
    {"特記事項２", 11},
    {"獲得スキル", 12},
    {"獲得情報１", 13},
    {"獲得情報２", 14},
    {"獲得情報３", 15},
    {"獲得情報４", 16},
    {"獲得情報５", 17},
    {kPersonGainedInfoExtraColumns[0], 18},
    {kPersonGainedInfoExtraColumns[1], 19},
    {"バックログの顔表示", 20},
    {"", 0},
};

constexpr DataColumnBinding kFriendshipColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"名称", 2}, {"必要な親密度", 3}, {"", 0},
};

constexpr DataColumnBinding kShinmitsuEventColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前システムテキストID", 2},
    {"キャララベル", 3},
    {"対象自キャラ", 4},
    {"モード", 5},
    {"サムネイル名", 6},
    {"スクリプトファイル名", 7},
    {"スタートラベル", 8},
    {"解放メダル数", 9},
    {"章", 10},
    {"", 0},
};

constexpr DataColumnBinding kKisekaeColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前(B-TechouKisekaeName)", 2},
    {"説明テキストID(B-TechouKisekaeSetumei)", 3},
    {"カジノ交換コイン", 4},
    {"キセカエ選択時のボイスラベル", 5},
    {"ボイス音量変更時のボイスラベル", 6},
    {"背景ファイル名ベース", 7},
    {"map_col", 8},
    {"ktdm_col", 9},
    {"prsnt_col", 10},
    {"tsnb_col", 11},
    {"ksk_col", 12},
    {"sstm_col", 13},
    {"", 0},
};

constexpr DataColumnBinding kBackLogCosplayColumns[] = {
    {kLabel, 0},
    {"表情番号", 1},
    {"コスプレ対象者", 2},
    {"", 0},
};

constexpr DataColumnBinding kItemColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前(A-Present)", 2},
    {"説明文(A-PresentSetumei)", 3},
    {"カジノ交換コイン", 4},
    {"ヤシーン", 5},
    {"プレゼント可否", 6},
    {"", 0},
};

}  // namespace

Q7_RESIDENT_TABLE(PersonTable, person, "Person.dat", kPersonColumns, kLabel)
Q7_RESIDENT_TABLE(FriendshipTable, friendship, "Friendship.dat", kFriendshipColumns, kLabel)
Q7_RESIDENT_TABLE(ShinmitsuEventTable, shinmitsu_event, "ShinmitsuEvent.dat", kShinmitsuEventColumns, kLabel)
Q7_RESIDENT_TABLE(KisekaeTable, kisekae, "Kisekae.dat", kKisekaeColumns, kLabel)
Q7_RESIDENT_TABLE(BackLogCosplayTable, back_log_cosplay, "BackLogCosplay.dat", kBackLogCosplayColumns, kLabel)
Q7_RESIDENT_TABLE(ItemTable, item, "Item.dat", kItemColumns, kLabel)

const char16_t* PersonTable::GetGainedInfo(const DataTableRow& row, int32_t i) {
  return i >= 0 && i <= 4 ? row.GetText(13 + i, 20) : nullptr;
}

const char16_t* PersonTable::GetGainedInfoExtra(const DataTableRow& row, int32_t i) {
  return i == 0 || i == 1 ? row.GetText(18 + i, 20) : nullptr;
}

DataTableRow FriendshipTable::FindByFriendship(uint32_t value) { return FindByThreshold(Get(Manager()), 3, value); }

uint32_t KisekaeTable::GetScreenColor(const DataTableRow& row, const char* screen) {
  static const char* const kScreens[] = {"map", "kotodama", "present", "tsushinbo", "kousoku", "system"};
  for (int32_t i = 0; i < 6; ++i) {
    if (Equal(screen, kScreens[i])) return row.GetU32(8 + i);
  }
  return 0xFFFFFF;
}
