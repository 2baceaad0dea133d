#pragma once
// The in-memory backend of the file layer, for tests: a file system in a map
// that records every call and injects the faults a disk shows: short reads,
// read errors, files that end early, a full disk, and a crash at any step of a
// write. The crash model: a file's bytes reach the disk when it is synced, a
// folder's names (files made, renamed, removed) when the folder is synced; a
// crash throws away everything else, as a power cut on a real disk may. Folders
// are there once made (CreateFolder) or once a file under them is, and stay.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"

namespace platform {

struct MemoryFileFaults {
  std::string path;                 // faults touch only paths containing this text ("" = every path)
  bool fail_open = false;           // opens fail with kIoError
  bool fail_create_folder = false;  // folders are not made: kIoError
  int64_t read_chunk = 0;           // > 0: a read returns at most this many bytes (callers must loop)
  int64_t visible_bytes = -1;       // >= 0: reads find the end here, though the size says more
  int64_t fail_reads_from = -1;     // >= 0: the reads from this one on fail (counted from 0 over matching reads)
  int64_t disk_capacity = -1;       // >= 0: a write that would make all files together larger fails with kNoSpace
  int64_t crash_at_step = -1;       // >= 0: the write step with this number (counted from 0) crashes instead
  bool read_only = false;           // files are read-only: CheckWritable of one there and Create answer kPermissionDenied
};

class MemoryFileSystem final : public FileSystem {
 public:
  // A file that is already on the disk (synced, its name too).
  void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
  // The bytes readers see now; false when there is no such file.
  bool GetFile(const std::string& path, std::vector<uint8_t>* bytes) const;
  bool HasFile(const std::string& path) const;

  // New faults; the read and step counters start again from 0.
  void SetFaults(const MemoryFileFaults& faults);
  // Write steps (Create, Write, Sync, Close, Rename, SyncFolder, Remove) since the faults were set.
  int64_t GetStepCount() const;
  // After a crash every call fails until Restart, which brings the "machine" up
  // again on what the crash left on the disk, without faults.
  bool HasCrashed() const;
  void Restart();

  // One line a call, oldest first: "open P", "read P POS SIZE", "size P", "list F",
  // "create-folder F", "create P", "write P SIZE", "sync P", "close P", "rename A B", "sync-folder F", "remove P", "check-write P".
  std::vector<std::string> GetCallRecord() const;
  void ClearCallRecord();

  std::unique_ptr<File> Open(const char* path, FileResult* result) override;
  int64_t GetFileSize(const char* path) override;
  FileResult List(const char* folder, std::vector<FileEntry>* entries) override;
  // Not a write step: crash_at_step counts the steps of writes only.
  FileResult CreateFolder(const char* folder) override;
  std::unique_ptr<WritableFile> Create(const char* path, FileResult* result) override;
  FileResult Rename(const char* from, const char* to) override;
  FileResult SyncFolder(const char* folder) override;
  FileResult Remove(const char* path) override;
  // Not a write step either.
  FileResult CheckWritable(const char* path) override;

  // Internals shared with the open files.
  struct Node {
    std::vector<uint8_t> data;     // what readers see
    std::vector<uint8_t> durable;  // what survives a crash
  };
  int64_t _ReadAt(const std::string& path, const Node& node, uint64_t position, void* buffer, uint64_t size);
  FileResult _Write(const std::string& path, Node& node, const void* data, uint64_t size);
  FileResult _Sync(const std::string& path, Node& node);
  FileResult _Close(const std::string& path);

 private:
  bool Matches(const std::string& path) const;
  // Counts a write step; false (and the crash done) when it is the one that crashes.
  bool Step();
  void Record(std::string line);

  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<Node>> files_;    // names as readers see them
  std::map<std::string, std::shared_ptr<Node>> durable_;  // names that survive a crash
  std::set<std::string> folders_;                         // made by CreateFolder, without a trailing slash
  MemoryFileFaults faults_;
  int64_t reads_ = 0;
  int64_t steps_ = 0;
  bool crashed_ = false;
  std::vector<std::string> record_;
};

}  // namespace platform
