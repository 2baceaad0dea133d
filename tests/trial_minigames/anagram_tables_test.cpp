// The stage table, the spot table, the background key table and the answer
// rows' letter options, read through their classes from tables written by
// the data-table writer: columns found by name in any order, arrays by
// difficulty, labels as texts, and the columns a file lacks named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "trial_minigames/anagram_answer_table.h"
#include "trial_minigames/anagram_table.h"
#include "trial_minigames/catch_game_tables.h"
#include "writers/dat_writer.h"

namespace {

// Keeps every image alive while the tables read it.
class TableImages {
 public:
  bool Load(TableClass* table, const std::string& text) {
    images_.emplace_back();
    std::string error;
    if (!DatBuildFromText(text, &images_.back(), &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    bool loaded = false;
    q7test::CaptureLog(KtLogLevel::kError, [&] { loaded = table->Load(images_.back().data(), images_.back().size()); });
    return loaded;
  }

 private:
  std::vector<std::vector<uint8_t>> images_;
};

constexpr char kStageText[] =
    "背景:ASCII\tラベル:LABEL\tプレイ時間[秒]:u16\t警告時間[秒]:u16\t解答ミスダメージ:u16[3]\t[1]\t[2]\t"
    "同時出現種類数:u16\t同時出現個数:u16\t解答文章データ:ASCII\t問題文章テキスト番号:u16\t"
    "移動速度:f32[3]\t[1]\t[2]\t文字回転鏡像許可:s16[3]\t[1]\t[2]\t"
    "スポット開始に必要な精神力:u16[3]\t[1]\t[2]\tスポット開始で消費する精神力:u16[3]\t[1]\t[2]\t"
    "スポット継続で消費する精神力:u16[3]\t[1]\t[2]\tpadding:u16\n"
    "bg_lamp\tstage000\t90\t20\t1000\t2000\t3000\t4\t12\tanswer000.dat\t7\t4.5\t6\t8.25\t0\t0\t1\t"
    "1000\t2000\t3000\t500\t600\t700\t10\t20\t30\t0\n"
    "bg_moon\tstage001\t60\t10\t1\t2\t3\t2\t5\tanswer001.dat\t8\t1\t2\t3\t1\t1\t1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t0\n";

TEST(AnagramTablesTest, StageRowsByLabelWithArraysByDifficulty) {
  TableImages images;
  AnagramTable table;
  ASSERT_TRUE(images.Load(&table, kStageText));
  EXPECT_FALSE(table.HasMissingColumns());
  const DataTableRow row = table.FindRow("stage000");
  ASSERT_TRUE(row.IsValid());
  EXPECT_FALSE(table.FindRow("stage999").IsValid());
  EXPECT_EQ(AnagramTable::GetPlayTime(row), 90);
  EXPECT_EQ(AnagramTable::GetWarningTime(row), 20);
  EXPECT_EQ(AnagramTable::GetKinds(row), 4);
  EXPECT_EQ(AnagramTable::GetItems(row), 12);
  EXPECT_STREQ(AnagramTable::GetAnswerFile(row), "answer000.dat");
  EXPECT_STREQ(AnagramTable::GetBackground(row), "bg_lamp");
  EXPECT_EQ(AnagramTable::GetQuestionText(row), 7);
  const uint16_t damage[] = {1000, 2000, 3000};
  const float speed[] = {4.5f, 6.0f, 8.25f};
  const bool transforms[] = {false, false, true};
  for (int32_t d = 0; d < AnagramTable::kDifficulties; ++d) {
    EXPECT_EQ(AnagramTable::GetMissDamage(row, d), damage[d]);
    EXPECT_FLOAT_EQ(AnagramTable::GetSpeed(row, d), speed[d]);
    EXPECT_EQ(AnagramTable::GetTransforms(row, d), transforms[d]);
    EXPECT_EQ(AnagramTable::GetSpotThreshold(row, d), 1000 * (d + 1));
    EXPECT_EQ(AnagramTable::GetSpotOpenCost(row, d), 500 + 100 * d);
    EXPECT_EQ(AnagramTable::GetSpotRunningCost(row, d), 10 * (d + 1));
  }
}

TEST(AnagramTablesTest, TablesLackingColumnsLoadAndNameThem) {
  TableImages images;
  struct Case {
    TableClass* table;
    std::string text;
    const char* missing;
  };
  AnagramTable stage;
  CatchGameSpotTable spot;
  CatchGameBgAnmTable keys;
  AnagramAnswerTable answer;
  const Case cases[] = {
      {&stage, "ラベル:LABEL\tプレイ時間[秒]:u16\nstage000\t90\n", "警告時間[秒]"},
      {&spot, "ラベル:LABEL\t最小半径[dot]:u16\nスキルなし\t10\n", "最大半径[dot]"},
      {&keys, "時間[frame]:u16\n5\n", "基本のＢＧ"},
      {&answer, "文字:UTF16\nA\n", "表示前"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(images.Load(c.table, c.text)) << c.table->GetInfo().class_name;
    ASSERT_TRUE(c.table->HasMissingColumns()) << c.table->GetInfo().class_name;
    bool named = false;
    for (int32_t i = 0; i < c.table->GetMissingColumnCount(); ++i)
      named = named || std::strcmp(c.table->GetMissingColumn(i), c.missing) == 0;
    EXPECT_TRUE(named) << c.table->GetInfo().class_name << " should name " << c.missing;
  }
  EXPECT_EQ(AnagramTable::GetWarningTime(stage.FindRow("stage000")), 0) << "a missing column reads as 0";
}

TEST(AnagramTablesTest, SpotRowsByLabelAndBackgroundKeysAsTexts) {
  TableImages images;
  CatchGameSpotTable spot;
  ASSERT_TRUE(images.Load(&spot,
                          "しぼむ速度[dot/s]:f32\tラベル:LABEL\t最小半径[dot]:u16\t最大半径[dot]:u16\t初期速度[dot/s]:f32\n"
                          "600\tスキルなし\t0\t500\t600\n"
                          "900\tスキルあり\t40\t65535\t1200.5\n"));
  const DataTableRow without = spot.FindRow(CatchGameSpotTable::kWithoutSkillRow);
  const DataTableRow with = spot.FindRow(CatchGameSpotTable::kWithSkillRow);
  ASSERT_TRUE(without.IsValid() && with.IsValid());
  EXPECT_STREQ(CatchGameSpotTable::GetLabel(spot.FirstRow()), "スキルなし");
  EXPECT_FLOAT_EQ(CatchGameSpotTable::GetMaxRadius(without), 500.0f);
  EXPECT_FLOAT_EQ(CatchGameSpotTable::GetMinRadius(with), 40.0f);
  EXPECT_FLOAT_EQ(CatchGameSpotTable::GetMaxRadius(with), 65535.0f) << "unsigned 16-bit";
  EXPECT_FLOAT_EQ(CatchGameSpotTable::GetInitialSpeed(with), 1200.5f);
  EXPECT_FLOAT_EQ(CatchGameSpotTable::GetShrinkSpeed(with), 900.0f);

  CatchGameBgAnmTable keys;
  ASSERT_TRUE(images.Load(&keys,
                          "時間[frame]:u16\t基本のＢＧ:LABEL\tかぶせるＢＧ:LABEL\tかぶせるα値（０～１）:f32\n"
                          "30\tbase_a\tlit_a\t0.5\n"
                          "60\tbase_a\tlit_b\t1\n"));
  EXPECT_EQ(keys.GetUsableRowCount(), 2u);
  EXPECT_EQ(CatchGameBgAnmTable::GetTime(keys.RowAt(1)), 60);
  EXPECT_STREQ(CatchGameBgAnmTable::GetBasePicture(keys.RowAt(1)), "base_a");
  EXPECT_STREQ(CatchGameBgAnmTable::GetOverlayPicture(keys.RowAt(1)), "lit_b");
  EXPECT_FLOAT_EQ(CatchGameBgAnmTable::GetOverlayAlpha(keys.RowAt(0)), 0.5f);
  EXPECT_FALSE(keys.RowAt(2).IsValid());
}

TEST(AnagramTablesTest, AnswerRowOptionsFromTheParameterText) {
  TableImages images;
  AnagramAnswerTable answer;
  ASSERT_TRUE(images.Load(&answer,
                          "文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\n"
                          "A\tA\t10\t\n"
                          "B\tB\t20\trotate(-90)\n"
                          "C\tC\t30\tmirrorX mirrorY rotate(45.5)\n"
                          "D\t\t40\tgrimbaul\n"));
  struct Case {
    uint32_t row;
    float angle, mirror_x, mirror_y;
    bool mascot;
    uint16_t x_offset;
  };
  const Case cases[] = {
      {0, 0.0f, 1.0f, 1.0f, false, 10},
      {1, -3.1415927f / 2.0f, 1.0f, 1.0f, false, 20},
      {2, 45.5f * 3.1415927f / 180.0f, -1.0f, -1.0f, false, 30},
      {3, 0.0f, 1.0f, 1.0f, true, 40},
  };
  for (const Case& c : cases) {
    const AnagramAnswerCursor row(&answer, c.row);
    EXPECT_FLOAT_EQ(row.GetAngle(), c.angle) << c.row;
    EXPECT_EQ(row.GetMirrorX(), c.mirror_x) << c.row;
    EXPECT_EQ(row.GetMirrorY(), c.mirror_y) << c.row;
    EXPECT_EQ(row.IsMascotRow(), c.mascot) << c.row;
    EXPECT_EQ(row.GetXOffset(), c.x_offset) << c.row;
  }
  EXPECT_EQ(AnagramAnswerCursor(&answer, 3).IsPreDisplayEmpty(), 1u);
  EXPECT_STREQ(AnagramAnswerCursor(nullptr, 0).GetParameters(), "") << "a null row has no options";
}

}  // namespace
