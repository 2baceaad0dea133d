#pragma once
// A fuzz target's own check: a property that does not hold names the file,
// the line and the condition on standard error and aborts, which libFuzzer
// reports as a crash (an assert would vanish from a build without assertions).
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, what);
  std::abort();
}

#define Check(condition) ((condition) ? void(0) : FuzzCheckFailed(__FILE_NAME__, __LINE__, #condition))
