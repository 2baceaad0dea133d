#include "trial/game_scrum_runner.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "kernel/log.h"
#include "trial/debate_statement_record.h"
#include "trial/trial_controller.h"
#include "trial/trial_report.h"

namespace {

constexpr int32_t kTexts = debate_layout::kTextRecords;
constexpr int32_t kStatements = debate_layout::kMaxScrumStatements;
constexpr int32_t kScrumKind = 4;
// The climax until the area holds the file's push stages: a round of three
// right presses within five seconds, prompts of one or two presses shown
// one to two seconds, the four face buttons in turn.
constexpr int32_t kRoundPresses = 3, kRoundMisses = 2;
constexpr float kRoundFrames = 300.0f, kPromptShortest = 60.0f, kPromptLongest = 120.0f;

bool IsScrumState(int32_t state) { return state >= 43 && state <= 53; }

}  // namespace

// What the statements fly with; the board keeps pointers to them while a
// statement lives, so they stay until the next Start.
struct GameScrumRunner::Records {
  DebateScrumRecord sprites[kStatements];
  DebateStatementText texts[kTexts];
};

GameScrumRunner::GameScrumRunner(TrialController& trial, const PadInputManager& input, const ScrumDebateLinks& links)
    : trial_(trial), input_(input), scrum_(links), records_(new (std::nothrow) Records) {
  std::fill(std::begin(answers_), std::end(answers_), -1);
}

GameScrumRunner::~GameScrumRunner() { scrum_.ReleaseIfActive(); }

void GameScrumRunner::SetPairAnswer(int32_t pair, int32_t statement) {
  if (pair >= 0 && pair < kPairs) answers_[pair] = statement;
}

void GameScrumRunner::Start(int32_t runner, int32_t /*mode*/) {
  if (runner != kScrum || records_ == nullptr) return;
  scrum_.ReleaseIfActive();
  const TrialDebateArea& area = trial_.ScrumArea();
  data_ = ScrumDebateData{};
  data_.timeLimit = std::max(area.time_limit, 0);
  for (int32_t i = 0; i < ScrumDebateData::kRounds; ++i) {
    data_.rounds[i] = {kRoundPresses, kRoundMisses, kRoundFrames, -1, -1};
  }
  for (int32_t i = 0; i < ScrumDebateData::kPrompts; ++i) {
    data_.prompts[i] = {i % 4, 1, 2, kPromptShortest, kPromptLongest};
  }
  ResetPairs(kPairs);
  scrum_.Start(&data_, std::min(trial_.GetClearedPhases(), 49));
  KtLog(KtLogLevel::kDebug, "trial runner: scrum started, %d statements, %d frames", area.count, area.time_limit);
}

void GameScrumRunner::Update() {
  if (!_Active()) return;
  // The controller left the scrum (closed it, or a story restore reset it).
  if (!IsScrumState(trial_.phase)) {
    End(kScrum);
    return;
  }
  scrum_.Update(ReadScrumDebateInput(&input_));
}

bool GameScrumRunner::IsReady(int32_t runner) { return runner == kScrum && scrum_.IsReady() != 0; }

int32_t GameScrumRunner::Result(int32_t runner) {
  if (runner != kScrum) return 0;
  const int32_t result = scrum_.GetResult();
  // The climax's results are read apart; a failure has ended the story.
  return result == ScrumDebate::kResultStatementDone || result == ScrumDebate::kResultTimeUp ||
                 result == ScrumDebate::kResultVoiceGone
             ? result
             : 0;
}

bool GameScrumRunner::IsRunning(int32_t runner) {
  return runner == kScrum && scrum_.active != 0 && scrum_.accepting != 0;
}

void GameScrumRunner::End(int32_t runner) {
  if (runner != kScrum) return;
  scrum_.ReleaseIfActive();
  scrum_.state = ScrumDebate::kIdle;
}

float GameScrumRunner::GetSpeed(int32_t runner) {
  return runner == kScrum && scrum_.active != 0 ? scrum_.speed.factor : 1.0f;
}

void GameScrumRunner::Present(int32_t side, int32_t statement, int32_t /*position*/) {
  const TrialDebateArea& area = trial_.ScrumArea();
  if (records_ == nullptr || scrum_.active == 0 || statement < 0 || statement >= area.count ||
      statement >= kStatements)
    return;
  Records& r = *records_;
  const TrialStatementData& s = area.statements[statement];
  const int32_t length = static_cast<int32_t>(std::max(1.0f, s.duration));
  DebateScrumRecord& sprite = r.sprites[statement];
  sprite = DebateScrumRecord{};
  sprite.lifetime = length;
  sprite.anime.total_duration = length;
  sprite.side = side;
  sprite.statement_id = statement;
  sprite.speaker_id = s.speaker;
  const int32_t text = s.text_index;
  const int32_t slot = text >= 0 && text < kTexts ? text : 0;
  const TrialStatementTable* table = trial_.GetStatementTable(kScrumKind, 0);
  if (table == nullptr || text < 0 || text >= kTexts || text >= table->count) {
    KtLog(KtLogLevel::kWarning, "trial runner: scrum statement %d names text %d, which the story lacks; shown empty",
          statement, text);
    r.texts[slot] = DebateStatementText{};
  } else {
    MakeDebateStatementText(table->statements[text], 0, &r.texts[slot]);
  }
  ScrumDebateStatement next;
  next.number = statement;
  next.length = length;
  next.text = &r.texts[slot];
  next.record = &sprite;
  if (scrum_.StartStatement(next, 0) != 0) {
    char line[64];
    std::snprintf(line, sizeof line, "trial runner: scrum side %d statement %d flies", side, statement);
    ReportTrialLine(line);
  }
}

void GameScrumRunner::StartOpening() { scrum_.StartOpening(); }

bool GameScrumRunner::IsOpeningDone() { return scrum_.IsOpeningDone() != 0; }

void GameScrumRunner::Run(int32_t command) {
  // The debate's clock runs while an exchange does.
  scrum_.timerRunning = 1;
  scrum_.Resume(command);
}

float GameScrumRunner::GetRemainingTime() { return scrum_.active != 0 ? scrum_.speed.timeLeft : 0.0f; }

void GameScrumRunner::EndExchange() {
  scrum_.timerRunning = 0;
  scrum_.EndPlay();
}

void GameScrumRunner::StartClimax() { scrum_.StartClimax(); }

int32_t GameScrumRunner::GetClimaxResult() {
  const int32_t result = scrum_.GetResult();
  return result == ScrumDebate::kResultWon || result == ScrumDebate::kResultLost ? result : 0;
}

int32_t GameScrumRunner::GetPairAnswer(int32_t pair) { return pair >= 0 && pair < kPairs ? answers_[pair] : -1; }

void GameScrumRunner::ResetPairs(int32_t pairs) {
  for (int32_t i = 0; i < pairs && i < kPairs; ++i) answers_[i] = -1;
}
