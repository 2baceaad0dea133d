// The trial result's rating: scores by difficulty, ranks, penalties, medals
// with the "FINANCING" skill, hidden routes, and the values a damaged save
// may carry.
#include "trial/trial_result_rating.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "save/save_data.h"

namespace {

struct Phase {
  int32_t points;
  uint8_t first, second;
  uint8_t route = 0;
};

TrialResultBlock Record(const std::vector<Phase>& phases, int32_t gaffes = 0, int32_t retries = 0) {
  TrialResultBlock block{};
  for (TrialPhaseRecord& phase : block.phases) phase.kind = TrialPhaseRecord::kNoPhase;
  for (size_t i = 0; i < phases.size(); ++i) {
    TrialPhaseRecord& phase = block.phases[i];
    phase.kind = static_cast<uint8_t>(i % 9);
    phase.points = phases[i].points;
    phase.first_difficulty = phases[i].first;
    phase.second_difficulty = phases[i].second;
    phase.route_flag = phases[i].route;
    phase.time_frames = 3600 + 90;
  }
  block.first_penalty = gaffes;
  block.second_penalty = retries;
  return block;
}

TrialResultRules Rules() {
  TrialResultRules rules;
  rules.medal_divisor = 100;
  rules.factors[0] = 0.5f;
  rules.factors[1] = 1.0f;
  rules.factors[2] = 1.5f;
  rules.gaffe_points = 50;
  rules.retry_points = 100;
  rules.has_rank_table = true;
  for (TrialResultRankRow& row : rules.phases) row = {true, 1500, 1000, 0};
  rules.total = {true, 3000, 2000, 0};
  return rules;
}

TrialResultRating Rate(const TrialResultBlock& block, const TrialResultRules& rules, bool saved = false,
                       uint64_t found = 0) {
  TrialResultRating rating;
  RateTrialResult(block, rules, saved, found, &rating);
  return rating;
}

TEST(TrialResultRatingTest, ScoresAreThePointsTimesBothDifficultyFactorsAndRankByTheRow) {
  struct Case {
    Phase phase;
    int32_t score, rank;
  };
  const Case cases[] = {
      {{1000, 1, 2}, 1500, 0},                                                 // normal and hard: 1.0 x 1.5
      {{1000, 1, 1}, 1000, 1}, {{999, 1, 1}, 999, 2}, {{1001, 0, 2}, 750, 2},  // 750.75 truncated
      {{1000, 7, 9}, 2250, 0},  // any other difficulty is the hard column
      {{-40, 1, 1}, 0, 2},      // a negative value scores nothing
  };
  for (const Case& c : cases) {
    const TrialResultRating rating = Rate(Record({c.phase}), Rules());
    EXPECT_EQ(rating.entries[0].score, c.score) << c.phase.points;
    EXPECT_EQ(rating.entries[0].rank, c.rank) << c.phase.points;
  }
}

TEST(TrialResultRatingTest, TheTotalLosesPenaltiesCappedAt9999AndNeverGoesBelowZero) {
  struct Case {
    std::vector<Phase> phases;
    int32_t gaffes, retries;
    int32_t gaffe_penalty, retry_penalty, total, total_rank;
  };
  const Case cases[] = {
      {{{1000, 1, 1}, {2000, 1, 1}}, 0, 0, 0, 0, 3000, 0},
      {{{1000, 1, 1}, {2000, 1, 1}}, 2, 1, 100, 100, 2800, 1},
      {{{1000, 1, 1}, {2000, 1, 1}}, 1000, 0, 9999, 0, 0, 2},     // 50000 shown as 9999; 3000 - 9999 < 1
      {{{20000, 1, 1}}, 100000000, 100000000, 9999, 9999, 2, 2},  // the count's product does not wrap
      {{{20000, 1, 1}}, -5, 0, 0, 0, 20000, 0},                   // a negative count takes nothing
      {{}, 0, 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    const TrialResultRating rating = Rate(Record(c.phases, c.gaffes, c.retries), Rules());
    EXPECT_EQ(rating.gaffe_penalty, c.gaffe_penalty) << c.gaffes;
    EXPECT_EQ(rating.retry_penalty, c.retry_penalty) << c.retries;
    EXPECT_EQ(rating.total, c.total) << c.gaffes;
    EXPECT_EQ(rating.total_rank, c.total_rank) << c.gaffes;
  }
}

TEST(TrialResultRatingTest, NoPhaseRecordListsOneEmptyRow) {
  const TrialResultRating rating = Rate(Record({}), Rules());
  EXPECT_EQ(rating.phase_count, 1);
  EXPECT_EQ(rating.entries[0].kind, -1);
  EXPECT_EQ(rating.entries[0].score, 0);
}

TEST(TrialResultRatingTest, ScoresAndTotalsFromASaveThatOverflow32BitsAreClamped) {
  const std::vector<Phase> phases(50, Phase{std::numeric_limits<int32_t>::max(), 2, 2});
  const TrialResultRating rating = Rate(Record(phases), Rules());
  EXPECT_EQ(rating.phase_count, 50);
  EXPECT_EQ(rating.entries[49].score, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rating.total, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rating.total_rank, 0);
  EXPECT_EQ(rating.medals, 999);
}

TEST(TrialResultRatingTest, MedalsAreTheTotalOverTheDivisorRaisedByFinancing) {
  struct Case {
    uint32_t divisor;
    bool financing;
    int32_t change;
    int32_t points;
    int32_t base, medals, bonus, flag;
  };
  const Case cases[] = {
      {100, true, 2, 3000, 30, 60, 30, 1},  // the skill's example
      {100, false, 2, 3000, 30, 30, 0, 0},
      {0, false, 2, 3000, 0, 0, 0, 0},  // no divisor: no medals (logged)
      {0, true, 2, 3000, 0, 0, 0, 1},
      {100, true, -3, 3000, 30, 0, -30, 1},  // a negative change: no fewer than none
      {1, true, 2, 600, 600, 999, 600, 1},   // 1200 shown as 999
      {1, false, 0, 999, 999, 999, 0, 0},
      {1, false, 0, 998, 998, 998, 0, 0},
  };
  for (const Case& c : cases) {
    TrialResultRules rules = Rules();
    rules.medal_divisor = c.divisor;
    rules.financing = c.financing;
    rules.financing_change = c.change;
    const TrialResultRating rating = Rate(Record({{c.points, 1, 1}}), rules);
    EXPECT_EQ(rating.base_medals, c.base) << c.divisor << " " << c.change << " " << c.points;
    EXPECT_EQ(rating.medals, c.medals) << c.divisor << " " << c.change << " " << c.points;
    EXPECT_EQ(rating.bonus_medals, c.bonus) << c.divisor << " " << c.change << " " << c.points;
    EXPECT_EQ(rating.financing, c.flag);
  }
}

TEST(TrialResultRatingTest, HiddenRoutesListTheMarkedPhasesWithWhatWasFound) {
  TrialResultRules rules = Rules();
  rules.phases[1].hidden_route = 1;
  rules.phases[3].hidden_route = 2;
  rules.phases[4] = TrialResultRankRow{};  // a missing row: rank 2, no route
  rules.phases[4].hidden_route = 1;
  const TrialResultBlock record = Record({{2000, 1, 1}, {2000, 1, 1, 1}, {2000, 1, 1}, {2000, 1, 1}, {2000, 1, 1}});
  const TrialResultRating live = Rate(record, rules, false, uint64_t{1} << 3);
  EXPECT_EQ(live.entries[4].rank, 2);
  EXPECT_EQ(live.entries[1].hidden_route, 1);
  EXPECT_EQ(live.routes_taken, uint64_t{1} << 1);
  ASSERT_EQ(live.route_count, 2);
  EXPECT_EQ(live.routes[0].phase, 2);
  EXPECT_EQ(live.routes[0].found, 1);  // taken now
  EXPECT_EQ(live.routes[1].phase, 4);
  EXPECT_EQ(live.routes[1].found, 1);  // found before

  const TrialResultRating saved = Rate(record, rules, true, 0);
  EXPECT_EQ(saved.entries[1].hidden_route, 0);  // the saved view copies no route flag
  EXPECT_EQ(saved.routes_taken, 0u);
  ASSERT_EQ(saved.route_count, 2);
  EXPECT_EQ(saved.routes[0].found, 0);

  for (TrialResultRankRow& row : rules.phases) row.hidden_route = 1;
  const TrialResultRating many = Rate(record, rules, false, 0);
  EXPECT_EQ(many.route_count, 8);  // the first eight (logged)
  EXPECT_EQ(many.routes[7].phase, 9);

  rules.has_rank_table = false;  // a save number outside 1-6
  const TrialResultRating unranked = Rate(record, rules, false, 0);
  EXPECT_EQ(unranked.route_count, 0);
  EXPECT_EQ(unranked.entries[0].rank, 2);
  EXPECT_EQ(unranked.total_rank, 2);
}

TEST(TrialResultRatingTest, TheSavedViewTakesMedalsAndFinancingFromTheRecord) {
  TrialResultBlock record = Record({{3000, 1, 1}});
  record.medals = 1234;
  record.bonus_flag = 1;
  TrialResultRules rules = Rules();
  rules.financing = false;
  const TrialResultRating rating = Rate(record, rules, true);
  EXPECT_EQ(rating.total, 3000);
  EXPECT_EQ(rating.medals, 999);
  EXPECT_EQ(rating.financing, 1);
  record.medals = -4;
  EXPECT_EQ(Rate(record, rules, true).medals, 0);
}

TEST(TrialResultRatingTest, TheBestIsReplacedByAnEqualOrHigherTotalOnly) {
  struct Case {
    int32_t points, best_total;
    bool replaced;
  };
  const Case cases[] = {{3000, 2999, true}, {3000, 3000, true}, {3000, 3001, false}};
  for (const Case& c : cases) {
    TrialResultBlock running = Record({{c.points, 1, 1}});
    TrialResultBlock best = Record({{1, 1, 1}, {1, 1, 1}});
    best.total_points = c.best_total;
    TrialResultRules rules = Rules();
    rules.financing = true;
    rules.financing_change = 2;
    ApplyTrialResult(Rate(running, rules), &running, &best);
    EXPECT_EQ(running.total_points, 3000);
    EXPECT_EQ(running.medals, 60);
    EXPECT_EQ(running.bonus_flag, 1);
    EXPECT_EQ(std::memcmp(&best, &running, sizeof(best)) == 0, c.replaced) << c.best_total;
  }
}

}  // namespace
