// The game's start-up as a player meets it: `q7 --headless --gpu null|vulkan
// --verbose -dir HOST` run as a process, timed from the spawn to the line of
// its first presented frame and to the line of boot state 3 (resident data
// loaded, late initialisation done), and its peak memory (VmHWM) read when boot
// state 3 is reported. The baseline is the same binary started for `--help`
// (loading and ending the program), so `vs_bare_start` says how many bare
// starts the start-up costs. "first_frame_cpu_ms" is the processor time the
// process had used when its first frame was presented (goal: 0.5 s on null and
// lavapipe), "gpu_instances" the driver instances it had made by then (goal: 1
// with Vulkan, 0 with the null GPU).
//
// The data directory: the first argument that is not a benchmark flag, else
// Q7_STARTUP_DATA, else the sample game (build/<preset>/data/WIN) when it was
// built, else the e2e tests' data (build/<preset>/tests/e2e/game_host). Either
// the host root or its data/WIN folder may be given.
//
// A start that does not reach its line within Q7_STARTUP_TIMEOUT seconds (120
// by default), or a game that does not end within 10 s of being asked, is
// killed and fails the benchmark with the lines it printed; the games run with
// XDG_RUNTIME_DIR and XDG_DATA_HOME in a folder of their own.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "spawned_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string g_host;

std::string HostOf(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  const std::string suffix = "/data/WIN";
  if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    path.resize(path.size() - suffix.size());
  return path.empty() ? "." : path;
}

std::string DefaultHost() {
  if (const char* env = std::getenv("Q7_STARTUP_DATA"); env != nullptr && *env != '\0') return HostOf(env);
  if (fs::is_regular_file(fs::path(Q7_BUILD_DIR) / "data" / "WIN" / "partition_resident_win.cpk")) return Q7_BUILD_DIR;
  return Q7_BUILD_DIR "/tests/e2e/game_host";
}

// Peak resident memory of a process in KiB (VmHWM); -1 when unreadable.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Processor time (user and system) a process has used so far, in ms; -1 when unreadable.
double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold spaces.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 13) return -1;
  const double ticks = double(sysconf(_SC_CLK_TCK));
  return (std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr)) * 1000.0 / ticks;
}

struct Run {
  bool ok = false;
  double first_frame_ms = 0, boot_ms = 0;
  double first_frame_cpu_ms = -1;
  long instances = -1;
  long peak_kib = -1;
  std::string output;
  std::string failure;  // why the run is not ok
};

// How long a start may take before it is given up (Q7_STARTUP_TIMEOUT, in
// seconds): minutes on the busiest machine, not the forever of a game that hangs.
std::chrono::seconds StartTimeout() {
  const char* env = std::getenv("Q7_STARTUP_TIMEOUT");
  const long seconds = env != nullptr ? std::strtol(env, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 120);
}

// Spawns q7 with its standard error on a pipe and reads until `until` appears
// (null: until the program ends), then asks it to end. Every wait has a
// deadline: a game that does not get there in time, or does not end when asked,
// is killed and the run says so.
Run Spawn(const std::vector<std::string>& arguments, const char* until) {
  Run run;
  const auto start = Clock::now();
  const auto deadline = start + StartTimeout();
  int error_fd = -1;
  const pid_t pid = SpawnWithErrorPipe(arguments, nullptr, "", &error_fd);
  if (pid == 0) {
    run.failure = "cannot start " + arguments[0];
    return run;
  }
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  std::string pending;
  bool found = false, ended = false, late = false;
  while (!found && !ended && !late) {
    const PipeRead read = ReadPipeBefore(error_fd, deadline, &pending);
    ended = read == PipeRead::kEnd;
    late = read == PipeRead::kLate;
    const double now = ms();
    size_t end;
    while (!found && (end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      run.output += line + "\n";
      if (line.find("info: first frame presented") != std::string::npos) {
        run.first_frame_ms = now;
        run.first_frame_cpu_ms = CpuMs(pid);
        const size_t count = line.find("instances made: ");
        if (count != std::string::npos) run.instances = std::strtol(line.c_str() + count + 16, nullptr, 10);
      }
      if (until != nullptr && line.find(until) != std::string::npos) {
        run.boot_ms = now;
        run.peak_kib = PeakKiB(pid);
        found = true;
      }
    }
  }
  run.output += pending;
  int status = 0;
  if (found) {
    // Its last lines still drain into the pipe (a closed pipe would end it by
    // SIGPIPE instead of its own shutdown).
    const auto stop = Clock::now() + std::chrono::seconds(10);
    kill(pid, SIGTERM);
    std::string rest;
    while (ReadPipeBefore(error_fd, stop, &rest) == PipeRead::kData) {
    }
    if (!WaitForExitBefore(pid, stop, &status, nullptr)) {
      KillAndReap(pid, &status, nullptr);
      run.failure = "q7 did not end within 10 s of SIGTERM; killed";
    }
  } else if (ended && WaitForExitBefore(pid, deadline, &status, nullptr)) {
    if (until == nullptr) run.boot_ms = ms();
    if (until != nullptr)
      run.failure = "q7 ended before \"" + std::string(until) + "\"";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      run.failure = "q7 ended with status " + std::to_string(status);
  } else {
    KillAndReap(pid, &status, nullptr);
    run.failure = "q7 did not " + (until != nullptr ? "print \"" + std::string(until) + "\"" : std::string("end")) +
                  " within " + std::to_string(StartTimeout().count()) + " s (Q7_STARTUP_TIMEOUT); killed";
  }
  close(error_fd);
  run.ok = run.failure.empty();
  return run;
}

void BareStart(benchmark::State& state) {
  for (auto _ : state) {
    const Run run = Spawn({Q7_PATH, "--help"}, nullptr);
    if (!run.ok) return state.SkipWithError(("q7 --help: " + run.failure + "\n" + run.output).c_str());
    state.SetIterationTime(run.boot_ms / 1000.0);
  }
}

void StartUp(benchmark::State& state, const char* gpu) {
  // The bare start of the same binary, measured in this run.
  double bare_ms = 0;
  for (int i = 0; i < 3; ++i) {
    const Run bare = Spawn({Q7_PATH, "--help"}, nullptr);
    if (!bare.ok) return state.SkipWithError(("q7 --help: " + bare.failure + "\n" + bare.output).c_str());
    bare_ms += bare.boot_ms / 3;
  }
  const std::string runtime = fs::temp_directory_path() / ("q7_startup_bench_" + std::to_string(getpid()));
  fs::create_directories(runtime);
  // The lock file, the storefront's files and saves go here, not to the player's.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_DATA_HOME", runtime.c_str(), 1);
  const fs::path previous = fs::current_path();
  fs::current_path(runtime);  // "config.txt" goes here
  double first = 0, boot = 0, first_cpu = 0;
  long peak = 0, instances = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const Run run = Spawn({Q7_PATH, "--headless", "--gpu", gpu, "--verbose", "--language", "english", "-dir", g_host},
                          "info: boot state 2 -> 3");
    if (!run.ok || run.first_frame_ms <= 0 || run.first_frame_cpu_ms < 0 || run.instances < 0) {
      const std::string why = !run.ok ? run.failure : "no first frame line with its instance count";
      state.SkipWithError(("q7 did not reach boot state 3 on " + g_host + " (" + why + "):\n" + run.output).c_str());
      break;
    }
    state.SetIterationTime(run.boot_ms / 1000.0);
    first += run.first_frame_ms;
    first_cpu += run.first_frame_cpu_ms;
    instances = std::max(instances, run.instances);
    boot += run.boot_ms;
    peak = std::max(peak, run.peak_kib);
    ++runs;
  }
  fs::current_path(previous);
  fs::remove_all(runtime);
  if (runs == 0) return;
  state.counters["first_frame_ms"] = first / double(runs);
  state.counters["first_frame_cpu_ms"] = first_cpu / double(runs);
  state.counters["gpu_instances"] = double(instances);
  state.counters["boot_state_3_ms"] = boot / double(runs);
  state.counters["peak_MB"] = double(peak) / 1024.0;
  state.counters["vs_bare_start"] = bare_ms > 0 ? boot / double(runs) / bare_ms : 0;
  state.SetLabel(g_host);
}

BENCHMARK(BareStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(StartUp, null_gpu, "null")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(StartUp, vulkan, "vulkan")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  q7bench::SetProgramName(argv[0]);
  benchmark::Initialize(&argc, argv);
  // Absolute: the runs happen in a folder of their own.
  g_host = fs::absolute(argc > 1 ? HostOf(argv[1]) : DefaultHost()).string();
  return q7bench::RunBenchmarks();
}
