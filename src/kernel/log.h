#pragma once
// Levelled messages to standard error, one line each: "q7: <level>: <text>".
// Quiet by default: only errors are written.
#include <cstdint>

enum class KtLogLevel : int32_t { kError = 0, kWarning = 1, kInfo = 2, kDebug = 3 };

// Messages up to and including `level` are written.
void KtLogSetLevel(KtLogLevel level);
KtLogLevel KtLogGetLevel();
bool KtLogEnabled(KtLogLevel level);

// printf-style; a trailing line break in the text is dropped.
void KtLog(KtLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
