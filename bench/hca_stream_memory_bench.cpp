// Memory and system time of `q7tool hca encode` and `q7tool hca decode` run as
// a person runs them, on streams of 1 and 60 minutes (stereo 48 kHz; an hour
// is 691 MB as a 16-bit WAV). No file of that size is made: this process
// writes the tool's input into a pipe and the output goes to /dev/null,
//   (pink noise as WAV) | q7tool hca encode /dev/stdin /dev/null
//   (an HCA stream)     | q7tool hca decode /dev/stdin /dev/null
// and the tool's resource use is taken from wait4. Counters: peak_MB
// (ru_maxrss; goal under 64 MB whatever the length, so the 1- and 60-minute
// figures should match), user_s, sys_s and sys_share (system time of the total:
// small when the tool reads and writes in large pieces). The hour's encode
// takes about two minutes of CPU.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "formats/hca_header.h"
#include "writers/hca_encoder.h"

extern char** environ;

namespace {

constexpr int32_t kRate = 48000;

void Put32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Pink noise (Paul Kellet's filter), written as a 16-bit stereo WAV in pieces.
bool WritePinkWav(int fd, int64_t frames) {
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                        1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a'};
  Put32(header + 4, uint32_t(36 + frames * 4));
  Put32(header + 24, kRate);
  Put32(header + 28, kRate * 4);
  Put32(header + 40, uint32_t(frames * 4));
  if (!WriteAll(fd, header, sizeof(header))) return false;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  q7bench::PinkFilter pink[2];
  std::vector<uint8_t> piece(65536 * 4);
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(65536, frames - done);
    for (int64_t i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        const auto value = uint16_t(int16_t(pink[c].Next(white(random)) * 32767.0));
        piece[size_t(i) * 4 + size_t(c) * 2] = uint8_t(value);
        piece[size_t(i) * 4 + size_t(c) * 2 + 1] = uint8_t(value >> 8);
      }
    }
    if (!WriteAll(fd, piece.data(), size_t(n) * 4)) return false;
    done += n;
  }
  return true;
}

// Starts `argv` with its standard input and output on the given descriptors;
// every descriptor in `close` is closed in the child.
pid_t Spawn(const std::vector<std::string>& args, int in, int out, const std::vector<int>& close) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  for (int fd : close) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

struct Usage {
  int status = -1;
  double user = 0, system = 0, peak_mb = 0;
};

Usage Wait(pid_t pid) {
  Usage usage;
  rusage r{};
  int status = 0;
  while (wait4(pid, &status, 0, &r) < 0 && errno == EINTR) {
  }
  usage.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  usage.user = double(r.ru_utime.tv_sec) + 1e-6 * double(r.ru_utime.tv_usec);
  usage.system = double(r.ru_stime.tv_sec) + 1e-6 * double(r.ru_stime.tv_usec);
  usage.peak_mb = double(r.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return usage;
}

void Report(benchmark::State& state, const char* tool, const Usage& usage) {
  const std::string name = tool;
  state.counters[name + "_peak_MB"] = usage.peak_mb;
  state.counters[name + "_user_s"] = usage.user;
  state.counters[name + "_sys_s"] = usage.system;
  state.counters[name + "_sys_share"] = usage.system / std::max(1e-9, usage.user + usage.system);
}

// A child spawned without copying this process (vfork) starts its life inside
// this process's memory, and Linux counts that memory's peak in the child's
// ru_maxrss: the peak is cleared first, so that what the child inherits is
// this process's few megabytes of code and libraries, not the buffers that
// earlier runs used.
void ResetPeakRss() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return;
  const char five = '5';
  if (write(fd, &five, 1) != 1) {
    // Kernels without the reset report the larger figure; nothing else changes.
  }
  close(fd);
}

// Runs `q7tool hca <command> /dev/stdin /dev/null` with `feed` writing its
// standard input from a child process of its own (the buffers it makes stay
// out of this process, whose memory the next tool would inherit); the tool's
// resource use, or a status of -1.
template <typename Feed>
Usage RunTool(const char* command, Feed feed) {
  int in[2];
  if (pipe(in) != 0) return Usage();
  const int null_out = open("/dev/null", O_WRONLY);
  ResetPeakRss();
  const pid_t pid = Spawn({Q7TOOL_PATH, "hca", command, "/dev/stdin", "/dev/null"}, in[0], null_out, {in[0], in[1]});
  close(in[0]);
  close(null_out);
  if (pid < 0) {
    close(in[1]);
    return Usage();
  }
  const pid_t feeder = fork();
  if (feeder == 0) _exit(feed(in[1]) ? 0 : 1);
  close(in[1]);
  Usage usage = Wait(pid);
  const Usage fed = feeder > 0 ? Wait(feeder) : Usage();
  if (fed.status != 0) usage.status = -1;
  return usage;
}

// An HCA stream of `frames` frames made quickly: the header of a stream that
// long, then the blocks of ten seconds of pink noise over and over (each block
// decodes by itself; the seams are only heard).
bool WriteHcaStream(int fd, int64_t frames) {
  std::vector<float> pink(size_t(kRate) * 10 * 2);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  for (int c = 0; c < 2; ++c) {
    q7bench::PinkFilter filter;
    for (size_t i = 0; i < pink.size() / 2; ++i) {
      pink[i * 2 + size_t(c)] = float(filter.Next(white(random)));
    }
  }
  HcaStreamEncoder encoder;
  std::vector<uint8_t> header, blocks;
  if (!encoder.Start(frames, 2, kRate, HcaEncoderOptions(), &header) ||
      !encoder.Write(pink.data(), int64_t(pink.size() / 2), &blocks) || blocks.empty())
    return false;
  HcaHeader parsed;
  if (HcaHeader::Parse(header.data(), header.size(), &parsed) != kHcaHeaderOk) return false;
  if (!WriteAll(fd, header.data(), header.size())) return false;
  const size_t block_size = size_t(parsed.block_size);
  const size_t cycle = blocks.size() / block_size;
  for (int64_t b = 0; b < parsed.block_count;) {
    const size_t first = size_t(b % int64_t(cycle));
    const size_t n = size_t(std::min<int64_t>(int64_t(cycle - first), parsed.block_count - b));
    if (!WriteAll(fd, blocks.data() + first * block_size, n * block_size)) return false;
    b += int64_t(n);
  }
  return true;
}

void BM_ToolEncodeAtConstantMemory(benchmark::State& state) {
  const int64_t frames = int64_t(kRate) * 60 * state.range(0);
  signal(SIGPIPE, SIG_IGN);  // a tool that fails closes its pipe; the write reports it
  for (auto _ : state) {
    const Usage usage = RunTool("encode", [&](int fd) { return WritePinkWav(fd, frames); });
    if (usage.status != 0) return state.SkipWithError("q7tool hca encode failed");
    Report(state, "encode", usage);
  }
  state.counters["audio_minutes"] = double(state.range(0));
}
BENCHMARK(BM_ToolEncodeAtConstantMemory)->Arg(1)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ToolDecodeAtConstantMemory(benchmark::State& state) {
  const int64_t frames = int64_t(kRate) * 60 * state.range(0);
  signal(SIGPIPE, SIG_IGN);
  for (auto _ : state) {
    const Usage usage = RunTool("decode", [&](int fd) { return WriteHcaStream(fd, frames); });
    if (usage.status != 0) return state.SkipWithError("q7tool hca decode failed");
    Report(state, "decode", usage);
  }
  state.counters["audio_minutes"] = double(state.range(0));
}
BENCHMARK(BM_ToolDecodeAtConstantMemory)->Arg(1)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
