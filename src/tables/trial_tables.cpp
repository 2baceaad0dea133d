#include "tables/trial_tables.h"

#include "tables/chapter_tables.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kKotodamaColumns[] = {
    {kLabel, 0},   {kSaveNo, 1},  {"使用チャプター", 2}, {"名前", 3},   {"嘘弾の名前", 4}, {"説明１", 5},
    {"説明２", 6}, {"説明３", 7}, {"画像１", 8},         {"画像２", 9}, {"画像３", 10},    {"", 0},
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

constexpr DataColumnBinding kLevelColumns[] = {
    {"レベル", 0}, {"経験値", 1}, {"発言力", 2}, {"集中力", 3}, {"", 0},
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

}  // namespace

Q7_RESIDENT_TABLE(KotodamaTable, kotodama, "Kotodama.dat", kKotodamaColumns, kLabel)
Q7_RESIDENT_TABLE(SkillTable, skill, "Skill.dat", kSkillColumns, kLabel)
Q7_RESIDENT_TABLE(ResultTable, result, "Result.dat", kResultColumns, kLabel)
Q7_RESIDENT_TABLE(VoteTable, vote, "Vote.dat", kVoteColumns, kLabel)

const char* KotodamaTable::GetImageName(const DataTableRow& row, int32_t i) {
  return row.GetString(i == 0 ? 8 : i == 1 ? 9 : 10);
}

const TableClassInfo LevelTable::kInfo = {"LevelTable", "Level.dat", kLevelColumns, nullptr};
LevelTable::LevelTable() : TableClass(kInfo) {}
LevelTable* LevelTable::Get(GameResidentManager* manager) {
  return manager != nullptr ? &manager->GetTables()->level : nullptr;
}
DataTableRow LevelTable::FirstRow() { return DataTableRow::First(Get(Manager())); }
DataTableRow LevelTable::FindByExperience(uint32_t value) { return FindByThreshold(Get(Manager()), 1, value); }

float ResultTable::GetRankS(const DataTableRow& row, int32_t difficulty) {
  return row.GetF32(difficulty == 0 ? 2 : difficulty == 1 ? 3 : 4);
}

float ResultTable::GetRankA(const DataTableRow& row, int32_t difficulty) {
  return row.GetF32(difficulty == 0 ? 5 : difficulty == 1 ? 6 : 7);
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

uint16_t VoteTable::GetVotes(const DataTableRow& row, int32_t member) {
  return row.GetU16(member >= 1 && member <= 15 ? member + 3 : 3);
}
