// The picture dig's tables: a problem row read by difficulty (the picture
// table, colours and damage by the first, times, grid and background by the
// second; seconds as frames), a difficulty outside 0-2 read as 0, an unknown
// label a null row; the picture list in file order with its empty parameter;
// a table lacking a column its class reads names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trial_minigames/imagination_table.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace imagination_table_test {

namespace {

const char* const kProblems =
    "ラベル:LABEL\tイメージデータ:LABEL[3]\t[1]\t[2]\tプレイ時間[秒]:u16[3]\t[1]\t[2]\t"
    "残り警告時間[秒]:u16[3]\t[1]\t[2]\t横ピース数:u16[3]\t[1]\t[2]\t縦ピース数:u16[3]\t[1]\t[2]\t"
    "色数:u16[3]\t[1]\t[2]\t間違い発言力ダメージ:u16[3]\t[1]\t[2]\t１個消し連打数:u16\t"
    "１個消しペナルティ[秒]:u16\t問題文章テキスト番号:u16\t背景画像:LABEL[3]\t[1]\t[2]\n"
    "dig000\tpics_easy\tpics_normal\tpics_hard\t120\t90\t60\t30\t20\t10\t10\t12\t16\t6\t8\t10\t"
    "3\t4\t6\t1000\t2000\t3000\t3\t5\t2\tbg_a\tbg_b\tbg_c\n"
    "dig001\tp\tp\tp\t1\t1\t1\t0\t0\t0\t1\t1\t1\t1\t1\t1\t1\t1\t1\t0\t0\t0\t1\t0\t0\tbg\tbg\tbg\n";

std::vector<uint8_t> BuildTable(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

TEST(ImaginationTable, AProblemRowReadsItsValuesByTheirDifficulty) {
  const std::vector<uint8_t> image = BuildTable(kProblems);
  ImaginationTable table;
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  EXPECT_FALSE(table.HasMissingColumns());
  const DataTableRow row = table.FindRow("dig000");
  ASSERT_TRUE(row.IsValid());
  EXPECT_STREQ(ImaginationTable::GetLabel(row), "dig000");
  struct Case {
    int32_t d;
    const char* pictures;
    int32_t play, warning, cols, rows, colours, damage;
    const char* background;
  };
  const Case cases[] = {
      {0, "pics_easy", 7200, 1800, 10, 6, 3, 1000, "bg_a"},
      {1, "pics_normal", 5400, 1200, 12, 8, 4, 2000, "bg_b"},  // 90 s: 5400 frames
      {2, "pics_hard", 3600, 600, 16, 10, 6, 3000, "bg_c"},
      {3, "pics_easy", 7200, 1800, 10, 6, 3, 1000, "bg_a"},  // outside 0-2: the first element
      {-1, "pics_easy", 7200, 1800, 10, 6, 3, 1000, "bg_a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_STREQ(ImaginationTable::GetImageData(row, c.d), c.pictures);
    EXPECT_EQ(ImaginationTable::GetPlayTime(row, c.d), c.play);
    EXPECT_EQ(ImaginationTable::GetWarningTime(row, c.d), c.warning);
    EXPECT_EQ(ImaginationTable::GetColumns(row, c.d), c.cols);
    EXPECT_EQ(ImaginationTable::GetRows(row, c.d), c.rows);
    EXPECT_EQ(ImaginationTable::GetColourCount(row, c.d), c.colours);
    EXPECT_EQ(ImaginationTable::GetWrongDamage(row, c.d), c.damage);
    EXPECT_STREQ(ImaginationTable::GetBackground(row, c.d), c.background);
  }
  EXPECT_EQ(ImaginationTable::GetBreakHits(row), 3);
  EXPECT_EQ(ImaginationTable::GetBreakPenalty(row), 300) << "5 s";
  EXPECT_EQ(ImaginationTable::GetQuestionLine(row), 2);
  EXPECT_TRUE(table.FindRow("dig001").IsValid());
  const DataTableRow none = table.FindRow("dig999");
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(ImaginationTable::GetPlayTime(none, 1), 0);
  EXPECT_EQ(ImaginationTable::GetImageData(none, 0), nullptr);
  table.Unload();
}

TEST(DigGameImageTable, PicturesComeInFileOrderAndAnEmptyParameterReadsEmpty) {
  const std::vector<uint8_t> image = BuildTable(
      "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
      "lamp_%s\t4\t0\t\n"
      "anchor\t6\t100\t\n"
      "grimsel\t3\t0\tgrimbaul\n");
  DigGameImageTable table;
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  EXPECT_FALSE(table.HasMissingColumns());
  std::vector<std::string> names, parameters;
  std::vector<int32_t> sizes, scores;
  for (DataTableRow row = table.FirstRow(); row.IsValid(); row.Next()) {
    names.push_back(DigGameImageTable::GetName(row));
    const char* parameter = DigGameImageTable::GetParameter(row);
    parameters.push_back(parameter != nullptr ? parameter : "(null)");
    sizes.push_back(DigGameImageTable::GetSize(row));
    scores.push_back(DigGameImageTable::GetScore(row));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"lamp_%s", "anchor", "grimsel"}));
  EXPECT_EQ(sizes, (std::vector<int32_t>{4, 6, 3}));
  EXPECT_EQ(scores, (std::vector<int32_t>{0, 100, 0}));
  EXPECT_EQ(parameters[2], "grimbaul");
  EXPECT_TRUE(parameters[0].empty() || parameters[0] == "(null)");
  table.Unload();
  EXPECT_FALSE(table.FirstRow().IsValid()) << "unloaded: no rows";
}

TEST(ImaginationTable, ATableLackingAColumnItsClassReadsNamesIt) {
  const struct {
    std::string text;
    const char* missing;
  } cases[] = {
      {"イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\nlamp\t4\t0\n", "パラメータ"},
      {"イメージ名:LABEL\tスコア:u16\tパラメータ:LABEL\nlamp\t0\t\n", "サイズ[piece]"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> image = BuildTable(c.text);
    DigGameImageTable table;
    ASSERT_TRUE(table.Load(image.data(), image.size()));
    ASSERT_EQ(table.GetMissingColumnCount(), 1);
    EXPECT_STREQ(table.GetMissingColumn(0), c.missing);
  }
  std::string problems = kProblems;
  const std::string column = "１個消し連打数";
  problems.replace(problems.find(column), column.size(), "連打");
  const std::vector<uint8_t> image = BuildTable(problems);
  ImaginationTable table;
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  ASSERT_EQ(table.GetMissingColumnCount(), 1);
  EXPECT_STREQ(table.GetMissingColumn(0), "１個消し連打数");
}

}  // namespace

}  // namespace imagination_table_test
