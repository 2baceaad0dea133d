// The logic thread's 60 Hz pacing on the real clock: the pacer runs its wait
// for a number of seconds (Q7_PACING_SECONDS, default 5; the goal is judged on
// 20) with no work between frames. The baseline is the grid itself:
// "period_ratio" is the mean period over 16666.667 us (goal: within 0.1 %),
// "late_p99_ms" the 99th percentile of how far each frame start lies behind
// its line on the 16.667 ms grid that the carry keeps (goal: under 1 ms on an
// idle machine), "late_max_ms" the worst, "dropped" the whole frames lost to a
// late frame (the grid then moves on rather than catching up, as the game
// does) and "drift_ms" how far the last frame lies behind the fixed grid of
// the first (each restart of the clock takes a fresh reading, so the time
// between the deciding reading and that one is not carried). The figures depend
// on the machine's load, which is why no test checks them. "cpu_per_second"
// is the thread's processor time over the run's (goal: the whole game under
// 0.1, which the waits leave room for only if they sleep).
//
// BM_HeadlessGame runs the game itself (`q7 --headless --frames N` on the
// sample game, null GPU and lavapipe) twice, for a short and a long run, and
// takes the difference, so the start-up drops out: "cpu_per_second" is the
// whole process's processor time per second of idle frames (window, logic and
// worker threads; goal under 0.1), "period_ratio" the mean frame period over
// 16.667 ms. A run that does not end cleanly stops the benchmark with its output.
// Those runs show the logo and the title, whose fade and twinkle change every
// frame. BM_HeadlessStoryLine is a scene the player leaves alone: scripted
// presses take the title's New game and the prologue's first two lines, and
// Veska's line then waits for its button (the scene's characters, the lamp's
// glow and the music panel still move). Its processor time and wall time are
// taken from the moment the script trace shows the wait to the end, for a run
// that ends 60 and one that ends 60 + N logic frames after it; the difference
// leaves out the loads before the wait and the picture and shutdown after it.
// Both also give the game's own figure for its presents, which the long run
// logs at its end (with --verbose): "present_period_ratio" is the mean of its
// last 1,024 periods at one frame (before the last 8 presents, which carry
// the end) over 16.667 ms, "present_late_p99_ms" and "present_late_max_ms"
// how far a period ran past 16.667 ms. With Q7_PACING_SECONDS=20 those
// periods all lie in the idle stretch the benchmark times; shorter runs take
// in frames before it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>


#include "shell/logic_frame_pacer.h"
#include "spawned_process.h"

namespace {

constexpr double kPeriod = double(kLogicFrameMicroseconds);

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int32_t PacingSeconds() {
  const char* text = std::getenv("Q7_PACING_SECONDS");
  const int32_t seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 5;
}

void BM_FramePacing(benchmark::State& state) {
  const int64_t frames = state.range(0) * 60;
  // Each frame start and the carry it left for the next wait.
  std::vector<uint64_t> starts;
  std::vector<float> carries;
  starts.reserve(size_t(frames) + 1);
  carries.reserve(size_t(frames) + 1);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu_before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall_before = CpuSeconds(CLOCK_MONOTONIC);
    starts.clear();
    carries.clear();
    LogicFramePacer pacer;
    pacer.StartClock();
    starts.push_back(pacer.frame_clock().frame_start);
    carries.push_back(pacer.frame_clock().carry);
    for (int64_t i = 0; i < frames; ++i) {
      pacer.WaitForFrame();
      starts.push_back(pacer.frame_clock().frame_start);
      carries.push_back(pacer.frame_clock().carry);
    }
    cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_before;
    wall += CpuSeconds(CLOCK_MONOTONIC) - wall_before;
  }
  // A frame's grid line: the previous start plus what the carry left of a
  // period. Whole periods beyond it are dropped frames.
  std::vector<double> late;
  late.reserve(starts.size());
  int64_t dropped = 0;
  for (size_t i = 1; i < starts.size(); ++i) {
    const double line = double(starts[i - 1]) + (1.0 - double(carries[i - 1])) * kPeriod;
    double behind = double(starts[i]) - line;
    while (behind >= kPeriod) {
      behind -= kPeriod;
      ++dropped;
    }
    late.push_back(behind);
  }
  std::sort(late.begin(), late.end());
  const double mean_period = double(starts.back() - starts.front()) / double(frames);
  state.counters["mean_period_ms"] = mean_period / 1000.0;
  state.counters["period_ratio"] = mean_period / kPeriod;
  state.counters["late_p99_ms"] = late[size_t(double(late.size() - 1) * 0.99)] / 1000.0;
  state.counters["late_max_ms"] = late.back() / 1000.0;
  // How far the last frame start lies behind the fixed grid of the first.
  state.counters["drift_ms"] = (double(starts.back()) - (double(starts.front()) + double(frames) * kPeriod)) / 1000.0;
  state.counters["dropped"] = double(dropped);
  state.counters["cpu_per_second"] = wall > 0 ? cpu / wall : 0;
  // What one reading of the clock costs: the drift per frame is of its order.
  PacingClock& clock = SystemPacingClock();
  constexpr int32_t kReadings = 1'000'000;
  const uint64_t before = clock.NowMicroseconds();
  uint64_t sink = 0;
  for (int32_t i = 0; i < kReadings; ++i) sink += clock.NowMicroseconds();
  benchmark::DoNotOptimize(sink);
  state.counters["reading_ns"] = double(clock.NowMicroseconds() - before) * 1000.0 / kReadings;
}

struct GameRun {
  bool ok = false;
  double wall = 0, cpu = 0;  // seconds
  std::string output;
};

// How long a run of `frames` may take: its start, then the frames at two
// thirds of their pace (a busy machine, lavapipe).
SpawnClock::time_point RunDeadline(int32_t frames) {
  return SpawnClock::now() + std::chrono::seconds(120) + std::chrono::milliseconds(int64_t(frames) * 25);
}

// Reads the game's output from `fd` until the game closes it, calling `seen`
// after each read, then reaps the game. One that has not ended by `deadline`
// is killed, and the output says so: false.
template <typename Seen>
bool DrainAndReap(pid_t pid, int fd, SpawnClock::time_point deadline, std::string* output, int* status,
                  rusage* usage, Seen seen) {
  bool late = false;
  for (;;) {
    const PipeRead read = ReadPipeBefore(fd, deadline, output);
    if (read == PipeRead::kLate) late = true;
    if (read != PipeRead::kData) break;
    seen();
  }
  close(fd);
  if (late || !WaitForExitBefore(pid, deadline, status, usage)) {
    KillAndReap(pid, status, usage);
    output->insert(0, "the game did not end in time and was killed; it printed:\n");
    return false;
  }
  return true;
}

// Runs q7 headless for `frames` frames with its standard error on a pipe.
GameRun RunGame(const char* gpu, int32_t frames, const std::string& home) {
  GameRun run;
  const std::string host = Q7_BUILD_DIR;
  if (!std::filesystem::is_regular_file(host + "/data/WIN/partition_resident_win.cpk")) {
    run.output = "the sample game is not built under " + host;
    return run;
  }
  std::vector<std::string> arguments = {Q7_PATH,   "-dir",       host,       "--language",
                                        "english", "--headless", "--frames", std::to_string(frames),
                                        "--gpu",   gpu,          "--verbose"};
  std::vector<std::string> variables = {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_DATA_HOME=" + home};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0)
      variables.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const double start = CpuSeconds(CLOCK_MONOTONIC);
  int error_fd = -1;
  const pid_t pid = SpawnWithErrorPipe(arguments, envp.data(), home, &error_fd);
  if (pid == 0) {
    run.output = "could not start " + arguments[0];
    return run;
  }
  int status = 0;
  rusage usage{};
  if (!DrainAndReap(pid, error_fd, RunDeadline(frames), &run.output, &status, &usage, [] {})) return run;
  run.wall = CpuSeconds(CLOCK_MONOTONIC) - start;
  run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The game's summary of its last paced presents (its last "present pacing:"
// line): false when the output has none.
bool ReadPresentPacing(const std::string& output, benchmark::State& state) {
  const size_t at = output.rfind("present pacing: ");
  if (at == std::string::npos) return false;
  int periods = 0;
  double mean = 0, ratio = 0, p99 = 0, max = 0;
  if (std::sscanf(output.c_str() + at,
                  "present pacing: %d periods at one frame: mean %lf us (ratio %lf), lateness p99 %lf us, max %lf us",
                  &periods, &mean, &ratio, &p99, &max) != 5)
    return false;
  state.counters["present_periods"] = periods;
  state.counters["present_period_ratio"] = mean / kPeriod;
  state.counters["present_late_p99_ms"] = p99 / 1000.0;
  state.counters["present_late_max_ms"] = max / 1000.0;
  return true;
}

// Times the difference of a run of 60 frames and one of 60 + `frames`
// (start-up, loading and shutdown cost both the same): the process's share of
// a core and the period those frames took, against 60 Hz.
template <typename Run>
void TimeTheDifference(benchmark::State& state, int32_t frames, const char* failure, Run run) {
  constexpr int32_t kShort = 60;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const GameRun short_run = run(kShort);
    const GameRun long_run = short_run.ok ? run(kShort + frames) : GameRun{};
    const GameRun& failed = short_run.ok ? long_run : short_run;
    if (!short_run.ok || !long_run.ok) {
      state.SkipWithError((failure + failed.output).c_str());
      break;
    }
    if (!ReadPresentPacing(long_run.output, state)) {
      state.SkipWithError((std::string("the game logged no present pacing at its end:\n") + long_run.output).c_str());
      break;
    }
    cpu += long_run.cpu - short_run.cpu;
    wall += long_run.wall - short_run.wall;
    state.SetIterationTime(long_run.wall - short_run.wall);
  }
  if (wall <= 0) return;
  state.counters["cpu_per_second"] = cpu / wall;
  state.counters["period_ratio"] = wall / double(frames * state.iterations()) / (kPeriod * 1e-6);
}

void BM_HeadlessGame(benchmark::State& state, const char* gpu) {
  const int32_t frames = int32_t(state.range(0)) * 60;
  const std::string home = std::filesystem::temp_directory_path() / ("q7_pacing_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  TimeTheDifference(state, frames, "q7 --headless did not end cleanly:\n",
                    [&](int32_t n) { return RunGame(gpu, n, home); });
  std::filesystem::remove_all(home);
}

// The presses that bring the prologue to Veska's first line, each waiting for
// the event it needs, as the whole-story run's input has them.
constexpr const char* kStoryLineInput =
    "after \"(logo) -> 1 (title)\" 10/20 decide:3\n"
    "after \"BTN\" 10/20 decide:3\n"
    "after \"BTN\" 10/20 decide:3\n";
constexpr const char* kStoryLineEvent = "0092 BTN";
// The frame limit of a story-line run (it ends at its picture, long before).
constexpr int32_t kStoryLineFrames = 20000;

// The process's processor time so far (all its threads), from /proc; -1 when unreadable.
double ProcessCpuSeconds(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return -1;
  char line[1024] = {};
  const size_t n = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  line[n] = 0;
  // The fields after the command's closing parenthesis: state is field 3,
  // user and system time fields 14 and 15.
  const char* rest = std::strrchr(line, ')');
  unsigned long user = 0, system = 0;
  if (rest == nullptr || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
    return -1;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// A story run's times count from the line's wait to the end.
using StoryRun = GameRun;

// Runs q7 headless with its standard output (the script trace) and error on
// one pipe, and takes the process's processor time when the trace shows the
// waiting line, and again at its end.
StoryRun RunStoryLine(const char* gpu, int32_t after, const std::string& home, const std::string& input) {
  StoryRun run;
  const std::string host = Q7_BUILD_DIR;
  if (!std::filesystem::is_regular_file(host + "/data/WIN/partition_resident_win.cpk")) {
    run.output = "the sample game is not built under " + host;
    return run;
  }
  const std::string shot = home + "/line.png";
  std::filesystem::remove(shot);
  const std::vector<std::string> arguments = {
      Q7_PATH, "-dir", host, "--language", "english", "--headless", "--frames", std::to_string(kStoryLineFrames),
      "--gpu", gpu, "--verbose", "--input", input, "--trace-script", "--screenshot", shot, "--screenshot-on",
      kStoryLineEvent, "--screenshot-after", std::to_string(after)};
  std::vector<std::string> variables = {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_DATA_HOME=" + home};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0)
      variables.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  int output_fd = -1;
  const pid_t pid = SpawnWithErrorPipe(arguments, envp.data(), home, &output_fd, /*output_too=*/true);
  if (pid == 0) {
    run.output = "could not start " + arguments[0];
    return run;
  }
  double wait_wall = -1, wait_cpu = -1;
  int status = 0;
  rusage usage{};
  const auto seen = [&] {
    if (wait_wall < 0 && run.output.find(kStoryLineEvent) != std::string::npos) {
      wait_wall = CpuSeconds(CLOCK_MONOTONIC);
      wait_cpu = ProcessCpuSeconds(pid);
    }
  };
  if (!DrainAndReap(pid, output_fd, RunDeadline(kStoryLineFrames), &run.output, &status, &usage, seen)) return run;
  const double end_wall = CpuSeconds(CLOCK_MONOTONIC);
  const double end_cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // Ended by the picture, not by the frame limit: the line was reached and waited.
  if (run.ok && (wait_wall < 0 || wait_cpu < 0 || run.output.find("screenshot on") == std::string::npos ||
                 !std::filesystem::exists(shot))) {
    run.ok = false;
    run.output = "the story did not reach its waiting line:\n" + run.output;
  }
  run.wall = end_wall - wait_wall;
  run.cpu = end_cpu - wait_cpu;
  return run;
}

void BM_HeadlessStoryLine(benchmark::State& state, const char* gpu) {
  const int32_t frames = int32_t(state.range(0)) * 60;
  const std::string home = std::filesystem::temp_directory_path() / ("q7_story_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  const std::string input = home + "/input.txt";
  FILE* file = std::fopen(input.c_str(), "w");
  if (file == nullptr || std::fputs(kStoryLineInput, file) < 0 || std::fclose(file) != 0) {
    std::filesystem::remove_all(home);
    return state.SkipWithError(("cannot write " + input).c_str());
  }
  // The picture and the end cost both runs the same; the difference is N idle frames.
  TimeTheDifference(state, frames, "q7 --headless on the story line did not end cleanly:\n",
                    [&](int32_t n) { return RunStoryLine(gpu, n, home, input); });
  std::filesystem::remove_all(home);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("BM_FramePacing", BM_FramePacing)
      ->Arg(PacingSeconds())
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (const char* gpu : {"null", "vulkan"}) {
    benchmark::RegisterBenchmark((std::string("BM_HeadlessGame/") + gpu).c_str(), BM_HeadlessGame, gpu)
        ->Arg(PacingSeconds())
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  for (const char* gpu : {"null", "vulkan"}) {
    benchmark::RegisterBenchmark((std::string("BM_HeadlessStoryLine/") + gpu).c_str(), BM_HeadlessStoryLine, gpu)
        ->Arg(PacingSeconds())
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
