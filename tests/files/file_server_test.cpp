#include "files/file_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/cmp_codecs.h"
#include "files/cmp_container.h"
#include "files/file_system_glue.h"
#include "writers/cpk_writer.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "platform/file_memory.h"
#include "platform/thread.h"
#include "support/file_server_fixture.h"
#include "support/cmp_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/sample_data.h"
#include "support/temp_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace file_server_test {

namespace {

namespace fs = std::filesystem;
using q7test::Bytes;
using q7test::WriteFile;

// Every wait of these tests is bounded by a number of chain passes, each
// followed by a short sleep: a hang shows as a failure, not a stuck test.
constexpr int32_t kMaxPasses = 20000;

// Content that compresses in parts: text, runs and noise, in pieces of varying length.
Bytes FileServerMixedData(size_t n, uint32_t seed) {
  Bytes out;
  uint32_t piece = seed;
  while (out.size() < n) {
    const size_t length = 3000 + (piece * 7919u) % 40000;
    Bytes part;
    switch (piece % 3) {
      case 0: part = q7test::TextData(length, piece); break;
      case 1: part = q7test::RunData(length, piece); break;
      default: part = q7test::RandomData(length, piece); break;
    }
    out.insert(out.end(), part.begin(), part.end());
    ++piece;
  }
  out.resize(n);
  return out;
}

// A container of stored blocks of chosen lengths, so that block boundaries
// fall exactly where a test wants them relative to chunk ends.
struct LaidOut {
  Bytes file;
  Bytes content;
  std::vector<size_t> block_offsets;  // file offset of every block
};

LaidOut StoredBlocks(const std::vector<size_t>& sizes, uint32_t seed) {
  LaidOut l;
  l.file.assign(32, 0);
  std::memcpy(l.file.data(), "$CMP", 4);
  uint32_t total_blocks = 0;
  for (size_t size : sizes) {
    const Bytes piece = q7test::TextData(size, seed++);
    Bytes chunk(size + 16);
    EXPECT_EQ(Cr0Encode(chunk.data(), chunk.size(), piece.data(), piece.size()), size + 16);
    l.block_offsets.push_back(l.file.size());
    l.file.insert(l.file.end(), chunk.begin(), chunk.end());
    l.content.insert(l.content.end(), piece.begin(), piece.end());
    total_blocks += uint32_t(chunk.size());
  }
  WriteBe32(&l.file[4], 16 + total_blocks);
  WriteBe32(&l.file[16], uint32_t(l.content.size()));
  WriteBe32(&l.file[20], 16 + total_blocks);
  l.file[28] = 0;
  l.file[29] = 17;  // block size field: 17 KB (the reader goes by each block's own header)
  l.file.resize((l.file.size() + 15) / 16 * 16, 0);
  return l;
}

// Block lengths that make a block start exactly `r` bytes before each 64 KB
// chunk end, for each r in turn.
std::vector<size_t> SizesForRemainders(const std::vector<size_t>& remainders) {
  std::vector<size_t> sizes;
  size_t position = 32;
  for (size_t k = 0; k < remainders.size(); ++k) {
    const size_t target = 65536 * (k + 1) - remainders[k];
    while (target - position > 20000) {
      sizes.push_back(9000);
      position += 9016;
    }
    sizes.push_back(target - position - 16);
    position = target;
  }
  sizes.push_back(5000);
  sizes.push_back(12000);
  return sizes;
}

// Records the order in which files are started and finished.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

class RecordingFile : public KtFile {
 public:
  using KtFile::KtFile;
  void OnReadStart() override {
    Events().push_back(std::string("start ") + GetPath());
    KtFile::OnReadStart();
  }
  void OnLoaded() override {
    Events().push_back(std::string("loaded ") + GetPath());
    KtFile::OnLoaded();
  }
  void* Allocate(int64_t size, int32_t alignment) override {
    ++allocations;
    return KtFile::Allocate(size, alignment);
  }
  int32_t allocations = 0;
};

class FileServerTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    Events().clear();
  }
  void TearDown() override {
    delete server_;
    server_ = nullptr;
  }
  void Start(const PartitionDescriptor* partitions = nullptr, int32_t count = 0) {
    server_ = q7test::NewFileServer(folder_, partitions, count);
    ASSERT_EQ(KtFileServer::GetInstance(), server_);
    ASSERT_TRUE(server_->IsFileSystemReady());
  }
  // Steps the chain until every file is done with; false when the bound ran out.
  bool RunUntilFinished(const std::vector<KtFile*>& files) {
    server_->Wake();
    for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
      server_->Update();
      bool all = true;
      for (KtFile* f : files) all = all && f->IsFinished();
      if (all) return true;
      platform::SleepMilliseconds(1);
    }
    return false;
  }
  bool RunUntilFinished(KtFile* file) { return RunUntilFinished(std::vector<KtFile*>{file}); }

  Bytes Loaded(const KtFile& file) {
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    return data != nullptr ? Bytes(data, data + file.GetDataSize()) : Bytes();
  }

  q7test::TempFolder folder_{"q7_file_server"};
  const fs::path& root_ = folder_.path();
  KtFileServer* server_ = nullptr;
};

TEST_F(FileServerTest, PlainFilesLoadWholeAtEveryChunkSize) {
  Start();
  const size_t sizes[] = {1, 2047, 2048, 2049, 65536 * 3 + 5, 1100000};
  for (int32_t sectors : {32, 256}) {
    server_->SetChunkSectors(sectors);
    for (size_t size : sizes) {
      SCOPED_TRACE(std::to_string(sectors) + " sectors, " + std::to_string(size) + " bytes");
      const Bytes content = q7test::RandomData(size, uint32_t(size));
      WriteFile(root_ / "plain" / "a.bin", content);
      KtFile own("plain/", "a.bin", kKtHeapMain);
      Bytes given(size + 100, 0xCD);
      KtFile caller("/plain/a.bin", given.data(), int32_t(given.size()));
      server_->LoadAsync(&own);
      server_->LoadAsync(&caller);
      ASSERT_TRUE(RunUntilFinished({&own, &caller}));
      ASSERT_EQ(own.GetState(), kKtFileLoaded);
      ASSERT_EQ(caller.GetState(), kKtFileLoaded);
      EXPECT_EQ(Loaded(own), content);
      EXPECT_EQ(Loaded(caller), content);
      EXPECT_EQ(given[size], 0xCD);  // nothing written past the file
      EXPECT_EQ(own.GetProgress(), (size + 2047) / 2048);
      EXPECT_EQ(own.GetCapacity(), int32_t(size));
      EXPECT_FALSE(own.IsBlockCompressed());
      EXPECT_EQ(server_->GetQueueCount(), 0);
    }
  }
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
}

TEST_F(FileServerTest, EmptyAndMissingFilesEndWithoutBufferOrRead) {
  Start();
  WriteFile(root_ / "empty.bin", {});
  RecordingFile empty("empty.bin", kKtHeapMain);
  RecordingFile missing("missing.bin", kKtHeapMain);
  server_->LoadAsync(&empty);
  server_->LoadAsync(&missing);
  ASSERT_TRUE(RunUntilFinished({&empty, &missing}));
  EXPECT_EQ(empty.GetState(), kKtFileLoaded);
  EXPECT_EQ(empty.GetData(), nullptr);
  EXPECT_EQ(empty.allocations, 0);
  EXPECT_EQ(missing.GetState(), kKtFileNotFound);
  EXPECT_EQ(missing.GetData(), nullptr);
  EXPECT_EQ(missing.allocations, 0);
  // Neither was handed to the load thread.
  EXPECT_EQ(Events(), std::vector<std::string>{"loaded empty.bin"});
  EXPECT_EQ(server_->GetChainState(), 0);
  EXPECT_FALSE(server_->IsBusy());
}

TEST_F(FileServerTest, HighestPriorityFirstAndFirstQueuedAmongEquals) {
  Start();
  for (const char* name : {"low.bin", "high1.bin", "high2.bin"}) WriteFile(root_ / name, q7test::RandomData(5000, 1));
  RecordingFile low("low.bin", kKtHeapMain);
  RecordingFile high1("high1.bin", kKtHeapMain);
  RecordingFile high2("high2.bin", kKtHeapMain);
  server_->LoadAsync(&low, 0);
  server_->LoadAsync(&high1, 100);
  server_->LoadAsync(&high2, 100);
  EXPECT_EQ(server_->GetQueueCount(), 3);
  EXPECT_EQ(server_->GetChainState(), 0);  // queuing alone does not start the chain
  ASSERT_TRUE(RunUntilFinished({&low, &high1, &high2}));
  const std::vector<std::string> expected = {"start high1.bin", "loaded high1.bin", "start high2.bin",
                                             "loaded high2.bin", "start low.bin",    "loaded low.bin"};
  EXPECT_EQ(Events(), expected);
}

TEST_F(FileServerTest, ChunkSectorsAreRoundedAndClamped) {
  Start();
  EXPECT_EQ(server_->GetChunkSectors(), 256);
  const int32_t cases[][2] = {{40, 64}, {1, 32}, {1000, 256}, {-1, 256}, {0, 32}, {32, 32}, {255, 256}, {97, 128}};
  for (const auto& c : cases) {
    server_->SetChunkSectors(c[0]);
    EXPECT_EQ(server_->GetChunkSectors(), c[1]) << c[0];
  }
  server_->SetChunkSleep(7);
  EXPECT_EQ(server_->GetChunkSleep(), 7);
}

TEST_F(FileServerTest, CompressedFilesExpandTheSameAtEveryChunkSize) {
  Start();
  struct Case {
    int32_t block_kb;
    int32_t codec;
    bool prefix;
    size_t size;
  };
  const Case cases[] = {
      {16, kCmpCodecBest, false, 2 << 20},  {16, kCmpCodecBestLz, true, 1 << 20},
      {17, kCmpCodecClh, false, 500000},    {1, kCmpCodecCln, true, 300000},
      {5, kCmpCodecHuffman, false, 400000}, {16, kCmpCodecStored, true, 300000},
      {3, kCmpCodecCl1, false, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block_kb) + " KB, codec " + std::to_string(c.codec) +
                 (c.prefix ? ", prefixed" : ""));
    const Bytes content = FileServerMixedData(c.size, uint32_t(c.codec + c.block_kb));
    WriteFile(root_ / "pack.cmp", q7test::CompressedFile(content, c.block_kb, c.codec, c.prefix));
    for (int32_t sectors : {32, 256}) {
      server_->SetChunkSectors(sectors);
      KtFile file("pack.cmp", kKtHeapMain);
      server_->LoadAsync(&file);
      ASSERT_TRUE(RunUntilFinished(&file));
      ASSERT_EQ(file.GetState(), kKtFileLoaded) << sectors;
      EXPECT_TRUE(file.IsBlockCompressed());
      EXPECT_EQ(file.IsPackage(), c.prefix);
      EXPECT_EQ(file.GetExpandedSize(), int32_t(content.size()));
      EXPECT_TRUE(Loaded(file) == content) << sectors;
    }
  }
}

TEST_F(FileServerTest, BlocksCutAtEveryDistanceFromAChunkEndAreCompleted) {
  Start();
  server_->SetChunkSectors(32);
  // A block starting 1..16 bytes before a chunk end leaves only part of its
  // header (or exactly it) in that chunk; 17 and 40 leave part of its payload;
  // 0 puts the boundary on the chunk end.
  const std::vector<size_t> remainders = {1, 5, 15, 16, 17, 40, 0, 2};
  const LaidOut laid = StoredBlocks(SizesForRemainders(remainders), 3);
  for (size_t k = 0; k < remainders.size(); ++k) {
    const size_t end = 65536 * (k + 1);
    EXPECT_NE(std::find(laid.block_offsets.begin(), laid.block_offsets.end(), end - remainders[k]),
              laid.block_offsets.end());
  }
  WriteFile(root_ / "laid.cmp", laid.file);
  for (int32_t sectors : {32, 256}) {
    server_->SetChunkSectors(sectors);
    KtFile file("laid.cmp", kKtHeapMain);
    server_->LoadAsync(&file);
    ASSERT_TRUE(RunUntilFinished(&file));
    ASSERT_EQ(file.GetState(), kKtFileLoaded);
    EXPECT_TRUE(Loaded(file) == laid.content);
  }
}

TEST_F(FileServerTest, BadCompressedContentFailsWithALogLine) {
  Start();
  server_->SetChunkSectors(32);
  const LaidOut laid = StoredBlocks(SizesForRemainders({5, 40}), 9);
  // Block 0, a block cut by the first chunk's end with its header cut too
  // (5 bytes before the end) and the last block.
  size_t cut = 0;
  for (size_t k = 0; k < laid.block_offsets.size(); ++k)
    if (laid.block_offsets[k] == 65536 - 5) cut = k;
  ASSERT_GT(cut, 0u);
  const size_t last = laid.block_offsets.size() - 1;
  struct Case {
    const char* what;
    size_t block;
    size_t field;  // 4 expanded size, 8 length, 0 tag
    uint32_t value;
  };
  const Case cases[] = {
      {"length below its header", 0, 8, 8},
      {"length zero", cut, 8, 0},
      {"length beyond any block", 0, 8, 1u << 20},
      {"length all ones", cut, 8, 0xFFFFFFFFu},
      {"expanded size beyond a block", 0, 4, 20000},
      {"expanded size beyond a block, cut block", cut, 4, 17409},
      {"last block runs past the file", last, 8, 17000},
      {"unknown tag", 1, 0, 0x24585858},           // "$XXX"
      {"length one short", 2, 8, 0},               // value set below
      {"expanded size does not match payload", 3, 4, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file_bytes = laid.file;
    uint8_t* header = &file_bytes[laid.block_offsets[c.block]];
    uint32_t value = c.value;
    if (std::string(c.what) == "length one short") value = ReadBe32(header + 8) - 1;
    WriteBe32(header + c.field, value);
    WriteFile(root_ / "bad.cmp", file_bytes);
    KtFile file("bad.cmp", kKtHeapMain);
    testing::internal::CaptureStderr();
    server_->LoadAsync(&file);
    const bool finished = RunUntilFinished(&file);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished);
    EXPECT_EQ(file.GetState(), kKtFileFailed);
    EXPECT_NE(log.find("bad.cmp"), std::string::npos) << log;
    EXPECT_EQ(server_->GetQueueCount(), 0);
  }
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
}

TEST_F(FileServerTest, ContainersThatLieAboutTheirSizesFail) {
  Start();
  const LaidOut laid = StoredBlocks({1000, 2000, 3000}, 4);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Bytes b = laid.file;
    WriteBe32(&b[16], 5000);  // content claims less than its blocks expand to
    cases.push_back({"content smaller than its blocks", b});
  }
  {
    Bytes b = laid.file;
    WriteBe32(&b[16], 7000);  // claims more than the blocks hold
    cases.push_back({"content larger than its blocks", b});
  }
  {
    Bytes b = laid.file;
    b[12] = 200;  // extra header records push the size record out of the first sector
    cases.push_back({"size record past the header sector", b});
  }
  {
    Bytes b(laid.file.begin(), laid.file.begin() + 24);
    cases.push_back({"size record past the file", b});
  }
  {
    Bytes b(16, 0);
    const uint32_t magic = kKtFileCompressedPackageMagic;
    std::memcpy(b.data(), &magic, 4);
    b.insert(b.end(), 64, 0x41);
    cases.push_back({"prefix without a container", b});
  }
  {
    Bytes b = laid.file;
    b.resize(laid.block_offsets[2] + 100);  // the file ends inside the last block
    cases.push_back({"truncated", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(root_ / "lie.cmp", c.bytes);
    KtFile file("lie.cmp", kKtHeapMain);
    testing::internal::CaptureStderr();
    server_->LoadAsync(&file);
    const bool finished = RunUntilFinished(&file);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished);
    EXPECT_EQ(file.GetState(), kKtFileFailed);
    EXPECT_NE(log.find("lie.cmp"), std::string::npos) << log;
  }
}

TEST_F(FileServerTest, ADestinationTooSmallFailsUntouched) {
  Start();
  const Bytes content = q7test::TextData(50000, 2);
  WriteFile(root_ / "plain.bin", content);
  WriteFile(root_ / "pack.cmp", q7test::CompressedFile(content, 16, kCmpCodecBestLz, false));
  for (const char* name : {"plain.bin", "pack.cmp"}) {
    SCOPED_TRACE(name);
    // The compressed file is far smaller than its content: its size would fit.
    Bytes given(40000, 0xCD);
    KtFile file(name, given.data(), int32_t(given.size()));
    testing::internal::CaptureStderr();
    server_->LoadAsync(&file);
    const bool finished = RunUntilFinished(&file);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished);
    EXPECT_EQ(file.GetState(), kKtFileFailed);
    EXPECT_NE(log.find(name), std::string::npos);
    EXPECT_EQ(given, Bytes(40000, 0xCD));
  }
}

TEST_F(FileServerTest, UnqueueMidReadLeavesTheDestinationAlone) {
  Start();
  const Bytes content = FileServerMixedData(2 << 20, 11);
  WriteFile(root_ / "big.bin", content);
  WriteFile(root_ / "big.cmp", q7test::CompressedFile(content, 16, kCmpCodecBestLz, false));
  server_->SetChunkSectors(32);
  server_->SetChunkSleep(5);
  for (const char* name : {"big.bin", "big.cmp"}) {
    SCOPED_TRACE(name);
    Bytes given(content.size(), 0xCD);
    KtFile file(name, given.data(), int32_t(given.size()));
    server_->LoadAsync(&file);
    server_->Wake();
    int32_t pass = 0;
    for (; pass < kMaxPasses && file.GetProgress() < 64; ++pass) {
      server_->Update();
      platform::SleepMilliseconds(1);
    }
    ASSERT_LT(pass, kMaxPasses);
    ASSERT_EQ(file.GetState(), kKtFileReading);
    server_->Unqueue(&file);
    EXPECT_LT(file.GetProgress(), file.GetSizeSectors());  // given up, not finished
    EXPECT_FALSE(file.IsInChain());
    EXPECT_EQ(server_->GetQueueCount(), 0);
    const Bytes snapshot = given;
    EXPECT_NE(snapshot, Bytes(content.size(), 0xCD));  // the read had begun
    platform::SleepMilliseconds(30);
    for (int32_t i = 0; i < 20; ++i) server_->Update();
    EXPECT_TRUE(given == snapshot);
    EXPECT_NE(file.GetState(), kKtFileLoaded);
    EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
  }
  // The chain goes on with the next file.
  server_->SetChunkSleep(0);
  KtFile next("big.bin", kKtHeapMain);
  server_->LoadAsync(&next);
  ASSERT_TRUE(RunUntilFinished(&next));
  EXPECT_TRUE(Loaded(next) == content);
}

TEST_F(FileServerTest, AWaiterSleepsUntilTheReadEndsThenOnePassFinishesTheFile) {
  Start();
  const Bytes content = FileServerMixedData(1 << 20, 5);
  WriteFile(root_ / "slow.bin", content);
  EXPECT_FALSE(server_->WaitForRead(10000));  // no read in hand: no wait
  server_->SetChunkSectors(32);
  server_->SetChunkSleep(2);  // a read that lasts several passes
  KtFile file("slow.bin", kKtHeapMain);
  server_->LoadAsync(&file);
  server_->Wake();
  server_->Update();
  ASSERT_EQ(file.GetState(), kKtFileReading);
  while (!file.IsFinished()) {
    ASSERT_TRUE(server_->WaitForRead(60000));
    server_->Update();
  }
  EXPECT_EQ(file.GetState(), kKtFileLoaded);
  EXPECT_TRUE(Loaded(file) == content);
  EXPECT_FALSE(server_->WaitForRead(10000));
  server_->SetChunkSleep(0);
}

TEST_F(FileServerTest, DestroyingAFileMidReadIsSafe) {
  Start();
  const Bytes content = q7test::RandomData(2 << 20, 5);
  WriteFile(root_ / "big.bin", content);
  server_->SetChunkSectors(32);
  server_->SetChunkSleep(2);
  auto* file = new KtFile("big.bin", kKtHeapMain);
  const int32_t files = server_->GetFileCount();
  server_->LoadAsync(file);
  server_->Wake();
  for (int32_t pass = 0; pass < kMaxPasses && file->GetProgress() == 0; ++pass) {
    server_->Update();
    platform::SleepMilliseconds(1);
  }
  delete file;
  EXPECT_EQ(server_->GetFileCount(), files - 1);
  EXPECT_EQ(server_->GetQueueCount(), 0);
  for (int32_t i = 0; i < 10; ++i) server_->Update();
  EXPECT_EQ(server_->GetChainState(), 0);
}

TEST_F(FileServerTest, CancelAllCancelsEveryQueuedFile) {
  Start();
  WriteFile(root_ / "a.bin", q7test::RandomData(1 << 20, 1));
  server_->SetChunkSectors(32);
  server_->SetChunkSleep(2);
  KtFile a("a.bin", kKtHeapMain);
  KtFile b("a.bin", kKtHeapMain);
  KtFile c("missing.bin", kKtHeapMain);
  for (KtFile* f : {&a, &b, &c}) server_->LoadAsync(f, 5);
  server_->Wake();
  for (int32_t pass = 0; pass < kMaxPasses && a.GetProgress() == 0; ++pass) {
    server_->Update();
    platform::SleepMilliseconds(1);
  }
  server_->CancelAll();
  for (KtFile* f : {&a, &b, &c}) {
    EXPECT_EQ(f->GetState(), kKtFileCancelled);
    EXPECT_EQ(f->GetPriority(), 0);
  }
  EXPECT_EQ(server_->GetQueueCount(), 0);
  EXPECT_EQ(server_->GetChainState(), 0);
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
}

TEST_F(FileServerTest, LoadSyncReturnsOnceTheFileIsDoneWith) {
  Start();
  const Bytes content = q7test::TextData(300000, 4);
  WriteFile(root_ / "s.bin", content);
  Bytes bad = StoredBlocks({100, 100}, 1).file;
  WriteBe32(&bad[32 + 8], 3);
  WriteFile(root_ / "bad.cmp", bad);
  KtFile good("s.bin", kKtHeapMain);
  EXPECT_EQ(server_->LoadSync(&good), &good);
  EXPECT_EQ(good.GetState(), kKtFileLoaded);
  EXPECT_TRUE(Loaded(good) == content);
  KtFile missing("nowhere.bin", kKtHeapMain);
  server_->LoadSync(&missing);
  EXPECT_EQ(missing.GetState(), kKtFileNotFound);
  KtFile broken("bad.cmp", kKtHeapMain);
  testing::internal::CaptureStderr();
  server_->LoadSync(&broken);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(broken.GetState(), kKtFileFailed);
  // The free form makes the file itself.
  KtFile* made = LoadFileSync("/s.bin", kKtHeapMain);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetState(), kKtFileLoaded);
  EXPECT_TRUE(Loaded(*made) == content);
  delete made;
}

// Records the threads that report a file's read progress: the threads that read it.
class ThreadRecordingFile : public KtFile {
 public:
  using KtFile::KtFile;
  void SetProgress(uint32_t sectors) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (std::find(readers_.begin(), readers_.end(), std::this_thread::get_id()) == readers_.end())
        readers_.push_back(std::this_thread::get_id());
    }
    KtFile::SetProgress(sectors);
  }
  std::vector<std::thread::id> Readers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return readers_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread::id> readers_;
};

// A synchronous load of a plain file reads it on the caller's thread, which
// would only sleep while the load thread read; a compressed file (its blocks
// expand in jobs) and every queued load still read on the load thread.
TEST_F(FileServerTest, ASynchronousLoadReadsAPlainFileOnItsOwnThread) {
  Start();
  const Bytes content = FileServerMixedData(600000, 8);
  WriteFile(root_ / "p.bin", content);
  WriteFile(root_ / "p.cmp", q7test::CompressedFile(content, 16, kCmpCodecBestLz, false));
  server_->SetChunkSectors(32);
  const std::thread::id here = std::this_thread::get_id();
  struct Case {
    const char* name;
    bool sync;
    bool read_here;
  };
  for (const Case& c : {Case{"p.bin", true, true}, Case{"p.cmp", true, false}, Case{"p.bin", false, false}}) {
    SCOPED_TRACE(std::string(c.name) + (c.sync ? " sync" : " async"));
    ThreadRecordingFile file(c.name, kKtHeapMain);
    if (c.sync) {
      server_->LoadSync(&file);
    } else {
      server_->LoadAsync(&file);
      ASSERT_TRUE(RunUntilFinished(&file));
    }
    EXPECT_EQ(file.GetState(), kKtFileLoaded);
    EXPECT_TRUE(Loaded(file) == content);
    const std::vector<std::thread::id> readers = file.Readers();
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers[0] == here, c.read_here);
  }
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
}

// What a synchronous load does on its own thread keeps the chain's rules:
// another thread can take the file out mid-read (and waits until the read
// has let go of it), failing reads are retried until they come back, and
// synchronous loads on two threads at once both load.
TEST_F(FileServerTest, ASynchronousLoadReadingOnItsThreadCanBeUnqueuedAndRetries) {
  platform::MemoryFileSystem disk;
  const platform::ScopedFileSystem on_disk(&disk);
  const Bytes content = q7test::RandomData(1 << 20, 9);
  disk.AddFile((root_ / "big.bin").string(), content);
  disk.AddFile((root_ / "flaky.bin").string(), content);
  Start();
  server_->SetChunkSectors(32);
  server_->SetChunkSleep(5);  // a read that lasts
  {
    Bytes given(content.size(), 0xCD);
    KtFile file("big.bin", given.data(), int32_t(given.size()));
    std::thread other([&] {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (file.GetProgress() < 64 && std::chrono::steady_clock::now() < give_up) platform::SleepMilliseconds(1);
      server_->Unqueue(&file);
    });
    server_->LoadSync(&file);
    other.join();
    EXPECT_FALSE(file.IsInChain());
    EXPECT_NE(file.GetState(), kKtFileLoaded);
    EXPECT_LT(file.GetProgress(), file.GetSizeSectors());
    EXPECT_NE(given, Bytes(content.size(), 0xCD));  // the read had begun
    EXPECT_EQ(server_->GetQueueCount(), 0);
    EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
  }
  server_->SetChunkSleep(0);
  platform::MemoryFileFaults faults;
  faults.path = "flaky.bin";
  faults.fail_reads_from = 1;  // the header reads; the chunks do not
  disk.SetFaults(faults);
  KtFile flaky("flaky.bin", kKtHeapMain);
  std::thread mend([&] {
    platform::SleepMilliseconds(50);
    disk.SetFaults({});
  });
  server_->LoadSync(&flaky);
  mend.join();
  EXPECT_EQ(flaky.GetState(), kKtFileLoaded);
  EXPECT_TRUE(Loaded(flaky) == content);
  // Synchronous loads on two threads at once both end loaded (one of them
  // reads on its own thread, the other's read goes to the load thread).
  for (int32_t round = 0; round < 5; ++round) {
    KtFile mine("big.bin", kKtHeapMain);
    KtFile theirs("flaky.bin", kKtHeapMain);
    std::thread other([&] { server_->LoadSync(&theirs); });
    server_->LoadSync(&mine);
    other.join();
    EXPECT_EQ(mine.GetState(), kKtFileLoaded);
    EXPECT_EQ(theirs.GetState(), kKtFileLoaded);
    EXPECT_TRUE(Loaded(mine) == content);
    EXPECT_TRUE(Loaded(theirs) == content);
  }
}

TEST_F(FileServerTest, QueueingAgainOnlyChangesThePriority) {
  Start();
  WriteFile(root_ / "a.bin", q7test::RandomData(100, 1));
  KtFile a("a.bin", kKtHeapMain);
  server_->LoadAsync(&a, 3);
  server_->LoadAsync(&a, 250);
  EXPECT_EQ(server_->GetQueueCount(), 1);
  EXPECT_EQ(a.GetPriority(), 100);
  EXPECT_EQ(server_->Unqueue(&a), nullptr);
  EXPECT_EQ(server_->Unqueue(&a), nullptr);  // no longer queued: nothing happens
  EXPECT_EQ(server_->GetQueueCount(), 0);
}

TEST_F(FileServerTest, UnqueueReturnsTheFollowingFile) {
  Start();
  KtFile a("a.bin", kKtHeapMain);
  KtFile b("b.bin", kKtHeapMain);
  KtFile c("c.bin", kKtHeapMain);
  for (KtFile* f : {&a, &b, &c}) server_->LoadAsync(f);
  EXPECT_EQ(server_->Unqueue(&b), &c);
  EXPECT_EQ(server_->Unqueue(&c), nullptr);
  EXPECT_EQ(server_->GetQueueCount(), 1);
}

TEST_F(FileServerTest, FilesQueuedFromAnotherThreadAllLoad) {
  Start();
  constexpr int32_t kFiles = 40;
  auto name = [](int32_t i) {
    char text[32];
    std::snprintf(text, sizeof(text), "f%d.bin", i);
    return std::string(text);
  };
  for (int32_t i = 0; i < kFiles; ++i)
    WriteFile(root_ / name(i), q7test::RandomData(3000 + i * 101, uint32_t(i)));
  std::vector<KtFile*> files(kFiles, nullptr);
  std::atomic<int32_t> queued{0};
  std::thread logic([&] {
    for (int32_t i = 0; i < kFiles; ++i) {
      files[i] = new KtFile(name(i).c_str(), kKtHeapMain);
      server_->LoadAsync(files[i], i % 7);
      server_->Wake();
      queued.store(i + 1);
    }
  });
  // Bounded by time, not by passes: a loaded machine needs many more passes.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool drained = false;
  while (!drained && std::chrono::steady_clock::now() < give_up) {
    server_->Update();
    drained = queued.load() == kFiles && server_->GetQueueCount() == 0;
    if (!drained) platform::YieldThread();
  }
  logic.join();
  ASSERT_TRUE(drained);
  for (int32_t i = 0; i < kFiles; ++i) {
    EXPECT_EQ(files[i]->GetState(), kKtFileLoaded) << i;
    EXPECT_EQ(files[i]->GetSize(), 3000 + i * 101);
    delete files[i];
  }
}

TEST_F(FileServerTest, FilesInsideAnArchiveLoadLikeLooseOnes) {
  const Bytes plain = FileServerMixedData(900000, 21);
  const Bytes content = FileServerMixedData(1000000, 22);
  const Bytes packed = q7test::CompressedFile(content, 16, kCmpCodecBestLz, true);
  std::vector<CpkWriterEntry> entries(3);
  entries[0].path = "data/plain.bin";
  entries[0].data = plain;
  entries[1].path = "data/pack.ktc";
  entries[1].data = packed;
  entries[2].path = "data/empty.bin";
  CpkWriterOptions options;
  Bytes archive;
  std::string error;
  ASSERT_TRUE(CpkWrite(entries, options, &archive, &error)) << error;
  WriteFile(root_ / "part.cpk", archive);
  WriteFile(root_ / "loose" / "plain.bin", plain);
  WriteFile(root_ / "loose" / "pack.ktc", packed);
  const PartitionDescriptor partitions[] = {{"part.cpk", 0, 3, 1, 0}};
  Start(partitions, 1);
  ASSERT_FALSE(server_->IsPartitionBad(0));
  ASSERT_TRUE(server_->IsPartitionChecked(0));
  EXPECT_EQ(GetFileSize("data/plain.bin"), int64_t(plain.size()));
  for (int32_t sectors : {32, 256}) {
    server_->SetChunkSectors(sectors);
    KtFile in_plain("/data/plain.bin", kKtHeapMain);
    KtFile in_pack("data/", "pack.ktc", kKtHeapMain);
    KtFile in_empty("data/empty.bin", kKtHeapMain);
    KtFile loose_plain("loose/plain.bin", kKtHeapMain);
    KtFile loose_pack("loose/pack.ktc", kKtHeapMain);
    const std::vector<KtFile*> all = {&in_plain, &in_pack, &in_empty, &loose_plain, &loose_pack};
    for (KtFile* f : all) server_->LoadAsync(f);
    ASSERT_TRUE(RunUntilFinished(all));
    for (KtFile* f : all) EXPECT_EQ(f->GetState(), kKtFileLoaded) << f->GetPath();
    EXPECT_TRUE(Loaded(in_plain) == plain);
    EXPECT_TRUE(Loaded(in_pack) == content);
    EXPECT_TRUE(in_pack.IsPackage());
    EXPECT_EQ(in_empty.GetData(), nullptr);
    EXPECT_TRUE(Loaded(loose_plain) == Loaded(in_plain));
    EXPECT_TRUE(Loaded(loose_pack) == Loaded(in_pack));
  }
}

// Reads that fail for a while and then come back: the file loads once they
// do, however many passes failed meanwhile. Reads that never come back fail
// the file with one line naming the step that failed last.
TEST_F(FileServerTest, ReadsThatFailForAWhileAreRetriedAndOnesThatKeepFailingGiveUp) {
  platform::MemoryFileSystem disk;
  const platform::ScopedFileSystem on_disk(&disk);
  const Bytes content = q7test::RandomData(300000, 5);
  disk.AddFile((root_ / "flaky.bin").string(), content);
  Start();
  platform::MemoryFileFaults faults;
  faults.path = "flaky.bin";
  faults.fail_reads_from = 0;

  disk.SetFaults(faults);
  KtFile flaky("flaky.bin", kKtHeapMain);
  server_->LoadAsync(&flaky);
  server_->Wake();
  // Far more failed passes than the attempts a file is given.
  for (int32_t pass = 0; pass < 300 && !flaky.IsFinished(); ++pass) {
    server_->Update();
    platform::SleepMicroseconds(200);
  }
  EXPECT_FALSE(flaky.IsFinished());
  disk.SetFaults({});
  ASSERT_TRUE(RunUntilFinished(&flaky));
  EXPECT_EQ(flaky.GetState(), kKtFileLoaded);
  EXPECT_TRUE(Loaded(flaky) == content);

  disk.SetFaults(faults);
  KtFile broken("flaky.bin", kKtHeapMain);
  bool finished = false;
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
    server_->LoadAsync(&broken);
    finished = RunUntilFinished(&broken);
  });
  ASSERT_TRUE(finished);
  EXPECT_EQ(broken.GetState(), kKtFileFailed);
  EXPECT_NE(log.find("file flaky.bin: gave up after repeated read failures (the last: a chunk read: a read of 300000 bytes at 0 failed)"),
            std::string::npos)
      << log;
}

TEST_F(FileServerTest, DestroyingTheServerCancelsItsQueue) {
  Start();
  WriteFile(root_ / "a.bin", q7test::RandomData(100, 1));
  KtFile a("a.bin", kKtHeapMain);
  server_->LoadAsync(&a);
  EXPECT_EQ(UpdateFileServer(), true);  // not woken: idle
  delete server_;
  server_ = nullptr;
  EXPECT_EQ(KtFileServer::GetInstance(), nullptr);
  EXPECT_EQ(a.GetState(), kKtFileCancelled);
  EXPECT_FALSE(a.IsInChain());
  EXPECT_FALSE(IsFileSystemInitialized());
  EXPECT_FALSE(UpdateFileServer());
}

}  // namespace

}  // namespace file_server_test
