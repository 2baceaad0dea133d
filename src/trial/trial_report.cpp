#include "trial/trial_report.h"

#include "media/media_install.h"

void ReportTrialLine(const char* line) { KtMediaReport(line); }
