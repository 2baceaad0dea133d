#pragma once
// Our stand-in for the storefront client: the four interfaces the game uses
// (applications, utilities, user statistics, remote storage) over files in the
// user's data folder, "${XDG_DATA_HOME:-$HOME/.local/share}/briselvekto-q7/".
// Remote-storage files live in its "remote/" folder and the statistics in its
// "user_stats" file; every write goes through platform::WriteFileAtomic.
//
// Asynchronous calls do their work at once but hand their result to the callback
// pump: results are queued from any thread and delivered, in the order they were
// queued, by StorefrontCallbackPump::Run on the thread that pumps (the window
// thread, at the end of its frame). A caller that waits for a result therefore
// needs that thread to keep running its frames.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Looks up an environment variable; nullopt when it is not set.
using StorefrontEnvironment = std::function<std::optional<std::string>(const char* name)>;
// The process's environment.
StorefrontEnvironment SystemEnvironment();

// The storefront language name from the locale: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG; "ja" gives "japanese", "fr" "french", "zh_CN" "schinese",
// "zh_TW" "tchinese", anything else (or nothing) "english".
std::string StorefrontLanguageFromLocale(const StorefrontEnvironment& environment);
// The user's folder with a trailing '/': "$XDG_DATA_HOME/briselvekto-q7/" when that
// is an absolute path, else "$HOME/.local/share/briselvekto-q7/"; "" with neither.
std::string StorefrontUserFolder(const StorefrontEnvironment& environment);

// Delivers call results on the pumping thread, in the order they were queued.
class StorefrontCallbackPump {
 public:
  // Any thread.
  void Post(std::function<void()> result);
  // Delivers what was queued before the call (results queued while delivering wait
  // for the next Run); the number delivered.
  int32_t Run();
  int32_t GetPendingCount() const;

 private:
  mutable std::mutex lock_;
  std::deque<std::function<void()>> queue_;
};

// Identifies an asynchronous call; 0 is never a call.
using StorefrontCall = uint64_t;

enum class StorefrontResult : int32_t {
  kOk = 0,
  kFail,          // the disk refused, or no user folder
  kFileNotFound,  // no such file
  kInvalidParam,
  kNoSpace,       // the disk is full
};

// --- applications
class StorefrontApps {
 public:
  // The game language name ("english", "japanese", ...); never null.
  const char* GetCurrentGameLanguage() const { return language_.c_str(); }

 private:
  friend class Storefront;
  std::string language_;
};

// --- utilities
class StorefrontUtils {
 public:
  uint32_t GetAppId() const { return app_id_; }

 private:
  friend class Storefront;
  uint32_t app_id_ = 0;
};

// --- user statistics (achievement flags and integer stats, kept per user)
struct StorefrontUserStatsReceived {  // the request of the current statistics ended
  uint32_t app_id = 0;
  StorefrontResult result = StorefrontResult::kOk;
};
struct StorefrontUserStatsStored {  // a store ended
  uint32_t app_id = 0;
  StorefrontResult result = StorefrontResult::kOk;
};
struct StorefrontUserAchievementStored {  // one achievement set since the last store was stored
  uint32_t app_id = 0;
  std::string name;
};
// Callbacks of the user statistics, each delivered by the pump; any may be empty.
// Every callback carries the application id of the storefront that sent it, as
// a client's broadcast callbacks do: a listener checks it against its own.
struct StorefrontUserStatsListener {
  std::function<void(const StorefrontUserStatsReceived&)> stats_received;
  std::function<void(const StorefrontUserStatsStored&)> stats_stored;
  std::function<void(const StorefrontUserAchievementStored&)> achievement_stored;
};

class StorefrontUserStats {
 public:
  // Names are 1-128 characters of A-Z, a-z, 0-9 and '_'; other names are refused.
  // Reads the statistics file (a missing or damaged one gives empty statistics and,
  // when damaged, a log line); the result reaches stats_received. False when the
  // request could not be made.
  bool RequestCurrentStats();
  // The calls below return false until the statistics were received, or for a bad name.
  bool GetAchievement(const char* name, bool* achieved) const;
  bool SetAchievement(const char* name);
  bool ClearAchievement(const char* name);
  bool GetStat(const char* name, int32_t* value) const;
  bool SetStat(const char* name, int32_t value);
  // Writes the statistics file atomically; stats_stored tells how it went, and each
  // achievement set since the last successful store gets an achievement_stored.
  bool StoreStats();
  // Registers callbacks (the client's callback registration): each result goes to
  // the listeners registered when the pump delivers it. The handle (never 0) is
  // for RemoveListener.
  int32_t AddListener(StorefrontUserStatsListener listener);
  // Unknown handles are ignored. Once it returns the listener is never called again:
  // a delivery running on another thread is waited for (one running on this
  // thread, a listener removing itself, finishes its call).
  void RemoveListener(int32_t handle);
  // Replaces the listener of the last SetListener (one listener, as the tests use it).
  void SetListener(StorefrontUserStatsListener listener);

  // The file form, for tests and tools: "q7-user-stats 1" then one line a value,
  // "achievement NAME 0|1" or "stat NAME VALUE", each ending in '\n'.
  static std::string Encode(const std::map<std::string, bool>& achievements,
                            const std::map<std::string, int32_t>& stats);
  // False (the maps emptied) when the text is not such a file, whole.
  static bool Decode(const std::string& text, std::map<std::string, bool>* achievements,
                     std::map<std::string, int32_t>* stats);

 private:
  friend class Storefront;
  // Posts `call` to the pump, which calls it for every listener registered at delivery.
  void Deliver(std::function<void(const StorefrontUserStatsListener&)> call);

  class Storefront* owner_ = nullptr;
  mutable std::mutex lock_;
  bool received_ = false;
  std::map<std::string, bool> achievements_;
  std::map<std::string, int32_t> stats_;
  std::vector<std::string> unstored_;  // achievements set since the last store
  // Held while listeners are called; recursive so that a listener may register or
  // remove listeners itself.
  std::recursive_mutex listeners_lock_;
  std::vector<std::pair<int32_t, std::shared_ptr<StorefrontUserStatsListener>>> listeners_;
  int32_t next_listener_ = 1;
  int32_t set_listener_ = 0;  // the handle of SetListener's listener
};

// --- remote storage (the save files)
struct StorefrontFileWriteResult {
  StorefrontResult result = StorefrontResult::kOk;
};
struct StorefrontFileReadResult {
  StorefrontResult result = StorefrontResult::kOk;
  uint32_t offset = 0;
  std::vector<uint8_t> data;  // the bytes read (fewer than asked at the end of the file)
};
struct StorefrontFileDeleteResult {
  StorefrontResult result = StorefrontResult::kOk;  // kFileNotFound when there was none
};
struct StorefrontFileExistsResult {
  bool exists = false;
};

class StorefrontRemoteStorage {
 public:
  // File names: 1-255 characters, no '/', '\\' or control character, not "." or
  // "..", no leading '.', not ending in ".tmp" (the atomic write's temporary name).
  // Writes the whole file atomically; `done` (may be empty) gets the result on the pump.
  // 0 when the arguments are bad (no result follows).
  StorefrontCall FileWriteAsync(const char* name, const void* data, uint32_t size,
                                std::function<void(const StorefrontFileWriteResult&)> done);
  // Reads up to `size` bytes at `offset`; 0 when the arguments are bad.
  StorefrontCall FileReadAsync(const char* name, uint32_t offset, uint32_t size,
                               std::function<void(const StorefrontFileReadResult&)> done);
  bool FileDelete(const char* name);
  bool FileExists(const char* name) const;
  // The same with the answer on the pump; 0 when the name is bad (no result follows).
  StorefrontCall FileDeleteAsync(const char* name, std::function<void(const StorefrontFileDeleteResult&)> done);
  StorefrontCall FileExistsAsync(const char* name, std::function<void(const StorefrontFileExistsResult&)> done);
  // The size in bytes; 0 when there is no such file.
  int32_t GetFileSize(const char* name) const;

  static bool IsValidName(const char* name);

 private:
  friend class Storefront;
  std::string PathOf(const char* name) const;
  class Storefront* owner_ = nullptr;
};

// How the application starts the storefront.
struct StorefrontOptions {
  std::string language;             // from --language; empty: from the locale
  uint32_t app_id = 0;              // what utilities and the statistics callbacks report
  StorefrontEnvironment environment;  // empty: the process's environment
  std::function<void(const std::string&)> log;  // empty: "q7: warning: ..." on standard error
};

class Storefront {
 public:
  explicit Storefront(StorefrontOptions options);
  Storefront(const Storefront&) = delete;
  Storefront& operator=(const Storefront&) = delete;

  StorefrontApps& Apps() { return apps_; }
  StorefrontUtils& Utils() { return utils_; }
  StorefrontUserStats& UserStats() { return user_stats_; }
  StorefrontRemoteStorage& RemoteStorage() { return remote_storage_; }
  StorefrontCallbackPump& Pump() { return pump_; }

  // "" when neither XDG_DATA_HOME nor HOME gave one: nothing is read or written then.
  const std::string& GetUserFolder() const { return user_folder_; }

  // Internals shared with the interfaces.
  StorefrontCall _NextCall();
  void _Log(const std::string& line);
  // Creates the folders above `path`.
  void _MakeFolders(const std::string& path);
  // Held around every write and removal: two writers of one name would share its
  // temporary file, and a store must not overtake a newer one.
  std::mutex& _WriteLock() { return write_lock_; }

 private:
  StorefrontOptions options_;
  std::string user_folder_;
  StorefrontApps apps_;
  StorefrontUtils utils_;
  StorefrontUserStats user_stats_;
  StorefrontRemoteStorage remote_storage_;
  StorefrontCallbackPump pump_;
  std::mutex call_lock_;
  StorefrontCall next_call_ = 1;
  std::mutex write_lock_;
};

// The storefront the process runs, as a client library is started and shut down
// once: start-up starts it (false when one runs already), shutdown stops it after
// the threads that use it have ended. Without one the game runs without a storefront.
bool StartStorefront(StorefrontOptions options);
void StopStorefront();
// The running storefront; null when none runs.
Storefront* RunningStorefront();
// Counts starts and stops, so a record of its interfaces can tell it is stale.
uint64_t GetStorefrontGeneration();
// The callback pump of the running storefront (nothing without one): the window
// thread calls it at the end of its frame. The number of results delivered.
int32_t RunStorefrontCallbacks();

}  // namespace platform
