#include "trial/trial_report.h"

#include "kernel/log.h"
#include "media/media_install.h"
#include "platform/input_device.h"

void ReportTrialLine(const char* line) {
  KtLog(KtLogLevel::kInfo, "%s", line);
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report(line);
}
