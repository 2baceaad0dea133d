#pragma once
// The middleware kit's error callback: every message of the archive and sound-file
// readers goes through here as one text, "<code>:<message>". Codes starting with
// 'W' are warnings, every other code an error. The default callback logs through
// KtLog; tests install their own to capture the texts.
#include <cstdint>

enum class CriErrorSeverity : int32_t { kError = 0, kWarning = 1 };

using CriErrorCallbackFunc = void (*)(CriErrorSeverity severity, const char* text, void* user);

// A null function restores the default (KtLog). Set it before the readers run on
// other threads: the pair is swapped under a lock, but a callback that is being
// replaced may still receive one last message.
void CriErrorSetCallback(CriErrorCallbackFunc function, void* user);

// printf-style; the severity follows from the text's first character.
void CriErrorReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<code>:<standard text of the error number>", e.g. "E06100303:Invalid parameter.".
void CriErrorReportCode(const char* code, int32_t error_number);

// Standard texts: -1 "Some kind of error.", -2 "Invalid parameter.", -3 "Failed to
// allocate memory.", -4 "Thread-unsafe function has been executed in parallel.",
// -5 "Function not implemented.", -6 "Initialize the library before calling this
// function.", 0 "<No Error>", any other "Unknown Error.".
const char* CriErrorStandardText(int32_t error_number);

enum : int32_t {
  kCriErrorNg = -1,
  kCriErrorInvalidParameter = -2,
  kCriErrorFailedToAllocateMemory = -3,
  kCriErrorUnsafeFunctionCall = -4,
  kCriErrorFunctionNotImplemented = -5,
  kCriErrorLibraryNotInitialized = -6,
};
