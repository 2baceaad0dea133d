// What the story's trial modes hand the trial controller: the phase's
// parameter word, the debate data requests, the scrum and climax texts, the
// costume overlay and the statement tables the debate parser fills.
#include <cstdio>
#include <new>

#include "kernel/log.h"
#include "trial/trial_controller.h"

namespace {

// The file prefix of a debate kind; null for a kind without debate data.
const char* DebatePrefix(int32_t kind) {
  static constexpr const char* kPrefixes[TrialController::kDebateKinds] = {
      "nonstop_", "panic_", "hanron_", "kokovekto_", "scrum_", nullptr, "nico_"};
  return kind >= 0 && kind < TrialController::kDebateKinds ? kPrefixes[kind] : nullptr;
}

// Table places: 0 kinds 0 and 3, 1-8 the sets of kind 1, then kinds 2, 4, 6.
constexpr int32_t kTablePlaces = 1 + TrialController::kDebateSets + 3;

}  // namespace

void TrialController::SetName(const char* word) {
  std::snprintf(name_, sizeof(name_), "%s", word != nullptr ? word : "");
}

int32_t TrialController::_LoadDebateStandIn(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t flag) {
  const char* prefix = DebatePrefix(kind);
  // The chapter and number make the file's name; values outside 0-99 name none.
  if (prefix == nullptr || a < 0 || a > 99 || b < 0 || b > 99) {
    KtLog(KtLogLevel::kWarning, "trial: no debate data of kind %d for (%d, %d, %d)", kind, a, b, c);
    return kDebateLoadFailed;
  }
  const bool same = debate_load_.kind == kind && debate_load_.values[0] == a && debate_load_.values[1] == b &&
                    debate_load_.values[2] == c && debate_load_.flag == flag;
  // Asked again for the data in hand: it has loaded.
  if (same) {
    debate_load_.loaded = 1;
    return 1;
  }
  debate_load_ = DebateLoad{};
  debate_load_.kind = kind;
  debate_load_.values[0] = a;
  debate_load_.values[1] = b;
  debate_load_.values[2] = c;
  debate_load_.flag = flag;
  std::snprintf(debate_load_.file, sizeof(debate_load_.file), "%s%02d_%02d.dat", prefix, a, b);
  return 0;
}

TrialStatementTable* TrialController::GetStatementTable(int32_t kind, int32_t set) {
  int32_t place = -1;
  if (kind == 0 || kind == 3) place = 0;
  if (kind == 1 && set >= 0 && set < kDebateSets) place = 1 + set;
  if (kind == 2) place = 1 + kDebateSets;
  if (kind == 4) place = 2 + kDebateSets;
  if (kind == 6) place = 3 + kDebateSets;
  if (place < 0) return nullptr;
  if (statement_tables_ == nullptr) {
    statement_tables_.reset(new (std::nothrow) TrialStatementTable[kTablePlaces]);
    if (statement_tables_ == nullptr) {
      KtLog(KtLogLevel::kError, "trial: no memory for the debate statement tables");
      return nullptr;
    }
  }
  return &statement_tables_[place];
}

TrialDebateEntries* TrialController::GetDebateEntries(int32_t kind) {
  return kind >= 0 && kind < kDebateKinds ? &debate_entries_[kind] : nullptr;
}
