#include "platform/storefront.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/file.h"

namespace platform {
namespace {

constexpr const char kFolderName[] = "briselvekto-q7/";
constexpr const char kRemoteFolder[] = "remote/";
constexpr const char kStatsFile[] = "user_stats";
constexpr const char kStatsHeader[] = "q7-user-stats 1";
// Far above what the game keeps; a bigger file is damaged, not read whole.
constexpr int64_t kMaxStatsFileSize = 1 << 20;

// Checked over the whole text: a NUL inside a name read from a file must not pass.
bool IsStatName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (const char ch : name) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!plain) return false;
  }
  return true;
}
bool IsStatName(const char* name) { return name != nullptr && IsStatName(std::string_view(name)); }

StorefrontResult ResultOf(FileResult result) {
  switch (result) {
    case FileResult::kOk: return StorefrontResult::kOk;
    case FileResult::kNotFound: return StorefrontResult::kFileNotFound;
    case FileResult::kNoSpace: return StorefrontResult::kNoSpace;
    case FileResult::kInvalid: return StorefrontResult::kInvalidParam;
    default: return StorefrontResult::kFail;
  }
}

}  // namespace

// --- environment and locale

StorefrontEnvironment SystemEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::string StorefrontLanguageFromLocale(const StorefrontEnvironment& environment) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = environment ? environment(name) : std::nullopt;
    // An empty variable counts as unset, as the C library reads them.
    if (value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  // "ll_TT.codeset@modifier": only the language and the territory matter.
  const size_t end = locale.find_first_of(".@");
  if (end != std::string::npos) locale.resize(end);
  const size_t bar = locale.find('_');
  const std::string language = locale.substr(0, bar);
  const std::string territory = bar == std::string::npos ? std::string() : locale.substr(bar + 1);
  if (language == "ja") return "japanese";
  if (language == "fr") return "french";
  if (language == "zh" && territory == "CN") return "schinese";
  if (language == "zh" && territory == "TW") return "tchinese";
  return "english";
}

std::string StorefrontUserFolder(const StorefrontEnvironment& environment) {
  std::optional<std::string> data = environment ? environment("XDG_DATA_HOME") : std::nullopt;
  // A relative XDG_DATA_HOME is to be ignored (it would depend on the working folder).
  if (data && !data->empty() && (*data)[0] == '/') {
    std::string folder = *data;
    if (folder.back() != '/') folder += '/';
    return folder + kFolderName;
  }
  std::optional<std::string> home = environment ? environment("HOME") : std::nullopt;
  if (!home || home->empty()) return std::string();
  std::string folder = *home;
  if (folder.back() != '/') folder += '/';
  return folder + ".local/share/" + kFolderName;
}

// --- the pump

void StorefrontCallbackPump::Post(std::function<void()> result) {
  if (!result) return;
  std::lock_guard<std::mutex> hold(lock_);
  queue_.push_back(std::move(result));
}

int32_t StorefrontCallbackPump::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  // Most frames have nothing due: an empty deque is an allocation (its first
  // block), and a swap would hand the queue a fresh one each frame.
  if (queue_.empty()) return 0;
  std::deque<std::function<void()>> due;
  due.swap(queue_);
  hold.unlock();
  // Delivered outside the lock: a callback may start the next call.
  for (std::function<void()>& result : due) result();
  return static_cast<int32_t>(due.size());
}

int32_t StorefrontCallbackPump::GetPendingCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int32_t>(queue_.size());
}

// --- the storefront

Storefront::Storefront(StorefrontOptions options) : options_(std::move(options)) {
  if (!options_.environment) options_.environment = SystemEnvironment();
  user_folder_ = StorefrontUserFolder(options_.environment);
  apps_.language_ =
      options_.language.empty() ? StorefrontLanguageFromLocale(options_.environment) : options_.language;
  utils_.app_id_ = options_.app_id;
  user_stats_.owner_ = this;
  remote_storage_.owner_ = this;
  if (user_folder_.empty()) _Log("storefront: neither XDG_DATA_HOME nor HOME is set; nothing is kept");
}

StorefrontCall Storefront::_NextCall() {
  std::lock_guard<std::mutex> hold(call_lock_);
  return next_call_++;
}

void Storefront::_Log(const std::string& line) {
  if (options_.log) {
    options_.log(line);
    return;
  }
  std::fprintf(stderr, "q7: warning: %s\n", line.c_str());
}

void Storefront::_MakeFolders(const std::string& path) {
  // A failure shows in the write that follows.
  CreateFolder(ParentFolder(path).c_str());
}

// --- user statistics

std::string StorefrontUserStats::Encode(const std::map<std::string, bool>& achievements,
                                        const std::map<std::string, int32_t>& stats) {
  std::string text = std::string(kStatsHeader) + "\n";
  for (const auto& [name, achieved] : achievements) text += "achievement " + name + (achieved ? " 1\n" : " 0\n");
  for (const auto& [name, value] : stats) text += "stat " + name + " " + std::to_string(value) + "\n";
  return text;
}

bool StorefrontUserStats::Decode(const std::string& text, std::map<std::string, bool>* achievements,
                                 std::map<std::string, int32_t>* stats) {
  achievements->clear();
  stats->clear();
  auto fail = [&] {
    achievements->clear();
    stats->clear();
    return false;
  };
  size_t position = 0;
  bool header = true;
  while (position < text.size()) {
    const size_t end = text.find('\n', position);
    if (end == std::string::npos) return fail();  // cut short
    const std::string line = text.substr(position, end - position);
    position = end + 1;
    if (header) {
      if (line != kStatsHeader) return fail();
      header = false;
      continue;
    }
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (second == std::string::npos) return fail();
    const std::string kind = line.substr(0, first);
    const std::string name = line.substr(first + 1, second - first - 1);
    const std::string value = line.substr(second + 1);
    if (!IsStatName(std::string_view(name))) return fail();
    if (kind == "achievement" && (value == "0" || value == "1")) {
      (*achievements)[name] = value == "1";
    } else if (kind == "stat") {
      // Strictly a decimal int32: an optional '-' and 1-10 digits, in range.
      size_t digits = value.size() > 0 && value[0] == '-' ? 1 : 0;
      if (digits == value.size() || value.size() - digits > 10) return fail();
      int64_t number = 0;
      for (size_t i = digits; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') return fail();
        number = number * 10 + (value[i] - '0');
      }
      if (digits) number = -number;
      if (number < INT32_MIN || number > INT32_MAX) return fail();
      (*stats)[name] = static_cast<int32_t>(number);
    } else {
      return fail();
    }
  }
  if (header) return fail();  // empty
  return true;
}

int32_t StorefrontUserStats::AddListener(StorefrontUserStatsListener listener) {
  std::lock_guard<std::recursive_mutex> hold(listeners_lock_);
  const int32_t handle = next_listener_++;
  listeners_.emplace_back(handle, std::make_shared<StorefrontUserStatsListener>(std::move(listener)));
  return handle;
}

void StorefrontUserStats::RemoveListener(int32_t handle) {
  std::lock_guard<std::recursive_mutex> hold(listeners_lock_);
  std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

void StorefrontUserStats::SetListener(StorefrontUserStatsListener listener) {
  std::lock_guard<std::recursive_mutex> hold(listeners_lock_);
  RemoveListener(set_listener_);
  set_listener_ = AddListener(std::move(listener));
}

void StorefrontUserStats::Deliver(std::function<void(const StorefrontUserStatsListener&)> call) {
  owner_->Pump().Post([this, call = std::move(call)] {
    std::lock_guard<std::recursive_mutex> hold(listeners_lock_);
    // A copy: a listener may add or remove listeners while it is called.
    const auto listeners = listeners_;
    for (const auto& entry : listeners) {
      const auto handle = entry.first;
      const bool still_registered = std::any_of(listeners_.begin(), listeners_.end(),
                                                [handle](const auto& other) { return other.first == handle; });
      if (still_registered) call(*entry.second);
    }
  });
}

bool StorefrontUserStats::RequestCurrentStats() {
  const std::string& folder = owner_->GetUserFolder();
  StorefrontUserStatsReceived received{owner_->Utils().GetAppId(), StorefrontResult::kOk};
  std::map<std::string, bool> achievements;
  std::map<std::string, int32_t> stats;
  if (!folder.empty()) {
    const std::string path = folder + kStatsFile;
    std::string text;
    const FileResult result = ReadWholeFile(path.c_str(), kMaxStatsFileSize, &text);
    if (result == FileResult::kOk || result == FileResult::kInvalid) {
      if (result == FileResult::kInvalid || !Decode(text, &achievements, &stats)) {
        owner_->_Log("storefront: " + path + " is damaged; the statistics start empty");
      }
    } else if (result != FileResult::kNotFound) {
      owner_->_Log("storefront: cannot read " + path + " (" + FileResultName(result) +
                   "); the statistics start empty");
    }
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    achievements_ = std::move(achievements);
    stats_ = std::move(stats);
    unstored_.clear();
    received_ = true;
  }
  Deliver([received](const StorefrontUserStatsListener& listener) {
    if (listener.stats_received) listener.stats_received(received);
  });
  return true;
}

bool StorefrontUserStats::GetAchievement(const char* name, bool* achieved) const {
  if (!IsStatName(name) || achieved == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (!received_) return false;
  auto found = achievements_.find(name);
  *achieved = found != achievements_.end() && found->second;
  return true;
}

bool StorefrontUserStats::SetAchievement(const char* name) {
  if (!IsStatName(name)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (!received_) return false;
  bool& achieved = achievements_[name];
  if (!achieved) unstored_.push_back(name);
  achieved = true;
  return true;
}

bool StorefrontUserStats::ClearAchievement(const char* name) {
  if (!IsStatName(name)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (!received_) return false;
  achievements_[name] = false;
  std::erase(unstored_, std::string(name));
  return true;
}

bool StorefrontUserStats::GetStat(const char* name, int32_t* value) const {
  if (!IsStatName(name) || value == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (!received_) return false;
  auto found = stats_.find(name);
  *value = found == stats_.end() ? 0 : found->second;
  return true;
}

bool StorefrontUserStats::SetStat(const char* name, int32_t value) {
  if (!IsStatName(name)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (!received_) return false;
  stats_[name] = value;
  return true;
}

bool StorefrontUserStats::StoreStats() {
  std::lock_guard<std::mutex> writing(owner_->_WriteLock());
  std::string text;
  std::vector<std::string> unstored;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!received_) return false;
    text = Encode(achievements_, stats_);
    unstored = unstored_;
  }
  const std::string& folder = owner_->GetUserFolder();
  FileResult result = FileResult::kIoError;  // no user folder: nowhere to store
  if (!folder.empty()) {
    const std::string path = folder + kStatsFile;
    owner_->_MakeFolders(path);
    result = WriteFileAtomic(path.c_str(), text.data(), text.size());
    if (result != FileResult::kOk) {
      owner_->_Log("storefront: cannot write " + path + " (" + FileResultName(result) + ")");
    }
  }
  const uint32_t app_id = owner_->Utils().GetAppId();
  if (result == FileResult::kOk) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only what this store wrote; an achievement set meanwhile waits for the next one.
    for (const std::string& name : unstored) std::erase(unstored_, name);
  } else {
    unstored.clear();
  }
  const StorefrontUserStatsStored stored{app_id, ResultOf(result)};
  Deliver([stored, unstored, app_id](const StorefrontUserStatsListener& listener) {
    if (listener.stats_stored) listener.stats_stored(stored);
    if (!listener.achievement_stored) return;
    for (const std::string& name : unstored) listener.achievement_stored({app_id, name});
  });
  return true;
}

// --- remote storage

bool StorefrontRemoteStorage::IsValidName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return false;
  const std::string text(name);
  if (text.size() > 255) return false;
  if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".tmp") == 0) return false;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

std::string StorefrontRemoteStorage::PathOf(const char* name) const {
  return owner_->GetUserFolder() + kRemoteFolder + name;
}

StorefrontCall StorefrontRemoteStorage::FileWriteAsync(const char* name, const void* data, uint32_t size,
                                                      std::function<void(const StorefrontFileWriteResult&)> done) {
  if (!IsValidName(name) || (data == nullptr && size > 0) || owner_->GetUserFolder().empty()) return 0;
  const std::string path = PathOf(name);
  FileResult result = FileResult::kOk;
  {
    std::lock_guard<std::mutex> writing(owner_->_WriteLock());
    owner_->_MakeFolders(path);
    result = WriteFileAtomic(path.c_str(), data, size);
  }
  if (result != FileResult::kOk) {
    owner_->_Log("storefront: cannot write " + path + " (" + FileResultName(result) + ")");
  }
  const StorefrontFileWriteResult written{ResultOf(result)};
  if (done) owner_->Pump().Post([done = std::move(done), written] { done(written); });
  return owner_->_NextCall();
}

StorefrontCall StorefrontRemoteStorage::FileReadAsync(const char* name, uint32_t offset, uint32_t size,
                                                     std::function<void(const StorefrontFileReadResult&)> done) {
  if (!IsValidName(name) || owner_->GetUserFolder().empty()) return 0;
  StorefrontFileReadResult read;
  read.offset = offset;
  FileResult result = FileResult::kOk;
  std::unique_ptr<File> file = OpenFile(PathOf(name).c_str(), &result);
  if (file == nullptr) {
    read.result = ResultOf(result == FileResult::kOk ? FileResult::kIoError : result);
  } else {
    const int64_t file_size = file->GetSize();
    const uint64_t available = file_size > offset ? static_cast<uint64_t>(file_size) - offset : 0;
    const uint64_t want = size < available ? size : available;
    read.data.resize(want);
    const int64_t got = want == 0 ? 0 : ReadFileAt(*file, offset, read.data.data(), want);
    if (got < 0) {
      read.result = StorefrontResult::kFail;
      read.data.clear();
    } else {
      read.data.resize(static_cast<size_t>(got));
    }
  }
  if (done) owner_->Pump().Post([done = std::move(done), read = std::move(read)] { done(read); });
  return owner_->_NextCall();
}

bool StorefrontRemoteStorage::FileDelete(const char* name) {
  if (!IsValidName(name) || owner_->GetUserFolder().empty()) return false;
  const std::string path = PathOf(name);
  std::lock_guard<std::mutex> writing(owner_->_WriteLock());
  FileSystem& fs = CurrentFileSystem();
  if (fs.Remove(path.c_str()) != FileResult::kOk) return false;
  // Durable like the writes: a crash must not bring the file back.
  fs.SyncFolder(ParentFolder(path).c_str());
  return true;
}

bool StorefrontRemoteStorage::FileExists(const char* name) const {
  if (!IsValidName(name) || owner_->GetUserFolder().empty()) return false;
  return platform::GetFileSize(PathOf(name).c_str()) >= 0;
}

StorefrontCall StorefrontRemoteStorage::FileDeleteAsync(
    const char* name, std::function<void(const StorefrontFileDeleteResult&)> done) {
  if (!IsValidName(name) || owner_->GetUserFolder().empty()) return 0;
  StorefrontFileDeleteResult deleted;
  if (!FileExists(name)) {
    deleted.result = StorefrontResult::kFileNotFound;
  } else if (!FileDelete(name)) {
    deleted.result = StorefrontResult::kFail;
  }
  if (done) owner_->Pump().Post([done = std::move(done), deleted] { done(deleted); });
  return owner_->_NextCall();
}

StorefrontCall StorefrontRemoteStorage::FileExistsAsync(
    const char* name, std::function<void(const StorefrontFileExistsResult&)> done) {
  if (!IsValidName(name) || owner_->GetUserFolder().empty()) return 0;
  const StorefrontFileExistsResult answer{FileExists(name)};
  if (done) owner_->Pump().Post([done = std::move(done), answer] { done(answer); });
  return owner_->_NextCall();
}

int32_t StorefrontRemoteStorage::GetFileSize(const char* name) const {
  if (!IsValidName(name) || owner_->GetUserFolder().empty()) return 0;
  const int64_t size = platform::GetFileSize(PathOf(name).c_str());
  if (size < 0) return 0;
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

// --- the process's storefront

namespace {
std::mutex g_running_lock;
std::unique_ptr<Storefront> g_running;
uint64_t g_generation = 0;
}  // namespace

bool StartStorefront(StorefrontOptions options) {
  std::lock_guard<std::mutex> hold(g_running_lock);
  if (g_running != nullptr) return false;
  g_running = std::make_unique<Storefront>(std::move(options));
  ++g_generation;
  return true;
}

void StopStorefront() {
  std::unique_ptr<Storefront> stopped;
  {
    std::lock_guard<std::mutex> hold(g_running_lock);
    if (g_running == nullptr) return;
    stopped = std::move(g_running);
    ++g_generation;
  }
  // Results nobody pumped are dropped with it, as a client's are at shutdown.
}

Storefront* RunningStorefront() {
  std::lock_guard<std::mutex> hold(g_running_lock);
  return g_running.get();
}

uint64_t GetStorefrontGeneration() {
  std::lock_guard<std::mutex> hold(g_running_lock);
  return g_generation;
}

int32_t RunStorefrontCallbacks() {
  Storefront* storefront = RunningStorefront();
  return storefront == nullptr ? 0 : storefront->Pump().Run();
}

}  // namespace platform
