#include "kernel/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constinit std::atomic<int32_t> g_log_level{static_cast<int32_t>(KtLogLevel::kError)};

const char* LevelName(KtLogLevel level) {
  switch (level) {
    case KtLogLevel::kError: return "error";
    case KtLogLevel::kWarning: return "warning";
    case KtLogLevel::kInfo: return "info";
    case KtLogLevel::kDebug: return "debug";
  }
  return "?";
}

}  // namespace

void KtLogSetLevel(KtLogLevel level) { g_log_level.store(static_cast<int32_t>(level)); }
KtLogLevel KtLogGetLevel() { return static_cast<KtLogLevel>(g_log_level.load()); }
bool KtLogEnabled(KtLogLevel level) { return static_cast<int32_t>(level) <= g_log_level.load(); }

void KtLog(KtLogLevel level, const char* format, ...) {
  if (!KtLogEnabled(level)) return;
  // Most lines fit the stack buffer; longer ones take the C runtime heap (not an
  // engine heap, which may be what the message is about).
  char local[512];
  char* text = local;
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(local, sizeof(local), format, arguments);
  if (length < 0) {
    local[0] = '\0';
    length = 0;
  } else if (static_cast<size_t>(length) >= sizeof(local)) {
    char* large = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (large != nullptr) {
      std::vsnprintf(large, static_cast<size_t>(length) + 1, format, again);
      text = large;
    } else {
      length = sizeof(local) - 1;  // keep the cut text
    }
  }
  va_end(again);
  va_end(arguments);
  if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
  // One call per line: stdio locks the stream, so lines from threads do not mix.
  std::fprintf(stderr, "q7: %s: %s\n", LevelName(level), text);
  if (text != local) std::free(text);
}
