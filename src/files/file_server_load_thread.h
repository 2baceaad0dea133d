#pragma once
// The file server's load thread (private to files/): the load chain hands it
// one opened file at a time; it reads the file in chunks through three
// rotating buffers while copy jobs move each chunk (or expand each compressed
// block) into the file's destination. Plain files are read straight into their
// destination.
#include <atomic>
#include <cstdint>

#include "files/file.h"
#include "files/file_system_glue.h"
#include "kernel/thread.h"
#include "platform/thread.h"

class KtFileServerJobCopy;

class _ktFileServerLoadThread : public KtThread {
 public:
  // Sectors per chunk read: at most one chunk buffer, at least this many.
  static constexpr int32_t kChunkSectorsMax = 256;
  static constexpr int32_t kChunkSectorsMin = 32;

  _ktFileServerLoadThread();
  ~_ktFileServerLoadThread() override;

  bool Usable() const { return buffer_ != nullptr && started(); }

  // Hand-over from the chain: the file and handle are written before the ready
  // flag is cleared and the thread woken.
  void Begin(KtFile* file, KtFileHandle* handle);
  // The same hand-over without the wake: the caller then reads the file itself
  // with ReadHere, just as the thread would (a synchronous load, which would
  // only sleep while the thread read). Until ReadHere ends the thread counts
  // as busy, and StopRead waits for it as for the thread.
  void Prepare(KtFile* file, KtFileHandle* handle);
  void ReadHere();
  // Makes the thread give up its file and waits until it has (its jobs included).
  void StopRead();

  int32_t Run() override;

  // The ready flag also drives an event, so that a waiter sleeps until the read
  // ends instead of polling the flag.
  void ClearReady() override;
  void SetReady() override;
  void WaitReady() override;
  // Blocks until the read in hand ends or `milliseconds` pass; true when it ended.
  bool WaitDone(uint32_t milliseconds);

  // Set when the read in hand ended: given up part way (retry) or failed for good.
  std::atomic<int32_t> abort_{0};
  std::atomic<int32_t> failed_{0};
  std::atomic<int32_t> cancel_{0};
  std::atomic<int32_t> chunk_sectors_{kChunkSectorsMax};
  std::atomic<int32_t> chunk_sleep_{0};

 private:
  static constexpr int32_t kGroupCount = 3;
  static constexpr int32_t kJobsPerGroup = 16;

  enum class Result { kDone, kAbort, kFailed };

  // The state of one file's read, carried from chunk to chunk.
  struct Stream {
    KtFile* file;
    int64_t expanded;    // compressed: the container's expanded size
    int64_t out = 0;     // output offset
    int64_t carry = 0;   // bytes of a cut block held in the carry buffer
    int64_t offset = 0;  // file offset of the chunk being taken apart
    bool first = true;
    bool last = false;  // the chunk being taken apart is the file's last
  };

  bool _Interrupted() { return stop_requested() || cancel_.load() != 0 || handle_.load()->IsFailed(); }
  KtFileServerJobCopy* _TakeJob(int32_t group);
  void _Submit(int32_t group, KtFile* file, int64_t out, const uint8_t* source, int64_t size, int64_t sourceSize);
  void _WaitGroup(int32_t group);
  void _WaitAllJobs();
  Result _Fail(const Stream& s, const char* what, int64_t position, int64_t value);
  // Checks a block header against the limits of a block and the content still to come.
  Result _CheckBlock(const Stream& s, const uint8_t* header, int64_t position);
  // Takes one chunk of a compressed file apart into blocks: whole ones go to the
  // jobs of `group`, a block cut by the chunk's end waits in the carry buffer.
  Result _TakeBlocks(Stream& s, int32_t group, const uint8_t* p, int64_t n);
  // Checks the read just asked for (it completed on this thread); false when
  // it must be given up.
  bool _AwaitRead(KtFileHandle* handle, int64_t expected);
  Result _ReadPlain(KtFile* file, KtFileHandle* handle, uint32_t chunk, int32_t sleep);
  Result _Read();
  // One handed-over read to its end: the ready flag is set as the last step.
  void _Work();

  std::atomic<KtFile*> file_{nullptr};
  std::atomic<KtFileHandle*> handle_{nullptr};
  std::atomic<bool> handed_{false};  // Begin gave the thread a read it has not taken yet
  std::atomic<int32_t> decode_failed_{0};
  platform::Event* done_ = nullptr;      // set while ready
  platform::Event* job_done_ = nullptr;  // set as each copy job ends: a full group is waited for on it
  uint8_t* buffer_ = nullptr;
  uint8_t* chunks_[kGroupCount] = {};
  uint8_t* carry_ = nullptr;
  uint8_t* work_ = nullptr;
  KtFileServerJobCopy* jobs_[kGroupCount][kJobsPerGroup] = {};
  int32_t next_job_[kGroupCount] = {};
};
