#pragma once
// What the engine's log writes to standard error while `body` runs, with the
// log level raised to `level` for that time.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kernel/log.h"

namespace q7test {

template <typename Body>
std::string CaptureLog(KtLogLevel level, Body&& body) {
  const KtLogLevel saved = KtLogGetLevel();
  KtLogSetLevel(level);
  testing::internal::CaptureStderr();
  std::forward<Body>(body)();
  std::string log = testing::internal::GetCapturedStderr();
  KtLogSetLevel(saved);
  return log;
}

}  // namespace q7test
