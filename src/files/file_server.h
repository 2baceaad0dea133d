#pragma once
// The file server reads whole files into memory in the background. Files are
// queued; a state machine (the load chain, stepped by Update) takes the queued
// file of highest priority, opens it through the middleware file system, reads
// its first sector to learn its kind and prepare its buffer, then hands it to
// the load thread, which reads it in chunks through three rotating buffers while
// copy jobs move each chunk (or expand each compressed block) into the file's
// destination. One file is read at a time.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "files/file.h"
#include "kernel/weak_singleton.h"

struct PartitionDescriptor;
class _ktFileServerLoadChain;

struct KtFileServerSettings {
  const char* host_root = nullptr;  // loose-file directory
  const PartitionDescriptor* partitions = nullptr;
  int32_t partition_count = 0;
};

class KtFileServer : public KtInterfaceWeakSingleton<KtFileServer> {
 public:
  // Starts the middleware file system with these values (the rest of its
  // settings are kept), the load chain and its thread, and binds the partitions.
  explicit KtFileServer(const KtFileServerSettings& settings);
  ~KtFileServer() override;

  // Queues the file; the chain starts on the next Wake. Returns the file.
  KtFile* LoadAsync(KtFile* file, int32_t priority = 0);
  // Queues the file first in line and steps the chain until the file is done
  // with (loaded, not found, cancelled, failed or taken out of the queue).
  KtFile* LoadSync(KtFile* file);
  void Wake();
  // Blocks while the load thread reads, until its read ends or `milliseconds`
  // pass; false at once when no read is in hand. A caller waiting for a file
  // calls it between passes, so that the read's end is seen when it happens
  // rather than at the next poll.
  bool WaitForRead(uint32_t milliseconds);
  // Files whose load ended so far (loaded, failed, not found or cancelled).
  // A caller waiting for a file takes the count, looks at its file, then
  // sleeps in WaitForFileEnd until the count moves on from it or
  // `milliseconds` pass, so that no end is missed between the look and the sleep.
  uint64_t GetFileEndCount();
  void WaitForFileEnd(uint64_t seen, uint32_t milliseconds);
  // Wakes the callers of WaitForFileEnd (a file's load ended, or a waiter
  // was asked to give up).
  void NotifyFileEnd();
  // One pass of the load chain. True when it ended idle or waiting, false when
  // it ended early to retry later.
  virtual bool Update();
  // Takes the file out of the chain; when it is being read, waits until the
  // load thread has let go of it. Returns the queued file that followed it.
  void* Unqueue(KtFile* file);
  // Every queued file (the one being read too) ends cancelled.
  void CancelAll();

  int32_t GetQueueCount();
  int32_t GetChainState();
  bool IsBusy();
  // Sectors per chunk read: negative gives 256, else rounded up to a multiple
  // of 32 within 32..256.
  void SetChunkSectors(int32_t n);
  int32_t GetChunkSectors();
  // Milliseconds the load thread sleeps after each chunk (tests and throttling).
  void SetChunkSleep(int32_t ms);
  int32_t GetChunkSleep();

  void BindPartitions(int32_t index);
  void WaitPartitions(int32_t index);
  void SetPartitions(const PartitionDescriptor* table, int32_t count);
  bool IsPartitionBad(int32_t index);
  bool IsPartitionBinding(int32_t index);
  bool IsPartitionChecked(int32_t index);

  const char* GetHostRoot() const { return host_root_; }
  int32_t GetFileCount();
  bool IsFileSystemReady() const { return file_system_ready_; }

  // Debug print and per-frame profiling marks: nothing in this build.
  void DebugPrint() {}

 private:
  friend class KtFile;
  friend class _ktFileServerLoadChain;
  void _Register(KtFile* file);
  void _Unregister(KtFile* file);
  void _Append(KtFile* file);
  void _Unlink(KtFile* file);

  char host_root_[1024] = {};
  const PartitionDescriptor* partitions_ = nullptr;
  int32_t partition_count_ = 0;
  // Guards the queue, the chain's current file and the list of file objects:
  // files are queued from the logic thread while the window thread steps the chain.
  // Re-entrant: file hooks run under it and may queue further files.
  std::recursive_mutex lock_;
  KtFile* files_head_ = nullptr;
  KtFile* files_tail_ = nullptr;
  int32_t files_count_ = 0;
  _ktFileServerLoadChain* chain_ = nullptr;
  std::mutex end_lock_;
  std::condition_variable end_signal_;
  uint64_t end_count_ = 0;
  bool owns_file_system_ = false;
  bool file_system_ready_ = false;
};

// One pass of the server's chain; false when there is no server.
bool UpdateFileServer();
int32_t GetFileServerQueueCount();
int32_t GetFileServerChainState();
bool IsFileServerBusy();
// Destroys the server (shut-down); nothing when there is none.
void DestroyFileServer();

// Construct a file (operator new) and queue it; null when there is no server
// or no memory. The Sync forms return once the file is done with.
KtFile* LoadFileAsync(const char* dir, const char* name, int32_t heapIndex, int32_t priority = 0);
KtFile* LoadFileAsync(const char* name, int32_t heapIndex, int32_t priority = 0);
KtFile* LoadFileAsync(const char* name, void* buffer, int32_t capacity, int32_t priority = 0);
KtFile* LoadFileSync(const char* dir, const char* name, int32_t heapIndex);
KtFile* LoadFileSync(const char* name, int32_t heapIndex);
KtFile* LoadFileSync(const char* name, void* buffer, int32_t capacity);
// Reopen an existing file with a new name and queue it.
KtFile* LoadFileAsync(KtFile* file, const char* name, int32_t heapIndex, int32_t priority = 0);
KtFile* LoadFileSync(KtFile* file, const char* name, int32_t heapIndex);
