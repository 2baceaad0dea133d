// The POSIX backend of the file layer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "platform/file.h"

namespace platform {

namespace {

FileResult FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileResult::kNotFound;
    case EISDIR:
      return FileResult::kNotAFile;
    case ENOSPC:
    case EDQUOT:
      return FileResult::kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileResult::kPermissionDenied;
    default:
      return FileResult::kIoError;
  }
}

void SetResult(FileResult* out, FileResult value) {
  if (out != nullptr) *out = value;
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~PosixFile() override { ::close(fd_); }
  int64_t GetSize() const override { return size_; }
  int64_t ReadAt(uint64_t position, void* buffer, uint64_t size) override {
    if ((buffer == nullptr && size > 0) || position > static_cast<uint64_t>(INT64_MAX)) return -1;
    // One system call reads at most a little under 2 GB; larger requests come back short.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, 0x40000000));
    for (;;) {
      const ssize_t got = ::pread(fd_, buffer, count, static_cast<off_t>(position));
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
  int64_t size_;
};

class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  ~PosixWritableFile() override { Close(); }
  FileResult Write(const void* data, uint64_t size) override {
    if (fd_ < 0) return FileResult::kIoError;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const ssize_t put = ::write(fd_, bytes, static_cast<size_t>(std::min<uint64_t>(size, 0x40000000)));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? FromErrno(errno) : FileResult::kIoError;
      bytes += put;
      size -= static_cast<uint64_t>(put);
    }
    return FileResult::kOk;
  }
  FileResult Sync() override {
    if (fd_ < 0) return FileResult::kIoError;
    return ::fsync(fd_) == 0 ? FileResult::kOk : FromErrno(errno);
  }
  FileResult Close() override {
    if (fd_ < 0) return FileResult::kOk;
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0 ? FileResult::kOk : FromErrno(errno);
  }

 private:
  int fd_;
};

class PosixBackend final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const char* path, FileResult* result) override {
    if (path == nullptr || path[0] == '\0') {
      SetResult(result, FileResult::kInvalid);
      return nullptr;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      SetResult(result, FromErrno(errno));
      return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      SetResult(result, FileResult::kNotAFile);
      return nullptr;
    }
    std::unique_ptr<File> file(new (std::nothrow) PosixFile(fd, static_cast<int64_t>(info.st_size)));
    if (file == nullptr) ::close(fd);
    SetResult(result, file != nullptr ? FileResult::kOk : FileResult::kIoError);
    return file;
  }

  int64_t GetFileSize(const char* path) override {
    struct stat info {};
    if (path == nullptr || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
  }

  FileResult List(const char* folder, std::vector<FileEntry>* entries) override {
    if (folder == nullptr || entries == nullptr) return FileResult::kInvalid;
    entries->clear();
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) return FromErrno(errno);
    const std::string prefix = std::string(folder) + "/";
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      if (::stat((prefix + name).c_str(), &info) != 0) continue;  // gone meanwhile, or a dangling link
      FileEntry item;
      item.name = name;
      item.folder = S_ISDIR(info.st_mode);
      item.size = item.folder ? 0 : static_cast<int64_t>(info.st_size);
      entries->push_back(std::move(item));
    }
    ::closedir(dir);
    std::sort(entries->begin(), entries->end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    return FileResult::kOk;
  }

  FileResult CreateFolder(const char* folder) override {
    if (folder == nullptr || folder[0] == '\0') return FileResult::kInvalid;
    // Each level from the top, as mkdir -p does; a level already there is passed.
    const std::string path = folder;
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
      const std::string level = path.substr(0, end);
      if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
        return errno == ENOTDIR ? FileResult::kNotAFile : FromErrno(errno);
      }
      if (end == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(folder, &info) != 0) return FromErrno(errno);
    return S_ISDIR(info.st_mode) ? FileResult::kOk : FileResult::kNotAFile;
  }

  std::unique_ptr<WritableFile> Create(const char* path, FileResult* result) override {
    if (path == nullptr || path[0] == '\0') {
      SetResult(result, FileResult::kInvalid);
      return nullptr;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      SetResult(result, FromErrno(errno));
      return nullptr;
    }
    std::unique_ptr<WritableFile> file(new (std::nothrow) PosixWritableFile(fd));
    if (file == nullptr) ::close(fd);
    SetResult(result, file != nullptr ? FileResult::kOk : FileResult::kIoError);
    return file;
  }

  FileResult Rename(const char* from, const char* to) override {
    if (from == nullptr || to == nullptr) return FileResult::kInvalid;
    return ::rename(from, to) == 0 ? FileResult::kOk : FromErrno(errno);
  }

  FileResult SyncFolder(const char* folder) override {
    if (folder == nullptr) return FileResult::kInvalid;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FromErrno(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? FileResult::kOk : FromErrno(error);
  }

  FileResult Remove(const char* path) override {
    if (path == nullptr) return FileResult::kInvalid;
    return ::unlink(path) == 0 ? FileResult::kOk : FromErrno(errno);
  }

  FileResult CheckWritable(const char* path) override {
    if (path == nullptr || path[0] == '\0') return FileResult::kInvalid;
    if (::access(path, W_OK) == 0) return FileResult::kOk;
    return errno == ENOENT ? FileResult::kOk : FromErrno(errno);
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static PosixBackend file_system;
  return file_system;
}

}  // namespace platform
