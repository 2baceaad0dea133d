// The main of every benchmark but startup_bench, which has its own.
#include <benchmark/benchmark.h>

#include "bench_runner.h"

int main(int argc, char** argv) {
  q7bench::SetProgramName(argc > 0 ? argv[0] : nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  return q7bench::RunBenchmarks();
}
