// The answer table's rows as the item set reads them, and AcceptLetter moving
// the answer position on to the next row to be caught.
#include <gtest/gtest.h>

#include <vector>

#include "support/log_capture.h"
#include "trial_minigames/anagram_answer_fixture.h"
#include "trial_minigames/anagram_answer_table.h"
#include "trial_minigames/anagram_item_pool.h"

namespace {

using q7test::AnswerFixture;
using q7test::Catch;
using q7test::Skip;

TEST(AnagramAnswerCursor, ReadsCheckedRowsAndTheirFirstUnits) {
  AnswerFixture answer;
  ASSERT_TRUE(answer.Load({Catch("あい"), Skip("、"), Catch("Q")}));
  ASSERT_EQ(answer.table.GetUsableRowCount(), 3u);

  AnagramAnswerCursor row(&answer.table, 0);
  ASSERT_TRUE(row.IsValid());
  EXPECT_EQ(row.GetCharacter(), u'あ');  // the first unit counts
  EXPECT_EQ(row.IsPreDisplayEmpty(), 0u);
  row.Next();
  EXPECT_EQ(row.row, answer.table.GetRow(1));
  EXPECT_EQ(row.GetCharacter(), u'、');
  EXPECT_EQ(row.IsPreDisplayEmpty(), 1u);
  row.Next();
  EXPECT_EQ(row.GetCharacter(), u'Q');
  row.Next();
  EXPECT_FALSE(row.IsValid()) << "past the last row";

  // Indexes from outside the table give a null row, read as nothing to catch.
  for (uint32_t index : {3u, 4u, 0xFFFFFFFFu}) {
    const AnagramAnswerCursor beyond(&answer.table, index);
    EXPECT_FALSE(beyond.IsValid()) << index;
    EXPECT_EQ(beyond.GetCharacter(), u'\0') << index;
    EXPECT_EQ(beyond.IsPreDisplayEmpty(), 1u) << index;
  }
  EXPECT_FALSE(AnagramAnswerCursor(nullptr, 0).IsValid());

  // A file without "表示前" loads, says so, and has nothing to catch.
  AnswerFixture bare;
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { ASSERT_TRUE(bare.Load({Catch("A")}, true)); });
  EXPECT_NE(log.find("表示前"), std::string::npos) << log;
  EXPECT_TRUE(bare.table.HasMissingColumns());
  EXPECT_EQ(AnagramAnswerCursor(&bare.table, 0).GetCharacter(), u'A');
  EXPECT_EQ(AnagramAnswerCursor(&bare.table, 0).IsPreDisplayEmpty(), 1u);
}

TEST(AnagramItemPoolAcceptLetter, MovesToTheNextRowToCatchNeverPastTheLast) {
  struct Case {
    const char* what;
    std::vector<q7test::AnswerRow> rows;
    uint32_t accepts_before;  // accepted letters that bring the position to its start
    uint32_t start;
    uint32_t end;
  };
  const Case cases[] = {
      {"next row", {Catch("A"), Catch("B"), Catch("C")}, 0, 0, 1},
      {"at the last row it stays", {Catch("A"), Catch("B"), Catch("C")}, 2, 2, 2},
      {"one row", {Catch("A")}, 0, 0, 0},
      {"over rows without a slot", {Catch("A"), Skip(" "), Skip("-"), Catch("B"), Catch("C")}, 0, 0, 3},
      // R - 4 with R - 3 and R - 2 empty: R - 1.
      {"from R-4 to R-1", {Catch("A"), Catch("B"), Catch("C"), Skip(" "), Skip(" "), Catch("D")}, 2, 2, 5},
      {"trailing rows without a slot end on the last", {Catch("A"), Catch("B"), Skip(" "), Skip(" ")}, 1, 1, 3},
      {"all the rest without a slot", {Catch("A"), Skip(" "), Skip(" ")}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    AnswerFixture answer;
    ASSERT_TRUE(answer.Load(c.rows)) << c.what;
    AnagramItemPool set;
    ASSERT_TRUE(set.Setup(3, &answer.table)) << c.what;
    for (uint32_t i = 0; i < c.accepts_before; ++i) set.AcceptLetter();
    ASSERT_EQ(set.GetAnswerPosition(), c.start) << c.what;
    set.AcceptLetter();
    EXPECT_EQ(set.GetAnswerPosition(), c.end) << c.what;
    EXPECT_EQ(set.GetMode(), uint32_t(AnagramItemPool::kModeDrift)) << c.what;
    EXPECT_TRUE(set.GetAnswerRow().IsValid()) << c.what;
  }
}

TEST(AnagramItemPoolAcceptLetter, CollectsEveryFlyingEntryAndNoOther) {
  AnswerFixture answer;
  ASSERT_TRUE(answer.Load({Catch("A"), Catch("B")}));
  AnagramItemPool set;
  ASSERT_TRUE(set.Setup(5, &answer.table));
  const uint32_t states[] = {0, 1, 3, 4, 1};
  for (uint32_t i = 0; i < 5; ++i) set.GetEntry(i)->state = states[i];
  set.GetEntry(49)->state = AnagramItemEntry::kInFlight;  // beyond the entries in use, still one of the 50

  // With nothing in flight only the mode and the position change.
  set.AcceptLetter();
  EXPECT_EQ(set.GetAnswerPosition(), 1u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(set.GetEntry(i)->state, states[i]) << i;

  ASSERT_TRUE(set.Throw(4, 0.0f, -300.0f));
  EXPECT_EQ(set.GetMode(), uint32_t(AnagramItemPool::kModeFlight));
  set.AcceptLetter();
  EXPECT_EQ(set.GetMode(), uint32_t(AnagramItemPool::kModeDrift));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(set.GetEntry(i)->state, states[i]) << i;
  EXPECT_EQ(set.GetEntry(4)->state, uint32_t(AnagramItemEntry::kCollected));
  EXPECT_EQ(set.GetEntry(49)->state, uint32_t(AnagramItemEntry::kCollected));
}

TEST(AnagramItemPoolAcceptLetter, APositionBeyondAReloadedAnswerComesBackToItsLastRow) {
  AnswerFixture answer;
  ASSERT_TRUE(answer.Load({Catch("A"), Catch("B"), Catch("C"), Catch("D"), Catch("E")}));
  AnagramItemPool set;
  ASSERT_TRUE(set.Setup(1, &answer.table));
  for (int i = 0; i < 3; ++i) set.AcceptLetter();
  ASSERT_EQ(set.GetAnswerPosition(), 3u);

  // The same table object now holds two rows: the row at the position is gone.
  ASSERT_TRUE(answer.Load({Catch("X"), Catch("Y")}));
  EXPECT_FALSE(set.GetAnswerRow().IsValid()) << "read as a null row, not past the rows";
  set.AcceptLetter();
  EXPECT_EQ(set.GetAnswerPosition(), 1u);
  EXPECT_EQ(set.GetAnswerRow().GetCharacter(), u'Y');

  // Unloaded: no rows to walk; the mode still changes.
  answer.table.Unload();
  ASSERT_TRUE(set.Throw(0, 0.0f, 0.0f));
  set.AcceptLetter();
  EXPECT_EQ(set.GetAnswerPosition(), 1u);
  EXPECT_EQ(set.GetMode(), uint32_t(AnagramItemPool::kModeDrift));
  EXPECT_FALSE(set.GetAnswerRow().IsValid());
}

}  // namespace
