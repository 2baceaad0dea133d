#include "adventure/adv_report.h"

#include "kernel/log.h"
#include "media/media_install.h"
#include "platform/input_device.h"

void AdvReport(const char* event) {
  KtLog(KtLogLevel::kInfo, "%s", event);
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->Report(event);
}
