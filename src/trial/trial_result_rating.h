#pragma once
// The rating of a finished class trial: each phase record's score and rank,
// the total with the gaffe and retry penalties, the medals (raised by the
// "FINANCING" skill) and the chapter's hidden routes. RateTrialResult is pure:
// it reads the record and the rules it is given (LoadTrialResultRules builds
// them from the resident tables), so the result screen and its tests share it.
// ApplyTrialResult writes what the live view keeps into the trial records.
//
// Values read from a save are not trusted: scores and totals are summed in
// 64 bits and clamped to what the record and the screen hold.
#include <cstdint>

struct TrialResultBlock;

// One row of a chapter's rank table.
struct TrialResultRankRow {
  bool present = false;       // a missing row ranks 2 and has no hidden route
  uint32_t excellent = 0;     // at least this: rank 0
  uint32_t good = 0;          // at least this: rank 1
  uint32_t hidden_route = 0;  // not 0: the phase has a hidden route
};

struct TrialResultRules {
  static constexpr int32_t kPhaseCount = 50;
  uint32_t medal_divisor = 0;             // 0: no medals
  float factors[3] = {1.0f, 1.0f, 1.0f};  // by difficulty 0, 1, 2 and above
  int64_t gaffe_points = 0;               // lost per gaffe
  int64_t retry_points = 0;               // lost per retry
  bool has_rank_table = false;            // the chapter's save number is 1-6
  TrialResultRankRow phases[kPhaseCount];
  TrialResultRankRow total;
  bool financing = false;        // the skill is equipped
  int32_t financing_change = 0;  // its change value
};

struct TrialResultEntry {
  int32_t kind = -1;
  int32_t points = 0;
  int32_t time = 0;  // frames left
  int32_t first_difficulty = 0;
  int32_t second_difficulty = 0;
  int32_t rank = 2;
  int32_t score = 0;
  int32_t hidden_route = 0;
};

struct TrialResultRoute {
  int32_t phase = 0;  // 1-based
  int32_t found = 0;
};

struct TrialResultRating {
  static constexpr int32_t kMaxRoutes = 8;
  static constexpr int32_t kMaxPenalty = 9999;
  static constexpr int32_t kMaxMedals = 999;
  int32_t phase_count = 1;  // 1-50
  TrialResultEntry entries[TrialResultRules::kPhaseCount];
  int32_t total = 0;
  int32_t total_rank = 2;
  int32_t gaffe_penalty = 0;
  int32_t retry_penalty = 0;
  int32_t medals = 0;
  int32_t base_medals = 0;
  int32_t bonus_medals = 0;
  int32_t financing = 0;
  int32_t route_count = 0;
  TrialResultRoute routes[kMaxRoutes];
  uint64_t routes_taken = 0;  // live view: bit i for each phase whose hidden route was taken
};

// The rules of the chapter (its ChapterTable label) from the resident
// tables: "Result.dat" row "result_base", the chapter's rank table and the
// "FINANCING" skill. What is missing is logged and left at its default.
TrialResultRules LoadTrialResultRules(const char* chapter);

// 0 (rank 0), 1 or 2 for a score against a row; a missing row ranks 2.
int32_t RankTrialScore(const TrialResultRankRow& row, uint32_t score);

// Rates `record` by `rules`. The saved view takes the medals and the
// financing flag from the record and no hidden route from it; `found_routes`
// holds the chapter's hidden-route bits already found (bit i: phase i + 1).
void RateTrialResult(const TrialResultBlock& record, const TrialResultRules& rules, bool saved_view,
                     uint64_t found_routes, TrialResultRating* out);

// The live view's writes to the records: the running record's total, medals
// and financing flag, then the running record copied over the chapter's best
// when its total is at least the saved one (equal totals: the newer wins).
// The medals and hidden routes of the save are the caller's.
void ApplyTrialResult(const TrialResultRating& rating, TrialResultBlock* running, TrialResultBlock* best);
