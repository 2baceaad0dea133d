#include "tables/resident_table_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tables/game_resident_manager.h"
#include "tables/resident_table_builder.h"
#include "tables/stx_table.h"
#include "writers/stx_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::ResidentTableBuilder;

std::u16string U16(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"(null)"; }

// The key column of a class, if any, and every column of its list by slot.
std::map<int32_t, std::string> ColumnsBySlot(const TableClassInfo& info) {
  std::map<int32_t, std::string> columns;
  for (const DataColumnBinding* b = info.columns; b->name[0] != '\0'; ++b) columns[b->slot] = b->name;
  return columns;
}

// Every table of the resident set, loaded from a writer-built file with the
// columns of its class: each slot resolves to the column's offset, whatever
// the column order of the file, and reads the value written there.
TEST(TableClassesTest, EveryClassResolvesItsColumns) {
  ResidentTableSet set;
  TableClass* tables[ResidentTableSet::kTableCount];
  set.GetAll(tables);
  std::set<std::string> classes;
  for (TableClass* table : tables) {
    const TableClassInfo& info = table->GetInfo();
    SCOPED_TRACE(info.class_name);
    classes.insert(info.class_name);

    // The list binds slots 0 .. n-1, each once.
    const std::map<int32_t, std::string> columns = ColumnsBySlot(info);
    int32_t listed = 0;
    for (const DataColumnBinding* b = info.columns; b->name[0] != '\0'; ++b) ++listed;
    ASSERT_EQ(static_cast<int32_t>(columns.size()), listed) << "a slot is bound twice";
    ASSERT_EQ(table->GetSlotCount(), listed);
    ASSERT_EQ(columns.rbegin()->first, listed - 1);

    ResidentTableBuilder builder(info);
    const Bytes image = builder.Rows(3).Build();
    ASSERT_TRUE(table->Load(image.data(), image.size()));
    EXPECT_FALSE(table->HasMissingColumns());
    EXPECT_EQ(table->GetMissingColumnCount(), 0);
    EXPECT_EQ(table->GetRowCount(), 3u);
    for (const auto& [slot, name] : columns) {
      SCOPED_TRACE(name);
      EXPECT_EQ(table->SlotOffset(slot), builder.OffsetOf(name));
      EXPECT_EQ(table->GetElementCount(slot), 1);
      if (info.label_column != nullptr && name == info.label_column) continue;
      EXPECT_EQ(DataTableRow(table, table->GetRow(2)).GetU32(slot), ResidentTableBuilder::Value(2, slot));
    }
    EXPECT_EQ(table->SlotOffset(listed), -1);
    EXPECT_EQ(table->SlotOffset(-1), -1);
    if (info.label_column != nullptr) {
      EXPECT_NE(table->GetKeyIndex(), nullptr);
      EXPECT_EQ(table->FindLabelRow("row1"), table->GetRow(1));
      EXPECT_EQ(table->FindLabelRow("row3"), nullptr);
    } else {
      EXPECT_STREQ(info.class_name, "LevelTable");
      EXPECT_EQ(table->GetKeyIndex(), nullptr);
      EXPECT_EQ(table->FindLabelRow("row1"), nullptr);
    }
    table->Unload();
    EXPECT_EQ(table->SlotOffset(0), -1);
    EXPECT_EQ(table->GetKeyIndex(), nullptr);
  }
  EXPECT_EQ(classes.size(), 38u);
}

// Each column of each class left out of its file in turn: the load reports
// it (log line and query), its slot stays -1 and reads give 0 instead of
// reading before the row.
TEST(TableClassesTest, AMissingColumnIsReportedAndNeverRead) {
  ResidentTableSet set;
  TableClass* tables[ResidentTableSet::kTableCount];
  set.GetAll(tables);
  for (TableClass* table : tables) {
    const TableClassInfo& info = table->GetInfo();
    SCOPED_TRACE(info.class_name);
    for (const auto& [slot, name] : ColumnsBySlot(info)) {
      SCOPED_TRACE(name);
      ResidentTableBuilder builder(info);
      const Bytes image = builder.Drop(name).Rows(2).Build();
      testing::internal::CaptureStderr();
      ASSERT_TRUE(table->Load(image.data(), image.size(), "test.dat"));
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_NE(log.find(name), std::string::npos) << log;
      EXPECT_NE(log.find(std::string(info.class_name) + ": \"test.dat\""), std::string::npos) << log;
      EXPECT_TRUE(table->HasMissingColumns());
      ASSERT_EQ(table->GetMissingColumnCount(), 1);
      EXPECT_EQ(table->GetMissingColumn(0), name);
      EXPECT_EQ(table->GetMissingColumn(1), nullptr);
      EXPECT_EQ(table->SlotOffset(slot), -1);
      EXPECT_EQ(table->GetElementCount(slot), 0);
      const DataTableRow row(table, table->GetRow(1));
      EXPECT_EQ(row.GetU32(slot), 0u);
      EXPECT_EQ(row.GetU16(slot), 0u);
      EXPECT_EQ(row.GetString(slot), nullptr);
      if (info.label_column != nullptr && name == info.label_column) {
        EXPECT_EQ(table->GetKeyIndex(), nullptr);
        EXPECT_EQ(table->FindLabelRow("row1"), nullptr);
      }
    }
    table->Unload();
    EXPECT_FALSE(table->HasMissingColumns());
  }
}

TEST(TableClassesTest, AKeyColumnThatIsNotALabelColumnIsReported) {
  ChapterTable table;
  const Bytes image = ResidentTableBuilder(ChapterTable::kInfo).Type("ラベル", "ASCII").Rows(2).Build();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("LABEL column \"ラベル\""), std::string::npos) << log;
  EXPECT_EQ(table.GetMissingColumnCount(), 1);
  EXPECT_EQ(table.GetKeyIndex(), nullptr);
  EXPECT_EQ(table.FindLabelRow("1-0"), nullptr);
  // The column itself still reads.
  EXPECT_STREQ(ChapterTable::GetLabel(DataTableRow(&table, table.GetRow(1))), "0-1");
}

TEST(TableClassesTest, LoadRefusesNoImageAndBadImages) {
  SkillTable table;
  EXPECT_FALSE(table.Load(nullptr, 0));
  EXPECT_FALSE(table.IsLoaded());
  Bytes image = ResidentTableBuilder(SkillTable::kInfo).Rows(2).Build();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(table.Load(image.data(), 20));  // cut short
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SkillTable: \"Skill.dat\""), std::string::npos) << log;
  EXPECT_FALSE(table.IsLoaded());
  EXPECT_EQ(table.SlotOffset(0), -1);
  EXPECT_EQ(table.FindLabelRow("row0"), nullptr);
  // Loading again replaces the table.
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  EXPECT_NE(table.FindLabelRow("row0"), nullptr);
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  EXPECT_NE(table.FindLabelRow("row1"), nullptr);
}

// ---------------------------------------------------------------------------
// The manager's instances, reached through the classes

class ResidentTablesTest : public testing::Test {
 protected:
  void SetUp() override {
    manager_ = GameResidentManager::Create();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    StxTableSet::Destroy();
    GameResidentManager::Destroy();
  }
  // Loads the image into the manager's table; the image lives as long as the test.
  void Load(TableClass* table, const ResidentTableBuilder& builder) {
    images_.push_back(builder.Build());
    ASSERT_TRUE(table->Load(images_.back().data(), images_.back().size()));
    EXPECT_FALSE(table->HasMissingColumns());
  }
  ResidentTableSet& Tables() { return *manager_->GetTables(); }

  GameResidentManager* manager_ = nullptr;
  std::vector<Bytes> images_;
};

TEST_F(ResidentTablesTest, EntryPointsReachTheManagersInstances) {
  EXPECT_EQ(ChapterTable::Get(manager_), &Tables().chapter);
  EXPECT_EQ(BackLogCosplayTable::Get(manager_), &Tables().back_log_cosplay);
  EXPECT_EQ(ChapterTable::Get(nullptr), nullptr);
  EXPECT_EQ(CasinoDifficultyTable::GetTable(3), &Tables().casino_difficulty[3]);
  EXPECT_EQ(ResultRankTable::GetTable(5), &Tables().result_rank[5]);
  for (int32_t outside : {-1, 4}) EXPECT_EQ(CasinoDifficultyTable::GetTable(outside), nullptr);
  for (int32_t outside : {-1, 6}) EXPECT_EQ(ResultRankTable::GetTable(outside), nullptr);

  // Empty tables: no rows anywhere.
  EXPECT_FALSE(ChapterTable::FirstRow().IsValid());
  EXPECT_FALSE(ChapterTable::FindRow("row0").IsValid());
  EXPECT_FALSE(LevelTable::FirstRow().IsValid());
  EXPECT_FALSE(LevelTable::FindByExperience(100).IsValid());
  EXPECT_EQ(ChapterTable::GetSaveNo(ChapterTable::FindRow("row0")), 0);

  Load(&Tables().chapter, ResidentTableBuilder(ChapterTable::kInfo).Type("セーブNo", "u16").Rows(3));
  const DataTableRow row = ChapterTable::FindRow("row2");
  ASSERT_TRUE(row.IsValid());
  EXPECT_EQ(row.table, &Tables().chapter);
  EXPECT_STREQ(ChapterTable::GetLabel(row), "row2");
  EXPECT_EQ(ChapterTable::GetSaveNo(row), ResidentTableBuilder::Value(2, 2));
  EXPECT_FALSE(ChapterTable::FindRow("row9").IsValid());
  EXPECT_FALSE(ChapterTable::FindRow(nullptr).IsValid());
  int32_t rows = 0;
  for (DataTableRow r = ChapterTable::FirstRow(); r.IsValid(); r.Next()) ++rows;
  EXPECT_EQ(rows, 3);

  GameResidentManager::Destroy();
  EXPECT_FALSE(ChapterTable::FindRow("row2").IsValid());
  EXPECT_FALSE(ChapterTable::FirstRow().IsValid());
  EXPECT_EQ(CasinoDifficultyTable::GetTable(0), nullptr);
}

// "段階名" is the key of the city status table, not "ラベル".
TEST_F(ResidentTablesTest, CityStatusIsKeyedByStageName) {
  Load(&Tables().city_status, ResidentTableBuilder(CityStatusTable::kInfo)
                                  .Add("ラベル", "LABEL")
                                  .Row({{"段階名", {"village"}}, {"ラベル", {"row_a"}}})
                                  .Row({{"段階名", {"town"}}, {"ラベル", {"row_b"}}}));
  EXPECT_EQ(CityStatusTable::GetSaveNo(CityStatusTable::FindRow("town")), ResidentTableBuilder::Value(1, 1));
  EXPECT_STREQ(CityStatusTable::GetLabel(CityStatusTable::FindRow("village")), "village");
  EXPECT_FALSE(CityStatusTable::FindRow("row_b").IsValid());
}

// The casino difficulty list binds "名前" to slot 1 and "セーブNo" to slot 2,
// whatever their order in the list and in the file.
TEST_F(ResidentTablesTest, CasinoDifficultySlotsAndScoreLevels) {
  std::vector<std::string> scores = {"4000000000", "10", "20", "30", "40", "50", "60", "70", "80", "90"};
  std::vector<std::string> rates = {"0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"};
  Load(&Tables().casino_difficulty[0],
       ResidentTableBuilder(CasinoDifficultyTable::kInfo)
           .Type("名前", "UTF16")
           .Type("セーブNo", "u16")
           .Type("スコア", "u32", 10)
           .Type("倍率", "f32", 10)
           .Row({{"名前", {"スロット"}}, {"セーブNo", {"7"}}, {"スコア", scores}, {"倍率", rates}}));
  const CasinoDifficultyTable& table = Tables().casino_difficulty[0];
  const DataTableRow row(&table, table.GetRow(0));
  EXPECT_EQ(U16(CasinoDifficultyTable::GetName(row)), u"スロット");
  EXPECT_EQ(CasinoDifficultyTable::GetSaveNo(row), 7);
  EXPECT_EQ(CasinoDifficultyTable::GetScore(row, 3), 30u);
  EXPECT_FLOAT_EQ(CasinoDifficultyTable::GetRate(row, 9), 5.0f);
  EXPECT_EQ(CasinoDifficultyTable::GetScore(row, 10), 0u);  // beyond the column
  EXPECT_EQ(CasinoDifficultyTable::GetRate(row, 10), 0.0f);

  // Element 0 is never compared; the count stops at the first element above the score.
  const std::pair<uint32_t, int32_t> levels[] = {{0, 0}, {9, 0}, {10, 1}, {11, 1}, {55, 5}, {90, 9}, {0xFFFFFFFFu, 9}};
  for (const auto& [score, level] : levels) EXPECT_EQ(CasinoDifficultyTable::GetScoreLevel(row, score), level) << score;
}

TEST_F(ResidentTablesTest, AShortScoreColumnIsNeverReadPastItsEnd) {
  Load(&Tables().casino_difficulty[1], ResidentTableBuilder(CasinoDifficultyTable::kInfo)
                                           .Type("スコア", "u32", 3)
                                           .Row({{"スコア", {"0", "10", "20"}}, {"倍率", {"99"}}}));
  const CasinoDifficultyTable& table = Tables().casino_difficulty[1];
  const DataTableRow row(&table, table.GetRow(0));
  EXPECT_EQ(table.GetElementCount(3), 3);
  EXPECT_EQ(CasinoDifficultyTable::GetScoreLevel(row, 1000), 2);
  EXPECT_EQ(CasinoDifficultyTable::GetScore(row, 3), 0u);  // would be the "倍率" column
}

// The arrays are reached through the key rows of Casino and Chapter; an
// unknown key or a number outside the array gives a null row.
TEST_F(ResidentTablesTest, ArraysAreReachedThroughTheirKeyRows) {
  Load(&Tables().casino, ResidentTableBuilder(CasinoTable::kInfo)
                             .Type("セーブNo", "u16")
                             .Row({{"ラベル", {"slots"}}, {"セーブNo", {"2"}}})
                             .Row({{"ラベル", {"broken"}}, {"セーブNo", {"9"}}}));
  Load(&Tables().chapter, ResidentTableBuilder(ChapterTable::kInfo)
                              .Type("セーブNo", "u16")
                              .Row({{"ラベル", {"c1"}}, {"セーブNo", {"1"}}})
                              .Row({{"ラベル", {"c6"}}, {"セーブNo", {"6"}}})
                              .Row({{"ラベル", {"prologue"}}, {"セーブNo", {"0"}}}));
  Load(&Tables().casino_difficulty[2], ResidentTableBuilder(CasinoDifficultyTable::kInfo).Rows(2));
  Load(&Tables().result_rank[0], ResidentTableBuilder(ResultRankTable::kInfo).Rows(1));
  Load(&Tables().result_rank[5], ResidentTableBuilder(ResultRankTable::kInfo).Rows(2));

  EXPECT_EQ(CasinoDifficultyTable::FindRow("slots", "row1").row, Tables().casino_difficulty[2].GetRow(1));
  EXPECT_EQ(CasinoDifficultyTable::FirstRow("slots").row, Tables().casino_difficulty[2].GetRow(0));
  EXPECT_FALSE(CasinoDifficultyTable::FindRow("slots", "row5").IsValid());
  for (const char* casino : {"broken", "unknown"}) {
    EXPECT_FALSE(CasinoDifficultyTable::FindRow(casino, "row1").IsValid()) << casino;
    EXPECT_FALSE(CasinoDifficultyTable::FirstRow(casino).IsValid()) << casino;
  }

  EXPECT_EQ(ResultRankTable::FindRow("c1", "row0").row, Tables().result_rank[0].GetRow(0));
  EXPECT_EQ(ResultRankTable::FindRow("c6", "row1").row, Tables().result_rank[5].GetRow(1));
  EXPECT_EQ(ResultRankTable::FirstRow("c6").row, Tables().result_rank[5].GetRow(0));
  for (const char* chapter : {"prologue", "unknown"}) {
    EXPECT_FALSE(ResultRankTable::FindRow(chapter, "row0").IsValid()) << chapter;
    EXPECT_FALSE(ResultRankTable::FirstRow(chapter).IsValid()) << chapter;
  }
}

// The row with the largest threshold not above the value; the last of equal
// ones; the first row when none qualifies.
TEST_F(ResidentTablesTest, ThresholdSearches) {
  Load(&Tables().level, ResidentTableBuilder(LevelTable::kInfo)
                            .Row({{"レベル", {"1"}}, {"経験値", {"0"}}})
                            .Row({{"レベル", {"2"}}, {"経験値", {"100"}}})
                            .Row({{"レベル", {"3"}}, {"経験値", {"100"}}})
                            .Row({{"レベル", {"4"}}, {"経験値", {"3000000000"}}}));
  const std::pair<uint32_t, uint32_t> levels[] = {{0, 1}, {99, 1}, {100, 3}, {2999999999u, 3}, {3000000000u, 4}};
  for (const auto& [experience, level] : levels) {
    EXPECT_EQ(LevelTable::GetLevel(LevelTable::FindByExperience(experience)), level) << experience;
  }
  EXPECT_EQ(LevelTable::GetLevel(LevelTable::FirstRow()), 1u);

  // Every threshold above the value: the first row.
  Load(&Tables().friendship,
       ResidentTableBuilder(FriendshipTable::kInfo).Row({{"必要な親密度", {"50"}}}).Row({{"必要な親密度", {"10"}}}));
  EXPECT_EQ(FriendshipTable::GetLabel(FriendshipTable::FindByFriendship(0)), std::string("row0"));
  EXPECT_EQ(FriendshipTable::GetLabel(FriendshipTable::FindByFriendship(20)), std::string("row1"));
  // A later, lower threshold does not replace a higher one already found.
  EXPECT_EQ(FriendshipTable::GetLabel(FriendshipTable::FindByFriendship(60)), std::string("row0"));
  Tables().friendship.Unload();
  Load(&Tables().friendship, ResidentTableBuilder(FriendshipTable::kInfo)
                                 .Row({{"必要な親密度", {"0"}}})
                                 .Row({{"必要な親密度", {"0"}}})
                                 .Row({{"必要な親密度", {"5"}}}));
  EXPECT_EQ(FriendshipTable::GetLabel(FriendshipTable::FindByFriendship(0)), std::string("row1"));
}

// Accessors that choose their column by an argument, with their defaults.
TEST_F(ResidentTablesTest, SelectorAccessors) {
  Load(&Tables().kisekae, ResidentTableBuilder(KisekaeTable::kInfo).Rows(1));
  const DataTableRow kisekae = KisekaeTable::FirstRow();
  const std::pair<const char*, int32_t> screens[] = {{"map", 8},        {"kotodama", 9}, {"present", 10},
                                                     {"tsushinbo", 11}, {"kousoku", 12}, {"system", 13}};
  for (const auto& [screen, slot] : screens) {
    EXPECT_EQ(KisekaeTable::GetScreenColor(kisekae, screen), ResidentTableBuilder::Value(0, slot)) << screen;
  }
  for (const char* other : {"MAP", "", "maps", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(KisekaeTable::GetScreenColor(kisekae, other), 0xFFFFFFu);
  }

  Load(&Tables().casino, ResidentTableBuilder(CasinoTable::kInfo)
                             .Type("フツウ開放テキスト", "UTF16")
                             .Type("イジワル開放テキスト", "UTF16")
                             .Row({{"フツウ開放テキスト", {"ふつう"}}, {"イジワル開放テキスト", {"いじわる"}}}));
  const DataTableRow casino = CasinoTable::FirstRow();
  EXPECT_EQ(CasinoTable::GetUnlockScore(casino, "normal"), ResidentTableBuilder::Value(0, 4));
  EXPECT_EQ(CasinoTable::GetUnlockScore(casino, "hard"), ResidentTableBuilder::Value(0, 5));
  EXPECT_EQ(CasinoTable::GetUnlockScore(casino, "Hard"), 0u);
  EXPECT_EQ(CasinoTable::GetUnlockScore(casino, nullptr), 0u);
  EXPECT_EQ(U16(CasinoTable::GetUnlockText(casino, "normal")), u"ふつう");
  EXPECT_EQ(U16(CasinoTable::GetUnlockText(casino, "hard")), u"いじわる");
  EXPECT_EQ(CasinoTable::GetUnlockText(casino, "easy"), nullptr);

  Load(&Tables().vote, ResidentTableBuilder(VoteTable::kInfo).Type(kVoteMemberColumns[0], "u16").Rows(1));
  const DataTableRow vote = VoteTable::FirstRow();
  for (int32_t member : {0, 16, -1}) EXPECT_EQ(VoteTable::GetVotes(vote, member), ResidentTableBuilder::Value(0, 3));
  EXPECT_EQ(VoteTable::GetVotes(vote, 1), ResidentTableBuilder::Value(0, 4));
  EXPECT_EQ(VoteTable::GetVotes(vote, 15), ResidentTableBuilder::Value(0, 18));

  Load(&Tables().result, ResidentTableBuilder(ResultTable::kInfo)
                             .Type("ヤサシイ(S)", "f32")
                             .Type("フツウ(S)", "f32")
                             .Type("イジワル(S)", "f32")
                             .Type("ヤサシイ(A)", "f32")
                             .Type("フツウ(A)", "f32")
                             .Type("イジワル(A)", "f32")
                             .Rows(1));
  const DataTableRow result = ResultTable::FirstRow();
  const std::pair<int32_t, int32_t> ranks[] = {{0, 2}, {1, 3}, {2, 4}, {-1, 4}, {7, 4}};
  for (const auto& [difficulty, slot] : ranks) {
    EXPECT_FLOAT_EQ(ResultTable::GetRankS(result, difficulty), ResidentTableBuilder::Value(0, slot) + 0.5f);
    EXPECT_FLOAT_EQ(ResultTable::GetRankA(result, difficulty), ResidentTableBuilder::Value(0, slot + 3) + 0.5f);
  }

  Load(&Tables().kotodama, ResidentTableBuilder(KotodamaTable::kInfo)
                               .Type("画像１", "ASCII")
                               .Type("画像２", "ASCII")
                               .Type("画像３", "ASCII")
                               .Rows(1));
  const DataTableRow kotodama = KotodamaTable::FirstRow();
  EXPECT_STREQ(KotodamaTable::GetImageName(kotodama, 0), "8-0");
  EXPECT_STREQ(KotodamaTable::GetImageName(kotodama, 1), "9-0");
  for (int32_t i : {2, 3, -1}) EXPECT_STREQ(KotodamaTable::GetImageName(kotodama, i), "10-0");

  ResidentTableBuilder tutorial(TutorialTable::kInfo);
  for (int32_t i = 1; i <= 5; ++i) tutorial.Type("使用画像ラベル" + std::to_string(i), "ASCII");
  Load(&Tables().tutorial, tutorial.Rows(1));
  const DataTableRow tutorialRow = TutorialTable::FirstRow();
  for (int32_t i : {0, 5, -1}) EXPECT_STREQ(TutorialTable::GetImageLabel(tutorialRow, i), "4-0");
  EXPECT_STREQ(TutorialTable::GetImageLabel(tutorialRow, 1), "5-0");
  EXPECT_STREQ(TutorialTable::GetImageLabel(tutorialRow, 4), "8-0");

  Load(&Tables().chapter, ResidentTableBuilder(ChapterTable::kInfo)
                              .Type("スコア画面", "ASCII")
                              .Type("学級裁判からのスクリプト", "ASCII")
                              .Row({{"スコア画面", {"有り"}}, {"学級裁判からのスクリプト", {"trial.gsc"}}})
                              .Row({{"スコア画面", {"無し"}}, {"学級裁判からのスクリプト", {""}}})
                              .Row({{"スコア画面", {"有り "}}}));
  EXPECT_TRUE(ChapterTable::HasScoreScreen(ChapterTable::FindRow("row0")));
  EXPECT_FALSE(ChapterTable::HasScoreScreen(ChapterTable::FindRow("row1")));
  EXPECT_FALSE(ChapterTable::HasScoreScreen(ChapterTable::FindRow("row2")));
  EXPECT_TRUE(ChapterTable::HasClassTrialScript(ChapterTable::FindRow("row0")));
  EXPECT_FALSE(ChapterTable::HasClassTrialScript(ChapterTable::FindRow("row1")));
}

// Text columns hold ids of the global text-table set.
TEST_F(ResidentTablesTest, TextAccessorsLookUpTheTextTables) {
  ResidentTableBuilder person(PersonTable::kInfo);
  for (const char* column : {"獲得情報１", "獲得情報２", "獲得情報３", "獲得情報４", "獲得情報５",
                             kPersonGainedInfoExtraColumns[0], kPersonGainedInfoExtraColumns[1], "身長"}) {
    person.Type(column, "u16");
  }
  Load(&Tables().person, person.Row({{"獲得情報１", {"1"}},
                                     {"獲得情報２", {"2"}},
                                     {"獲得情報３", {"3"}},
                                     {"獲得情報４", {"4"}},
                                     {"獲得情報５", {"5"}},
                                     {kPersonGainedInfoExtraColumns[0], {"6"}},
                                     {kPersonGainedInfoExtraColumns[1], {"7"}},
                                     {"身長", {"1"}}}));
  ResidentTableBuilder graphics(TutorialGraphicsTable::kInfo);
  for (int32_t i = 1; i <= 10; ++i) graphics.Type("詳細テキスト" + std::to_string(i), "u16");
  std::map<std::string, std::vector<std::string>> detail;
  for (int32_t i = 1; i <= 10; ++i) detail["詳細テキスト" + std::to_string(i)] = {std::to_string(10 + i)};
  Load(&Tables().tutorial_graphics, graphics.Row(detail));

  const DataTableRow personRow = PersonTable::FirstRow();
  const DataTableRow graphicsRow = TutorialGraphicsTable::FirstRow();
  EXPECT_EQ(PersonTable::GetGainedInfo(personRow, 0), nullptr);  // no text-table set yet

  // Table 20 holds the gained information, 19 the profile, 32 the tutorial details.
  std::map<std::string, Bytes> files;
  auto stx = [&](int32_t number, std::vector<StxEntry> entries) {
    Bytes image;
    std::string error;
    ASSERT_TRUE(StxWrite(entries, StxWriterOptions{}, &image, &error)) << error;
    files[GetStxTableFileName(number)] = image;
  };
  stx(20,
      {{1, u"info 1"}, {2, u"info 2"}, {3, u"info 3"}, {4, u"info 4"}, {5, u"info 5"}, {6, u"own 1"}, {7, u"own 2"}});
  stx(19, {{1, u"180cm"}});
  std::vector<StxEntry> details;
  for (uint32_t i = 1; i <= 10; ++i) details.push_back({10 + i, u"detail " + std::u16string(1, u'0' + (i % 10))});
  stx(32, details);
  auto source = [](void* context, const char* file, const void** data, size_t* size) {
    auto& images = *static_cast<std::map<std::string, Bytes>*>(context);
    const auto found = images.find(file);
    *data = found != images.end() ? found->second.data() : nullptr;
    *size = found != images.end() ? found->second.size() : 0;
  };
  testing::internal::CaptureStderr();  // the missing tables are logged
  ASSERT_NE(StxTableSet::Create(source, &files), nullptr);
  testing::internal::GetCapturedStderr();

  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(U16(PersonTable::GetGainedInfo(personRow, i)), u"info " + std::u16string(1, u'1' + i));
  }
  for (int32_t i : {-1, 5}) EXPECT_EQ(PersonTable::GetGainedInfo(personRow, i), nullptr);
  EXPECT_EQ(U16(PersonTable::GetGainedInfoExtra(personRow, 0)), u"own 1");
  EXPECT_EQ(U16(PersonTable::GetGainedInfoExtra(personRow, 1)), u"own 2");
  EXPECT_EQ(PersonTable::GetGainedInfoExtra(personRow, 2), nullptr);
  EXPECT_EQ(U16(PersonTable::GetHeight(personRow)), u"180cm");
  EXPECT_EQ(PersonTable::GetNote1(personRow), nullptr);  // table 21 is not loaded

  for (int32_t i : {0, 10, -1}) EXPECT_EQ(U16(TutorialGraphicsTable::GetDetailText(graphicsRow, i)), u"detail 1");
  EXPECT_EQ(U16(TutorialGraphicsTable::GetDetailText(graphicsRow, 1)), u"detail 2");
  EXPECT_EQ(U16(TutorialGraphicsTable::GetDetailText(graphicsRow, 9)), u"detail 0");
}

}  // namespace
