#include "trial/trial_result_rating.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "kernel/log.h"
#include "save/save_data.h"
#include "tables/chapter_tables.h"
#include "tables/trial_tables.h"

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t ClampToInt32(int64_t value, int64_t low) { return static_cast<int32_t>(std::clamp(value, low, kInt32Max)); }

float Factor(const TrialResultRules& rules, int32_t difficulty) {
  const float factor = rules.factors[difficulty == 0 ? 0 : difficulty == 1 ? 1 : 2];
  return std::isfinite(factor) ? factor : 0.0f;
}

// Points times both factors, truncated; a negative or overflowing product is
// clamped to what a score holds.
int32_t Score(const TrialResultRules& rules, const TrialPhaseRecord& phase) {
  const double product = static_cast<double>(phase.points) * Factor(rules, phase.first_difficulty) *
                         Factor(rules, phase.second_difficulty);
  if (!(product > 0.0)) return 0;
  return product >= static_cast<double>(kInt32Max) ? static_cast<int32_t>(kInt32Max) : static_cast<int32_t>(product);
}

int32_t Penalty(int64_t per_count, int32_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(per_count * count, 0, TrialResultRating::kMaxPenalty));
}

TrialResultRankRow ReadRankRow(const char* chapter, const char* label) {
  TrialResultRankRow out;
  const DataTableRow row = ResultRankTable::FindRow(chapter, label);
  if (!row.IsValid()) return out;
  out.present = true;
  out.excellent = ResultRankTable::GetExcellent(row);
  out.good = ResultRankTable::GetGood(row);
  out.hidden_route = ResultRankTable::GetHiddenRoute(row);
  return out;
}

}  // namespace

TrialResultRules LoadTrialResultRules(const char* chapter) {
  TrialResultRules rules;
  const DataTableRow base = ResultTable::FindRow("result_base");
  if (base.IsValid()) {
    rules.medal_divisor = ResultTable::GetMedalValue(base);
    for (int32_t d = 0; d < 3; ++d) rules.factors[d] = ResultTable::GetRankS(base, d);
    rules.gaffe_points = ResultTable::GetMisstatementPoints(base);
    rules.retry_points = ResultTable::GetRetryPoints(base);
  } else {
    KtLog(KtLogLevel::kWarning, "TrialResult: \"Result.dat\" has no row \"result_base\"; no penalties, no medals");
  }
  const DataTableRow row = ChapterTable::FindRow(chapter);
  const int32_t save_no = row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
  rules.has_rank_table = save_no >= 1 && save_no <= SaveImage::kChapterCount;
  if (rules.has_rank_table) {
    char label[32];
    for (int32_t i = 0; i < TrialResultRules::kPhaseCount; ++i) {
      std::snprintf(label, sizeof(label), "result_rank_phase%03d", i + 1);
      rules.phases[i] = ReadRankRow(chapter, label);
    }
    rules.total = ReadRankRow(chapter, "result_rank_total");
  } else {
    KtLog(KtLogLevel::kWarning, "TrialResult: chapter \"%s\" has save number %d, outside 1-6: no rank table",
          chapter != nullptr ? chapter : "", save_no);
  }
  rules.financing = SaveData::IsSkillEquipped("FINANCING") != 0;
  const DataTableRow skill = SkillTable::FindRow("FINANCING");
  rules.financing_change = skill.IsValid() ? SkillTable::GetDelta(skill) : 0;
  return rules;
}

int32_t RankTrialScore(const TrialResultRankRow& row, uint32_t score) {
  if (!row.present) return 2;
  if (score >= row.excellent) return 0;
  return score >= row.good ? 1 : 2;
}

void RateTrialResult(const TrialResultBlock& record, const TrialResultRules& rules, bool saved_view,
                     uint64_t found_routes, TrialResultRating* out) {
  *out = TrialResultRating{};
  int32_t count = 0;
  for (const TrialPhaseRecord& phase : record.phases) count += phase.kind != TrialPhaseRecord::kNoPhase ? 1 : 0;
  out->phase_count = std::max(count, 1);

  int64_t total = 0;
  for (int32_t i = 0; i < out->phase_count; ++i) {
    const TrialPhaseRecord& phase = record.phases[i];
    TrialResultEntry& entry = out->entries[i];
    entry.kind = phase.kind == TrialPhaseRecord::kNoPhase ? -1 : phase.kind;
    entry.points = phase.points;
    entry.time = phase.time_frames;
    entry.first_difficulty = phase.first_difficulty;
    entry.second_difficulty = phase.second_difficulty;
    entry.hidden_route = !saved_view && phase.route_flag != 0 ? 1 : 0;
    if (entry.hidden_route != 0) out->routes_taken |= uint64_t{1} << i;
    entry.score = entry.kind < 0 ? 0 : Score(rules, phase);
    const TrialResultRankRow none;
    entry.rank = RankTrialScore(rules.has_rank_table ? rules.phases[i] : none, static_cast<uint32_t>(entry.score));
    total += entry.score;
  }

  out->gaffe_penalty = Penalty(rules.gaffe_points, record.first_penalty);
  out->retry_penalty = Penalty(rules.retry_points, record.second_penalty);
  total -= out->gaffe_penalty + out->retry_penalty;
  out->total = total < 1 ? 0 : ClampToInt32(total, 0);
  const TrialResultRankRow none;
  out->total_rank = RankTrialScore(rules.has_rank_table ? rules.total : none, static_cast<uint32_t>(out->total));

  if (saved_view) {
    out->medals = std::clamp(record.medals, 0, TrialResultRating::kMaxMedals);
    out->base_medals = out->medals;
    out->financing = record.bonus_flag != 0 ? 1 : 0;
  } else {
    int64_t base = 0;
    if (rules.medal_divisor == 0) {
      KtLog(KtLogLevel::kWarning, "TrialResult: the medal divisor of \"result_base\" is 0; no medals");
    } else {
      base = out->total / rules.medal_divisor;
    }
    int64_t medals = base;
    if (rules.financing) {
      out->financing = 1;
      medals = std::max<int64_t>(base * rules.financing_change, 0);
    }
    const int64_t bonus = medals - base;
    out->base_medals = ClampToInt32(base, 0);
    out->bonus_medals = static_cast<int32_t>(std::clamp<int64_t>(bonus, -kInt32Max, kInt32Max));
    out->medals =
        medals > TrialResultRating::kMaxMedals - 1 ? TrialResultRating::kMaxMedals : static_cast<int32_t>(medals);
  }

  if (!rules.has_rank_table) return;
  const uint64_t found = found_routes | out->routes_taken;
  for (int32_t i = 0; i < TrialResultRules::kPhaseCount; ++i) {
    const TrialResultRankRow& row = rules.phases[i];
    if (!row.present || row.hidden_route == 0) continue;
    // A rank table marks at most eight; more would overrun the screen's rows.
    if (out->route_count == TrialResultRating::kMaxRoutes) {
      KtLog(KtLogLevel::kWarning, "TrialResult: more than %d phases with a hidden route; the first %d are shown",
            TrialResultRating::kMaxRoutes, TrialResultRating::kMaxRoutes);
      break;
    }
    out->routes[out->route_count++] = {i + 1, static_cast<int32_t>((found >> i) & 1u)};
  }
}

void ApplyTrialResult(const TrialResultRating& rating, TrialResultBlock* running, TrialResultBlock* best) {
  if (running == nullptr) return;
  running->total_points = rating.total;
  running->medals = rating.medals;
  running->bonus_flag = static_cast<uint8_t>(rating.financing);
  if (best != nullptr && running != best && running->total_points >= best->total_points) {
    std::memcpy(best, running, sizeof(*best));
  }
}
