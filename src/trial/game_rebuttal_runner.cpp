#include "trial/game_rebuttal_runner.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "kernel/log.h"
#include "trial/trial_controller.h"
#include "trial/trial_report.h"

namespace {

constexpr int32_t kTexts = debate_layout::kTextRecords;
constexpr int32_t kStatements = TrialDebateArea::kMaxStatements;
constexpr int32_t kRebuttalKind = 2;
// A section entry's value 0 leaves the round's default.
constexpr int16_t kGaugeStart = 50, kGaugeThreshold = 70;
// The opponent speaks in view 1, the player's side is view 0.
constexpr int32_t kOpponentView = 1;

bool IsRebuttalState(int32_t state) { return state >= 25 && state <= 31; }

int16_t Short(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

}  // namespace

// What the statements fly with; the board and the showdown keep pointers to
// them while a statement lives, so they stay until the next Start.
struct GameRebuttalRunner::Records {
  RebuttalStatementData data[kStatements];
  DebateStatementRecord sprites[kStatements];
  DebateStatementText texts[kTexts];
  RebuttalRoundData rounds[kStatements];
  RebuttalRoundData whole;  // a list without sections plays as one round
};

GameRebuttalRunner::GameRebuttalRunner(TrialController& trial, const RebuttalShowdownParts& parts)
    : trial_(trial), showdown_(parts), records_(new (std::nothrow) Records) {}

GameRebuttalRunner::~GameRebuttalRunner() { showdown_.ReleaseIfActive(); }

const RebuttalRoundData& GameRebuttalRunner::Round(int32_t section) const {
  static const RebuttalRoundData kNone;
  if (records_ == nullptr) return kNone;
  const TrialDebateArea& area = trial_.RebuttalArea();
  return section >= 0 && section < area.section_count ? records_->rounds[section] : records_->whole;
}

int32_t GameRebuttalRunner::_SectionOf(int32_t statement) const {
  const TrialDebateArea& area = trial_.RebuttalArea();
  for (int32_t s = 0; s < area.section_count; ++s) {
    if (statement >= area.sections[s].first && statement <= area.sections[s].Last()) return s;
  }
  return -1;
}

void GameRebuttalRunner::Start(int32_t runner, int32_t /*mode*/) {
  if (runner != kRebuttal || records_ == nullptr) return;
  showdown_.ReleaseIfActive();
  const TrialDebateArea& area = trial_.RebuttalArea();
  Records& r = *records_;
  const int32_t count = std::clamp(area.count, 0, kStatements);
  for (int32_t i = 0; i < count; ++i) {
    const TrialStatementData& s = area.statements[i];
    const int32_t length = static_cast<int32_t>(std::max(1.0f, s.duration));
    RebuttalStatementData& d = r.data[i];
    d = RebuttalStatementData{};
    d.number = Short(i);
    d.display_length = static_cast<uint16_t>(std::clamp(length, 0, 65535));
    d.expected[0] = Short(s.answer_bullet);
    d.gauge_push = Short(s.gauge_push);
    d.view = kOpponentView;
    d.speaker = s.speaker;
    d.second_chara = s.second_character;
    DebateStatementRecord& sprite = r.sprites[i];
    sprite = DebateStatementRecord{};
    sprite.lifetime = length;
    sprite.anime.total_duration = length;
    sprite.statement_id = i;
    sprite.speaker_id = s.speaker;
    sprite.weak_spot = s.answer_bullet >= 0 ? 0 : -1;
    sprite.end_value = s.end_push;
  }
  for (int32_t k = 0; k < area.section_count && k < kStatements; ++k) {
    const TrialSection& section = area.sections[k];
    RebuttalRoundData& round = r.rounds[k];
    round = RebuttalRoundData{};
    round.first = static_cast<uint8_t>(std::clamp(section.first, 0, 255));
    round.gauge_start = section.values[0] != 0 ? Short(section.values[0]) : kGaugeStart;
    round.gauge_threshold = section.values[1] != 0 ? Short(section.values[1]) : kGaugeThreshold;
    round.last_statement = Short(section.Last());
    round.lock_presses = Short(section.values[2]);
    round.lock_on_win = static_cast<uint8_t>(section.values[3] != 0 ? 1 : 0);
    round.lock_frames = Short(static_cast<int32_t>(section.time));
  }
  r.whole = RebuttalRoundData{};
  r.whole.last_statement = Short(count - 1);
  data_ = RebuttalData{};
  data_.time_limit = static_cast<uint16_t>(std::clamp(area.time_limit, 0, 65535));
  // The intro looks at the player (character 0) and at the opponent who speaks first.
  data_.intro_chara[1] = Short(count > 0 ? std::max(area.statements[0].speaker, 0) : 0);
  showdown_.Start(0, &data_);
  running_ = true;
  KtLog(KtLogLevel::kDebug, "trial runner: rebuttal started, %d statements in %d sections, %d frames", count,
        area.section_count, area.time_limit);
}

void GameRebuttalRunner::Update() {
  if (!running_) return;
  // The controller left the showdown (closed it, or a story restore reset it).
  if (!IsRebuttalState(trial_.phase)) {
    End(kRebuttal);
    return;
  }
  showdown_.Update();
}

bool GameRebuttalRunner::IsReady(int32_t runner) {
  return runner == kRebuttal && _Running() && showdown_.IsReady() != 0;
}

int32_t GameRebuttalRunner::Result(int32_t runner) {
  // A failed load has ended the story with its error line: nothing for the phases.
  if (runner != kRebuttal || !running_) return 0;
  const int32_t result = showdown_.GetResult();
  return result > 0 ? result : 0;
}

bool GameRebuttalRunner::IsRunning(int32_t runner) {
  return runner == kRebuttal && _Running() && showdown_.accepting != 0;
}

void GameRebuttalRunner::End(int32_t runner) {
  if (runner != kRebuttal) return;
  showdown_.ReleaseIfActive();
  showdown_.state = RebuttalShowdown::kIdle;
  running_ = false;
}

TrialRunnerRecord GameRebuttalRunner::GetRecord(int32_t runner) {
  if (runner != kRebuttal) return {};
  const RebuttalShowdown::HitRecord& hit = showdown_.GetHitInfo();
  return {0, 0, hit.bladeId};
}

float GameRebuttalRunner::GetSpeed(int32_t runner) {
  return runner == kRebuttal && _Running() ? showdown_.speed.factor : 1.0f;
}

void GameRebuttalRunner::Present(int32_t /*lane*/, int32_t statement, int32_t /*position*/) {
  const TrialDebateArea& area = trial_.RebuttalArea();
  if (!_Running() || statement < 0 || statement >= area.count || statement >= kStatements) return;
  Records& r = *records_;
  // The round is set before its first statement; a repeated round sets it again.
  showdown_.SetRoundData(&Round(_SectionOf(statement)));
  const int32_t text = area.statements[statement].text_index;
  const TrialStatementTable* table = trial_.GetStatementTable(kRebuttalKind, 0);
  const int32_t slot = text >= 0 && text < kTexts ? text : 0;
  if (table == nullptr || text < 0 || text >= kTexts || text >= table->count) {
    KtLog(KtLogLevel::kWarning, "trial runner: rebuttal statement %d names text %d, which the story lacks; shown empty",
          statement, text);
    r.texts[slot] = DebateStatementText{};
  } else {
    MakeDebateStatementText(table->statements[text], 0, &r.texts[slot]);
  }
  if (showdown_.StartStatement(&r.texts[slot], &r.sprites[statement], &r.data[statement]) != 0) {
    char line[64];
    std::snprintf(line, sizeof line, "trial runner: rebuttal statement %d flies", statement);
    ReportTrialLine(line);
  }
}

void GameRebuttalRunner::CutTo(int32_t /*lane*/, int32_t statement) {
  if (!_Running() || statement < 0 || statement >= trial_.RebuttalArea().count || statement >= kStatements) return;
  showdown_.SetRoundData(&Round(_SectionOf(statement)));
  showdown_.SetCurrentStatement(&records_->data[statement]);
}

void GameRebuttalRunner::Advance(int32_t command) {
  if (_Running()) showdown_.StartOutcome(command);
}

bool GameRebuttalRunner::IsAdvanceDone() { return !_Running() || showdown_.IsOutcomeDone() != 0; }
