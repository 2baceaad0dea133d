// Memory and system time of `q7tool hca encode` and `q7tool hca decode` run as
// a person runs them, on streams of 1 and 60 minutes (stereo 48 kHz 16-bit
// pink noise; an hour is 691 MB as WAV). No file of that size is made: this
// process writes the WAV into a pipe,
//   (this process) | q7tool hca encode /dev/stdin /dev/stdout | q7tool hca decode /dev/stdin /dev/null
// and each tool's resource use is taken from wait4. Counters per tool: peak_MB
// (ru_maxrss; goal under 64 MB whatever the length, so the 1- and 60-minute
// figures should match), user_s, sys_s and sys_share (system time of the total:
// small when the tool reads and writes in large pieces). The hour takes a few
// minutes of CPU, mostly the encoder's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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
  double state[2][7] = {};
  std::vector<uint8_t> piece(65536 * 4);
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(65536, frames - done);
    for (int64_t i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        double* b = state[c];
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        const auto value = uint16_t(int16_t(pink * 0.08 * 32767.0));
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

void BM_ToolStreamsAtConstantMemory(benchmark::State& state) {
  const int64_t frames = int64_t(kRate) * 60 * state.range(0);
  signal(SIGPIPE, SIG_IGN);  // a tool that fails closes its pipe; the write reports it
  for (auto _ : state) {
    int wav[2], hca[2];
    if (pipe(wav) != 0 || pipe(hca) != 0) return state.SkipWithError("no pipe");
    const std::vector<int> all = {wav[0], wav[1], hca[0], hca[1]};
    const int null_out = open("/dev/null", O_WRONLY);
    const pid_t encode = Spawn({Q7TOOL_PATH, "hca", "encode", "/dev/stdin", "/dev/stdout"}, wav[0], hca[1], all);
    const pid_t decode = Spawn({Q7TOOL_PATH, "hca", "decode", "/dev/stdin", "/dev/null"}, hca[0], null_out, all);
    close(wav[0]);
    close(hca[0]);
    close(hca[1]);
    close(null_out);
    if (encode < 0 || decode < 0) {
      close(wav[1]);
      return state.SkipWithError("q7tool did not start");
    }
    const bool written = WritePinkWav(wav[1], frames);
    close(wav[1]);
    const Usage encoded = Wait(encode);
    const Usage decoded = Wait(decode);
    if (!written || encoded.status != 0 || decoded.status != 0) return state.SkipWithError("a tool failed");
    Report(state, "encode", encoded);
    Report(state, "decode", decoded);
  }
  state.counters["audio_minutes"] = double(state.range(0));
}
BENCHMARK(BM_ToolStreamsAtConstantMemory)->Arg(1)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
