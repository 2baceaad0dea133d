#include "tables/table_classes.h"

#include <cstring>

#include "tables/game_resident_manager.h"

namespace {

constexpr const char* kLabel = "ラベル";
constexpr const char* kSaveNo = "セーブNo";

GameResidentManager* Manager() { return GameResidentManager::GetInstance(); }

// Threshold search: the row with the largest threshold not above `value`
// (unsigned; the last of equal ones), else the first row.
DataTableRow FindByThreshold(const TableClass* table, int32_t slot, uint32_t value) {
  DataTableRow found = DataTableRow::First(table);
  uint32_t best = 0;
  for (DataTableRow row = found; row.IsValid(); row.Next()) {
    const uint32_t threshold = row.GetU32(slot);
    if (threshold >= best && threshold <= value) {
      found = row;
      best = threshold;
    }
  }
  return found;
}

bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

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

constexpr DataColumnBinding kKotodamaColumns[] = {
    {kLabel, 0},   {kSaveNo, 1},  {"使用チャプター", 2}, {"名前", 3},   {"嘘弾の名前", 4}, {"説明１", 5},
    {"説明２", 6}, {"説明３", 7}, {"画像１", 8},         {"画像２", 9}, {"画像３", 10},    {"", 0},
};

constexpr DataColumnBinding kTechouColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"ヘルプテキスト(B-Techou)", 2},
    {"選べないときのテキスト(B-Techou)", 3},
    {"表示位置Ｘ", 4},
    {"表示位置Ｙ", 5},
    {"", 0},
};

constexpr DataColumnBinding kSkillColumns[] = {
    {kLabel, 0},
    {"名前", 1},
    {kSaveNo, 2},
    {"購入FP", 3},
    {"交換CP", 4},
    {"必要装備スロット", 5},
    {"議論タイプ", 6},
    {"装備グループ", 7},
    {"説明テキスト(PS4)", 8},
    {"説明テキスト(VITA)", 9},
    {"増減値", 10},
    {"", 0},
};

constexpr DataColumnBinding kPositionColumns[] = {
    {kLabel, 0},   {kSaveNo, 1},  {"表示名", 2},         {"マップ", 3},
    {"Ｘ座標", 4}, {"Ｙ座標", 5}, {"選択時リンク先", 6}, {"", 0},
};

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

constexpr DataColumnBinding kMapColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"エリア名", 2}, {"マップ名", 3}, {"タイプ", 4}, {"", 0},
};

constexpr DataColumnBinding kGrandMapColumns[] = {{kLabel, 0}, {kSaveNo, 1}, {"名前", 2}, {"", 0}};

constexpr DataColumnBinding kLevelColumns[] = {
    {"レベル", 0}, {"経験値", 1}, {"発言力", 2}, {"集中力", 3}, {"", 0},
};

constexpr DataColumnBinding kKousokuColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"表示ページ", 2}, {"テキスト(B-TechouKousoku)", 3}, {"", 0},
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

constexpr DataColumnBinding kFriendshipColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"名称", 2}, {"必要な親密度", 3}, {"", 0},
};

constexpr DataColumnBinding kFacilityColumns[] = {
    {kLabel, 0},   {kSaveNo, 1}, {"名称", 2},
    {"説明", 3},   {"値段", 4},  {"値段のゼロの数", 5},
    {"レベル", 6}, {"稼ぎ", 7},  {"タッチしたときのお金", 8},
    {"", 0},
};

constexpr DataColumnBinding kCityStatusColumns[] = {
    {"段階名", 0}, {kSaveNo, 1}, {"段階最大所持金桁数", 2}, {"表示桁シフト", 3}, {"イメージ画像", 4},
    {"名称", 5},   {"", 0},
};

constexpr DataColumnBinding kSoundGalleryColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"名前システムテキスト", 2}, {"解放メダル数", 3}, {"曲の最後でループ", 4}, {"", 0},
};

constexpr DataColumnBinding kMovieGalleryColumns[] = {
    {kLabel, 0},         {kSaveNo, 1}, {"名前システムテキスト", 2}, {"サムネイル名", 3}, {"ファイル名", 4},
    {"解放メダル数", 5}, {"", 0},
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

constexpr DataColumnBinding kCasinoColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前", 2},
    {"難易度データファイル名", 3},
    {"フツウ開放スコア", 4},
    {"イジワル開放スコア", 5},
    {"フツウ開放テキスト", 6},
    {"イジワル開放テキスト", 7},
    {"", 0},
};

// Not in slot order: the name is slot 1 and the save number slot 2.
constexpr DataColumnBinding kCasinoDifficultyColumns[] = {
    {kLabel, 0}, {kSaveNo, 2}, {"名前", 1}, {"スコア", 3}, {"倍率", 4}, {"", 0},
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

constexpr DataColumnBinding kVodezaDateColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"エリア", 2}, {"対応マップID", 3}, {"", 0},
};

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

constexpr DataColumnBinding kModeColumns[] = {{kLabel, 0}, {kSaveNo, 1}, {"", 0}};

constexpr DataColumnBinding kEventGalleryColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前システムテキストID", 2},
    {"サムネイルテクスチャ名", 3},
    {"スクリプトファイル名", 4},
    {"スタートラベル", 5},
    {"解放メダル数", 6},
    {"章", 7},
    {"", 0},
};

constexpr DataColumnBinding kArtworkColumns[] = {
    {kLabel, 0},         {kSaveNo, 1}, {"名前システムテキストID", 2}, {"サムネイル名", 3}, {"イメージテクスチャ名", 4},
    {"解放メダル数", 5}, {"", 0},
};

constexpr DataColumnBinding kResultColumns[] = {
    {kLabel, 0},
    {kResultMedalColumn, 1},
    {"ヤサシイ(S)", 2},
    {"フツウ(S)", 3},
    {"イジワル(S)", 4},
    {"ヤサシイ(A)", 5},
    {"フツウ(A)", 6},
    {"イジワル(A)", 7},
    {"失言ポイント", 8},
    {"リトライポイント", 9},
    {"", 0},
};

constexpr DataColumnBinding kResultRankColumns[] = {
    {kLabel, 0}, {"No", 1}, {"優評価", 2}, {"良評価", 3}, {"可評価", 4}, {"裏ルート有無", 5}, {"", 0},
};

constexpr DataColumnBinding kVoteColumns[] = {
    {kLabel, 0},
    {"犯人", 1},
    {"タイム(秒)", 2},
    {kVoteMemberColumns[0], 3},
    {kVoteMemberColumns[1], 4},
    {kVoteMemberColumns[2], 5},
    {kVoteMemberColumns[3], 6},
    {kVoteMemberColumns[4], 7},
    {kVoteMemberColumns[5], 8},
    {kVoteMemberColumns[6], 9},
    {kVoteMemberColumns[7], 10},
    {kVoteMemberColumns[8], 11},
    {kVoteMemberColumns[9], 12},
    {kVoteMemberColumns[10], 13},
    {kVoteMemberColumns[11], 14},
    {kVoteMemberColumns[12], 15},
    {kVoteMemberColumns[13], 16},
    {kVoteMemberColumns[14], 17},
    {kVoteMemberColumns[15], 18},
    {"没収メダル", 19},
    {"", 0},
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

constexpr DataColumnBinding kBackLogCosplayColumns[] = {
    {kLabel, 0},
    {"表情番号", 1},
    {"コスプレ対象者", 2},
    {"", 0},
};

}  // namespace

// Info, constructor and the manager's entry points of a class with a label.
#define Q7_RESIDENT_TABLE(Class, member, file, columns, key)                                    \
  const TableClassInfo Class::kInfo = {#Class, file, columns, key};                             \
  Class::Class() : TableClass(kInfo) {}                                                         \
  Class* Class::Get(GameResidentManager* manager) {                                             \
    return manager != nullptr ? &manager->GetTables()->member : nullptr;                        \
  }                                                                                             \
  DataTableRow Class::FindRow(const char* label) {                                              \
    const Class* table = Get(Manager());                                                        \
    return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow(); \
  }                                                                                             \
  DataTableRow Class::FirstRow() { return DataTableRow::First(Get(Manager())); }

// The same for the classes that share their columns with a sibling.
#define Q7_RESIDENT_SIBLING_TABLE(Class, Base, member, file, columns)                           \
  const TableClassInfo Class::kInfo = {#Class, file, columns, kLabel};                          \
  Class::Class() : Base(kInfo) {}                                                               \
  Class* Class::Get(GameResidentManager* manager) {                                             \
    return manager != nullptr ? &manager->GetTables()->member : nullptr;                        \
  }                                                                                             \
  DataTableRow Class::FindRow(const char* label) {                                              \
    const Class* table = Get(Manager());                                                        \
    return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow(); \
  }                                                                                             \
  DataTableRow Class::FirstRow() { return DataTableRow::First(Get(Manager())); }

Q7_RESIDENT_TABLE(ChapterTable, chapter, "Chapter.dat", kChapterColumns, kLabel)
Q7_RESIDENT_TABLE(SaveSceneTable, save_scene, "SaveScene.dat", kSaveSceneColumns, kLabel)
Q7_RESIDENT_TABLE(KotodamaTable, kotodama, "Kotodama.dat", kKotodamaColumns, kLabel)
Q7_RESIDENT_TABLE(TechouTable, techou, "Techou.dat", kTechouColumns, kLabel)
Q7_RESIDENT_TABLE(SkillTable, skill, "Skill.dat", kSkillColumns, kLabel)
Q7_RESIDENT_TABLE(PositionTable, position, "Position.dat", kPositionColumns, kLabel)
Q7_RESIDENT_TABLE(PersonTable, person, "Person.dat", kPersonColumns, kLabel)
Q7_RESIDENT_TABLE(MapTable, map, "Map.dat", kMapColumns, kLabel)
Q7_RESIDENT_TABLE(GrandMapTable, grand_map, "GrandMap.dat", kGrandMapColumns, kLabel)
Q7_RESIDENT_TABLE(KousokuTable, kousoku, "Kousoku.dat", kKousokuColumns, kLabel)
Q7_RESIDENT_TABLE(ItemTable, item, "Item.dat", kItemColumns, kLabel)
Q7_RESIDENT_TABLE(FriendshipTable, friendship, "Friendship.dat", kFriendshipColumns, kLabel)
Q7_RESIDENT_TABLE(FacilityTable, facility, "Facility.dat", kFacilityColumns, kLabel)
Q7_RESIDENT_TABLE(CityStatusTable, city_status, "CityStatus.dat", kCityStatusColumns, "段階名")
Q7_RESIDENT_TABLE(SoundGalleryTable, sound_gallery, "SoundGallery.dat", kSoundGalleryColumns, kLabel)
Q7_RESIDENT_TABLE(MovieGalleryTable, movie_gallery, "MovieGallery.dat", kMovieGalleryColumns, kLabel)
Q7_RESIDENT_TABLE(ShinmitsuEventTable, shinmitsu_event, "ShinmitsuEvent.dat", kShinmitsuEventColumns, kLabel)
Q7_RESIDENT_TABLE(KisekaeTable, kisekae, "Kisekae.dat", kKisekaeColumns, kLabel)
Q7_RESIDENT_TABLE(CasinoTable, casino, "Casino.dat", kCasinoColumns, kLabel)
Q7_RESIDENT_TABLE(TechouMapTable, techou_map, "TechouMap.dat", kTechouMapColumns, kLabel)
Q7_RESIDENT_TABLE(VodezaDateTable, vodeza_date, "VodezaDate.dat", kVodezaDateColumns, kLabel)
Q7_RESIDENT_TABLE(HelpTable, help, "Help.dat", kHelpColumns, kLabel)
Q7_RESIDENT_SIBLING_TABLE(HelpButtonTable, HelpButtonColumns, help_button, "HelpButton.dat", kHelpButtonColumns)
Q7_RESIDENT_SIBLING_TABLE(HelpButtonWinTable, HelpButtonColumns, help_button_win, "HelpButtonWin.dat",
                          kHelpButtonColumns)
Q7_RESIDENT_TABLE(ModeTable, mode, "Mode.dat", kModeColumns, kLabel)
Q7_RESIDENT_TABLE(ModeChapterTable, mode_chapter, "ModeChapter.dat", kModeColumns, kLabel)
Q7_RESIDENT_TABLE(EventGalleryTable, event_gallery, "EventGallery.dat", kEventGalleryColumns, kLabel)
Q7_RESIDENT_TABLE(ArtworkTable, artwork, "ArtworkGallery.dat", kArtworkColumns, kLabel)
Q7_RESIDENT_TABLE(ResultTable, result, "Result.dat", kResultColumns, kLabel)
Q7_RESIDENT_TABLE(VoteTable, vote, "Vote.dat", kVoteColumns, kLabel)
Q7_RESIDENT_TABLE(TutorialTable, tutorial, "Tutorial.dat", kTutorialColumns, kLabel)
Q7_RESIDENT_SIBLING_TABLE(TutorialButtonTable, TutorialButtonColumns, tutorial_button, "TutorialButton.dat",
                          kTutorialButtonColumns)
Q7_RESIDENT_SIBLING_TABLE(TutorialButtonWinTable, TutorialButtonColumns, tutorial_button_win, "TutorialButtonWin.dat",
                          kTutorialButtonColumns)
Q7_RESIDENT_TABLE(TutorialGraphicsTable, tutorial_graphics, "TutorialGraphics.dat", kTutorialGraphicsColumns, kLabel)
Q7_RESIDENT_TABLE(BackLogCosplayTable, back_log_cosplay, "BackLogCosplay.dat", kBackLogCosplayColumns, kLabel)

#undef Q7_RESIDENT_TABLE
#undef Q7_RESIDENT_SIBLING_TABLE

// ---------------------------------------------------------------------------
// LevelTable: no label

const TableClassInfo LevelTable::kInfo = {"LevelTable", "Level.dat", kLevelColumns, nullptr};
LevelTable::LevelTable() : TableClass(kInfo) {}
LevelTable* LevelTable::Get(GameResidentManager* manager) {
  return manager != nullptr ? &manager->GetTables()->level : nullptr;
}
DataTableRow LevelTable::FirstRow() { return DataTableRow::First(Get(Manager())); }
DataTableRow LevelTable::FindByExperience(uint32_t value) { return FindByThreshold(Get(Manager()), 1, value); }

DataTableRow FriendshipTable::FindByFriendship(uint32_t value) { return FindByThreshold(Get(Manager()), 3, value); }

// ---------------------------------------------------------------------------
// The two arrays

const TableClassInfo CasinoDifficultyTable::kInfo = {"CasinoDifficultyTable", nullptr, kCasinoDifficultyColumns,
                                                     kLabel};
CasinoDifficultyTable::CasinoDifficultyTable() : TableClass(kInfo) {}

CasinoDifficultyTable* CasinoDifficultyTable::GetTable(GameResidentManager* manager, int32_t number) {
  if (manager == nullptr || number < 0 || number >= kCount) return nullptr;
  return &manager->GetTables()->casino_difficulty[number];
}
CasinoDifficultyTable* CasinoDifficultyTable::GetTable(int32_t number) { return GetTable(Manager(), number); }

DataTableRow CasinoDifficultyTable::FindRow(const char* casinoLabel, const char* label) {
  const DataTableRow casino = CasinoTable::FindRow(casinoLabel);
  if (!casino.IsValid()) return DataTableRow();
  const CasinoDifficultyTable* table = GetTable(CasinoTable::GetSaveNo(casino));
  return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow();
}

DataTableRow CasinoDifficultyTable::FirstRow(const char* casinoLabel) {
  const DataTableRow casino = CasinoTable::FindRow(casinoLabel);
  if (!casino.IsValid()) return DataTableRow();
  return DataTableRow::First(GetTable(CasinoTable::GetSaveNo(casino)));
}

uint32_t CasinoDifficultyTable::GetScore(const DataTableRow& row, int32_t i) {
  const auto* table = static_cast<const TableClass*>(row.table);
  if (table == nullptr || i >= table->GetElementCount(3)) return 0;
  return row.GetU32(3, i);
}

float CasinoDifficultyTable::GetRate(const DataTableRow& row, int32_t i) {
  const auto* table = static_cast<const TableClass*>(row.table);
  if (table == nullptr || i >= table->GetElementCount(4)) return 0.0f;
  return row.GetF32(4, i);
}

int32_t CasinoDifficultyTable::GetScoreLevel(const DataTableRow& row, uint32_t score) {
  const auto* table = static_cast<const TableClass*>(row.table);
  if (table == nullptr) return 0;
  // Elements the column lacks end the count, as a score above every threshold would not.
  const int32_t last = table->GetElementCount(3) < 10 ? table->GetElementCount(3) - 1 : 9;
  int32_t level = 0;
  for (int32_t i = 1; i <= last; ++i) {
    if (row.GetU32(3, i) > score) break;
    ++level;
  }
  return level;
}

const TableClassInfo ResultRankTable::kInfo = {"ResultRankTable", nullptr, kResultRankColumns, kLabel};
ResultRankTable::ResultRankTable() : TableClass(kInfo) {}

ResultRankTable* ResultRankTable::GetTable(GameResidentManager* manager, int32_t number) {
  if (manager == nullptr || number < 0 || number >= kCount) return nullptr;
  return &manager->GetTables()->result_rank[number];
}
ResultRankTable* ResultRankTable::GetTable(int32_t number) { return GetTable(Manager(), number); }

DataTableRow ResultRankTable::FindRow(const char* chapterLabel, const char* label) {
  const DataTableRow chapter = ChapterTable::FindRow(chapterLabel);
  if (!chapter.IsValid()) return DataTableRow();
  const ResultRankTable* table = GetTable(ChapterTable::GetSaveNo(chapter) - 1);
  return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow();
}

DataTableRow ResultRankTable::FirstRow(const char* chapterLabel) {
  const DataTableRow chapter = ChapterTable::FindRow(chapterLabel);
  if (!chapter.IsValid()) return DataTableRow();
  return DataTableRow::First(GetTable(ChapterTable::GetSaveNo(chapter) - 1));
}

// ---------------------------------------------------------------------------
// Accessors that choose their column

bool ChapterTable::HasScoreScreen(const DataTableRow& row) { return Equal(row.GetString(8), "有り"); }

const char* KotodamaTable::GetImageName(const DataTableRow& row, int32_t i) {
  return row.GetString(i == 0 ? 8 : i == 1 ? 9 : 10);
}

const char16_t* PersonTable::GetGainedInfo(const DataTableRow& row, int32_t i) {
  return i >= 0 && i <= 4 ? row.GetText(13 + i, 20) : nullptr;
}

const char16_t* PersonTable::GetGainedInfoExtra(const DataTableRow& row, int32_t i) {
  return i == 0 || i == 1 ? row.GetText(18 + i, 20) : nullptr;
}

uint32_t KisekaeTable::GetScreenColor(const DataTableRow& row, const char* screen) {
  static const char* const kScreens[] = {"map", "kotodama", "present", "tsushinbo", "kousoku", "system"};
  for (int32_t i = 0; i < 6; ++i) {
    if (Equal(screen, kScreens[i])) return row.GetU32(8 + i);
  }
  return 0xFFFFFF;
}

uint32_t CasinoTable::GetUnlockScore(const DataTableRow& row, const char* difficulty) {
  if (Equal(difficulty, "normal")) return row.GetU32(4);
  if (Equal(difficulty, "hard")) return row.GetU32(5);
  return 0;
}

const char16_t* CasinoTable::GetUnlockText(const DataTableRow& row, const char* difficulty) {
  if (Equal(difficulty, "normal")) return row.GetWideString(6);
  if (Equal(difficulty, "hard")) return row.GetWideString(7);
  return nullptr;
}

float ResultTable::GetRankS(const DataTableRow& row, int32_t difficulty) {
  return row.GetF32(difficulty == 0 ? 2 : difficulty == 1 ? 3 : 4);
}

float ResultTable::GetRankA(const DataTableRow& row, int32_t difficulty) {
  return row.GetF32(difficulty == 0 ? 5 : difficulty == 1 ? 6 : 7);
}

uint16_t VoteTable::GetVotes(const DataTableRow& row, int32_t member) {
  return row.GetU16(member >= 1 && member <= 15 ? member + 3 : 3);
}

const char* TutorialTable::GetImageLabel(const DataTableRow& row, int32_t i) {
  return row.GetString(i >= 1 && i <= 4 ? 4 + i : 4);
}

const char16_t* TutorialGraphicsTable::GetDetailText(const DataTableRow& row, int32_t i) {
  return row.GetText(i >= 1 && i <= 9 ? 5 + i : 5, 32);
}

// ---------------------------------------------------------------------------
// The set

void ResidentTableSet::GetSingles(TableClass* (&out)[kSingleCount]) {
  TableClass* const singles[kSingleCount] = {
      &chapter,
      &save_scene,
      &kotodama,
      &techou,
      &skill,
      &position,
      &person,
      &map,
      &grand_map,
      &level,
      &kousoku,
      &item,
      &friendship,
      &facility,
      &city_status,
      &sound_gallery,
      &movie_gallery,
      &shinmitsu_event,
      &kisekae,
      &casino,
      &techou_map,
      &vodeza_date,
      &help,
      &help_button,
      &help_button_win,
      &mode,
      &mode_chapter,
      &event_gallery,
      &artwork,
      &result,
      &vote,
      &tutorial,
      &tutorial_button,
      &tutorial_button_win,
      &tutorial_graphics,
      &back_log_cosplay,
  };
  for (int32_t i = 0; i < kSingleCount; ++i) out[i] = singles[i];
}

void ResidentTableSet::GetAll(TableClass* (&out)[kTableCount]) {
  TableClass* singles[kSingleCount];
  GetSingles(singles);
  int32_t n = 0;
  for (int32_t i = 0; i < kSingleCount; ++i) {
    out[n++] = singles[i];
    if (i == 19) {
      for (CasinoDifficultyTable& table : casino_difficulty) out[n++] = &table;
    } else if (i == 29) {
      for (ResultRankTable& table : result_rank) out[n++] = &table;
    }
  }
}
