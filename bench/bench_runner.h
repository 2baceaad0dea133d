#pragma once
// What every benchmark's main does: a benchmark that cannot set up stops the program
// with a non-zero exit and one line naming what failed, instead of timing nothing.
#include <string>

namespace q7bench {

// Prints "<program>: setup failed: <what>" and exits with status 1.
[[noreturn]] void SetupFailed(const std::string& what);

// Names the program in those lines (from argv[0]).
void SetProgramName(const char* path);

// Runs the benchmarks benchmark::Initialize selected; 1 when any of them
// reported an error (one line each names it), else 0.
int RunBenchmarks();

}  // namespace q7bench
