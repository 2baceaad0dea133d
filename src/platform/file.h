#pragma once
// Every file the game reads or writes goes through this layer: opening, sizes,
// positioned reads, atomic writes, folder listings and made folders. Backends: POSIX (the
// default) and an in-memory file system for tests (file_memory.h) that records
// calls and injects faults. The backend is process-wide, like the window and
// GPU choices; tests swap it with SetFileSystem before anything opens a file.
// Errors are returned as FileResult values, never thrown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class FileResult : int32_t {
  kOk = 0,
  kNotFound,  // no such file or folder
  kNotAFile,  // a folder (or something else) where a file was expected
  kIoError,   // the system refused the read or write
  kPermissionDenied,  // the system keeps this user from writing there (a read-only file or folder)
  kNoSpace,   // the disk is full
  kCrashed,   // the in-memory backend's simulated crash
  kInvalid,   // bad arguments (null path, empty path)
};
const char* FileResultName(FileResult result);

// An open file, read by position; several threads may read one file.
class File {
 public:
  virtual ~File() = default;
  // The size when the file was opened.
  virtual int64_t GetSize() const = 0;
  // Reads up to `size` bytes at `position`. Bytes read: fewer than asked may come
  // back before the end (callers loop, or use ReadFileAt), 0 at the end; -1 on error.
  virtual int64_t ReadAt(uint64_t position, void* buffer, uint64_t size) = 0;
};

// A file being written (the atomic write's temporary file).
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Appends all of `data` or fails.
  virtual FileResult Write(const void* data, uint64_t size) = 0;
  // Puts the written bytes on the disk.
  virtual FileResult Sync() = 0;
  virtual FileResult Close() = 0;
};

struct FileEntry {
  std::string name;  // without the folder
  bool folder = false;
  int64_t size = 0;  // files only
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a regular file for reading; null (and `result`, when given, says why) otherwise.
  virtual std::unique_ptr<File> Open(const char* path, FileResult* result) = 0;
  // Size of a regular file; -1 when there is none at `path`.
  virtual int64_t GetFileSize(const char* path) = 0;
  // The entries of a folder, sorted by name (without "." and "..").
  virtual FileResult List(const char* folder, std::vector<FileEntry>* entries) = 0;
  // Makes `folder` and the folders above it that are missing, private to the user
  // (the user's data and cache folders are); kOk when it is there already,
  // kNotAFile when it or a folder above it is a file.
  virtual FileResult CreateFolder(const char* folder) = 0;

  // The steps of WriteFileAtomic, in its order.
  // Creates (or empties) a file for writing.
  virtual std::unique_ptr<WritableFile> Create(const char* path, FileResult* result) = 0;
  // Replaces `to` with `from` in one step.
  virtual FileResult Rename(const char* from, const char* to) = 0;
  // Puts the folder's entries (names made, renamed, removed) on the disk.
  virtual FileResult SyncFolder(const char* folder) = 0;
  virtual FileResult Remove(const char* path) = 0;
  // Whether the file at `path` may be replaced: kOk when it may or there is none,
  // kPermissionDenied when it is read-only to this user (so a write leaves it alone
  // rather than renaming a new file over it).
  virtual FileResult CheckWritable(const char* path) = 0;
};

// The POSIX backend (one per process).
FileSystem& PosixFileSystem();
// The backend every caller uses: POSIX unless a test set another.
FileSystem& CurrentFileSystem();
// Makes `file_system` the current backend (null: POSIX again); the previous one.
// The caller keeps it alive while it is current.
FileSystem* SetFileSystem(FileSystem* file_system);

// Makes a backend current for a scope (a test) and puts the previous one back.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* file_system) : previous_(SetFileSystem(file_system)) {}
  ~ScopedFileSystem() { SetFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// Shorthands over the current backend.
std::unique_ptr<File> OpenFile(const char* path, FileResult* result = nullptr);
int64_t GetFileSize(const char* path);
FileResult ListFolder(const char* folder, std::vector<FileEntry>* entries);
FileResult CreateFolder(const char* folder);

// Reads until `size` bytes, the end of the file or an error: the bytes read, or -1.
int64_t ReadFileAt(File& file, uint64_t position, void* buffer, uint64_t size);

// Reads the whole file at `path` into `out`: kInvalid when it is larger than
// `limit` bytes, kIoError when its size is unknown or it reads back short.
FileResult ReadWholeFile(const char* path, int64_t limit, std::string* out);

// The folder part of a path ("." when it has none).
std::string ParentFolder(const std::string& path);

// Replaces the file at `path` so that after a crash at any moment it holds either
// its old bytes or `data`, whole: writes "<path>.tmp", syncs it, renames it over
// `path` and syncs the folder. On failure the old file is left as it was and the
// temporary file removed. A read-only file is left alone (kPermissionDenied).
FileResult WriteFileAtomic(const char* path, const void* data, uint64_t size);

}  // namespace platform
