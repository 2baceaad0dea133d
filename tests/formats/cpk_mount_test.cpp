#include "formats/cpk_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/cri_error.h"
#include "writers/cpk_writer.h"
#include "writers/utf_writer.h"
#include "format_test_support.h"
#include "support/cpk_mount_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace cpk_mount_test {

namespace {
using namespace cpk_mount_fixture;

// Reads from memory, each of them on demand held back, refused, failed or cut short.
class ScriptedReader final : public CpkBlockReader {
 public:
  explicit ScriptedReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override {
    const int32_t index = reads_++;
    if (index == refuse_read) return false;
    positions.push_back(position);
    loaded_ = position < bytes_.size() ? std::min<uint64_t>(size, bytes_.size() - position) : 0;
    if (index == short_read && loaded_ > 0) --loaded_;
    if (loaded_ > 0) std::memcpy(buffer, bytes_.data() + position, loaded_);
    pending_error_ = index == fail_read;
    status_ = defer ? kStatusLoading : (pending_error_ ? kStatusError : kStatusComplete);
    return true;
  }
  int32_t GetStatus() const override { return status_; }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int32_t GetErrorCode() const override { return status_ == kStatusError ? error_code : 0; }
  int64_t GetFileSize() const override { return static_cast<int64_t>(bytes_.size()); }

  void Finish() { status_ = pending_error_ ? kStatusError : kStatusComplete; }
  void ForceError() { status_ = kStatusError; }
  bool IsLoading() const { return status_ == kStatusLoading; }

  bool defer = false;
  int32_t refuse_read = -1;
  int32_t fail_read = -1;
  int32_t short_read = -1;
  int32_t error_code = -1;
  std::vector<uint64_t> positions;

 private:
  std::vector<uint8_t> bytes_;
  int32_t reads_ = 0;
  int32_t status_ = kStatusStop;
  uint64_t loaded_ = 0;
  bool pending_error_ = false;
};

// A header block around a hand-made header table.
std::vector<uint8_t> HeaderOnlyArchive(const UtfWriter& table) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(table.Build(&bytes));
  std::vector<uint8_t> archive(2048, 0);
  std::memcpy(archive.data(), "CPK ", 4);
  archive[4] = 1;
  const uint64_t size = bytes.size();
  for (int32_t i = 0; i < 8; ++i) archive[8 + i] = static_cast<uint8_t>(size >> (8 * i));
  std::memcpy(archive.data() + 16, bytes.data(), bytes.size());
  return archive;
}

// Steps the mount as a binder would, completing held reads whenever it waits;
// returns every state it passed through, in order.
std::vector<int32_t> Walk(CpkMount& mount, ScriptedReader& reader) {
  std::vector<int32_t> states{mount.GetState()};
  for (int32_t i = 0; i < 200; ++i) {
    const int32_t result = mount.Step();
    const int32_t state = mount.GetState();
    if (state != states.back()) states.push_back(state);
    if (result != 0) continue;
    if (state == kCpkStateMounted || state == kCpkStateFailed || state == kCpkStateIdle) break;
    if (!reader.IsLoading()) break;
    reader.Finish();
  }
  return states;
}

struct Heap final : CpkUserHeap {
  int32_t allocations = 0;
  int32_t live = 0;

  uint8_t* Allocate(uint64_t size) override {
    ++allocations;
    ++live;
    return static_cast<uint8_t*>(std::malloc(size));
  }
  void Release(uint8_t* block) override {
    --live;
    std::free(block);
  }
};

class CpkMountTest : public testing::Test {
 protected:
  // Mounts take their memory from a heap of the test unless a test gives them a work area.
  void SetUp() override {
    CriErrorSetCallback(Capture, &messages_);
    CpkRegisterUserHeap(&heap_);
  }
  void TearDown() override {
    CriErrorSetCallback(nullptr, nullptr);
    CpkRegisterUserHeap(nullptr);
  }
  static void Capture(CriErrorSeverity, const char* text, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(text);
  }
  bool Said(const std::string& text) const {
    return std::find(messages_.begin(), messages_.end(), text) != messages_.end();
  }
  std::string AllMessages() const {
    std::string all;
    for (const std::string& message : messages_) all += message + "\n";
    return all;
  }

  std::vector<std::string> messages_;
  Heap heap_;
};

TEST_F(CpkMountTest, FullArchivePassesEveryState) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  ScriptedReader reader(archive);
  reader.defer = true;
  CpkMount mount;
  ASSERT_EQ(mount.Start(&reader, 0, "full.cpk"), 1);
  // The start took the header request step already.
  EXPECT_EQ(reader.positions, std::vector<uint64_t>{0});
  const std::vector<int32_t> states = Walk(mount, reader);
  EXPECT_EQ(states, (std::vector<int32_t>{4, 15, 16, 17, 20, 21, 22, 23, 26}));
  ASSERT_EQ(mount.GetState(), kCpkStateMounted);
  EXPECT_TRUE(messages_.empty()) << AllMessages();

  // Header, TOC, ITOC, GTOC: never the ETOC.
  const CpkHeader& header = mount.GetAnalyzer().GetHeader();
  ASSERT_NE(header.etoc_size, 0u);
  EXPECT_EQ(reader.positions, (std::vector<uint64_t>{0, header.toc_offset, header.itoc_offset, header.gtoc_offset}));
  EXPECT_TRUE(mount.GetAnalyzer().HasToc());
  EXPECT_TRUE(mount.GetAnalyzer().HasItoc());
  EXPECT_TRUE(mount.GetAnalyzer().HasGtoc());
  EXPECT_EQ(mount.GetUsedWorkSize(),
            CpkMount::GetWorkSize(header.toc_size, header.itoc_size, header.gtoc_size, 32, 2048));
}

TEST_F(CpkMountTest, MountedArchiveFindsEntriesWhateverTheCaseAndSlashes) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  CpkMemoryReader reader(archive.data(), archive.size());
  CpkMount mount;
  ASSERT_EQ(mount.Start(&reader, 0, "full.cpk"), 1);
  while (mount.Step() != 0) {
  }
  ASSERT_EQ(mount.GetState(), kCpkStateMounted);
  for (const char* path : {"DIR/FILE.BIN", "dir/File.BIN", "/DIR/FILE.bin", "DIR\\FILE.BIN"}) {
    SCOPED_TRACE(path);
    CpkFileInfo info;
    ASSERT_EQ(mount.GetAnalyzer().FindByPath(path, &info), 1);
    ASSERT_EQ(info.stored_size, 11u);
    EXPECT_EQ(0, std::memcmp(archive.data() + info.position, "first entry", 11));
  }
  CpkFileInfo missing;
  EXPECT_EQ(mount.GetAnalyzer().FindByPath("DIR/NONE.BIN", &missing), 0);
}

TEST_F(CpkMountTest, StateSequencesOfPartialArchives) {
  CpkWriterOptions itoc_only;
  itoc_only.toc = false;
  itoc_only.id_table = CpkIdTable::kDataLH;
  UtfWriter empty_header("CpkHeader");
  empty_header.AddColumn("Files", kUtfUint32);
  empty_header.SetUint(empty_header.AddRow(), 0, 0);
  CpkWriterOptions toc_only;
  toc_only.id_table = CpkIdTable::kNone;

  struct Case {
    const char* name;
    std::vector<uint8_t> archive;
    std::vector<int32_t> states;
    int32_t mode;
  };
  const Case cases[] = {
      {"no TOC", Archive(itoc_only), {4, 15, 16, 20, 21, 22, 26}, 0},
      {"no tables", HeaderOnlyArchive(empty_header), {4, 15, 16, 20, 22, 26}, -1},
      {"TOC only", Archive(toc_only), {4, 15, 16, 17, 20, 22, 26}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReader reader(c.archive);
    reader.defer = true;
    CpkMount mount;
    ASSERT_EQ(mount.Start(&reader, 0, c.name), 1);
    EXPECT_EQ(Walk(mount, reader), c.states);
    EXPECT_EQ(mount.GetAnalyzer().GetMode(), c.mode);
  }
  EXPECT_TRUE(messages_.empty()) << AllMessages();
}

TEST_F(CpkMountTest, HeaderOnlyModeStopsAfterTheHeader) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  ScriptedReader reader(archive);
  reader.defer = true;
  CpkMount mount;
  mount.SetHeaderOnly(true);
  ASSERT_EQ(mount.Start(&reader, 0, "full.cpk"), 1);
  EXPECT_EQ(Walk(mount, reader), (std::vector<int32_t>{4, 26}));
  EXPECT_EQ(reader.positions.size(), 1u);
  EXPECT_FALSE(mount.GetAnalyzer().HasToc());
  EXPECT_NE(mount.GetAnalyzer().GetHeader().toc_size, 0u);
}

TEST_F(CpkMountTest, HeaderMessages) {
  std::vector<uint8_t> not_cpk = Archive(FullOptions());
  not_cpk[0] = 'X';
  std::vector<uint8_t> broken = Archive(FullOptions());
  broken[8] = 0xF1;  // 2033 bytes of header table
  broken[9] = 0x07;
  struct Case {
    const char* name;
    std::vector<uint8_t> archive;
    const char* message;
  };
  const Case cases[] = {
      {"magic", not_cpk, "E2011022805:CPK Analyzer::Cannot possibly analyze the CPK File. Not a CPK format."},
      {"size", broken, "E2011022806:CPK Analyzer::Cannot possibly analyze the CPK File. This CPK is broken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    ScriptedReader reader(c.archive);
    CpkMount mount;
    ASSERT_EQ(mount.Start(&reader, 0, c.name), 1);
    EXPECT_EQ(Walk(mount, reader).back(), kCpkStateFailed);
    EXPECT_TRUE(Said(c.message)) << AllMessages();
  }
}

TEST_F(CpkMountTest, WorkAreaOfTheComputedSizeIsEnough) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  uint64_t toc = 0, itoc = 0, gtoc = 0;
  {
    CpkMemoryReader reader(archive.data(), archive.size());
    CpkMount probe;
    probe.SetHeaderOnly(true);
    probe.Start(&reader, 0, "probe");
    while (probe.Step() != 0) {
    }
    ASSERT_EQ(probe.GetState(), kCpkStateMounted);
    const CpkHeader& header = probe.GetAnalyzer().GetHeader();
    toc = header.toc_size, itoc = header.itoc_size, gtoc = header.gtoc_size;
  }
  const int64_t need = CpkMount::GetWorkSize(toc, itoc, gtoc, 32, 2048);
  CpkRegisterUserHeap(nullptr);
  struct Case {
    int64_t size;
    int32_t state;
    const char* message;
  };
  const Case cases[] = {
      {need, kCpkStateMounted, nullptr},
      {need - 1, kCpkStateFailed,
       "E2008020104F:CPK Analyzer::Need 1 byte more memory. Increase the work area size for Bind CPK.ALLOC_GTOC"},
      {100, kCpkStateFailed,
       "E2007070502:CPK Analyzer::The work size is too poor. To inquire about the minimum size, use "
       "CriFsBinder_GetWorkSizeBindCpk function."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    messages_.clear();
    std::vector<uint8_t> work(static_cast<size_t>(c.size));
    CpkMemoryReader reader(archive.data(), archive.size());
    CpkMount mount;
    mount.SetWorkArea(work.data(), c.size);
    ASSERT_EQ(mount.Start(&reader, 0, "work"), 1);
    while (mount.Step() != 0) {
    }
    EXPECT_EQ(mount.GetState(), c.state);
    if (c.message == nullptr) {
      EXPECT_TRUE(messages_.empty()) << AllMessages();
    } else {
      EXPECT_TRUE(Said("E2010011911:Cannot alloc memory.")) << AllMessages();
      EXPECT_TRUE(Said(c.message)) << AllMessages();
    }
  }
}

TEST_F(CpkMountTest, DamagedTocIsAMemoryShortageEvenWithAChecksum) {
  std::vector<uint8_t> archive = Archive(FullOptions());
  const uint64_t toc_offset = 2048;
  ASSERT_EQ(0, std::memcmp(archive.data() + toc_offset + 16, "@UTF", 4));
  archive[toc_offset + 16] = 'X';
  Heap& heap = heap_;
  {
    CpkMemoryReader reader(archive.data(), archive.size());
    CpkMount mount;
    ASSERT_EQ(mount.Start(&reader, 0, "damaged"), 1);
    while (mount.Step() != 0) {
    }
    EXPECT_EQ(mount.GetState(), kCpkStateFailed);
    ASSERT_NE(mount.GetAnalyzer().GetHeader().toc_size, 0u);
    EXPECT_TRUE(Said("E2009010913:CPK Analyzer::Need more memory. The heap user registrated is too small.GET_TOC"))
        << AllMessages();
    EXPECT_FALSE(Said("E2013092525:CPK Analyzer::CRC Error in GET_TOC"));
    EXPECT_GT(heap.allocations, 0);
    // A failed mount keeps its buffers until it is unmounted.
    EXPECT_GT(heap.live, 0);
  }
  EXPECT_EQ(heap.live, 0);
}

TEST_F(CpkMountTest, VerifiedTocWithAChangedByteIsACrcError) {
  std::vector<uint8_t> archive = Archive(FullOptions());
  const auto name = std::search(archive.begin() + 2048, archive.end(), std::begin("FILE.BIN"),
                                std::begin("FILE.BIN") + 8);
  ASSERT_NE(name, archive.end());
  *name = 'G';
  CpkMemoryReader reader(archive.data(), archive.size());
  CpkMount mount;
  ASSERT_EQ(mount.Start(&reader, 0, "changed"), 1);
  ASSERT_EQ(mount.EnableTocCrcCheck(1), 1);
  while (mount.Step() != 0) {
  }
  EXPECT_EQ(mount.GetState(), kCpkStateFailed);
  EXPECT_TRUE(Said("E2013092525:CPK Analyzer::CRC Error in GET_TOC")) << AllMessages();

  // Unverified (the default), the same archive mounts.
  CpkMount unchecked;
  ASSERT_EQ(unchecked.Start(&reader, 0, "changed"), 1);
  while (unchecked.Step() != 0) {
  }
  EXPECT_EQ(unchecked.GetState(), kCpkStateMounted);
  // Too late once the header is parsed.
  EXPECT_EQ(unchecked.EnableTocCrcCheck(1), 0);
}

TEST_F(CpkMountTest, SecondStartWhileMountingIsRefusedAndAfterwardsRemounts) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  ScriptedReader reader(archive);
  reader.defer = true;
  CpkMount mount;
  ASSERT_EQ(mount.Start(&reader, 0, "a"), 1);
  for (int32_t i = 0; i < 20 && mount.GetState() != kCpkMountTocWait; ++i) {
    if (mount.Step() == 0 && reader.IsLoading()) reader.Finish();
  }
  ASSERT_EQ(mount.GetState(), kCpkMountTocWait);
  EXPECT_EQ(mount.Start(&reader, 0, "b"), 0);
  EXPECT_TRUE(Said("E2007030220:Previous mount process is still working.")) << AllMessages();
  EXPECT_EQ(mount.GetState(), kCpkMountTocWait);
  EXPECT_EQ(Walk(mount, reader).back(), kCpkStateMounted);
  // From 26 a start mounts again from scratch.
  ASSERT_EQ(mount.Start(&reader, 0, "c"), 1);
  EXPECT_EQ(mount.GetState(), kCpkMountHeaderWait);
  EXPECT_FALSE(mount.GetAnalyzer().HasToc());
  EXPECT_EQ(Walk(mount, reader).back(), kCpkStateMounted);
}

TEST_F(CpkMountTest, ReadFaultsEndTheMount) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  struct Case {
    const char* name;
    int32_t refuse;
    int32_t fail;
    int32_t cut;
    int32_t last_good_state;
  };
  // Reads: 0 header, 1 TOC, 2 ITOC, 3 GTOC.
  const Case cases[] = {
      {"header refused", 0, -1, -1, kCpkMountHeaderRequest}, {"header error", -1, 0, -1, kCpkMountHeaderWait},
      {"TOC refused", 1, -1, -1, kCpkMountTocRequest},       {"ITOC error", -1, 2, -1, kCpkMountItocWait},
      {"GTOC cut short", -1, -1, 3, kCpkMountGtocWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReader reader(archive);
    reader.defer = true;
    reader.refuse_read = c.refuse;
    reader.fail_read = c.fail;
    reader.short_read = c.cut;
    CpkMount mount;
    mount.Start(&reader, 0, c.name);
    std::vector<int32_t> states = Walk(mount, reader);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), kCpkStateFailed);
    if (c.last_good_state != kCpkMountHeaderRequest) {
      ASSERT_GE(states.size(), 2u);
      EXPECT_EQ(states[states.size() - 2], c.last_good_state);
    }
    mount.Unmount();
    EXPECT_EQ(mount.GetState(), kCpkStateIdle);
  }
  // A loader error fails even a mounted archive.
  ScriptedReader reader(archive);
  CpkMount mount;
  mount.Start(&reader, 0, "mounted");
  EXPECT_EQ(Walk(mount, reader).back(), kCpkStateMounted);
  reader.ForceError();
  mount.Step();
  EXPECT_EQ(mount.GetState(), kCpkStateFailed);
}

TEST_F(CpkMountTest, PrimaryCheck) {
  const std::vector<uint8_t> archive = Archive(FullOptions());
  std::vector<CpkWriterEntry> other_entries = Entries();
  other_entries[0].path = "DIR/OTHER.BIN";
  const std::vector<uint8_t> other = Archive(FullOptions(), other_entries);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* primary;
    int32_t fail_read;
    int32_t error_code;
    int32_t result;
    const char* message;
  };
  const Case cases[] = {
      {"same", &archive, -1, 0, 0, nullptr},
      {"different", &other, -1, 0, 2, "W2009051421:The TOC(0)'s CRC check failure."},
      {"read error", &archive, 1, -1, 1, "W2009051420:The TOC(1) load failure. Cannot CRC chaeck."},
      {"checksum error", &archive, 0, -12, 2, "W2009051420:The TOC(0) load failure. Cannot CRC chaeck."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    ScriptedReader primary(*c.primary);
    primary.fail_read = c.fail_read;
    primary.error_code = c.error_code;
    ScriptedReader reader(archive);
    CpkMount mount;
    mount.SetPrimaryCheck(&primary, 0, "primary.cpk");
    ASSERT_EQ(mount.Start(&reader, 0, c.name), 1);
    const std::vector<int32_t> states = Walk(mount, reader);
    // The check never stops the mount.
    EXPECT_EQ(states.back(), kCpkStateMounted);
    EXPECT_EQ(states[1], kCpkMountPrecheckToc);
    EXPECT_EQ(mount.GetPrecheckResult(), c.result);
    if (c.message == nullptr) {
      EXPECT_TRUE(messages_.empty()) << AllMessages();
    } else {
      EXPECT_TRUE(Said(c.message)) << AllMessages();
    }
  }
}

}  // namespace

}  // namespace cpk_mount_test
