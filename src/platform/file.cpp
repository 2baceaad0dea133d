#include "platform/file.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<FileSystem*> g_current{nullptr};

}  // namespace

const char* FileResultName(FileResult result) {
  switch (result) {
    case FileResult::kOk:
      return "ok";
    case FileResult::kNotFound:
      return "not found";
    case FileResult::kNotAFile:
      return "not a file";
    case FileResult::kIoError:
      return "input/output error";
    case FileResult::kPermissionDenied:
      return "permission denied";
    case FileResult::kNoSpace:
      return "no space left";
    case FileResult::kCrashed:
      return "crashed";
    case FileResult::kInvalid:
      return "invalid arguments";
  }
  return "unknown";
}

FileSystem& CurrentFileSystem() {
  FileSystem* current = g_current.load(std::memory_order_acquire);
  return current != nullptr ? *current : PosixFileSystem();
}

FileSystem* SetFileSystem(FileSystem* file_system) {
  FileSystem* previous = g_current.exchange(file_system, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &PosixFileSystem();
}

std::unique_ptr<File> OpenFile(const char* path, FileResult* result) { return CurrentFileSystem().Open(path, result); }

int64_t GetFileSize(const char* path) { return CurrentFileSystem().GetFileSize(path); }

FileResult ListFolder(const char* folder, std::vector<FileEntry>* entries) {
  return CurrentFileSystem().List(folder, entries);
}

FileResult CreateFolder(const char* folder) { return CurrentFileSystem().CreateFolder(folder); }

int64_t ReadFileAt(File& file, uint64_t position, void* buffer, uint64_t size) {
  if (buffer == nullptr && size > 0) return -1;
  uint64_t done = 0;
  while (done < size) {
    const int64_t got = file.ReadAt(position + done, static_cast<uint8_t*>(buffer) + done, size - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<uint64_t>(got);
  }
  return static_cast<int64_t>(done);
}

FileResult ReadWholeFile(const char* path, int64_t limit, std::string* out) {
  out->clear();
  FileResult result = FileResult::kOk;
  std::unique_ptr<File> file = OpenFile(path, &result);
  if (file == nullptr) return result == FileResult::kOk ? FileResult::kIoError : result;
  const int64_t size = file->GetSize();
  if (size < 0) return FileResult::kIoError;
  if (size > limit) return FileResult::kInvalid;
  out->assign(static_cast<size_t>(size), '\0');
  if (ReadFileAt(*file, 0, out->data(), static_cast<uint64_t>(size)) != size) {
    out->clear();
    return FileResult::kIoError;
  }
  return FileResult::kOk;
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileResult WriteFileAtomic(const char* path, const void* data, uint64_t size) {
  if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0)) return FileResult::kInvalid;
  FileSystem& fs = CurrentFileSystem();
  // The rename would replace a read-only file as well; the user made it so to keep it.
  FileResult result = fs.CheckWritable(path);
  if (result != FileResult::kOk) return result;
  const std::string temporary = std::string(path) + ".tmp";
  std::unique_ptr<WritableFile> file = fs.Create(temporary.c_str(), &result);
  if (file == nullptr) return result != FileResult::kOk ? result : FileResult::kIoError;
  result = file->Write(data, size);
  // Synced before the rename: otherwise a crash could leave the new name on a file
  // whose bytes never reached the disk.
  if (result == FileResult::kOk) result = file->Sync();
  const FileResult closed = file->Close();
  if (result == FileResult::kOk) result = closed;
  file.reset();
  if (result == FileResult::kOk) result = fs.Rename(temporary.c_str(), path);
  if (result != FileResult::kOk) {
    if (result != FileResult::kCrashed) fs.Remove(temporary.c_str());
    return result;
  }
  // The rename itself is only durable once the folder is.
  return fs.SyncFolder(ParentFolder(path).c_str());
}

}  // namespace platform
