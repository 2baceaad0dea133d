#pragma once
// The benchmarks that run the game as a process start it here: its standard
// error on a pipe the benchmark reads, its standard output discarded.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Starts `arguments` (the first a path) in `directory` (empty: this one) with
// `environment` (null: this process's). Returns its pid, or 0 when it could not
// start; *error_fd is then -1, else the reading end of its standard error.
inline pid_t SpawnWithErrorPipe(const std::vector<std::string>& arguments, char* const* environment,
                                const std::string& directory, int* error_fd) {
  *error_fd = -1;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment != nullptr ? environment : environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return 0;
  }
  *error_fd = pipe_fds[0];
  return pid;
}
