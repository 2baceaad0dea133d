#pragma once
// The engine's layer over the middleware file system: settings taken from the
// start-up parameters, the partition archives (bound, then checked against their
// expected size and file count), the pool of eight read handles through which
// the file server and the movie reader read files, and name resolution: first
// inside the bound archives, then as a loose file under the host root.
#include <cstdint>

struct CriFsBinder;
struct CriFsLoader;
struct CriAtomExConfig;  // sound/cri_atom_ex.h; the file layer only hands it on

// One archive the game wants bound.
struct PartitionDescriptor {
  const char* path = nullptr;
  int64_t expected_size = 0;   // 0 or less: not checked
  int32_t expected_count = 0;  // 0 or less: not checked
  int32_t wait_at_start = 0;   // bound and checked while the file server is created
  int32_t priority = 0;        // binder priority
};

// One voice pool of the sound library; streaming voices each hold a loader and
// a file of the file system, so the file layer reads them too.
struct VoicePoolDescriptor {
  int32_t type = 0;  // 0 standard; other types are skipped
  int32_t streaming = 0;
  int32_t max_channels = 2;
  int32_t max_sampling_rate = 48000;
  int32_t voices = 0;
};

// What the file layer asks of the game around it: how a directory and a name
// join into a path, and what becomes of the kit's error messages. By default
// "directory/name", and the messages are dropped.
class FileSystemHost {
 public:
  virtual ~FileSystemHost() = default;
  // Writes at most `size` bytes, the terminating zero included.
  virtual void JoinPath(char* out, int32_t size, const char* directory, const char* name);
  virtual void ReportError(const char* /*message*/) {}
};

// Copied whole by SetFileSystemSettings (the host root's text too; the
// other pointers must outlive the file system).
struct FileSystemSettings {
  const char* host_root = nullptr;  // directory of loose files
  const PartitionDescriptor* partitions = nullptr;
  int32_t partition_count = 0;
  const char* dsp_bus_setting_name = nullptr;
  int32_t cue_sheet_handle_count = 8;
  int32_t extra_voices = 0;
  const VoicePoolDescriptor* voice_pools = nullptr;
  int32_t voice_pool_count = 0;
  // Null: the default join, and the kit's messages go to its log.
  FileSystemHost* host = nullptr;
  const CriAtomExConfig* sound_configuration = nullptr;  // null: the sound library's defaults
};

// What the check of one partition archive found. A mismatching or unreadable
// archive is unbound (the game reads around it), so this is the only record of why.
enum class PartitionCheckState : int32_t {
  kNotChecked = 0,  // not yet bound and checked
  kAbsent,          // no such file under the host root
  kBound,           // bound, size and entry count as expected
  kUnreadable,      // the file is there but the archive could not be bound
  kMismatch,        // bound, but its size or entry count differs from the table
};
struct PartitionCheck {
  PartitionCheckState state = PartitionCheckState::kNotChecked;
  int64_t size = -1;        // bytes of the file found; -1 when there is none
  int32_t file_count = -1;  // entries of the archive; -1 when it was not bound
};

// The glue's state of one partition.
struct PartitionEntry {
  const PartitionDescriptor* descriptor = nullptr;
  uint32_t bind_id = 0;  // 0: not bound
  int64_t size = -1;
  int32_t file_count = -1;
  int32_t mismatch = 0;
  int32_t checked = 0;
  int32_t bind_started = 0;
  PartitionCheck check;  // survives the reset of a bad partition
};

// One pooled read handle.
class KtFileHandle {
 public:
  static constexpr int32_t kPoolSize = 8;
  static constexpr int32_t kSectorSize = 2048;
  static constexpr int32_t kPathSize = 1024;

  // A free handle of the pool set up for `name` (archive first, else the loose
  // file bound by itself); null when all eight are in use or the name is too
  // long. With `wait`, polls until the bind has settled.
  static KtFileHandle* Open(const char* name, bool wait);
  static int32_t GetOpenCount();

  bool IsReady();
  bool IsFailed() const;
  // Why the last read failed, when the file system says ("" otherwise).
  const char* GetReadError() const;
  bool IsBusy() const;
  void Read(void* buffer, int32_t sectors, bool wait);
  void ReadBytes(void* buffer, int64_t bytes, bool wait);
  void Seek(int32_t origin, int32_t sectors);
  void SeekBytes(int32_t origin, int64_t bytes);
  void Stop();
  void Close();

  uint32_t GetPosition() const { return position_; }
  int32_t GetSize() const { return size_; }  // -1 when unknown
  int32_t GetSectorCount() const { return sectors_; }
  int64_t GetSectorBytes() const { return static_cast<int64_t>(sectors_) * kSectorSize; }
  int64_t GetLoadedBytes() const;
  int64_t GetLoadedSectorBytes() const;
  const char* GetPath() const { return path_; }
  bool IsLooseFile() const { return loose_ != 0; }

 private:
  friend bool InitFileSystem();
  friend void ShutdownFileSystem();
  bool _FetchSize();

  int32_t in_use_ = 0;
  char path_[kPathSize] = {};
  uint32_t position_ = 0;
  int32_t size_ = -1;
  int32_t sectors_ = 0;
  CriFsLoader* loader_ = nullptr;
  CriFsBinder* binder_ = nullptr;
  uint32_t bind_id_ = 0;
  int32_t loose_ = 0;
  int32_t size_fetched_ = 0;
};

void SetFileSystemSettings(const FileSystemSettings& settings);
const FileSystemSettings& GetFileSystemSettings();
bool InitFileSystem();
void ShutdownFileSystem();
bool IsFileSystemInitialized();
void RunMiddlewareServer();
// The binder of the partition archives (null before InitFileSystem).
CriFsBinder* GetPartitionBinder();

// Name resolution: the archive path and the loose path of `name` (one leading
// '/' dropped). False when a result does not fit in `size` bytes.
bool ResolveArchivePath(const char* name, char* out, int32_t size);
bool ResolveLoosePath(const char* name, char* out, int32_t size);
// Size of `name`: in the archives, else as a loose file; negative when absent.
int64_t GetMiddlewareFileSize(const char* name);

// Partitions (index -1 = all). The file server forwards its operations here.
void BindPartitions(int32_t index);
void WaitPartitions(int32_t index);
void SetPartitions(const PartitionDescriptor* table, int32_t count);
bool IsPartitionBad(int32_t index);
bool IsPartitionBinding(int32_t index);
bool IsPartitionChecked(int32_t index);
int32_t GetPartitionBindStatus(int32_t index);  // 5 never started, 2 started without a bind
int32_t GetPartitionFileCount(int32_t index);
int64_t GetPartitionSize(int32_t index);
const char* GetPartitionPath(int32_t index);
const PartitionEntry* GetPartitionEntry(int32_t index);
int32_t GetPartitionCount();
// How the check of partition `index` ended (kNotChecked for an index out of range).
PartitionCheck GetPartitionCheck(int32_t index);
