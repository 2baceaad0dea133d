// The result screen's rules as read from the chapter table: a chapter whose
// save number is 1-6 has a rank table; any other number (or no row) has
// none, logged, so no rank row outside the six tables is looked up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "tables/chapter_tables.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_table_builder.h"
#include "trial/trial_result_rating.h"

namespace {

TEST(TrialResultRulesTest, OnlySaveNumbersOneToSixHaveARankTable) {
  GameResidentManager* manager = GameResidentManager::Create();
  ASSERT_NE(manager, nullptr);
  const int32_t save_numbers[] = {0, 1, 6, 7, 65535};
  q7test::ResidentTableBuilder builder(ChapterTable::kInfo);
  builder.Type("セーブNo", "u16");
  for (int32_t n : save_numbers) builder.Row({{"セーブNo", {std::to_string(n)}}});
  const std::vector<uint8_t> image = builder.Build();
  ASSERT_TRUE(manager->GetTables()->chapter.Load(image.data(), image.size()));

  struct Case {
    const char* chapter;
    bool ranked;
  };
  const Case cases[] = {{"row0", false}, {"row1", true}, {"row2", true}, {"row3", false}, {"row4", false},
                        {"no_such_chapter", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    TrialResultRules rules;
    const std::string log =
        q7test::CaptureLog(KtLogLevel::kWarning, [&] { rules = LoadTrialResultRules(c.chapter); });
    EXPECT_EQ(rules.has_rank_table, c.ranked);
    EXPECT_EQ(log.find("outside 1-6") != std::string::npos, !c.ranked) << log;
  }
  GameResidentManager::Destroy();
}

}  // namespace
