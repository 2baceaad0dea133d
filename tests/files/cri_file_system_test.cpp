// The middleware file-system stand-in over the in-memory file backend: disk
// faults under a bind or a load end in the error states, never in wrong bytes.
#include "files/cri_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_memory.h"
#include "writers/cpk_writer.h"

namespace {

using platform::MemoryFileFaults;
using platform::MemoryFileSystem;

std::vector<uint8_t> Repetitive(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i / 7) % 13);
  return bytes;
}

std::vector<uint8_t> Noise(size_t size, uint32_t state) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

CpkWriterEntry Entry(const char* path, const std::vector<uint8_t>& data) {
  CpkWriterEntry entry;
  entry.path = path;
  entry.data = data;
  return entry;
}

class CriFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CriFsInitializeLibrary(CriFsConfig{}));
    binder_ = CriFsBinderCreate();
    CpkWriterOptions options;
    options.compress = true;
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(CpkWrite({Entry("big.bin", big_), Entry("plain.bin", plain_)}, options, &archive, &error)) << error;
    fs_.AddFile("data/WIN/p.cpk", archive);
    fs_.AddFile("data/WIN/loose.bin", plain_);
  }
  void TearDown() override {
    CriFsBinderDestroy(binder_);
    CriFsFinalizeLibrary();
  }
  CriFsBinderStatus Bind() {
    const CriFsBindId id = CriFsBinderBindCpk(binder_, "data/WIN/p.cpk");
    return id != 0 ? CriFsBinderGetStatus(id) : kCriFsBinderStatusNone;
  }
  // Loads a whole file in loads of 4 KB, as the file server does. The first load
  // that does not complete whole: its status, or kCriFsLoaderStatusLoading for a
  // load that completed with fewer bytes (a fault passed off as data).
  CriFsLoaderStatus LoadAll(const char* path, std::vector<uint8_t>* out) {
    int64_t size = CriFsBinderGetFileSize(binder_, path);
    if (size < 0) size = CriFsBinderGetFileSize(nullptr, path);  // a loose file
    if (size < 0) return kCriFsLoaderStatusError;
    out->assign(static_cast<size_t>(size), 0);
    CriFsLoader* loader = CriFsLoaderCreate();
    CriFsLoaderStatus status = kCriFsLoaderStatusComplete;
    for (int64_t at = 0; status == kCriFsLoaderStatusComplete && at < size; at += 4096) {
      if (!CriFsLoaderLoad(loader, binder_, path, at, 4096, out->data() + at, size - at)) {
        status = kCriFsLoaderStatusStop;
        break;
      }
      status = CriFsLoaderGetStatus(loader);
      if (status == kCriFsLoaderStatusComplete &&
          CriFsLoaderGetLoadedSize(loader) != std::min<int64_t>(4096, size - at))
        status = kCriFsLoaderStatusLoading;
    }
    CriFsLoaderDestroy(loader);
    return status;
  }

  MemoryFileSystem fs_;
  platform::ScopedFileSystem current_{&fs_};
  CriFsBinder* binder_ = nullptr;
  const std::vector<uint8_t> big_ = Repetitive(100000);  // stored compressed
  const std::vector<uint8_t> plain_ = Noise(10000, 7);   // stored as is
};

TEST_F(CriFileSystemTest, ShortReadsAreJoinedIntoWholeLoads) {
  MemoryFileFaults faults;
  faults.read_chunk = 777;
  fs_.SetFaults(faults);
  ASSERT_EQ(Bind(), kCriFsBinderStatusComplete);
  std::vector<uint8_t> bytes;
  for (const auto& [path, expected] :
       {std::pair{"big.bin", big_}, {"plain.bin", plain_}, {"data/WIN/loose.bin", plain_}}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(LoadAll(path, &bytes), kCriFsLoaderStatusComplete);
    EXPECT_EQ(bytes, expected);
  }
}

TEST_F(CriFileSystemTest, ReadFaultsEndLoadsInTheErrorStatus) {
  ASSERT_EQ(Bind(), kCriFsBinderStatusComplete);
  CriFsBinderFileInfo big, plain;
  ASSERT_TRUE(CriFsBinderFind(binder_, "big.bin", &big));
  ASSERT_TRUE(CriFsBinderFind(binder_, "plain.bin", &plain));
  ASSERT_TRUE(big.compressed);
  struct Case {
    const char* name;
    const char* path;
    MemoryFileFaults faults;
  };
  MemoryFileFaults error, big_cut, plain_cut, loose_cut, late_error;
  error.fail_reads_from = 0;
  // The archive shrank after the bind, the end falling inside an entry.
  big_cut.path = plain_cut.path = "p.cpk";
  big_cut.visible_bytes = big.offset + big.read_size / 2;
  plain_cut.visible_bytes = plain.offset + plain.read_size / 2;
  loose_cut.path = "loose.bin";
  loose_cut.visible_bytes = 5000;
  late_error.fail_reads_from = 1;
  late_error.read_chunk = 100;  // the first piece arrives, the next one fails
  const Case cases[] = {
      {"read error, compressed entry", "big.bin", error},
      {"read error, stored entry", "plain.bin", error},
      {"read error, loose file", "data/WIN/loose.bin", error},
      {"archive cut inside a compressed entry", "big.bin", big_cut},
      {"archive cut inside a stored entry", "plain.bin", plain_cut},
      {"loose file cut", "data/WIN/loose.bin", loose_cut},
      {"error after a short read", "plain.bin", late_error},
  };
  std::vector<uint8_t> bytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs_.SetFaults(c.faults);
    EXPECT_EQ(LoadAll(c.path, &bytes), kCriFsLoaderStatusError);
    fs_.SetFaults(MemoryFileFaults{});
    ASSERT_EQ(LoadAll(c.path, &bytes), kCriFsLoaderStatusComplete);  // nothing stuck: the next load works
  }
}

TEST_F(CriFileSystemTest, AMountOverAFailingDiskEndsInError) {
  MemoryFileFaults open, header, tables, cut;
  open.fail_open = true;
  header.fail_reads_from = 0;
  tables.fail_reads_from = 1;  // the header arrives, the table read fails
  cut.visible_bytes = 2100;    // the header is there, the table ends early
  struct Case {
    const char* name;
    MemoryFileFaults faults;
    bool header_fails;  // the work size needs the header only
  };
  for (const Case& c : {Case{"open", open, true}, Case{"header", header, true}, Case{"tables", tables, false},
                        Case{"cut", cut, false}}) {
    SCOPED_TRACE(c.name);
    fs_.SetFaults(c.faults);
    EXPECT_EQ(Bind(), kCriFsBinderStatusError);
    if (c.header_fails) {
      EXPECT_EQ(CriFsBinderGetWorkSizeBindCpk("data/WIN/p.cpk"), -1);
    }
  }
  fs_.SetFaults(MemoryFileFaults{});
  EXPECT_EQ(Bind(), kCriFsBinderStatusComplete);
  EXPECT_GT(CriFsBinderGetWorkSizeBindCpk("data/WIN/p.cpk"), 0);
}

// A loader reads a file in many loads and keeps where the last path was found;
// a bind made, a priority set or a bind gone between two loads must still
// change which bytes the next load of the same path reads.
TEST_F(CriFileSystemTest, ALoaderFollowsBindChangesBetweenLoadsOfOnePath) {
  ASSERT_EQ(Bind(), kCriFsBinderStatusComplete);
  const std::vector<uint8_t> other = Noise(10000, 99);
  std::vector<uint8_t> archive;
  std::string error;
  ASSERT_TRUE(CpkWrite({Entry("plain.bin", other)}, CpkWriterOptions(), &archive, &error)) << error;
  fs_.AddFile("data/WIN/q.cpk", archive);
  CriFsLoader* loader = CriFsLoaderCreate();
  CriFsBindId second = 0;
  auto first_bytes = [&](const char* path) {
    std::vector<uint8_t> out(4096, 0);
    if (!CriFsLoaderLoad(loader, binder_, path, 0, 4096, out.data(), 4096) ||
        CriFsLoaderGetStatus(loader) != kCriFsLoaderStatusComplete)
      out.clear();
    return out;
  };
  const std::vector<uint8_t> first(plain_.begin(), plain_.begin() + 4096);
  const std::vector<uint8_t> shadow(other.begin(), other.begin() + 4096);
  struct Step {
    const char* name;
    std::function<void()> change;
    const std::vector<uint8_t>* expected;  // null: the load fails
  };
  const std::vector<Step> steps = {
      {"the first archive alone", [] {}, &first},
      {"a second archive of higher priority",
       [&] {
         second = CriFsBinderBindCpk(binder_, "data/WIN/q.cpk");
         CriFsBinderSetPriority(second, 5);
         ASSERT_EQ(CriFsBinderGetStatus(second), kCriFsBinderStatusComplete);
       },
       &shadow},
      {"its priority lowered", [&] { CriFsBinderSetPriority(second, -5); }, &first},
      {"its priority raised again", [&] { CriFsBinderSetPriority(second, 5); }, &shadow},
      {"it unbound", [&] { CriFsBinderUnbind(second); }, &first},
      {"every bind gone", [&] { CriFsBinderDestroy(binder_); binder_ = CriFsBinderCreate(); }, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    // Twice: the second load is the one that could use a stale place.
    for (int pass = 0; pass < 2; ++pass) {
      const std::vector<uint8_t> bytes = first_bytes("plain.bin");
      if (step.expected == nullptr) {
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(CriFsLoaderGetStatus(loader), kCriFsLoaderStatusError);
      } else {
        EXPECT_EQ(bytes, *step.expected);
      }
    }
  }
  CriFsLoaderDestroy(loader);
}

}  // namespace
