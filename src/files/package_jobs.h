#pragma once
// The jobs that fill a package index: a plain copy (MemCpyJob), an expansion of
// the entry LZ format (ExpLz8Job), a load of a separate file (FileJob) and the
// construction of a ".srd" entry's resource file (ResourceJob). All run on the
// low-priority workers; the index polls their state word and deletes them.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "kernel/job.h"

class KtFile;
class Kt2ResourceFile;
class Kt2ModelAnimationData;

// What the package jobs share: submission and a failure mark. The mark is set
// by Execute before the job's state word drops to 0, so whoever sees the job
// finished also sees the mark.
class PackageJob : public KtJob {
 public:
  explicit PackageJob(const char* name);
  // Pushes the job (waiting for it when `wait` is set) and returns its ticket
  // (0 when it ran at once or was never queued).
  virtual uint64_t Submit(int32_t wait);
  // Asks a job that waits on something outside the job system to give up.
  virtual void Cancel() {}
  bool HasFailed() const { return failed_.load(std::memory_order_acquire); }
  // What the job worked on, for log lines ("" when its name says enough).
  virtual const char* GetDetail() const { return ""; }
  // A job that waits for the file server, which the thread that would wait
  // for the job may be the one to step: nobody waits for it outright.
  virtual bool WaitsForFiles() const { return false; }

 protected:
  void SetFailed() { failed_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> failed_{false};
};

class MemCpyJob : public PackageJob {
 public:
  MemCpyJob(void* destination, const void* source, int32_t size);
  ~MemCpyJob() override;
  void Execute() override;

 private:
  void* destination_;
  const void* source_;
  int32_t size_;
};

// Expands an LZ entry into its block. A damaged stream leaves the block zeroed
// and the job failed; a stream that ends early has the rest of the block zeroed.
class ExpLz8Job : public PackageJob {
 public:
  ExpLz8Job(void* destination, const void* source, int32_t sourceLength, int32_t capacity);
  ~ExpLz8Job() override;
  void Execute() override;

 private:
  void* destination_;
  const void* source_;
  int32_t source_length_;
  int32_t capacity_;  // the entry's size: the decoder writes no further
};

// Loads the separate file "<package><prefix>_<entry>" into the entry's block.
// Execute sleeps until the file is finished (woken by the file server as each
// load ends): loaded, or not found, cancelled or failed, which fail the job
// and leave the block untouched.
class FileJob : public PackageJob {
 public:
  static constexpr int32_t kPathCapacity = 260;

  FileJob(void* destination, const char* packageName, const char* prefix, const char* entryName, int32_t size);
  // Deletes the file (the destination is the index's).
  ~FileJob() override;
  // Queues the file with the file server first. Without a file server, or
  // with a path too long for its buffer, the job fails and is not pushed.
  uint64_t Submit(int32_t wait) override;
  void Execute() override;
  void Cancel() override;
  const char* GetDetail() const override { return path_; }
  bool WaitsForFiles() const override { return true; }
  const char* GetPath() const { return path_; }
  const KtFile* GetFile() const { return file_; }

 private:
  KtFile* file_ = nullptr;
  void* destination_;
  int32_t size_;
  char path_[kPathCapacity];
  std::atomic<bool> cancel_{false};
  uint32_t submit_thread_ = 0;
};

// The resource layer's side of package loading, installed by it at start-up
// (before any package loads). Not installed, ".srd" and ".san" entries stay
// plain data.
class IPackageResourceService {
 public:
  virtual ~IPackageResourceService() = default;
  // Whether the entries are built at all; false leaves them plain data (the
  // methods below are then not called).
  virtual bool BuildsResources() { return false; }
  // Builds a ".srd" entry's resource file into *slot; run by a ResourceJob
  // under the resource lock. A missing companion comes as null with size 0.
  // False marks the entry failed.
  virtual bool BuildResourceFile(Kt2ResourceFile** /*slot*/, uint8_t* /*data*/, int32_t /*size*/,
                                 uint8_t* /*srdi*/, int32_t /*srdiSize*/, uint8_t* /*srdv*/, int32_t /*srdvSize*/) {
    return false;
  }
  // Creates and sets up a ".san" entry's animation item, at once; null marks the entry failed.
  virtual Kt2ModelAnimationData* BuildAnimation(uint8_t* /*data*/, int32_t /*size*/) { return nullptr; }
  // Destroy what the two above built, through the deferred release (the
  // render thread may still read them).
  virtual void ReleaseResourceFile(Kt2ResourceFile* /*file*/) {}
  virtual void ReleaseAnimation(Kt2ModelAnimationData* /*animation*/) {}
};

// Null: back to the default. The service in force; never null.
void SetPackageResourceService(IPackageResourceService* service);
IPackageResourceService& GetPackageResourceService();
// Start-up: logs (as a warning) a resource service nobody installed; returns 1 then, else 0.
int32_t LogMissingPackageResourceService();

class ResourceJob : public PackageJob {
 public:
  ResourceJob(Kt2ResourceFile** slot, void* data, void* srdi, void* srdv, int32_t size = 0, int32_t srdiSize = 0,
              int32_t srdvSize = 0);
  ~ResourceJob() override;
  // Resource files are built one at a time under this lock (the package
  // manager's resource lock); null: no lock is taken.
  static void SetLock(std::mutex* lock);
  static std::mutex* GetLock();
  void Execute() override;

 private:
  Kt2ResourceFile** slot_;
  void* data_;
  void* srdi_;
  void* srdv_;
  int32_t size_;
  int32_t srdi_size_;
  int32_t srdv_size_;
};
