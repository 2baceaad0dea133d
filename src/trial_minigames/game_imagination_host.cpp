#include "trial_minigames/game_imagination_host.h"

#include "media/pad_input_manager.h"
#include "trial/trial_report.h"

bool GameImaginationHost::IsDigTrigger() { return GetPad().IsDecideButtonTrigger() != 0; }
bool GameImaginationHost::IsCancelTrigger() { return GetPad().IsCancelButtonTrigger() != 0; }
bool GameImaginationHost::IsSubmitTrigger() { return GetPad().IsButtonYTrigger() != 0; }
void GameImaginationHost::Report(const char* line) { ReportTrialLine(line); }
