#include "platform/file_memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace platform {

namespace {

void SetResult(FileResult* out, FileResult value) {
  if (out != nullptr) *out = value;
}

bool Empty(const char* path) { return path == nullptr || path[0] == '\0'; }

class MemoryFile final : public File {
 public:
  MemoryFile(MemoryFileSystem* owner, std::string path, std::shared_ptr<MemoryFileSystem::Node> node, int64_t size)
      : owner_(owner), path_(std::move(path)), node_(std::move(node)), size_(size) {}
  int64_t GetSize() const override { return size_; }
  int64_t ReadAt(uint64_t position, void* buffer, uint64_t size) override {
    return owner_->_ReadAt(path_, *node_, position, buffer, size);
  }

 private:
  MemoryFileSystem* owner_;
  std::string path_;
  std::shared_ptr<MemoryFileSystem::Node> node_;
  int64_t size_;
};

class MemoryWritableFile final : public WritableFile {
 public:
  MemoryWritableFile(MemoryFileSystem* owner, std::string path, std::shared_ptr<MemoryFileSystem::Node> node)
      : owner_(owner), path_(std::move(path)), node_(std::move(node)) {}
  ~MemoryWritableFile() override { Close(); }
  FileResult Write(const void* data, uint64_t size) override {
    return closed_ ? FileResult::kIoError : owner_->_Write(path_, *node_, data, size);
  }
  FileResult Sync() override { return closed_ ? FileResult::kIoError : owner_->_Sync(path_, *node_); }
  FileResult Close() override {
    if (closed_) return FileResult::kOk;
    closed_ = true;
    return owner_->_Close(path_);
  }

 private:
  MemoryFileSystem* owner_;
  std::string path_;
  std::shared_ptr<MemoryFileSystem::Node> node_;
  bool closed_ = false;
};

}  // namespace

void MemoryFileSystem::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  auto node = std::make_shared<Node>();
  node->data = node->durable = bytes;
  files_[path] = node;
  durable_[path] = node;
}

bool MemoryFileSystem::GetFile(const std::string& path, std::vector<uint8_t>* bytes) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = files_.find(path);
  if (it == files_.end()) return false;
  if (bytes != nullptr) *bytes = it->second->data;
  return true;
}

bool MemoryFileSystem::HasFile(const std::string& path) const { return GetFile(path, nullptr); }

void MemoryFileSystem::SetFaults(const MemoryFileFaults& faults) {
  std::lock_guard<std::mutex> guard(lock_);
  faults_ = faults;
  reads_ = 0;
  steps_ = 0;
}

int64_t MemoryFileSystem::GetStepCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return steps_;
}

bool MemoryFileSystem::HasCrashed() const {
  std::lock_guard<std::mutex> guard(lock_);
  return crashed_;
}

void MemoryFileSystem::Restart() {
  std::lock_guard<std::mutex> guard(lock_);
  crashed_ = false;
  faults_ = MemoryFileFaults{};
  reads_ = 0;
  steps_ = 0;
}

std::vector<std::string> MemoryFileSystem::GetCallRecord() const {
  std::lock_guard<std::mutex> guard(lock_);
  return record_;
}

void MemoryFileSystem::ClearCallRecord() {
  std::lock_guard<std::mutex> guard(lock_);
  record_.clear();
}

bool MemoryFileSystem::Matches(const std::string& path) const {
  return faults_.path.empty() || path.find(faults_.path) != std::string::npos;
}

bool MemoryFileSystem::Step() {
  if (faults_.crash_at_step >= 0 && steps_ == faults_.crash_at_step) {
    // The power goes: only what was synced is left.
    crashed_ = true;
    files_ = durable_;
    for (auto& [name, node] : files_) node->data = node->durable;
    Record("crash");
    ++steps_;
    return false;
  }
  ++steps_;
  return true;
}

void MemoryFileSystem::Record(std::string line) { record_.push_back(std::move(line)); }

std::unique_ptr<File> MemoryFileSystem::Open(const char* path, FileResult* result) {
  if (Empty(path)) {
    SetResult(result, FileResult::kInvalid);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("open ") + path);
  if (crashed_) {
    SetResult(result, FileResult::kCrashed);
    return nullptr;
  }
  auto it = files_.find(path);
  if (it == files_.end()) {
    // A name that only prefixes other files is a folder.
    auto next = files_.lower_bound(std::string(path) + "/");
    const bool folder = folders_.count(path) != 0 ||
                        (next != files_.end() && next->first.rfind(std::string(path) + "/", 0) == 0);
    SetResult(result, folder ? FileResult::kNotAFile : FileResult::kNotFound);
    return nullptr;
  }
  if (faults_.fail_open && Matches(path)) {
    SetResult(result, FileResult::kIoError);
    return nullptr;
  }
  std::unique_ptr<File> file(new (std::nothrow)
                                 MemoryFile(this, path, it->second, static_cast<int64_t>(it->second->data.size())));
  SetResult(result, file != nullptr ? FileResult::kOk : FileResult::kIoError);
  return file;
}

int64_t MemoryFileSystem::GetFileSize(const char* path) {
  if (Empty(path)) return -1;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("size ") + path);
  auto it = files_.find(path);
  if (crashed_ || it == files_.end()) return -1;
  return static_cast<int64_t>(it->second->data.size());
}

FileResult MemoryFileSystem::List(const char* folder, std::vector<FileEntry>* entries) {
  if (Empty(folder) || entries == nullptr) return FileResult::kInvalid;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("list ") + folder);
  entries->clear();
  if (crashed_) return FileResult::kCrashed;
  const std::string name = folder;
  const std::string prefix = name == "." ? "" : name + "/";
  std::set<std::string> folders;
  bool found = false;
  auto under = [&](const std::string& path) {
    return path.compare(0, prefix.size(), prefix) == 0 && path.size() != prefix.size() &&
           !(prefix.empty() && path[0] == '/');
  };
  for (const auto& [path, node] : files_) {
    if (!under(path)) continue;
    found = true;
    const std::string rest = path.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      folders.insert(rest.substr(0, slash));
    } else {
      entries->push_back(FileEntry{rest, false, static_cast<int64_t>(node->data.size())});
    }
  }
  // Made folders, empty ones too.
  if (folders_.count(name) != 0) found = true;
  for (const std::string& path : folders_) {
    if (!under(path)) continue;
    found = true;
    folders.insert(path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size()));
  }
  if (!found) return files_.count(name) != 0 ? FileResult::kNotAFile : FileResult::kNotFound;
  for (const std::string& sub : folders) entries->push_back(FileEntry{sub, true, 0});
  std::sort(entries->begin(), entries->end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
  return FileResult::kOk;
}

FileResult MemoryFileSystem::CreateFolder(const char* folder) {
  if (Empty(folder)) return FileResult::kInvalid;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("create-folder ") + folder);
  if (crashed_) return FileResult::kCrashed;
  if (faults_.fail_create_folder && Matches(folder)) return FileResult::kIoError;
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Every level from the top, as mkdir -p makes them; none may be a file.
  std::vector<std::string> levels;
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    levels.push_back(path.substr(0, end));
    if (files_.count(levels.back()) != 0) return FileResult::kNotAFile;
    if (end == std::string::npos) break;
  }
  folders_.insert(levels.begin(), levels.end());
  return FileResult::kOk;
}

int64_t MemoryFileSystem::_ReadAt(const std::string& path, const Node& node, uint64_t position, void* buffer,
                                  uint64_t size) {
  std::lock_guard<std::mutex> guard(lock_);
  Record("read " + path + " " + std::to_string(position) + " " + std::to_string(size));
  if (crashed_ || (buffer == nullptr && size > 0)) return -1;
  if (Matches(path)) {
    const int64_t number = reads_++;
    if (faults_.fail_reads_from >= 0 && number >= faults_.fail_reads_from) return -1;
  }
  uint64_t end = node.data.size();
  if (Matches(path) && faults_.visible_bytes >= 0) end = std::min<uint64_t>(end, faults_.visible_bytes);
  if (position >= end) return 0;
  uint64_t count = std::min(size, end - position);
  if (Matches(path) && faults_.read_chunk > 0) count = std::min<uint64_t>(count, faults_.read_chunk);
  std::memcpy(buffer, node.data.data() + position, static_cast<size_t>(count));
  return static_cast<int64_t>(count);
}

std::unique_ptr<WritableFile> MemoryFileSystem::Create(const char* path, FileResult* result) {
  if (Empty(path)) {
    SetResult(result, FileResult::kInvalid);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("create ") + path);
  if (crashed_ || !Step()) {
    SetResult(result, FileResult::kCrashed);
    return nullptr;
  }
  if (faults_.read_only && Matches(path)) {
    SetResult(result, FileResult::kPermissionDenied);
    return nullptr;
  }
  std::shared_ptr<Node>& node = files_[path];
  if (node == nullptr) node = std::make_shared<Node>();
  node->data.clear();  // emptied at once; the old bytes stay durable until a sync
  std::unique_ptr<WritableFile> file(new (std::nothrow) MemoryWritableFile(this, path, node));
  SetResult(result, file != nullptr ? FileResult::kOk : FileResult::kIoError);
  return file;
}

FileResult MemoryFileSystem::_Write(const std::string& path, Node& node, const void* data, uint64_t size) {
  std::lock_guard<std::mutex> guard(lock_);
  Record("write " + path + " " + std::to_string(size));
  if (crashed_ || !Step()) return FileResult::kCrashed;
  if (data == nullptr && size > 0) return FileResult::kInvalid;
  if (faults_.disk_capacity >= 0 && Matches(path)) {
    uint64_t used = 0;
    for (const auto& [name, other] : files_) used += other->data.size();
    if (used + size > static_cast<uint64_t>(faults_.disk_capacity)) {
      // A full disk takes what fits, as write() does, then refuses.
      const uint64_t room = used < static_cast<uint64_t>(faults_.disk_capacity) ? faults_.disk_capacity - used : 0;
      node.data.insert(node.data.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + room);
      return FileResult::kNoSpace;
    }
  }
  node.data.insert(node.data.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  return FileResult::kOk;
}

FileResult MemoryFileSystem::_Sync(const std::string& path, Node& node) {
  std::lock_guard<std::mutex> guard(lock_);
  Record("sync " + path);
  if (crashed_ || !Step()) return FileResult::kCrashed;
  node.durable = node.data;
  return FileResult::kOk;
}

FileResult MemoryFileSystem::_Close(const std::string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  Record("close " + path);
  if (crashed_ || !Step()) return FileResult::kCrashed;
  return FileResult::kOk;
}

FileResult MemoryFileSystem::Rename(const char* from, const char* to) {
  if (Empty(from) || Empty(to)) return FileResult::kInvalid;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("rename ") + from + " " + to);
  if (crashed_ || !Step()) return FileResult::kCrashed;
  auto it = files_.find(from);
  if (it == files_.end()) return FileResult::kNotFound;
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = node;
  return FileResult::kOk;
}

FileResult MemoryFileSystem::SyncFolder(const char* folder) {
  if (Empty(folder)) return FileResult::kInvalid;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("sync-folder ") + folder);
  if (crashed_ || !Step()) return FileResult::kCrashed;
  for (auto it = durable_.begin(); it != durable_.end();) {
    if (ParentFolder(it->first) == folder && files_.count(it->first) == 0)
      it = durable_.erase(it);
    else
      ++it;
  }
  for (const auto& [name, node] : files_)
    if (ParentFolder(name) == folder) durable_[name] = node;
  return FileResult::kOk;
}

FileResult MemoryFileSystem::Remove(const char* path) {
  if (Empty(path)) return FileResult::kInvalid;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("remove ") + path);
  if (crashed_ || !Step()) return FileResult::kCrashed;
  return files_.erase(path) != 0 ? FileResult::kOk : FileResult::kNotFound;
}

FileResult MemoryFileSystem::CheckWritable(const char* path) {
  if (Empty(path)) return FileResult::kInvalid;
  std::lock_guard<std::mutex> guard(lock_);
  Record(std::string("check-write ") + path);
  if (crashed_) return FileResult::kCrashed;
  const bool read_only = faults_.read_only && Matches(path) && files_.count(path) != 0;
  return read_only ? FileResult::kPermissionDenied : FileResult::kOk;
}

}  // namespace platform
