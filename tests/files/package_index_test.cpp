#include "files/package_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/file.h"
#include "files/file_server.h"
#include "files/lz8.h"
#include "files/package_jobs.h"
#include "writers/ktc_writer.h"
#include "writers/lz8_encoder.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "kernel/heap.h"
#include "platform/thread.h"
#include "support/fake_package_resource_service.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"
#include "support/sample_data.h"
#include "support/temp_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace package_index_test {

namespace {

using q7test::Bytes;
using q7test::KtcDir;
using q7test::KtcFile;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

// Waits are bounded: a hang shows as a failure.
constexpr int32_t kMaxPolls = 10000;

Bytes PackageIndexWrite(const KtcNode& root) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
  return image;
}

// The record of the node at `path` ("dir/name"), as the reader sees it.
size_t RecordOffset(const Bytes& image, const std::string& path) {
  KtcNode root;
  std::string error;
  EXPECT_TRUE(KtcRead(image.data(), image.size(), &root, nullptr, &error)) << error;
  const KtcNode* node = &root;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    const KtcNode* found = nullptr;
    for (const KtcNode& child : node->children)
      if (child.name == part) found = &child;
    EXPECT_NE(found, nullptr) << path;
    if (found == nullptr) return 0;
    node = found;
    start = end + 1;
  }
  return node->record_offset;
}

void Destroy(PackageIndex* index) {
  if (index == nullptr) return;
  index->Release();
  KtHeapFree(index);
}

using IndexPtr = std::unique_ptr<PackageIndex, void (*)(PackageIndex*)>;

IndexPtr BuildIndex(Bytes* image, const char* name = "test.ktc", int32_t category = 3) {
  return IndexPtr(PackageIndex::Build(image->data(), image->size(), name, category), Destroy);
}

bool WaitCopies(PackageIndex* index, bool stepFileServer = false) {
  for (int32_t i = 0; i < kMaxPolls; ++i) {
    if (index->AreCopyJobsDone()) return true;
    if (stepFileServer) UpdateFileServer();
    platform::SleepMilliseconds(1);
  }
  return false;
}

bool WaitResources(PackageIndex* index) {
  for (int32_t i = 0; i < kMaxPolls; ++i) {
    if (index->AreResourceJobsDone()) return true;
    platform::SleepMilliseconds(1);
  }
  return false;
}

struct UsedBlocks {
  int32_t main = KtHeapUsedBlockCount(kKtHeapMain);
  int32_t kernel = KtHeapUsedBlockCount(kKtHeapKernel);
  bool operator==(const UsedBlocks&) const = default;
};

class PackageIndexTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(EnsureTestJobServer(), nullptr); }
};

// Checks every entry of `node` against the directory `index`, recursively.
void ExpectTree(const PackageIndex* index, const KtcNode& node, int32_t category, const std::string& path = "") {
  ASSERT_NE(index, nullptr) << path;
  EXPECT_EQ(index->GetCount(), node.children.size()) << path;
  for (const KtcNode& child : node.children) {
    const std::string where = path + "/" + child.name;
    const PackageEntry* entry = index->FindEntry(child.name.c_str());
    ASSERT_NE(entry, nullptr) << where;
    EXPECT_STREQ(entry->name, child.name.c_str());
    EXPECT_EQ(entry->hash, KtStringHash(child.name.c_str())) << where;
    EXPECT_EQ(entry->memory_category, category) << where;
    EXPECT_EQ(entry->job, nullptr) << where;
    EXPECT_EQ(entry->failed, 0) << where;
    if (child.directory) {
      EXPECT_EQ(entry->kind, kPackageKindDirectory) << where;
      EXPECT_EQ(entry->size, int32_t(child.children.size())) << where;
      EXPECT_EQ(index->GetDirectory(child.name.c_str()), entry->data) << where;
      ExpectTree(static_cast<const PackageIndex*>(entry->data), child, category, where);
      continue;
    }
    EXPECT_EQ(entry->kind, PackageIndex::GetFileKind(child.name.c_str())) << where;
    ASSERT_EQ(entry->size, int32_t(child.data.size())) << where;
    if (child.data.empty()) {
      EXPECT_EQ(entry->data, nullptr) << where;
      continue;
    }
    ASSERT_NE(entry->data, nullptr) << where;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->data) % (uintptr_t(1) << child.align_shift), 0u) << where;
    EXPECT_EQ(std::memcmp(entry->data, child.data.data(), child.data.size()), 0) << where;
  }
}

KtcNode SampleTree() {
  return KtcDir(
      "", {
              KtcFile("small.bin", RandomData(100, 1), KtcStorage::kStored),
              KtcFile("edge1023.bin", RandomData(1023, 2), KtcStorage::kStored),
              KtcFile("edge1024.bin", RandomData(1024, 3), KtcStorage::kStored),
              KtcFile("big.bin", RandomData(200000, 4), KtcStorage::kStored),
              KtcFile("text.txt", TextData(50000, 5), KtcStorage::kLz),
              KtcFile("runs.dat", RunData(30000, 6), KtcStorage::kLz),
              KtcFile("random.lz", RandomData(5000, 7), KtcStorage::kLz),
              KtcFile("empty.bin", {}, KtcStorage::kStored),
              KtcFile("emptylz.bin", {}, KtcStorage::kLz),
              KtcFile("model.srd", RandomData(3000, 8), KtcStorage::kStored, 7),
              KtcFile("model.srdi", RandomData(1500, 9), KtcStorage::kStored, 12),
              KtcFile("model.srdv", TextData(4000, 10), KtcStorage::kLz, 12),
              KtcFile("walk.san", RunData(2500, 11), KtcStorage::kLz),
              KtcDir("folder", {KtcFile("inner.txt", TextData(9000, 12), KtcStorage::kLz),
                                KtcDir("deeper", {KtcFile("leaf.bin", RandomData(2048, 13), KtcStorage::kStored)}),
                                KtcDir("empty", {})}),
          });
}

TEST_F(PackageIndexTest, EveryEntryComesOutByteIdentical) {
  const KtcNode tree = SampleTree();
  Bytes image = PackageIndexWrite(tree);
  IndexPtr index = BuildIndex(&image, "sample.ktc", 7);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  // Nothing may point into the image once the copies are done.
  std::memset(image.data(), 0xEE, image.size());
  ExpectTree(index.get(), tree, 7);
  EXPECT_FALSE(index->HasFailedEntries());
}

TEST_F(PackageIndexTest, ReleaseFreesEverythingEvenWithJobsInFlight) {
  const KtcNode tree = SampleTree();
  Bytes image = PackageIndexWrite(tree);
  const UsedBlocks before;
  PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "sample.ktc", 0);
  ASSERT_NE(index, nullptr);
  Destroy(index);  // the jobs are waited for
  EXPECT_EQ(UsedBlocks(), before);
}

TEST_F(PackageIndexTest, SmallStoredEntriesAreCopiedAtOnceLargerOnesByAJob) {
  Bytes image = PackageIndexWrite(KtcDir("", {KtcFile("a1023.bin", RandomData(1023, 1), KtcStorage::kStored),
                                  KtcFile("b1024.bin", RandomData(1024, 2), KtcStorage::kStored)}));
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  const PackageEntry* small = index->FindEntry("a1023.bin");
  const PackageEntry* large = index->FindEntry("b1024.bin");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(small->job, nullptr);
  EXPECT_EQ(std::memcmp(small->data, RandomData(1023, 1).data(), 1023), 0);
  ASSERT_NE(large->job, nullptr);
  EXPECT_STREQ(large->job->GetName(), "MemCpyJob");
  EXPECT_EQ(large->job->GetKind(), kKtJobKindImmediate);
  EXPECT_EQ(large->job->GetClass(), kKtJobClassLow);
  ASSERT_TRUE(WaitCopies(index.get()));
  EXPECT_EQ(large->job, nullptr);
  EXPECT_EQ(std::memcmp(large->data, RandomData(1024, 2).data(), 1024), 0);
}

// Two short names with the same hash, found by trying names until two collide.
std::pair<std::string, std::string> CollidingNames() {
  std::unordered_map<uint32_t, std::string> seen;
  std::mt19937 random(12345);
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (;;) {
    std::string name(7, 'a');
    for (char& c : name) c = letters[random() % 36];
    const auto [it, inserted] = seen.emplace(KtStringHash(name.c_str()), name);
    if (!inserted && it->second != name) return {it->second, name};
  }
}

TEST_F(PackageIndexTest, EntriesAreOrderedByHashThenByName) {
  const auto [first, second] = CollidingNames();
  ASSERT_EQ(KtStringHash(first.c_str()), KtStringHash(second.c_str()));
  std::vector<KtcNode> children;
  // The larger name first, so that only the sort can put them in order.
  const std::string& larger = std::max(first, second);
  const std::string& smaller = std::min(first, second);
  children.push_back(KtcFile(larger, Bytes(larger.begin(), larger.end()), KtcStorage::kStored));
  for (const char* name : {"zeta", "alpha", "model.srd", "b", "a", "mid", "Alpha", "x.srdi"})
    children.push_back(KtcFile(name, Bytes(name, name + std::strlen(name)), KtcStorage::kStored));
  children.push_back(KtcFile(smaller, Bytes(smaller.begin(), smaller.end()), KtcStorage::kStored));
  Bytes image = PackageIndexWrite(KtcDir("", children));
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  ASSERT_EQ(index->GetCount(), children.size());
  for (uint32_t i = 1; i < index->GetCount(); ++i) {
    const PackageEntry* a = index->GetEntry(i - 1);
    const PackageEntry* b = index->GetEntry(i);
    EXPECT_TRUE(a->hash < b->hash || (a->hash == b->hash && std::strcmp(a->name, b->name) < 0))
        << a->name << " before " << b->name;
  }
  // Both colliding names are found, each with its own bytes.
  for (const std::string& name : {first, second}) {
    const PackageEntry* entry = index->FindEntry(name.c_str());
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_STREQ(entry->name, name.c_str());
    EXPECT_EQ(std::memcmp(entry->data, name.data(), name.size()), 0);
  }
  EXPECT_EQ(index->FindEntry("absent"), nullptr);
}

TEST_F(PackageIndexTest, KindsComeFromTheLastExtension) {
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {
      {"a.srd", kPackageKindResource},      {"a.srdi", kPackageKindIndexData},
      {"a.srdv", kPackageKindVertexData},   {"a.san", kPackageKindAnimation},
      {"a.txt", kPackageKindRaw},           {"noext", kPackageKindRaw},
      {"a.srdi.srd", kPackageKindResource}, {"a.srd.srdi", kPackageKindIndexData},
      {"a.san.dat", kPackageKindRaw},       {".srd", kPackageKindResource},
      {"a.SRD", kPackageKindRaw},           {"a.srdx", kPackageKindRaw},
  };
  std::vector<KtcNode> children;
  for (const auto& c : cases) {
    EXPECT_EQ(PackageIndex::GetFileKind(c.name), c.kind) << c.name;
    children.push_back(KtcFile(c.name, Bytes{1, 2, 3}, KtcStorage::kStored));
  }
  children.push_back(KtcDir("dir.srd", {}));
  Bytes image = PackageIndexWrite(KtcDir("", children));
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  for (const auto& c : cases) {
    const PackageEntry* entry = index->FindEntry(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->kind, c.kind) << c.name;
  }
  EXPECT_TRUE(index->IsDirectory("dir.srd"));
  EXPECT_FALSE(index->IsResource("dir.srd"));
  EXPECT_TRUE(index->IsResource("a.srd"));
  EXPECT_TRUE(index->IsIndexData("a.srdi"));
  EXPECT_TRUE(index->IsVertexData("a.srdv"));
  EXPECT_TRUE(index->IsAnimation("a.san"));
  EXPECT_TRUE(index->IsRaw("noext"));
  EXPECT_FALSE(index->IsRaw("absent"));

  EXPECT_TRUE(PackageIndex::HasResourceExtension("x.srd"));
  EXPECT_FALSE(PackageIndex::HasResourceExtension("x.srdi"));
  EXPECT_TRUE(PackageIndex::HasIndexDataExtension("x.srdi"));
  EXPECT_TRUE(PackageIndex::HasVertexDataExtension("x.srd.srdv"));
  EXPECT_TRUE(PackageIndex::HasAnimationExtension("x.san"));
  EXPECT_FALSE(PackageIndex::HasAnimationExtension("san"));
  EXPECT_FALSE(PackageIndex::HasResourceExtension(nullptr));
}

TEST_F(PackageIndexTest, LookupsInEmptyAndNestedDirectories) {
  Bytes image = PackageIndexWrite(
      KtcDir("", {KtcDir("empty", {}),
                  KtcDir("outer", {KtcDir("inner", {KtcFile("leaf.bin", Bytes{7, 8, 9}, KtcStorage::kStored)})})}));
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  const PackageIndex* empty = index->GetDirectory("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCount(), 0u);
  EXPECT_EQ(empty->FindEntry("leaf.bin"), nullptr);
  EXPECT_EQ(empty->GetData("x"), nullptr);
  EXPECT_EQ(empty->GetSize("x"), 0);
  EXPECT_FALSE(empty->Contains("x"));
  // Nested entries are reached through the directory entries' data, not from the root.
  EXPECT_EQ(index->FindEntry("leaf.bin"), nullptr);
  const PackageEntry* outer = index->FindEntry("outer");
  ASSERT_NE(outer, nullptr);
  const auto* inner = static_cast<const PackageIndex*>(outer->data)->GetDirectory("inner");
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(inner->Contains("leaf.bin"));
  EXPECT_EQ(inner->GetSize("leaf.bin"), 3);
  EXPECT_EQ(static_cast<const uint8_t*>(inner->GetData("leaf.bin"))[2], 9);
  EXPECT_EQ(inner->GetResourceFile("leaf.bin"), nullptr);
  EXPECT_EQ(inner->GetAnimation("leaf.bin"), nullptr);
  EXPECT_EQ(index->GetDirectory("absent"), nullptr);

  Bytes bare = PackageIndexWrite(KtcDir("", {}));
  IndexPtr none = BuildIndex(&bare);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->FindEntry("anything"), nullptr);
  EXPECT_TRUE(none->AreCopyJobsDone());
}

// A failed Build leaves an error line, nothing allocated and nothing running.
void ExpectBuildFails(Bytes* image, const char* packageName = "bad.ktc") {
  testing::internal::CaptureStderr();
  const UsedBlocks before;
  PackageIndex* index = PackageIndex::Build(image->data(), image->size(), packageName, 0);
  const UsedBlocks after;
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(index, nullptr);
  Destroy(index);
  EXPECT_EQ(after, before);
  EXPECT_NE(log.find("q7: error: package \""), std::string::npos) << log;
}

KtcNode MalformedBase() {
  return KtcDir("", {KtcFile("a.bin", RandomData(40, 1), KtcStorage::kStored),
                     KtcDir("dir", {KtcFile("b.srd", RandomData(2000, 2), KtcStorage::kStored),
                                    KtcFile("c.lz", TextData(3000, 3), KtcStorage::kLz)}),
                     KtcFile("d.bin", RandomData(10, 4), KtcStorage::kStored)});
}

TEST_F(PackageIndexTest, MalformedRecordsFailTheBuild) {
  const struct {
    const char* what;
    std::function<void(Bytes*)> damage;
  } cases[] = {
      {"image shorter than its header", [](Bytes* b) { b->resize(20); }},
      {"root record cut", [](Bytes* b) { b->resize(40); }},
      {"root is a file", [](Bytes* b) { (*b)[32] = 1; }},
      {"name length past the end", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "d.bin") + 12, 0x7FFFFFFF); }},
      {"name not terminated at its length", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "a.bin") + 12, 2); }},
      {"name with a zero byte inside its length", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "a.bin") + 12, 7); }},
      {"stored bytes past the end", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "d.bin") + 4, 0x10000); }},
      {"copy larger than the stored bytes", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "a.bin") + 8, 41); }},
      {"children that cannot fit", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "dir") + 8, 1000); }},
      {"one child more than written", [](Bytes* b) { WriteLe32(b->data() + 32 + 8, ReadLe32(b->data() + 32 + 8) + 1); }},
      {"alignment shift 31", [](Bytes* b) { (*b)[RecordOffset(*b, "a.bin") + 2] = 31; }},
      {"alignment shift 63 (masked to 31)", [](Bytes* b) { (*b)[RecordOffset(*b, "a.bin") + 2] = 63; }},
      {"LZ entry claiming more than its stream can give",
       [](Bytes* b) {
         const size_t r = RecordOffset(*b, "dir/c.lz");
         WriteLe32(b->data() + r + 8, ReadLe32(b->data() + r + 4) * 33 + 1);
       }},
      {"size beyond 31 bits", [](Bytes* b) { WriteLe32(b->data() + RecordOffset(*b, "dir/c.lz") + 8, 0x80000000u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = PackageIndexWrite(MalformedBase());
    c.damage(&image);
    ExpectBuildFails(&image);
  }
  // The undamaged base builds.
  Bytes image = PackageIndexWrite(MalformedBase());
  IndexPtr index = BuildIndex(&image);
  EXPECT_NE(index, nullptr);
}

// Directories `depth` deep, each named `name`, holding one file at the bottom.
KtcNode Nested(int depth, const std::string& name, KtcNode leaf) {
  KtcNode node = std::move(leaf);
  for (int i = 0; i < depth; ++i) {
    KtcNode outer = KtcDir(name, {});
    outer.children.push_back(std::move(node));
    node = std::move(outer);
  }
  KtcNode root = KtcDir("", {});
  root.children.push_back(std::move(node));
  return root;
}

TEST_F(PackageIndexTest, NamesMustFitTheIndexBuffers) {
  // The prefix of enclosing directories ("_" + name each) holds 255 bytes.
  Bytes fits = PackageIndexWrite(Nested(127, "a", KtcFile("x.bin", Bytes{1}, KtcStorage::kStored)));
  EXPECT_NE(BuildIndex(&fits), nullptr);
  Bytes tooDeep = PackageIndexWrite(Nested(128, "a", KtcFile("x.bin", Bytes{1}, KtcStorage::kStored)));
  ExpectBuildFails(&tooDeep);
  Bytes tooLong = PackageIndexWrite(Nested(2, std::string(127, 'd'), KtcFile("x.bin", Bytes{1}, KtcStorage::kStored)));
  ExpectBuildFails(&tooLong);
  Bytes veryDeep = PackageIndexWrite(Nested(5000, "", KtcFile("x.bin", Bytes{1}, KtcStorage::kStored)));
  ExpectBuildFails(&veryDeep);

  // Companion names of a ".srd" entry are built in 128 bytes.
  Bytes companion = PackageIndexWrite(KtcDir("", {KtcFile(std::string(122, 's') + ".srd", Bytes{1}, KtcStorage::kStored)}));
  EXPECT_NE(BuildIndex(&companion), nullptr);
  Bytes companionTooLong = PackageIndexWrite(KtcDir("", {KtcFile(std::string(123, 's') + ".srd", Bytes{1}, KtcStorage::kStored)}));
  ExpectBuildFails(&companionTooLong);

  // "<package><prefix>_<name>" of a separate file is built in 260 bytes.
  const std::string package(200, 'p');
  Bytes external = PackageIndexWrite(KtcDir("", {KtcDir("dd", {KtcFile(std::string(55, 'n'), Bytes{1}, KtcStorage::kSeparate)})}));
  IndexPtr index = BuildIndex(&external, package.c_str());
  EXPECT_NE(index, nullptr);
  Bytes externalTooLong =
      PackageIndexWrite(KtcDir("", {KtcDir("dd", {KtcFile(std::string(56, 'n'), Bytes{1}, KtcStorage::kSeparate)})}));
  ExpectBuildFails(&externalTooLong, package.c_str());
}

TEST_F(PackageIndexTest, SeparateFileNamesCannotLeaveTheDataFolder) {
  for (const char* name : {"..", ".", "../x.bin", "a/b.bin", "a\\b.bin", "/abs.bin", ""}) {
    SCOPED_TRACE(name);
    Bytes image = PackageIndexWrite(KtcDir("", {KtcFile(name, Bytes{1, 2}, KtcStorage::kSeparate)}));
    ExpectBuildFails(&image);
  }
  for (const char* dir : {"..", "x/..", "a\\b", ""}) {
    SCOPED_TRACE(dir);
    Bytes image = PackageIndexWrite(KtcDir("", {KtcDir(dir, {KtcFile("ok.bin", Bytes{1, 2}, KtcStorage::kSeparate)})}));
    ExpectBuildFails(&image);
  }
  // Such names are only a danger as file names: stored entries may carry them.
  Bytes stored = PackageIndexWrite(KtcDir("", {KtcFile("../x.bin", Bytes{1, 2}, KtcStorage::kStored),
                                   KtcDir("a/b", {KtcFile("..", Bytes{3}, KtcStorage::kStored)})}));
  IndexPtr index = BuildIndex(&stored);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  EXPECT_TRUE(index->Contains("../x.bin"));
}

TEST_F(PackageIndexTest, RunningOutOfMemoryHalfwayLeavesNothingBehind) {
  // Two separate-file entries of 60 % of "Main" each: the second cannot be had.
  const int64_t share = KtHeapGetSize(kKtHeapMain) * 6 / 10;
  ASSERT_LT(share, int64_t(INT32_MAX));
  KtcNode big1 = KtcFile("big1.bin", {}, KtcStorage::kSeparate);
  KtcNode big2 = KtcFile("big2.bin", {}, KtcStorage::kSeparate);
  Bytes image = PackageIndexWrite(KtcDir("", {KtcFile("copied.bin", RandomData(5000, 1), KtcStorage::kStored),
                                  KtcFile("lz.txt", TextData(3000, 2), KtcStorage::kLz), big1, big2}));
  for (const char* name : {"big1.bin", "big2.bin"}) WriteLe32(image.data() + RecordOffset(image, name) + 8, uint32_t(share));
  ExpectBuildFails(&image);
}

TEST_F(PackageIndexTest, DamagedLzEntriesFailZeroFilled) {
  const Bytes text = TextData(4000, 1);
  Bytes image = PackageIndexWrite(KtcDir(
      "", {KtcFile("good.txt", text, KtcStorage::kLz), KtcDir("dir", {KtcFile("bad.txt", text, KtcStorage::kLz)}),
           KtcFile("short.txt", Bytes(10, 0x5A), KtcStorage::kLz)}));
  // bad.txt: its first item becomes a reference with nothing before it.
  const size_t bad = RecordOffset(image, "dir/bad.txt");
  image[bad + 48] = 0x00;
  // short.txt: its stream gives fewer bytes than the record's size says.
  const size_t shortRecord = RecordOffset(image, "short.txt");
  WriteLe32(image.data() + shortRecord + 8, 20);
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  EXPECT_TRUE(index->HasFailedEntries());
  const PackageIndex* dir = index->GetDirectory("dir");
  ASSERT_NE(dir, nullptr);
  EXPECT_TRUE(dir->HasFailedEntries());
  const PackageEntry* entry = dir->FindEntry("bad.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->failed, 1);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(entry->data), static_cast<uint8_t*>(entry->data) + entry->size),
            Bytes(text.size(), 0));
  const PackageEntry* good = index->FindEntry("good.txt");
  EXPECT_EQ(good->failed, 0);
  EXPECT_EQ(std::memcmp(good->data, text.data(), text.size()), 0);
  const PackageEntry* shortEntry = index->FindEntry("short.txt");
  EXPECT_EQ(shortEntry->failed, 0);
  Bytes expected(10, 0x5A);
  expected.resize(20, 0);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(shortEntry->data), static_cast<uint8_t*>(shortEntry->data) + 20), expected);
}

// --- the resource service ---

class PackageResourceTest : public PackageIndexTest {
 protected:
  void TearDown() override {
    SetPackageResourceService(nullptr);
    ResourceJob::SetLock(nullptr);
  }

  FakePackageResourceService resources_;
};

KtcNode ResourceTree() {
  return KtcDir(
      "", {KtcFile("m.srd", Bytes(16, 1), KtcStorage::kStored), KtcFile("m.srdi", Bytes(24, 2), KtcStorage::kStored),
           KtcFile("m.srdv", Bytes(32, 3), KtcStorage::kStored), KtcFile("lone.srd", Bytes(8, 4), KtcStorage::kStored),
           KtcFile("w.san", Bytes(5, 5), KtcStorage::kStored),
           KtcDir("d", {KtcFile("n.x.srd", Bytes(4, 6), KtcStorage::kStored),
                        KtcFile("n.x.srdv", Bytes(6, 7), KtcStorage::kStored)})});
}

TEST_F(PackageResourceTest, WithoutAServiceNothingIsBuilt) {
  Bytes image = PackageIndexWrite(ResourceTree());
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  index->StartResourceJobs();
  EXPECT_EQ(index->FindEntry("m.srd")->job, nullptr);
  EXPECT_TRUE(index->AreResourceJobsDone());
  EXPECT_EQ(index->GetResourceFile("m.srd"), nullptr);
  EXPECT_EQ(index->GetAnimation("w.san"), nullptr);
}

TEST_F(PackageResourceTest, ResourceJobsGetTheirCompanionsUnderTheLock) {
  SetPackageResourceService(&resources_);
  std::mutex lock;
  ResourceJob::SetLock(&lock);
  Bytes image = PackageIndexWrite(ResourceTree());
  const UsedBlocks before;
  PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "res.ktc", 1);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index));
  lock.lock();
  index->StartResourceJobs();
  const PackageEntry* model = index->FindEntry("m.srd");
  ASSERT_NE(model->job, nullptr);
  EXPECT_STREQ(model->job->GetName(), "ResourceJob");
  EXPECT_EQ(model->job->GetClass(), kKtJobClassLow);
  // Held by us, the lock keeps every job from building.
  platform::SleepMilliseconds(20);
  {
    std::lock_guard<std::mutex> guard(resources_.lock);
    EXPECT_TRUE(resources_.calls.empty());
  }
  EXPECT_FALSE(index->AreResourceJobsDone());
  lock.unlock();
  ASSERT_TRUE(WaitResources(index));
  {
    std::vector<std::string> calls;
    calls.swap(resources_.calls);  // the fake's strings must not count as blocks left behind
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"16:1 24:2 32:3", "4:6 null 6:7", "8:4 null null"}));
  }
  EXPECT_NE(index->GetResourceFile("m.srd"), nullptr);
  EXPECT_NE(index->GetResourceFile("lone.srd"), nullptr);
  EXPECT_EQ(index->GetAnimation("w.san"), resources_.Animation(5));
  EXPECT_FALSE(index->HasFailedEntries());
  Destroy(index);
  EXPECT_EQ(resources_.released_files, 3);
  EXPECT_EQ(resources_.released_animations, 1);
  EXPECT_EQ(UsedBlocks(), before);
}

TEST_F(PackageResourceTest, AFailedResourceFileMarksItsEntry) {
  SetPackageResourceService(&resources_);
  resources_.fail_next = true;
  Bytes image = PackageIndexWrite(KtcDir("", {KtcFile("m.srd", Bytes(16, 1), KtcStorage::kStored)}));
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  index->StartResourceJobs();
  ASSERT_TRUE(WaitResources(index.get()));
  EXPECT_TRUE(index->HasFailedEntries());
  EXPECT_EQ(index->GetResourceFile("m.srd"), nullptr);
}

// --- separate files ---

TEST_F(PackageIndexTest, WithoutAFileServerSeparateFilesFail) {
  ASSERT_EQ(KtFileServer::GetInstance(), nullptr);
  Bytes image = PackageIndexWrite(KtcDir(
      "", {KtcFile("sep.bin", Bytes(64, 1), KtcStorage::kSeparate), KtcFile("ok.bin", Bytes{1}, KtcStorage::kStored)}));
  IndexPtr index = BuildIndex(&image);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitCopies(index.get()));
  EXPECT_TRUE(index->HasFailedEntries());
  EXPECT_EQ(index->FindEntry("sep.bin")->failed, 1);
  EXPECT_EQ(index->FindEntry("ok.bin")->failed, 0);
}

// A file server over a host root of its own; the test steps its chain.
class PackageFileTest : public PackageIndexTest {
 protected:
  void SetUp() override {
    PackageIndexTest::SetUp();
    server_ = q7test::NewFileServer(folder_);
    ASSERT_EQ(KtFileServer::GetInstance(), server_);
  }
  void TearDown() override { delete server_; }
  void WriteLoose(const std::string& name, const Bytes& bytes) { q7test::WriteFile(folder_.path() / name, bytes); }

  q7test::TempFolder folder_{"q7_package"};
  KtFileServer* server_ = nullptr;
};

TEST_F(PackageFileTest, SeparateFilesAreLoadedByName) {
  const Bytes top = RandomData(5000, 1);
  const Bytes nested = TextData(300, 2);
  const Bytes shorter = RandomData(100, 3);
  WriteLoose("pkg.ktc_top.bin", top);
  WriteLoose("pkg.ktc_dir_sub_nested.txt", nested);
  WriteLoose("pkg.ktc_short.bin", shorter);
  KtcNode tree = KtcDir("", {KtcFile("top.bin", top, KtcStorage::kSeparate),
                             KtcDir("dir", {KtcDir("sub", {KtcFile("nested.txt", nested, KtcStorage::kSeparate)})}),
                             KtcFile("short.bin", Bytes(300, 9), KtcStorage::kSeparate)});
  std::vector<KtcSeparateFile> separate;
  Bytes image;
  std::string error;
  ASSERT_TRUE(KtcWrite(tree, KtcWriterOptions{}, &image, &separate, &error)) << error;
  ASSERT_EQ(separate.size(), 3u);
  EXPECT_EQ(separate[1].name, "_dir_sub_nested.txt");
  IndexPtr index = BuildIndex(&image, "pkg.ktc");
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(index->FindEntry("top.bin")->job->GetName(), "FileJob");
  ASSERT_TRUE(WaitCopies(index.get(), true));
  EXPECT_FALSE(index->HasFailedEntries());
  EXPECT_EQ(std::memcmp(index->GetData("top.bin"), top.data(), top.size()), 0);
  const PackageIndex* sub = index->GetDirectory("dir")->GetDirectory("sub");
  EXPECT_EQ(std::memcmp(sub->GetData("nested.txt"), nested.data(), nested.size()), 0);
  // A file shorter than its entry leaves zeros after it.
  Bytes expected = shorter;
  expected.resize(300, 0);
  const auto* data = static_cast<const uint8_t*>(index->GetData("short.bin"));
  EXPECT_EQ(Bytes(data, data + 300), expected);
}

TEST_F(PackageFileTest, MissingOrOversizedFilesEndAndFailUntouched) {
  WriteLoose("pkg.ktc_large.bin", RandomData(500, 1));
  Bytes image = PackageIndexWrite(KtcDir("", {KtcFile("missing.bin", Bytes(64, 1), KtcStorage::kSeparate),
                                  KtcFile("large.bin", Bytes(100, 1), KtcStorage::kSeparate)}));
  IndexPtr index = BuildIndex(&image, "pkg.ktc");
  ASSERT_NE(index, nullptr);
  // Nothing reads before the chain is stepped: mark the blocks now.
  for (const char* name : {"missing.bin", "large.bin"})
    std::memset(index->GetData(name), 0xAB, size_t(index->GetSize(name)));
  const auto* missingJob = static_cast<const FileJob*>(index->FindEntry("missing.bin")->job);
  const auto* largeJob = static_cast<const FileJob*>(index->FindEntry("large.bin")->job);
  ASSERT_NE(missingJob, nullptr);
  ASSERT_NE(largeJob, nullptr);
  EXPECT_STREQ(missingJob->GetPath(), "pkg.ktc_missing.bin");
  for (int32_t i = 0; i < kMaxPolls && (missingJob->GetState() != 0 || largeJob->GetState() != 0); ++i) {
    UpdateFileServer();
    platform::SleepMilliseconds(1);
  }
  ASSERT_EQ(missingJob->GetState(), 0);
  ASSERT_EQ(largeJob->GetState(), 0);
  EXPECT_EQ(missingJob->GetFile()->GetState(), kKtFileNotFound);
  EXPECT_EQ(largeJob->GetFile()->GetState(), kKtFileFailed);
  ASSERT_TRUE(WaitCopies(index.get(), true));
  EXPECT_TRUE(index->HasFailedEntries());
  for (const char* name : {"missing.bin", "large.bin"}) {
    SCOPED_TRACE(name);
    const PackageEntry* entry = index->FindEntry(name);
    EXPECT_EQ(entry->failed, 1);
    const auto* data = static_cast<const uint8_t*>(entry->data);
    EXPECT_EQ(Bytes(data, data + entry->size), Bytes(size_t(entry->size), 0xAB));
  }
}

TEST_F(PackageFileTest, ReleaseDoesNotWaitForAFileThatNeverComes) {
  Bytes image = PackageIndexWrite(KtcDir("", {KtcFile("never.bin", Bytes(64, 1), KtcStorage::kSeparate)}));
  const UsedBlocks before;
  PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "pkg.ktc", 0);
  ASSERT_NE(index, nullptr);
  // The chain is never stepped: the job would wait for ever.
  Destroy(index);
  EXPECT_EQ(UsedBlocks(), before);
}

}  // namespace

}  // namespace package_index_test
