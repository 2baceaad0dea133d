#include "files/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_server.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records what the buffer hooks were asked for; the block still comes from the heap.
class ProbeFile : public KtFile {
 public:
  using KtFile::KtFile;
  void* Allocate(int64_t size, int32_t alignment) override {
    ++allocations;
    last_size = size;
    last_alignment = alignment;
    return KtHeapAlloc(kKtHeapMain, uint64_t(size), alignment, kKtHeapBack);
  }
  void Free(void* block) override {
    if (block != nullptr) KtHeapFree(block);
  }
  int32_t allocations = 0;
  int64_t last_size = 0;
  int32_t last_alignment = 0;
};

// A header sector for the header hooks.
struct Header {
  Bytes bytes = Bytes(kKtFileHeaderSize, 0);
  Header& Word(uint32_t le) {
    WriteLe32(bytes.data(), le);
    return *this;
  }
  Header& Tag(const char* tag, size_t at = 0) {
    std::memcpy(&bytes[at], tag, 4);
    return *this;
  }
  Header& Le(size_t at, uint32_t value) {
    WriteLe32(&bytes[at], value);
    return *this;
  }
  Header& Be(size_t at, uint32_t value) {
    WriteBe32(&bytes[at], value);
    return *this;
  }
  Header& Byte(size_t at, uint8_t value) {
    bytes[at] = value;
    return *this;
  }
};

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    server_ = q7test::NewFileServer(folder_);
  }
  void TearDown() override { delete server_; }
  void Write(const std::string& name, size_t size) { q7test::WriteFile(folder_.path() / name, Bytes(size, 'x')); }

  q7test::TempFolder folder_{"q7_file"};
  KtFileServer* server_ = nullptr;
};

TEST_F(FileTest, PathJoinsDirectoryAndNameUnchanged) {
  struct Case {
    const char* dir;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"dir/", "/name.bin", "dir//name.bin"},
      {"dir", "name.bin", "dirname.bin"},
      {nullptr, "/a/b.bin", "/a/b.bin"},
      {"/abs/", nullptr, "/abs/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    KtFile file(c.dir, c.name, kKtHeapMain);
    EXPECT_STREQ(file.GetPath(), c.path);
    EXPECT_EQ(file.GetState(), kKtFileInitialised);
  }
  KtFile named("x.bin", kKtHeapKernel, 64);
  EXPECT_STREQ(named.GetPath(), "x.bin");
  EXPECT_EQ(named.GetHeapIndex(), kKtHeapKernel);
  EXPECT_EQ(named.GetAlignment(), 64);
}

TEST_F(FileTest, ConstructionDefaultsAndServerList) {
  const int32_t before = server_->GetFileCount();
  {
    KtFile empty;
    EXPECT_EQ(empty.GetState(), kKtFileEmpty);
    EXPECT_STREQ(empty.GetPath(), "");
    EXPECT_EQ(empty.GetAlignment(), 16);
    EXPECT_EQ(empty.GetAllocationSide(), 1);
    Bytes buffer(64);
    KtFile given("a.bin", buffer.data(), 64);
    EXPECT_EQ(given.GetData(), buffer.data());
    EXPECT_EQ(given.GetCapacity(), 64);
    EXPECT_EQ(given.GetHeapIndex(), KtHeapFindIndex(buffer.data()));
    int32_t local = 0;
    KtFile outside("b.bin", &local, 4);
    EXPECT_EQ(outside.GetHeapIndex(), kKtHeapNone);
    EXPECT_EQ(server_->GetFileCount(), before + 3);
  }
  EXPECT_EQ(server_->GetFileCount(), before);
}

TEST_F(FileTest, QueuedPriorityIsClamped) {
  const int32_t cases[][2] = {{250, 100}, {-1000, -100}, {100, 100}, {-100, -100}, {7, 7}, {0, 0}};
  for (const auto& c : cases) {
    KtFile file("a.bin", kKtHeapMain);
    file.OnQueued(c[0]);
    EXPECT_EQ(file.GetPriority(), c[1]) << c[0];
    EXPECT_EQ(file.GetState(), kKtFileQueued);
    file.OnCancelled();
    EXPECT_EQ(file.GetState(), kKtFileCancelled);
    EXPECT_EQ(file.GetPriority(), 0);
  }
}

TEST_F(FileTest, HeaderSetsKindAndExpandedSize) {
  struct Case {
    const char* what;
    Header header;
    int32_t size;
    bool ok;
    bool package;
    bool compressed;
    bool resource;
    int32_t expanded;
  };
  const Case cases[] = {
      {"package", Header().Word(kKtFilePackageMagic), 4096, true, true, false, false, 0},
      {"prefixed container", Header().Word(kKtFileCompressedPackageMagic).Tag("$CMP", 16).Be(32, 123456), 4096,
       true, true, true, false, 123456},
      {"container", Header().Tag("$CMP").Be(16, 777), 4096, true, false, true, false, 777},
      {"container with extra records", Header().Tag("$CMP").Byte(12, 2).Be(16, 1).Be(48, 999), 4096, true, false,
       true, false, 999},
      {"resource container", Header().Tag("$CFH"), 100, true, false, false, true, 0},
      {"top bit set", Header().Tag("$CMP").Byte(3, 0xD0), 4096, true, false, false, false, 0},
      {"plain", Header().Tag("abcd"), 4096, true, false, false, false, 0},
      {"tiny file", Header().Tag("$CMP"), 3, true, false, false, false, 0},
      {"size record past the header sector", Header().Tag("$CMP").Byte(12, 127), 1 << 20, false, false, true, false,
       0},
      {"size record past the file", Header().Tag("$CMP").Be(16, 50), 31, false, false, true, false, 0},
      {"prefix without container", Header().Word(kKtFileCompressedPackageMagic), 4096, false, true, true, false, 0},
      {"expanded size beyond 32 bits", Header().Tag("$CMP").Be(16, 0x80000000u), 4096, false, false, true, false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KtFile file("a.bin", kKtHeapMain);
    file.SetSize(c.size, uint32_t((c.size + 2047) / 2048));
    EXPECT_EQ(file.ParseHeader(c.header.bytes.data()), c.ok);
    EXPECT_EQ(file.IsPackage(), c.package);
    EXPECT_EQ(file.IsBlockCompressed(), c.compressed);
    EXPECT_EQ(file.IsResourceContainer(), c.resource);
    EXPECT_EQ(file.GetExpandedSize(), c.expanded);
  }
}

TEST_F(FileTest, BufferAlignmentComesFromHeaderFileAndHeap) {
  struct Case {
    const char* what;
    Header header;
    int32_t heap;
    int32_t alignment;
    int32_t expected;
  };
  const Case cases[] = {
      {"package asks 64", Header().Word(kKtFilePackageMagic).Le(12, 64), kKtHeapMain, 16, 64},
      {"package asks 4096", Header().Word(kKtFilePackageMagic).Le(12, 4096), kKtHeapMain, 16, 4096},
      {"package asks 48", Header().Word(kKtFilePackageMagic).Le(12, 48), kKtHeapMain, 16, 16},
      {"package asks 1 GB", Header().Word(kKtFilePackageMagic).Le(12, 1u << 30), kKtHeapMain, 32, 32},
      {"package asks 0xFFFFFFFF", Header().Word(kKtFilePackageMagic).Le(12, 0xFFFFFFFFu), kKtHeapMain, 16, 16},
      {"prefixed, read 16 bytes on",
       Header().Word(kKtFileCompressedPackageMagic).Tag("$CMP", 16).Le(12, 8192).Le(28, 512), kKtHeapMain, 16, 512},
      {"resource container code 3", Header().Tag("$CFH").Byte(15, 0x30), kKtHeapMain, 16, 128},
      {"file asks more than header", Header().Word(kKtFilePackageMagic).Le(12, 64), kKtHeapMain, 256, 256},
      {"file alignment nonsense", Header().Tag("abcd"), kKtHeapMain, 24, 16},
      {"graphics heap", Header().Word(kKtFilePackageMagic).Le(12, 64), kKtHeapIoram, 16, 4096},
      {"graphics heap, vram", Header().Tag("abcd"), kKtHeapVram, 16, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeFile file("a.bin", c.heap, c.alignment);
    file.SetSize(3000, 2);
    ASSERT_TRUE(file.ParseHeader(c.header.bytes.data()));
    ASSERT_TRUE(file.PrepareBuffer(c.header.bytes.data()));
    EXPECT_EQ(file.allocations, 1);
    EXPECT_EQ(file.last_alignment, c.expected);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(file.GetData()) % uintptr_t(c.expected), 0u);
    EXPECT_EQ(file.GetOwnedBuffer(), file.GetData());
  }
}

TEST_F(FileTest, BufferHoldsTheLargerOfSizeAndExpandedSize) {
  const Header container = Header().Tag("$CMP").Be(16, 100000);
  ProbeFile file("a.bin", kKtHeapMain);
  file.SetSize(5000, 3);
  ASSERT_TRUE(file.ParseHeader(container.bytes.data()));
  ASSERT_TRUE(file.PrepareBuffer(container.bytes.data()));
  EXPECT_EQ(file.last_size, 100000);
  EXPECT_EQ(file.GetCapacity(), 100000);
  EXPECT_EQ(file.GetDataSize(), 100000);
  // A second read of the same size keeps the buffer.
  ASSERT_TRUE(file.PrepareBuffer(container.bytes.data()));
  EXPECT_EQ(file.allocations, 1);
}

TEST_F(FileTest, CallerBufferMustHoldTheContent) {
  const Header container = Header().Tag("$CMP").Be(16, 10000);
  struct Case {
    const Header* header;
    int32_t size;
    int32_t capacity;
    bool ok;
  };
  const Header plain = Header().Tag("abcd");
  const Case cases[] = {
      {&plain, 9999, 9999, true},
      {&plain, 10000, 9999, false},
      {&container, 2000, 9999, false},  // the container's content does not fit
      {&container, 2000, 10000, true},
  };
  for (const Case& c : cases) {
    Bytes given(size_t(c.capacity));
    ProbeFile file("a.bin", given.data(), c.capacity);
    file.SetSize(c.size, uint32_t((c.size + 2047) / 2048));
    ASSERT_TRUE(file.ParseHeader(c.header->bytes.data()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.PrepareBuffer(c.header->bytes.data()), c.ok) << c.size << " " << c.capacity;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(file.allocations, 0);
    EXPECT_EQ(file.GetData(), given.data());
  }
}

TEST_F(FileTest, LoadedSetsProgressAndFailedIsFinal) {
  KtFile file("a.bin", kKtHeapMain);
  file.SetSize(5000, 3);
  file.OnReadStart();
  EXPECT_EQ(file.GetState(), kKtFileReading);
  EXPECT_FALSE(file.IsFinished());
  file.SetProgress(1);
  EXPECT_EQ(file.GetProgress(), 1u);
  file.OnLoaded();
  EXPECT_EQ(file.GetProgress(), 3u);
  EXPECT_TRUE(file.IsLoaded());
  for (int32_t state : {kKtFileNotFound, kKtFileCancelled, kKtFileFailed}) {
    KtFile other("b.bin", kKtHeapMain);
    if (state == kKtFileNotFound) other.OnNotFound();
    if (state == kKtFileCancelled) other.OnCancelled();
    if (state == kKtFileFailed) other.OnFailed();
    EXPECT_EQ(other.GetState(), state);
    EXPECT_TRUE(other.IsFinished());
    EXPECT_FALSE(other.IsLoaded());
  }
}

TEST_F(FileTest, ReopenAndResetReleaseWhatTheFileOwns) {
  Write("one.bin", 3000);
  Write("two.bin", 5000);
  const int32_t before = server_->GetFileCount();
  KtFile file("one.bin", kKtHeapMain);
  server_->LoadSync(&file);
  ASSERT_EQ(file.GetState(), kKtFileLoaded);
  ASSERT_NE(file.GetOwnedBuffer(), nullptr);
  const int32_t used = KtHeapUsedBlockCount(kKtHeapMain);
  file.Reopen("two.bin", kKtHeapMain);
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapMain), used - 1);  // the old buffer went back
  EXPECT_EQ(file.GetState(), kKtFileInitialised);
  EXPECT_STREQ(file.GetPath(), "two.bin");
  EXPECT_EQ(file.GetData(), nullptr);
  server_->LoadSync(&file);
  EXPECT_EQ(file.GetState(), kKtFileLoaded);
  EXPECT_EQ(file.GetSize(), 5000);
  file.Reset();
  EXPECT_EQ(file.GetState(), kKtFileEmpty);
  EXPECT_EQ(file.GetData(), nullptr);
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_EQ(server_->GetFileCount(), before + 1);  // still known to the server
}

TEST_F(FileTest, QueriesJoinDirectoryAndName) {
  Write("dir/a.bin", 1234);
  Write("b.bin", 0);
  struct Case {
    const char* dir;
    const char* name;
    int64_t size;
  };
  const Case cases[] = {
      {"dir/", "a.bin", 1234},  {"/dir/", "a.bin", 1234}, {nullptr, "/dir/a.bin", 1234}, {"", "dir/a.bin", 1234},
      {nullptr, "b.bin", 0},    {"dir/", "b.bin", -1},    {nullptr, "nothing.bin", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir != nullptr ? c.dir : "(null)") + " + " + c.name);
    EXPECT_EQ(c.dir != nullptr ? GetFileSize(c.dir, c.name) : GetFileSize(c.name), c.size);
    EXPECT_EQ(c.dir != nullptr ? FileExists(c.dir, c.name) : FileExists(c.name), c.size >= 0);
  }
  EXPECT_EQ(GetFileSize(std::string(2000, 'a').c_str()), -1);  // too long to look up
}

}  // namespace
