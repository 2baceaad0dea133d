#include "files/file_system_glue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/cri_file_system.h"
#include "files/files_install.h"
#include "kernel/engine_services.h"
#include "kernel/game_server.h"
#include "writers/cpk_writer.h"
#include "support/scoped_engine_globals.h"
#include "support/temp_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace file_system_glue_test {

namespace {

namespace fs = std::filesystem;
using q7test::WriteFile;

std::vector<uint8_t> FileSystemGluePattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

class RecordingHost final : public FileSystemHost {
 public:
  void ReportError(const char* message) override { Messages().push_back(message); }
};

// A host root of its own per test, and the file system up for the test's span.
class FileSystemGlueTest : public testing::Test {
 protected:
  void SetUp() override { Messages().clear(); }
  void TearDown() override {
    if (IsFileSystemInitialized()) ShutdownFileSystem();
  }
  void Start(const PartitionDescriptor* partitions = nullptr, int32_t count = 0) {
    FileSystemSettings settings;
    settings.host_root = folder_.text().c_str();
    settings.partitions = partitions;
    settings.partition_count = count;
    settings.host = &host_;
    SetFileSystemSettings(settings);
    ASSERT_TRUE(InitFileSystem());
  }
  // Reads a whole file through a handle, sector by sector as the file server does.
  std::vector<uint8_t> ReadAll(const char* name) {
    KtFileHandle* handle = KtFileHandle::Open(name, true);
    EXPECT_NE(handle, nullptr);
    if (handle == nullptr) return {};
    EXPECT_TRUE(handle->IsReady());
    std::vector<uint8_t> bytes(static_cast<size_t>(handle->GetSectorBytes()));
    if (!bytes.empty()) handle->Read(bytes.data(), handle->GetSectorCount(), true);
    EXPECT_FALSE(handle->IsFailed());
    bytes.resize(static_cast<size_t>(std::max(handle->GetSize(), 0)));
    handle->Close();
    return bytes;
  }

  RecordingHost host_;
  q7test::TempFolder folder_{"q7_glue"};
  const fs::path& root_ = folder_.path();
};

TEST_F(FileSystemGlueTest, NamesResolveUnderTheHostRoot) {
  Start();
  char path[KtFileHandle::kPathSize];
  ASSERT_TRUE(ResolveArchivePath("/a/b.ktc", path, sizeof(path)));
  EXPECT_STREQ(path, "/a/b.ktc");
  ASSERT_TRUE(ResolveLoosePath("/a/b.ktc", path, sizeof(path)));
  EXPECT_EQ(std::string(path), folder_.text() + "/a/b.ktc");
  // A name that would not fit is refused instead of being cut.
  const std::string long_name(KtFileHandle::kPathSize, 'x');
  EXPECT_FALSE(ResolveLoosePath(long_name.c_str(), path, sizeof(path)));
  EXPECT_EQ(KtFileHandle::Open(long_name.c_str(), true), nullptr);
}

TEST_F(FileSystemGlueTest, TheHostRootOutlivesTheTextItWasSetFrom) {
  {
    std::string root = folder_.text();
    FileSystemSettings settings;
    settings.host_root = root.c_str();
    SetFileSystemSettings(settings);
    root.assign(root.size(), '#');  // the setter's buffer changes (or goes) afterwards
  }
  EXPECT_EQ(std::string(GetFileSystemSettings().host_root), folder_.text());
  SetFileSystemSettings(GetFileSystemSettings());  // handing the settings back keeps the text
  EXPECT_EQ(std::string(GetFileSystemSettings().host_root), folder_.text());
}

TEST_F(FileSystemGlueTest, LooseFilesAreReadWhole) {
  const std::vector<uint8_t> bytes = FileSystemGluePattern(5000, 3);
  WriteFile(root_ / "dir" / "file.bin", bytes);
  Start();
  EXPECT_EQ(GetMiddlewareFileSize("dir/file.bin"), 5000);
  EXPECT_EQ(ReadAll("/dir/file.bin"), bytes);
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
  // The loose bind went away with the handle.
  EXPECT_EQ(CriFsGetBindCount(), 0);
}

TEST_F(FileSystemGlueTest, MissingLooseFileIsReadyWithUnknownSize) {
  Start();
  EXPECT_LT(GetMiddlewareFileSize("nothing/here.bin"), 0);
  KtFileHandle* handle = KtFileHandle::Open("nothing/here.bin", false);
  ASSERT_NE(handle, nullptr);
  // Settles at once as "not found" (ready, size -1), never as a failure to retry.
  EXPECT_TRUE(handle->IsReady());
  EXPECT_FALSE(handle->IsFailed());
  EXPECT_EQ(handle->GetSize(), -1);
  handle->Close();
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
}

TEST_F(FileSystemGlueTest, NinthHandleIsRefused) {
  WriteFile(root_ / "a.bin", FileSystemGluePattern(10, 1));
  Start();
  std::vector<KtFileHandle*> handles;
  for (int32_t i = 0; i < KtFileHandle::kPoolSize; ++i) {
    handles.push_back(KtFileHandle::Open("a.bin", true));
    ASSERT_NE(handles.back(), nullptr);
  }
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 8);
  EXPECT_EQ(KtFileHandle::Open("a.bin", true), nullptr);
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 8);
  handles[3]->Close();
  KtFileHandle* again = KtFileHandle::Open("a.bin", true);
  EXPECT_EQ(again, handles[3]);
  for (KtFileHandle* handle : handles) handle->Close();
  EXPECT_EQ(KtFileHandle::GetOpenCount(), 0);
}

TEST_F(FileSystemGlueTest, SeekAndLoadedSizes) {
  const std::vector<uint8_t> bytes = FileSystemGluePattern(5000, 9);  // three sectors, the last one short
  WriteFile(root_ / "s.bin", bytes);
  Start();
  KtFileHandle* handle = KtFileHandle::Open("s.bin", true);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(handle->IsReady());
  EXPECT_EQ(handle->GetSectorCount(), 3);
  handle->Seek(2, -1);
  EXPECT_EQ(handle->GetPosition(), 4096u);
  std::vector<uint8_t> sector(2048);
  handle->Read(sector.data(), 1, true);
  EXPECT_EQ(handle->GetPosition(), 6144u);
  EXPECT_EQ(handle->GetLoadedBytes(), 5000 - 4096);
  EXPECT_EQ(handle->GetLoadedSectorBytes(), 2048);
  EXPECT_EQ(0, std::memcmp(sector.data(), bytes.data() + 4096, 5000 - 4096));
  handle->Seek(1, -2);
  EXPECT_EQ(handle->GetPosition(), 2048u);
  handle->Seek(0, 0);
  EXPECT_EQ(handle->GetPosition(), 0u);
  handle->Close();
}

// --- partitions ---

std::vector<uint8_t> WriteArchive(const fs::path& path, const std::vector<CpkWriterEntry>& entries,
                                  const CpkWriterOptions& options = CpkWriterOptions()) {
  std::vector<uint8_t> archive;
  std::string error;
  EXPECT_TRUE(CpkWrite(entries, options, &archive, &error)) << error;
  WriteFile(path, archive);
  return archive;
}

CpkWriterEntry FileSystemGlueEntry(const std::string& path, std::vector<uint8_t> data) {
  CpkWriterEntry entry;
  entry.path = path;
  entry.data = std::move(data);
  return entry;
}

TEST_F(FileSystemGlueTest, PartitionsAreCheckedAgainstTheirExpectedSizeAndCount) {
  const std::vector<CpkWriterEntry> entries = {FileSystemGlueEntry("PKG/A.KTC", FileSystemGluePattern(3000, 1)),
                                               FileSystemGlueEntry("PKG/B.KTC", FileSystemGluePattern(100, 2))};
  const int64_t size = static_cast<int64_t>(WriteArchive(root_ / "part.cpk", entries).size());
  // What the archive's files fall back to when it is not bound.
  const std::vector<uint8_t> loose = FileSystemGluePattern(77, 5);
  WriteFile(root_ / "PKG" / "A.KTC", loose);

  struct Case {
    const char* name;
    int64_t expected_size;
    int32_t expected_count;
    bool bound;
  };
  const Case cases[] = {
      {"both match", size, 2, true},
      {"nothing checked", 0, 0, true},
      {"wrong size", size + 1, 2, false},
      {"wrong count", size, 3, false},
      {"negative values are not checked", -1, -5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PartitionDescriptor partitions[] = {{"part.cpk", c.expected_size, c.expected_count, 1, 0}};
    Start(partitions, 1);
    BindPartitions(-1);
    EXPECT_TRUE(IsPartitionChecked(0));
    EXPECT_FALSE(IsPartitionBad(0));
    EXPECT_FALSE(IsPartitionBinding(-1));
    const PartitionEntry* entry = GetPartitionEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->bind_id != 0, c.bound);
    EXPECT_EQ(GetPartitionBindStatus(0), kCriFsBinderStatusComplete);
    // What was found survives the unbinding, for the start-up's report.
    const PartitionCheck check = GetPartitionCheck(0);
    EXPECT_EQ(check.state, c.bound ? PartitionCheckState::kBound : PartitionCheckState::kMismatch);
    EXPECT_EQ(check.size, size);
    EXPECT_EQ(check.file_count, 2);
    if (c.bound) {
      EXPECT_EQ(GetPartitionSize(0), size);
      EXPECT_EQ(GetPartitionFileCount(0), 2);
      // In the archive and as a loose file: the archive wins.
      EXPECT_EQ(ReadAll("pkg/a.ktc"), entries[0].data);
      EXPECT_EQ(GetMiddlewareFileSize("PKG\\B.KTC"), 100);
    } else {
      EXPECT_EQ(GetPartitionSize(0), -1);
      EXPECT_EQ(GetPartitionFileCount(0), -1);
      EXPECT_EQ(entry->bind_started, 1);
      EXPECT_EQ(ReadAll("PKG/A.KTC"), loose);
      EXPECT_LT(GetMiddlewareFileSize("PKG/B.KTC"), 0);
    }
    ShutdownFileSystem();
    EXPECT_EQ(CriFsGetBindCount(), 0);
  }
}

TEST_F(FileSystemGlueTest, BackgroundPartitionsAreVerifiedWhenWaitedFor) {
  WriteArchive(root_ / "resident.cpk", {FileSystemGlueEntry("R.BIN", FileSystemGluePattern(10, 1))});
  WriteArchive(root_ / "data.cpk", {FileSystemGlueEntry("D.BIN", FileSystemGluePattern(20, 2)), FileSystemGlueEntry("E.BIN", FileSystemGluePattern(30, 3))});
  WriteFile(root_ / "broken.cpk", FileSystemGluePattern(4096, 4));
  const PartitionDescriptor partitions[] = {
      {"resident.cpk", 0, 1, 1, 0},
      {"data.cpk", 0, 5, 0, 0},  // a wrong count, found out when waited for
      {"missing.cpk", 0, 0, 0, 0},
      {"broken.cpk", 0, 0, 0, 0},
  };
  Start(partitions, 4);
  EXPECT_EQ(GetPartitionBindStatus(0), kCriFsBinderStatusInvalid);  // never started
  BindPartitions(-1);
  EXPECT_TRUE(IsPartitionChecked(0));
  EXPECT_FALSE(IsPartitionChecked(1));
  EXPECT_NE(GetPartitionEntry(1)->bind_id, 0u);
  EXPECT_EQ(GetPartitionEntry(2)->bind_id, 0u);
  EXPECT_EQ(GetPartitionBindStatus(2), kCriFsBinderStatusComplete);  // started without a bind
  EXPECT_TRUE(IsPartitionBad(3));
  EXPECT_TRUE(IsPartitionBad(-1));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "E2011022805:CPK Analyzer::Cannot possibly analyze the CPK File. Not a CPK format.");

  EXPECT_EQ(GetPartitionCheck(1).state, PartitionCheckState::kNotChecked);
  WaitPartitions(-1);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(IsPartitionChecked(i)) << i;
  const PartitionCheckState states[] = {PartitionCheckState::kBound, PartitionCheckState::kMismatch,
                                        PartitionCheckState::kAbsent, PartitionCheckState::kUnreadable};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GetPartitionCheck(i).state, states[i]) << i;
  EXPECT_EQ(GetPartitionCheck(1).file_count, 2);
  EXPECT_EQ(GetPartitionCheck(2).size, -1);
  EXPECT_EQ(GetPartitionCheck(3).size, 4096);
  EXPECT_EQ(GetPartitionCheck(3).file_count, -1);
  EXPECT_EQ(GetPartitionCheck(9).state, PartitionCheckState::kNotChecked);
  EXPECT_NE(GetPartitionEntry(0)->bind_id, 0u);
  EXPECT_EQ(GetPartitionEntry(1)->bind_id, 0u);
  EXPECT_EQ(GetPartitionEntry(3)->bind_id, 0u);
  // After verification a bad entry has been reset and no longer counts.
  EXPECT_FALSE(IsPartitionBad(-1));
  EXPECT_EQ(ReadAll("R.BIN"), FileSystemGluePattern(10, 1));
  EXPECT_LT(GetMiddlewareFileSize("D.BIN"), 0);
  EXPECT_EQ(CriFsGetBindCount(), 1);
}

TEST_F(FileSystemGlueTest, ArchiveEntriesAreFoundByAnyCaseSlashOrRow) {
  CpkWriterOptions options;
  options.compress = true;
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i / 7) % 13);
  const std::vector<CpkWriterEntry> entries = {FileSystemGlueEntry("Dir/Sub/Big.Bin", big), FileSystemGlueEntry("small.txt", FileSystemGluePattern(9, 7))};
  EXPECT_LT(WriteArchive(root_ / "p.cpk", entries, options).size(), big.size());  // stored compressed
  const PartitionDescriptor partitions[] = {{"p.cpk", 0, 0, 1, 0}};
  Start(partitions, 1);
  BindPartitions(-1);
  ASSERT_NE(GetPartitionEntry(0)->bind_id, 0u);
  for (const char* name : {"Dir/Sub/Big.Bin", "DIR\\SUB\\BIG.BIN", "/dir/sub/big.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(name), big);
  }
  // A compressed entry read in pieces, as the load thread reads big files.
  KtFileHandle* handle = KtFileHandle::Open("dir/sub/big.bin", true);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(handle->IsReady());
  std::vector<uint8_t> pieces(static_cast<size_t>(handle->GetSectorBytes()));
  for (int32_t sector = 0; sector < handle->GetSectorCount(); sector += 32)
    handle->Read(pieces.data() + sector * 2048, std::min(32, handle->GetSectorCount() - sector), true);
  EXPECT_FALSE(handle->IsFailed());
  pieces.resize(big.size());
  EXPECT_EQ(pieces, big);
  handle->Close();

  // "*" and nine digits name a TOC row (rows are sorted by path).
  EXPECT_EQ(GetMiddlewareFileSize("*000000001"), 9);
}

// Data that starts with bytes that do not compress: its image is larger than
// that start, so expanding it over its own image would overwrite unread input.
TEST_F(FileSystemGlueTest, CompressedEntryWithAnIncompressibleStartIsReadWhole) {
  std::vector<uint8_t> data(40000, 0);
  uint32_t state = 12345;
  for (size_t i = 0; i < 6000; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>(state >> 24);
  }
  CpkWriterOptions options;
  options.compress = true;
  EXPECT_LT(WriteArchive(root_ / "p.cpk", {FileSystemGlueEntry("noisy.bin", data)}, options).size(), data.size());
  const PartitionDescriptor partitions[] = {{"p.cpk", 0, 0, 1, 0}};
  Start(partitions, 1);
  BindPartitions(-1);
  EXPECT_EQ(ReadAll("noisy.bin"), data);
}

TEST(FilesInstallTest, GameServerParametersBecomeTheSettings) {
  ScopedEngineGlobals globals(/*clear=*/true);
  KtFilesInstall();
  ASSERT_NE(KtGetEngineServices().file, nullptr);
  PartitionDescriptor table[3] = {{"partition_resident_win.cpk", 0, 0, 1, 0},
                                  {"partition_data_win.cpk", 0, 0, 0, 0},
                                  {"partition_data_win_fr.cpk", 0, 0, 0, 0}};
  KtGameServerParameters parameters;
  parameters.host_root = "./game/data/WIN";  // the game server hands over its data path
  parameters.partitions = table;
  parameters.partition_count = 3;
  KtGetFileService().PrepareFileSystem(parameters);
  const FileSystemSettings& settings = GetFileSystemSettings();
  EXPECT_STREQ(settings.host_root, "./game/data/WIN");
  EXPECT_EQ(settings.partitions, table);
  EXPECT_EQ(settings.partition_count, 3);
  EXPECT_EQ(settings.cue_sheet_handle_count, 8);
  EXPECT_NE(settings.host, nullptr);
}

}  // namespace

}  // namespace file_system_glue_test
