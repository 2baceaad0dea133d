#pragma once
// One file to be read whole into memory. KtFile does no reading itself: the
// file server's load chain and load thread call its hooks in a fixed order as
// the read advances, and subclasses change where the buffer comes from.
#include <atomic>
#include <cstdint>

class KtFileServer;

enum KtFileState : int32_t {
  kKtFileEmpty = 0,
  kKtFileInitialised = 1,
  kKtFileQueued = 2,
  kKtFileReading = 3,
  kKtFileLoaded = 4,
  kKtFileNotFound = 5,
  kKtFileCancelled = 6,
  kKtFileFailed = 7,  // content or destination unusable (a log line says why)
};

// Little-endian first words that mark a package, and a package stored as a
// compressed container behind a 16-byte prefix.
constexpr uint32_t kKtFilePackageMagic = 0x5354504B;
constexpr uint32_t kKtFileCompressedPackageMagic = 0x5354505A;
constexpr int32_t kKtFileSectorSize = 2048;
constexpr int32_t kKtFileHeaderSize = 2048;  // the first sector, read before the buffer is made
constexpr int32_t kKtFilePrefixSize = 16;
constexpr int32_t kKtFileDefaultAlignment = 16;
// Buffer alignment a header may ask for; anything larger (or not a power of two)
// is taken as damage and the file's own alignment is used.
constexpr int32_t kKtFileMaxHeaderAlignment = 65536;

class KtFile {
 public:
  KtFile(const char* dir, const char* name, void* buffer, int32_t capacity);
  KtFile(const char* dir, const char* name, int32_t heapIndex);
  KtFile(const char* dir, const char* name, int32_t heapIndex, int32_t alignment);
  KtFile(const char* name, void* buffer, int32_t capacity);
  KtFile(const char* name, int32_t heapIndex);
  KtFile(const char* name, int32_t heapIndex, int32_t alignment);
  KtFile();
  virtual ~KtFile();
  KtFile(const KtFile&) = delete;
  KtFile& operator=(const KtFile&) = delete;

  // Hooks, called by the file server in this order as a read advances.
  virtual void OnQueued(int32_t priority);
  virtual void OnCancelled();
  virtual void OnNotFound();
  virtual void OnOpened() {}
  virtual void SetSize(int32_t bytes, uint32_t sectors);
  // `firstSector`: the file's first 2048 bytes (zeros past the file's end).
  // False when the header is one the reader cannot follow.
  virtual bool ParseHeader(const uint8_t* firstSector);
  // Makes the destination when none was given. False when there is no
  // destination that can hold the file.
  virtual bool PrepareBuffer(const uint8_t* firstSector);
  virtual void OnReadStart();
  virtual void SetProgress(uint32_t sectors);
  virtual void OnClosed() {}
  virtual void OnLoaded();
  virtual void OnFailed();
  virtual void* Allocate(int64_t size, int32_t alignment);
  virtual void Free(void* block);

  // Take the file out of the load chain, release what it owns and start over
  // as the matching constructor would. The file stays known to the server.
  void Reopen(const char* dir, const char* name, void* buffer, int32_t capacity);
  void Reopen(const char* dir, const char* name, int32_t heapIndex);
  void Reopen(const char* dir, const char* name, int32_t heapIndex, int32_t alignment);
  void Reopen(const char* name, void* buffer, int32_t capacity);
  void Reopen(const char* name, int32_t heapIndex);
  void Reopen(const char* name, int32_t heapIndex, int32_t alignment);
  // Back to the default-constructed values.
  void Reset();

  int32_t GetState() const { return state_.load(std::memory_order_acquire); }
  bool IsLoaded() const { return GetState() == kKtFileLoaded; }
  // Nothing more will happen to the file without a new queueing.
  bool IsFinished() const {
    const int32_t state = GetState();
    return state >= kKtFileLoaded && state <= kKtFileFailed;
  }
  void* GetData() const { return data_; }
  int32_t GetSize() const { return size_; }
  int32_t GetExpandedSize() const { return expanded_size_; }
  // Bytes valid at GetData() once loaded.
  int32_t GetDataSize() const { return block_compressed_ != 0 ? expanded_size_ : size_; }
  const char* GetPath() const { return path_ != nullptr ? path_ : ""; }
  int32_t GetPriority() const { return priority_; }
  uint32_t GetSizeSectors() const { return size_sectors_; }
  uint32_t GetProgress() const { return progress_.load(std::memory_order_acquire); }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetHeapIndex() const { return heap_index_; }
  int32_t GetAlignment() const { return alignment_; }
  int32_t GetAllocationSide() const { return allocation_side_; }
  void SetAllocationSide(int32_t side) { allocation_side_ = side; }
  void* GetOwnedBuffer() const { return owned_buffer_; }
  bool IsPackage() const { return package_ != 0; }
  bool IsBlockCompressed() const { return block_compressed_ != 0; }
  bool IsResourceContainer() const { return resource_container_ != 0; }
  // In the server's load chain (queued or being read).
  bool IsInChain() const { return in_chain_ != 0; }

 protected:
  void SetState(int32_t state) { state_.store(state, std::memory_order_release); }

 private:
  friend class KtFileServer;
  friend class _ktFileServerLoadChain;

  void _Init(const char* dir, const char* name, void* buffer, int32_t capacity, int32_t heapIndex,
             int32_t alignment);
  void _ClearFields();
  void _ReleaseOwned();
  void _Unqueue();

  // Membership in the server's list of file objects.
  KtFile* server_prev_ = nullptr;
  KtFile* server_next_ = nullptr;
  KtFileServer* server_ = nullptr;
  // Membership in the load chain while queued.
  KtFile* chain_prev_ = nullptr;
  KtFile* chain_next_ = nullptr;
  int32_t in_chain_ = 0;

  uint32_t size_sectors_ = 0;
  std::atomic<uint32_t> progress_{0};
  std::atomic<int32_t> state_{kKtFileEmpty};
  char* path_ = nullptr;
  int32_t priority_ = 0;
  int32_t size_ = 0;
  void* destination_ = nullptr;
  void* owned_buffer_ = nullptr;
  int32_t capacity_ = 0;
  int32_t heap_index_ = 0;
  int32_t alignment_ = kKtFileDefaultAlignment;
  int32_t allocation_side_ = 1;
  void* data_ = nullptr;
  int32_t package_ = 0;
  int32_t block_compressed_ = 0;
  int32_t expanded_size_ = 0;
  int32_t resource_container_ = 0;
};

// Size in bytes of a data file (archives first, then loose files), negative
// when it exists nowhere.
int64_t GetFileSize(const char* name);
int64_t GetFileSize(const char* dir, const char* name);
bool FileExists(const char* name);
bool FileExists(const char* dir, const char* name);
