#include "shell/logic_frame_services.h"

namespace {

bool _ValidStep(LogicFrameStep step) {
  const int32_t index = static_cast<int32_t>(step);
  return index >= 0 && index < LogicFrameServices::kStepCount;
}

}  // namespace

LogicFrameServices& LogicFrameServices::Instance() {
  static LogicFrameServices services;
  return services;
}

void LogicFrameServices::Install(LogicFrameStep step, LogicFrameService* service) {
  if (!_ValidStep(step)) return;
  services_[static_cast<size_t>(step)] = service;
}

LogicFrameService* LogicFrameServices::Installed(LogicFrameStep step) const {
  return _ValidStep(step) ? services_[static_cast<size_t>(step)] : nullptr;
}

void LogicFrameServices::StepAll() {
  for (LogicFrameService* service : services_) {
    if (service) service->StepLogicFrame();
  }
}
