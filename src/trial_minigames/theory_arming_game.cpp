#include "trial_minigames/theory_arming_game.h"

#include <cstdio>

#include "kernel/log.h"

namespace {

constexpr int32_t kStageSize = 64;
constexpr int32_t kClosingFrames = 3;

char g_stage[kStageSize] = {};
int32_t g_result = 0;
char g_error[192] = {};

}  // namespace

void SetTheoryArmingStage(const char* label) {
  std::snprintf(g_stage, sizeof(g_stage), "%s", label != nullptr ? label : "");
}

int32_t GetTheoryArmingResult() { return g_result; }
const char* GetTheoryArmingError() { return g_error; }

void RunTheoryArming(TheoryArmingHost& host) {
  g_result = -1;
  g_error[0] = '\0';
  int32_t step = TheoryArmingGame::kRunning;
  {
    TheoryArmingGame game(host);
    game.Start(g_stage);
    while (step == TheoryArmingGame::kRunning) {
      if (host.IsQuitting()) {
        step = TheoryArmingGame::kLost;
        break;
      }
      host.WaitNextFrame();
      step = game.Step();
    }
    std::snprintf(g_error, sizeof(g_error), "%s", game.GetError());
  }
  g_result = step == TheoryArmingGame::kCleared ? 0 : 1;
  for (int32_t i = 0; i < kClosingFrames; ++i) host.WaitNextFrame();
}

void TheoryArmingGame::Start(const char* stage) {
  stage_ = stage != nullptr ? stage : "";
  param_.StartLoad();
  started_ = true;
}

int32_t TheoryArmingGame::Step() {
  if (!started_) return kRunning;
  param_.Update();
  if (param_.HasFailed()) return kLost;
  if (!param_.IsReady()) return kRunning;
  if (!param_.LoadStageCharts(stage_)) return kLost;
  KtLog(KtLogLevel::kInfo,
        "theory arming: stage %s loaded (%d levels; charts %s %s %s %s); the battle is not in this build, it ends as "
        "a skip",
        stage_, TheoryStageTable::GetLevelCount(param_.GetStageRow()), param_.GetChartName(0),
        param_.GetChartName(1), param_.GetChartName(2), param_.GetChartName(3));
  param_.Unload();
  return kCleared;
}
