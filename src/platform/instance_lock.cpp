#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/window.h"

namespace platform {
namespace {

// Only plain file-name characters, and no leading dot: the name can neither
// climb out of the directory nor hide the file.
std::string SanitiseName(const std::string& name) {
  std::string out = name.empty() ? std::string("_") : name;
  for (char& c : out) {
    bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!plain) c = '_';
  }
  if (out[0] == '.') out[0] = '_';
  return out;
}

std::string LockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/" + name + ".lock";
  std::error_code error;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(error);
  std::string dir = error ? std::string("/tmp") : tmp.string();
  // The temporary directory is shared between users: the uid keeps them apart.
  return dir + "/" + name + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

InstanceLock::InstanceLock(const std::string& name) : path_(LockPath(SanitiseName(name))) {
  // No symbolic links: in a shared directory someone else could point ours at a file we would then overwrite.
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return;
  }
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    held_elsewhere_ = (errno == EWOULDBLOCK);
    close(fd);
    return;
  }
  fd_ = fd;
  // The pid is only for people looking at the file; the lock is what counts.
  char text[32];
  int length = std::snprintf(text, sizeof(text), "%ld\n", long(getpid()));
  if (ftruncate(fd_, 0) == 0 && length > 0) {
    ssize_t written = write(fd_, text, size_t(length));
    (void)written;
  }
}

InstanceLock::~InstanceLock() {
  // Closing the descriptor releases the lock. The file stays: removing it could
  // let two instances lock two different files of the same name.
  if (fd_ >= 0) close(fd_);
}

}  // namespace platform
