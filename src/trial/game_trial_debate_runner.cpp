#include "trial/game_trial_debate_runner.h"

#include <algorithm>
#include <new>

#include <cstdio>

#include "kernel/log.h"
#include "trial/trial_controller.h"
#include "trial/trial_report.h"

namespace {

constexpr int32_t kTexts = debate_layout::kTextRecords;
constexpr int32_t kStatements = TrialDebateArea::kMaxStatements;
// The controller's states in which a nonstop-runner debate is open.
bool IsNonstopState(int32_t state) { return (state >= 19 && state <= 24) || (state >= 32 && state <= 42); }

// A line the log shows and scripted input can wait on.
void Report(const char* format, int32_t a, int32_t b) {
  char line[80];
  std::snprintf(line, sizeof line, format, a, b);
  ReportTrialLine(line);
}

}  // namespace

// What one lane's statements fly with; the board keeps pointers to them
// while a statement lives, so they stay until the next Start.
struct GameTrialDebateRunner::Lane {
  NonstopStatementData data[kStatements];
  DebateStatementRecord records[kStatements];
  int32_t text_index[kStatements] = {};
  DebateStatementText texts[kTexts];
};

GameTrialDebateRunner::GameTrialDebateRunner(TrialController& trial, const NonstopDebateLinks& links)
    : trial_(trial), host_(links.host), nonstop_(links), lanes_(new (std::nothrow) Lane[kLanes]) {}

GameTrialDebateRunner::~GameTrialDebateRunner() { nonstop_.ReleaseIfActive(); }

const TrialDebateArea& GameTrialDebateRunner::_Area(int32_t lane) const {
  return mode_ == NonstopDebate::kMassPanic ? trial_.PanicLane(lane) : trial_.NonstopArea();
}

void GameTrialDebateRunner::_BuildLane(int32_t lane, const TrialDebateArea& area) {
  Lane& l = lanes_[lane];
  for (int32_t i = 0; i < area.count && i < kStatements; ++i) {
    const TrialStatementData& s = area.statements[i];
    NonstopStatementData& d = l.data[i];
    d = NonstopStatementData{};
    d.number = static_cast<int16_t>(i);
    d.displayLength = static_cast<uint16_t>(std::max(0.0f, s.duration));
    d.bullets[0] = static_cast<int16_t>(s.answer_bullet);
    d.view = mode_ == NonstopDebate::kMassPanic ? lane : 0;
    d.speaker = s.speaker;
    // A panic lane's view films its speaker with the statement's pattern;
    // the one-view debates leave the camera to the story.
    if (mode_ == NonstopDebate::kMassPanic) d.cameraPattern = s.lane_camera;
    DebateStatementRecord& r = l.records[i];
    r = DebateStatementRecord{};
    r.lifetime = static_cast<int32_t>(std::max(1.0f, s.duration));
    r.anime.total_duration = r.lifetime;
    r.statement_id = i;
    r.speaker_id = s.speaker;
    // A one-view debate's lines go on the screen's layer, which draws whether
    // or not view 0 has a target of its own; the panic's lanes draw in their views.
    r.camera = mode_ == NonstopDebate::kMassPanic ? lane : -1;
    r.weak_spot = s.answer_bullet >= 0 ? 0 : -1;
    l.text_index[i] = s.text_index;
  }
}

void GameTrialDebateRunner::Start(int32_t runner, int32_t mode) {
  if (runner != kNonstop || lanes_ == nullptr) return;
  nonstop_.ReleaseIfActive();
  mode_ = mode >= NonstopDebate::kNonstop && mode <= NonstopDebate::kKokovekto ? mode : NonstopDebate::kNonstop;
  const int32_t lanes = mode_ == NonstopDebate::kMassPanic ? kLanes : 1;
  for (int32_t lane = 0; lane < lanes; ++lane) _BuildLane(lane, _Area(lane));
  const TrialDebateArea& first = _Area(0);
  nonstop_data_ = NonstopDebateData{};
  nonstop_data_.timeLimit = static_cast<uint16_t>(std::clamp(first.time_limit, 0, 65535));
  nonstop_data_.statementCount = static_cast<int8_t>(std::min(first.count, 127));
  nonstop_data_.introTarget = static_cast<uint16_t>(std::max(first.count > 0 ? first.statements[0].speaker : 0, 0));
  panic_data_ = MassPanicData{};
  panic_data_.timeLimit = nonstop_data_.timeLimit;
  for (int32_t lane = 0; lane < kLanes; ++lane) {
    panic_data_.lanes[lane].statementCount = static_cast<uint8_t>(std::min(trial_.PanicLane(lane).count, 255));
  }
  const int32_t phase = std::min(trial_.GetClearedPhases(), 49);
  running_ = nonstop_.Start(mode_, &nonstop_data_, &panic_data_, phase);
  KtLog(KtLogLevel::kDebug, "trial runner: %s debate started, %d statements, %d frames",
        mode_ == NonstopDebate::kMassPanic ? "panic" : mode_ == NonstopDebate::kKokovekto ? "kokovekto" : "nonstop",
        first.count, first.time_limit);
}

void GameTrialDebateRunner::Update() {
  if (!running_) return;
  // The controller left the debate (closed it, or a story restore reset it).
  if (!IsNonstopState(trial_.phase)) {
    End(kNonstop);
    return;
  }
  nonstop_.Update();
}

bool GameTrialDebateRunner::IsReady(int32_t runner) {
  return runner == kNonstop && _Running() && nonstop_.state != NonstopDebate::kIntro &&
         nonstop_.state != NonstopDebate::kPanicIntro;
}

int32_t GameTrialDebateRunner::Result(int32_t runner) {
  // The debate's end sequences let their parts go before the result is read.
  return runner == kNonstop && running_ ? nonstop_.GetResult() : 0;
}

bool GameTrialDebateRunner::IsRunning(int32_t runner) {
  return runner == kNonstop && _Running() && nonstop_.accepting != 0;
}

void GameTrialDebateRunner::End(int32_t runner) {
  if (runner != kNonstop) return;
  nonstop_.ReleaseIfActive();
  nonstop_.state = NonstopDebate::kIdle;
  running_ = false;
}

TrialRunnerRecord GameTrialDebateRunner::GetRecord(int32_t runner) {
  if (runner != kNonstop) return {};
  const NonstopDebate::HitInfo& hit = nonstop_.GetHitInfo();
  // A lie's refutation branches apart from the truth's (the controller adds 20000).
  return {hit.view, nonstop_.lieActive != 0 ? 1 : 0, hit.bulletId};
}

float GameTrialDebateRunner::GetSpeed(int32_t runner) {
  return runner == kNonstop && _Running() ? nonstop_.speed.factor : 1.0f;
}

void GameTrialDebateRunner::Present(int32_t lane, int32_t statement, int32_t /*position*/) {
  if (!_Running() || lane < 0 || lane >= kLanes || statement < 0 || statement >= kStatements) return;
  Lane& l = lanes_[lane];
  const int32_t text = l.text_index[statement];
  // Kinds 0 and 3 share one statement table; each panic lane reads its own
  // set, which the story's text command of that lane filled.
  const bool panic = mode_ == NonstopDebate::kMassPanic;
  const TrialStatementTable* table = trial_.GetStatementTable(panic ? 1 : 0, panic ? lane : 0);
  if (table == nullptr || text < 0 || text >= kTexts || text >= table->count) {
    KtLog(KtLogLevel::kWarning, "trial runner: statement %d of lane %d names text %d, which the story lacks; shown empty",
          statement, lane, text);
    const int32_t slot = text >= 0 && text < kTexts ? text : 0;
    l.texts[slot] = DebateStatementText{};
    nonstop_.StartStatement(&l.texts[slot], &l.records[statement], &l.data[statement]);
    return;
  }
  MakeDebateStatementText(table->statements[text], 0, &l.texts[text]);
  if (nonstop_.StartStatement(&l.texts[text], &l.records[statement], &l.data[statement]) != 0)
    Report("trial runner: lane %d statement %d flies", lane, statement);
}

void GameTrialDebateRunner::CutTo(int32_t lane, int32_t statement) {
  if (!_Running() || lane < 0 || lane >= kLanes || statement < 0 || statement >= kStatements) return;
  nonstop_.SetCurrentStatement(&lanes_[lane].data[statement]);
}

bool GameTrialDebateRunner::TakeBreakSignal() { return _Running() && nonstop_.TakeShoutBroken() != 0; }

int32_t GameTrialDebateRunner::GetAimLane() {
  if (!_Running() || mode_ != NonstopDebate::kMassPanic) return -1;
  const SaibanAimCursor* cursor = nonstop_.GetCursor();
  if (cursor == nullptr) return -1;
  // The lane whose view is under the cursor (one on the left, two on the
  // right, as the split views place them); none on a divider.
  const float point[2] = {cursor->shownX, cursor->shownY};
  const int32_t lane = host_.GetViewAt(point);
  return lane >= 0 && lane < kLanes ? lane : -1;
}

int32_t GameTrialDebateRunner::GetFocusLane() { return GetAimLane(); }
