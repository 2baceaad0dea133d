#pragma once
// A line of the trial's progress that the log shows at info level and
// scripted input can wait on ("trial runner: lane 0 statement 2 flies").
void ReportTrialLine(const char* line);
