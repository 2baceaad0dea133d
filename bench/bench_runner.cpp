// Runs the benchmarks and turns an error in any of them into a failed exit.
#include "bench_runner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace q7bench {
namespace {

std::string g_program = "benchmark";

// Passes everything to the reporter the flags chose and remembers the runs that
// ended with an error.
class FailureReporter : public benchmark::BenchmarkReporter {
 public:
  explicit FailureReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) failures_.push_back(run.benchmark_name() + ": " + run.error_message);
    display_->ReportRuns(runs);
    // Each result as it comes: a run stopped by a timeout still shows the ones before.
    display_->GetOutputStream().flush();
  }
  void Finalize() override { display_->Finalize(); }

  const std::vector<std::string>& failures() const { return failures_; }

 private:
  benchmark::BenchmarkReporter* display_;
  std::vector<std::string> failures_;
};

}  // namespace

void SetupFailed(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: setup failed: %s\n", g_program.c_str(), what.c_str());
  std::exit(1);
}

int RunBenchmarks() {
  FailureReporter reporter(benchmark::CreateDefaultDisplayReporter());
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  for (const std::string& failure : reporter.failures())
    std::fprintf(stderr, "%s: failed: %s\n", g_program.c_str(), failure.c_str());
  if (ran == 0) std::fprintf(stderr, "%s: failed: no benchmark matched\n", g_program.c_str());
  return reporter.failures().empty() && ran != 0 ? 0 : 1;
}

void SetProgramName(const char* path) {
  const std::string text = path != nullptr ? path : "benchmark";
  g_program = text.substr(text.find_last_of('/') + 1);
}

}  // namespace q7bench
