#pragma once
// The benchmarks that run the game start it here: its standard error on a pipe
// the benchmark reads, its standard output discarded (or on the pipe too). A
// child started here is killed when the benchmark ends, however it ends (a
// timeout's kill included), and every wait on it has a deadline: a game that
// stops answering is ended and reported, never waited for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

// Starts `arguments` (the first a path) in `directory` (empty: this one) with
// `environment` (null: this process's). Returns its pid, or 0 when it could not
// start; *error_fd is then -1, else the reading end of its standard error (and
// of its standard output too with `output_too`; else that is discarded).
inline pid_t SpawnWithErrorPipe(const std::vector<std::string>& arguments, char* const* environment,
                                const std::string& directory, int* error_fd, bool output_too = false) {
  *error_fd = -1;
  // Close-on-exec, so that only the child's standard error holds the writing
  // end: a stray copy in the child (or in a process it starts) would keep the
  // pipe open after the child has ended.
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return 0;
  // The child writes its errno here when it cannot run the program; an exec
  // that works closes it empty.
  int exec_fds[2];
  if (pipe2(exec_fds, O_CLOEXEC) != 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return 0;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  char* const* envp = environment != nullptr ? environment : environ;
  const char* chdir_to = directory.empty() ? nullptr : directory.c_str();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    const int null_fd = open("/dev/null", O_WRONLY);
    int failed = 0;
    if (null_fd < 0 || dup2(output_too ? pipe_fds[1] : null_fd, 1) < 0 || dup2(pipe_fds[1], 2) < 0 ||
        (chdir_to != nullptr && chdir(chdir_to) != 0))
      failed = errno;
    if (failed == 0) {
      execve(argv[0], argv.data(), envp);
      failed = errno;
    }
    ssize_t ignored = write(exec_fds[1], &failed, sizeof failed);
    (void)ignored;
    _exit(127);
  }
  close(pipe_fds[1]);
  close(exec_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    close(exec_fds[0]);
    return 0;
  }
  int child_errno = 0;
  ssize_t n;
  while ((n = read(exec_fds[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
  }
  close(exec_fds[0]);
  if (n != 0) {
    close(pipe_fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return 0;
  }
  *error_fd = pipe_fds[0];
  return pid;
}

using SpawnClock = std::chrono::steady_clock;

// Milliseconds left to `deadline`, for poll (0 once it has passed).
inline int MillisecondsTo(SpawnClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SpawnClock::now()).count();
  return left <= 0 ? 0 : left > 1000000 ? 1000000 : int(left) + 1;
}

enum class PipeRead { kData, kEnd, kLate };

// Appends what `fd` has to `text`, sleeping until there is some, the writers
// have all closed it, or `deadline`.
inline PipeRead ReadPipeBefore(int fd, SpawnClock::time_point deadline, std::string* text) {
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, MillisecondsTo(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return PipeRead::kEnd;
    if (ready == 0) return PipeRead::kLate;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return PipeRead::kEnd;
    text->append(buffer, size_t(n));
    return PipeRead::kData;
  }
}

// Reaps `pid` when it ends before `deadline` (its status and resource use in
// *status and *usage, either may be null); false when it is still running.
inline bool WaitForExitBefore(pid_t pid, SpawnClock::time_point deadline, int* status, rusage* usage) {
  int local_status = 0;
  rusage local_usage{};
  if (status == nullptr) status = &local_status;
  if (usage == nullptr) usage = &local_usage;
  // A process file descriptor becomes readable when the process ends, so the
  // wait sleeps; without one (old kernels) it looks every 5 ms.
  const int pid_fd = int(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    const pid_t reaped = wait4(pid, status, WNOHANG, usage);
    if (reaped == pid || (reaped < 0 && errno != EINTR)) break;
    if (reaped < 0) continue;
    if (SpawnClock::now() >= deadline) {
      if (pid_fd >= 0) close(pid_fd);
      return false;
    }
    if (pid_fd >= 0) {
      pollfd waiting{pid_fd, POLLIN, 0};
      poll(&waiting, 1, MillisecondsTo(deadline));
    } else {
      const timespec pause{0, 5000000};
      nanosleep(&pause, nullptr);
    }
  }
  if (pid_fd >= 0) close(pid_fd);
  return true;
}

// Kills `pid` and reaps it (waiting at most 10 s for the kill to land).
inline void KillAndReap(pid_t pid, int* status, rusage* usage) {
  kill(pid, SIGKILL);
  WaitForExitBefore(pid, SpawnClock::now() + std::chrono::seconds(10), status, usage);
}
