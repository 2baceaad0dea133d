#include "platform/file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_memory.h"
#include "support/temp_folder.h"

namespace {

using platform::FileResult;
using platform::MemoryFileFaults;
using platform::MemoryFileSystem;
using platform::ScopedFileSystem;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

FileResult WriteText(const char* path, const std::string& text) {
  return platform::WriteFileAtomic(path, text.data(), text.size());
}

// --- atomic writes under crashes ---------------------------------------------

const std::string kOld = "the old settings, whole";
const std::string kNew = "the new settings, longer than the old ones";

// The write steps in order; a crash replaces the step, so the disk has seen every
// step before it. Until the folder sync has finished the rename may be lost, so
// every crash inside the write leaves the old file; once the write has returned,
// a crash must leave the new one (which needs the file sync before the rename).
struct CrashCase {
  int64_t step;
  const char* call;  // the call the crash replaces
};
const CrashCase kCrashCases[] = {
    {0, "create save/options.bin.tmp"},
    {1, "write save/options.bin.tmp 42"},
    {2, "sync save/options.bin.tmp"},
    {3, "close save/options.bin.tmp"},
    {4, "rename save/options.bin.tmp save/options.bin"},
    {5, "sync-folder save"},
};

class AtomicWriteCrashTest : public testing::TestWithParam<bool> {};

TEST_P(AtomicWriteCrashTest, EveryStepLeavesTheOldOrTheNewFileWhole) {
  const bool had_old = GetParam();
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.call);
    MemoryFileSystem fs;
    ScopedFileSystem current(&fs);
    if (had_old) fs.AddFile("save/options.bin", Bytes(kOld));
    fs.AddFile("save/other.bin", Bytes("x"));
    MemoryFileFaults faults;
    faults.crash_at_step = c.step;
    fs.SetFaults(faults);
    EXPECT_EQ(WriteText("save/options.bin", kNew), FileResult::kCrashed);
    const std::vector<std::string> record = fs.GetCallRecord();
    const auto crash = std::find(record.begin(), record.end(), "crash");
    ASSERT_TRUE(crash != record.end() && crash != record.begin());
    EXPECT_EQ(crash[-1], c.call);
    ASSERT_TRUE(fs.HasCrashed());
    fs.Restart();
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fs.GetFile("save/options.bin", &bytes), had_old);
    if (had_old) {
      EXPECT_EQ(bytes, Bytes(kOld));
    }
    EXPECT_TRUE(fs.HasFile("save/other.bin"));
  }
}

TEST_P(AtomicWriteCrashTest, ACrashAfterTheWriteKeepsTheNewFile) {
  MemoryFileSystem fs;
  ScopedFileSystem current(&fs);
  if (GetParam()) fs.AddFile("save/options.bin", Bytes(kOld));
  MemoryFileFaults faults;
  faults.crash_at_step = static_cast<int64_t>(std::size(kCrashCases));  // the next write of anything
  fs.SetFaults(faults);
  ASSERT_EQ(WriteText("save/options.bin", kNew), FileResult::kOk);
  EXPECT_EQ(fs.GetStepCount(), faults.crash_at_step);
  EXPECT_EQ(WriteText("save/log.txt", "next"), FileResult::kCrashed);
  fs.Restart();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.GetFile("save/options.bin", &bytes));
  EXPECT_EQ(bytes, Bytes(kNew));
  EXPECT_FALSE(fs.HasFile("save/options.bin.tmp"));
  EXPECT_FALSE(fs.HasFile("save/log.txt"));
}

INSTANTIATE_TEST_SUITE_P(OldFile, AtomicWriteCrashTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Replaced" : "New"; });

TEST(MemoryFileSystemTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  MemoryFileSystem fs;
  ScopedFileSystem current(&fs);
  fs.AddFile("options.bin", Bytes(kOld));
  MemoryFileFaults faults;
  faults.disk_capacity = static_cast<int64_t>(kOld.size() + kNew.size() - 1);
  fs.SetFaults(faults);
  EXPECT_EQ(WriteText("options.bin", kNew), FileResult::kNoSpace);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.GetFile("options.bin", &bytes));
  EXPECT_EQ(bytes, Bytes(kOld));
  EXPECT_FALSE(fs.HasFile("options.bin.tmp"));  // removed, so it takes no room either
  faults.disk_capacity = static_cast<int64_t>(kOld.size() + kNew.size());
  fs.SetFaults(faults);
  EXPECT_EQ(WriteText("options.bin", kNew), FileResult::kOk);
}

// A read-only file is left alone (the rename could replace it); where new files
// are refused too, nothing is made: both say "permission denied".
TEST(MemoryFileSystemTest, AReadOnlyFileIsLeftAlone) {
  MemoryFileSystem fs;
  ScopedFileSystem current(&fs);
  fs.AddFile("options.bin", Bytes(kOld));
  MemoryFileFaults faults;
  faults.path = "options";
  faults.read_only = true;
  fs.SetFaults(faults);
  EXPECT_EQ(WriteText("options.bin", kNew), FileResult::kPermissionDenied);
  EXPECT_EQ(WriteText("options_new.bin", kNew), FileResult::kPermissionDenied);
  EXPECT_EQ(WriteText("other.bin", kNew), FileResult::kOk);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.GetFile("options.bin", &bytes));
  EXPECT_EQ(bytes, Bytes(kOld));
  EXPECT_FALSE(fs.HasFile("options_new.bin"));
  EXPECT_FALSE(fs.HasFile("options_new.bin.tmp"));
  EXPECT_STREQ(platform::FileResultName(FileResult::kPermissionDenied), "permission denied");
}

// --- reads ---------------------------------------------------------------------

TEST(MemoryFileSystemTest, ReadFaultsReachTheReader) {
  MemoryFileSystem fs;
  ScopedFileSystem current(&fs);
  fs.AddFile("data/a.bin", Bytes("0123456789"));
  fs.AddFile("data/b.bin", Bytes("abcdefghij"));
  struct Case {
    const char* name;
    MemoryFileFaults faults;
    int64_t expect;  // ReadFileAt of the whole file
  };
  MemoryFileFaults chunk, cut, error, other;
  chunk.read_chunk = 3;
  cut.visible_bytes = 4;
  error.fail_reads_from = 1;
  error.read_chunk = 5;
  other.path = "b.bin";
  other.fail_reads_from = 0;
  const Case cases[] = {
      {"short reads are joined", chunk, 10},
      {"a file that ends early comes back short", cut, 4},
      {"an error after a first read fails the whole read", error, -1},
      {"faults on another file do not touch this one", other, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.SetFaults(c.faults);
    auto file = platform::OpenFile("data/a.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 10);
    char buffer[16] = {};
    EXPECT_EQ(platform::ReadFileAt(*file, 0, buffer, 10), c.expect);
    if (c.expect > 0) {
      EXPECT_EQ(std::string(buffer, static_cast<size_t>(c.expect)), std::string("0123456789", c.expect));
    }
  }
  MemoryFileFaults open;
  open.fail_open = true;
  fs.SetFaults(open);
  FileResult result = FileResult::kOk;
  EXPECT_EQ(platform::OpenFile("data/a.bin", &result), nullptr);
  EXPECT_EQ(result, FileResult::kIoError);
  EXPECT_EQ(platform::OpenFile("data", &result), nullptr);
  EXPECT_EQ(result, FileResult::kNotAFile);
  EXPECT_EQ(platform::OpenFile("data/c.bin", &result), nullptr);
  EXPECT_EQ(result, FileResult::kNotFound);
}

TEST(MemoryFileSystemTest, ListsAFolderAndRecordsTheCalls) {
  MemoryFileSystem fs;
  fs.AddFile("data/WIN/b.cpk", Bytes("bb"));
  fs.AddFile("data/WIN/a.cpk", Bytes("a"));
  fs.AddFile("data/WIN/sound/x.awb", Bytes("xyz"));
  std::vector<platform::FileEntry> entries;
  ASSERT_EQ(fs.List("data/WIN", &entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.cpk");
  EXPECT_EQ(entries[0].size, 1);
  EXPECT_EQ(entries[1].name, "b.cpk");
  EXPECT_EQ(entries[2].name, "sound");
  EXPECT_TRUE(entries[2].folder);
  EXPECT_EQ(fs.List("data/MAC", &entries), FileResult::kNotFound);
  EXPECT_EQ(fs.GetFileSize("data/WIN/sound/x.awb"), 3);
  EXPECT_EQ(fs.GetCallRecord(),
            (std::vector<std::string>{"list data/WIN", "list data/MAC", "size data/WIN/sound/x.awb"}));
}

TEST(MemoryFileSystemTest, MadeFoldersAreRecordedCanFailAndSurviveACrash) {
  MemoryFileSystem fs;
  ScopedFileSystem current(&fs);
  MemoryFileFaults faults;
  faults.path = "cache";
  faults.fail_create_folder = true;
  fs.SetFaults(faults);
  EXPECT_EQ(platform::CreateFolder("data/save"), FileResult::kOk);
  EXPECT_EQ(platform::CreateFolder("data/cache/q7"), FileResult::kIoError);
  std::vector<platform::FileEntry> entries;
  EXPECT_EQ(platform::ListFolder("data/cache", &entries), FileResult::kNotFound);
  EXPECT_EQ(fs.GetStepCount(), 0);  // not a write step

  faults = MemoryFileFaults{};
  faults.crash_at_step = 0;
  fs.SetFaults(faults);
  EXPECT_EQ(WriteText("data/save/options.bin", kNew), FileResult::kCrashed);
  EXPECT_EQ(platform::CreateFolder("data/other"), FileResult::kCrashed);
  fs.Restart();
  ASSERT_EQ(platform::ListFolder("data", &entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "save");
  EXPECT_EQ(fs.GetCallRecord(),
            (std::vector<std::string>{"create-folder data/save", "create-folder data/cache/q7", "list data/cache",
                                      "check-write data/save/options.bin", "create data/save/options.bin.tmp",
                                      "crash", "create-folder data/other",
                                      "list data"}));
}

// --- made folders, on both backends ----------------------------------------------

// Each case runs on the disk (true: under a temporary folder) and in memory
// (false: under "root"); both hold the file "<root>/file" beforehand.
class CreateFolderTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      q7test::WriteFile(disk_.path() / "file", {1});
      root_ = disk_.text();
    } else {
      memory_.AddFile("root/file", {1});
      current_.emplace(&memory_);
      root_ = "root";
    }
  }
  std::string At(const std::string& rest) const { return root_ + "/" + rest; }

  q7test::TempFolder disk_{"q7_file_test"};
  MemoryFileSystem memory_;
  std::optional<ScopedFileSystem> current_;
  std::string root_;
};

TEST_P(CreateFolderTest, MakesEveryMissingLevelAndPassesTheOnesThere) {
  ASSERT_EQ(platform::CreateFolder(At("a/b/c").c_str()), FileResult::kOk);
  EXPECT_EQ(platform::CreateFolder(At("a/b/c").c_str()), FileResult::kOk);
  EXPECT_EQ(platform::CreateFolder(At("a/b/").c_str()), FileResult::kOk);
  std::vector<platform::FileEntry> entries;
  ASSERT_EQ(platform::ListFolder(At("a/b").c_str(), &entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "c");
  EXPECT_TRUE(entries[0].folder);
  ASSERT_EQ(platform::ListFolder(At("a/b/c").c_str(), &entries), FileResult::kOk);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(WriteText(At("a/b/c/options.bin").c_str(), kNew), FileResult::kOk);
  EXPECT_EQ(platform::GetFileSize(At("a/b/c/options.bin").c_str()), static_cast<int64_t>(kNew.size()));
}

TEST_P(CreateFolderTest, AFileInTheWayFailsAndIsKept) {
  for (const char* rest : {"file", "file/below", "file/below/deeper"}) {
    SCOPED_TRACE(rest);
    EXPECT_EQ(platform::CreateFolder(At(rest).c_str()), FileResult::kNotAFile);
  }
  EXPECT_EQ(platform::GetFileSize(At("file").c_str()), 1);
  EXPECT_EQ(platform::CreateFolder(""), FileResult::kInvalid);
  EXPECT_EQ(platform::CreateFolder(nullptr), FileResult::kInvalid);
}

INSTANTIATE_TEST_SUITE_P(Backend, CreateFolderTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Posix" : "Memory"; });

// --- the POSIX backend -----------------------------------------------------------

TEST(PosixFileSystemTest, AtomicWriteReplacesAFileAndLeavesNoTemporaryFile) {
  q7test::TempFolder folder("q7_file_test");
  const std::string path = folder.text() + "/options.bin";
  ASSERT_EQ(WriteText(path.c_str(), kOld), FileResult::kOk);
  ASSERT_EQ(WriteText(path.c_str(), kNew), FileResult::kOk);
  auto file = platform::OpenFile(path.c_str());
  ASSERT_NE(file, nullptr);
  std::string bytes(static_cast<size_t>(file->GetSize()), '\0');
  EXPECT_EQ(platform::ReadFileAt(*file, 0, bytes.data(), bytes.size() + 10), static_cast<int64_t>(kNew.size()));
  EXPECT_EQ(bytes, kNew);
  char tail[4];
  EXPECT_EQ(file->ReadAt(kNew.size(), tail, sizeof(tail)), 0);

  std::vector<platform::FileEntry> entries;
  ASSERT_EQ(platform::ListFolder(folder.text().c_str(), &entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "options.bin");
  EXPECT_EQ(entries[0].size, static_cast<int64_t>(kNew.size()));

  // A folder that is not there: nothing written, nothing left behind.
  const std::string missing = folder.text() + "/none/options.bin";
  EXPECT_EQ(WriteText(missing.c_str(), kNew), FileResult::kNotFound);
  FileResult result = FileResult::kOk;
  EXPECT_EQ(platform::OpenFile(folder.text().c_str(), &result), nullptr);
  EXPECT_EQ(result, FileResult::kNotAFile);
  EXPECT_EQ(platform::GetFileSize(folder.text().c_str()), -1);
  EXPECT_EQ(platform::GetFileSize(path.c_str()), static_cast<int64_t>(kNew.size()));
}

TEST(PosixFileSystemTest, AReadOnlyFileOrFolderIsLeftAlone) {
  // The superuser writes through any mode bits (CI runs as root).
  if (::geteuid() == 0) GTEST_SKIP() << "run as root, where a read-only mode does not stop writes";
  q7test::TempFolder folder("q7_file_test");
  const std::string path = folder.text() + "/options.bin";
  ASSERT_EQ(WriteText(path.c_str(), kOld), FileResult::kOk);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(WriteText(path.c_str(), kNew), FileResult::kPermissionDenied);
  EXPECT_EQ(platform::GetFileSize(path.c_str()), static_cast<int64_t>(kOld.size()));
  const std::filesystem::perms open = std::filesystem::status(folder.path()).permissions();
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string fresh = folder.text() + "/fresh.bin";
  EXPECT_EQ(WriteText(fresh.c_str(), kNew), FileResult::kPermissionDenied);
  std::filesystem::permissions(folder.path(), open);
  std::vector<platform::FileEntry> entries;
  ASSERT_EQ(platform::ListFolder(folder.text().c_str(), &entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 1u);  // no temporary file left
  EXPECT_EQ(entries[0].name, "options.bin");
}

TEST(PosixFileSystemTest, AFailedRenameLeavesWhatWasThereAndNoTemporaryFile) {
  q7test::TempFolder folder("q7_file_test");
  const std::string path = folder.text() + "/options.bin";
  q7test::WriteFile(folder.path() / "options.bin" / "kept", {1, 2, 3});  // a folder in the way
  EXPECT_EQ(WriteText(path.c_str(), kNew), FileResult::kNotAFile);
  std::vector<platform::FileEntry> entries;
  ASSERT_EQ(platform::ListFolder(folder.text().c_str(), &entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(platform::GetFileSize((path + "/kept").c_str()), 3);
}

}  // namespace
