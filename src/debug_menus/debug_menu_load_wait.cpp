#include "debug_menus/debug_menu_load_wait.h"

#include <cstdio>

#include "kernel/log.h"

DebugMenuLoadWait::Status DebugMenuLoadWait::Poll(bool ready, bool failed, const char* what) {
  if (ready && !failed) return Status::kReady;
  if (!failed && !TimedOut()) return Status::kWaiting;
  char clause[kMessageSize];
  std::snprintf(clause, sizeof(clause), "%.60s %s", what, failed ? "could not be loaded" : "did not load in time");
  Fail(clause);
  return Status::kFailed;
}

DebugMenuLoadWait::Status DebugMenuLoadWait::PollModeResident(DebugModeResidentServices& resident) {
  const bool failed = resident.IsModeResidentFailed();
  const Status status = Poll(!failed && resident.IsModeResidentReady(), failed, "the mode resident set");
  if (status == Status::kReady) resident.UpdateModeResident();
  return status;
}

void DebugMenuLoadWait::Fail(const char* what) {
  std::snprintf(message_, sizeof(message_), "%.90s. Decide: go on without it. Cancel: back to %.20s.", what, back_);
  KtLog(KtLogLevel::kWarning, "%s: %s", menu_, what);
}

DebugMenuLoadWait::Choice DebugMenuLoadWait::Choose(const DebugMenuInput& input) {
  if (!failed()) return Choice::kNone;
  if (input.decide) {
    Clear();
    return Choice::kGoOn;
  }
  if (input.cancel) {
    Clear();
    return Choice::kBack;
  }
  return Choice::kNone;
}
