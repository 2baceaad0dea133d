#include "formats/cri_error.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "kernel/log.h"

namespace {

void DefaultCallback(CriErrorSeverity severity, const char* text, void*) {
  KtLog(severity == CriErrorSeverity::kWarning ? KtLogLevel::kWarning : KtLogLevel::kError, "%s", text);
}

std::mutex g_lock;
CriErrorCallbackFunc g_function = DefaultCallback;
void* g_user = nullptr;

void Deliver(const char* text) {
  CriErrorCallbackFunc function;
  void* user;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    function = g_function;
    user = g_user;
  }
  function(text[0] == 'W' ? CriErrorSeverity::kWarning : CriErrorSeverity::kError, text, user);
}

}  // namespace

void CriErrorSetCallback(CriErrorCallbackFunc function, void* user) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_function = function != nullptr ? function : DefaultCallback;
  g_user = function != nullptr ? user : nullptr;
}

void CriErrorReport(const char* format, ...) {
  // Kit messages are short; a longer one is cut rather than allocated for.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  if (length < 0) return;
  Deliver(text);
}

void CriErrorReportCode(const char* code, int32_t error_number) {
  CriErrorReport("%s:%s", code, CriErrorStandardText(error_number));
}

const char* CriErrorStandardText(int32_t error_number) {
  switch (error_number) {
    case 0:
      return "<No Error>";
    case kCriErrorNg:
      return "Some kind of error.";
    case kCriErrorInvalidParameter:
      return "Invalid parameter.";
    case kCriErrorFailedToAllocateMemory:
      return "Failed to allocate memory.";
    case kCriErrorUnsafeFunctionCall:
      return "Thread-unsafe function has been executed in parallel.";
    case kCriErrorFunctionNotImplemented:
      return "Function not implemented.";
    case kCriErrorLibraryNotInitialized:
      return "Initialize the library before calling this function.";
    default:
      return "Unknown Error.";
  }
}
