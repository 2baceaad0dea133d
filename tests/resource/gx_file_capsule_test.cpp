#include "resource/gx_file_capsule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_server.h"
#include "resource/gx_file.h"
#include "resource/gx_file_manager.h"
#include "resource/gx_npack.h"
#include "kernel/string_hash.h"
#include "gx_file_test_support.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/temp_folder.h"

namespace {

using GX::FileCap;
using GX::FileManager;
using gxtest::Bytes;

// Keeps what the hooks were given.
class RecordingCap : public FileCap {
 public:
  RecordingCap(const char* path, GX::GxAllocator* allocator) : FileCap(path, allocator) {}
  void OnLoadedEarly(void* data, int32_t size) override {
    calls.push_back("early");
    early = Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }
  void OnLoaded(void* data, int32_t size) override {
    calls.push_back("loaded");
    loaded = Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }
  void SetScz(bool on) { SetSczFlag(on); }
  std::vector<std::string> calls;
  Bytes early, loaded;
};

TEST(GxFileCapTest, NamedByItsPathWithTheResourcePathParsed) {
  RecordingCap plain("dir/file.bin", nullptr);
  EXPECT_EQ(plain.GetHash(), KtStringHash("dir/file.bin"));
  EXPECT_EQ(plain.GetResourcePath()[0], 0u);
  EXPECT_EQ(plain.GetState(), FileCap::kIdle);
  EXPECT_EQ(plain.GetFile(), nullptr);
  EXPECT_STREQ(plain.GetRuntimeClass()->GetName(), "FileCap");

  FileCap parsed("a/b", "x", nullptr);
  EXPECT_EQ(parsed.GetResourcePath()[0], KtStringHash("a"));
  EXPECT_EQ(parsed.GetResourcePath()[1], KtStringHash("b"));
  EXPECT_EQ(parsed.GetResourcePath()[2], 0u);
  const uint32_t path[] = {5, 6, 7, 0};
  FileCap copied(path, "x", nullptr);
  EXPECT_EQ(copied.GetResourcePath()[2], 7u);
  EXPECT_EQ(copied.GetResourcePath()[3], 0u);

  const std::string long_path(300, 'p');
  FileCap cut(long_path.c_str(), nullptr);
  EXPECT_EQ(std::strlen(cut.GetPath()), 127u);
  EXPECT_EQ(cut.GetHash(), KtStringHash(cut.GetPath()));
}

TEST(GxFileCapTest, RuntimeClassesFormOneTree) {
  struct Case {
    GX::GxRuntimeClass* record;
    const char* name;
    GX::GxRuntimeClass* parent;
  };
  const Case cases[] = {
      {FileCap::StaticRuntimeClass(), "FileCap", GX::ResCap::StaticRuntimeClass()},
      {GX::NPackFileCap::StaticRuntimeClass(), "NPackFileCap", FileCap::StaticRuntimeClass()},
      {GX::NPackKindFileCap::StaticRuntimeClass(), "NPackKindFileCap", FileCap::StaticRuntimeClass()},
      {FileManager::StaticRuntimeClass(), "FileManager", GX::ResRep::StaticRuntimeClass()},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.record->GetName(), c.name);
    EXPECT_EQ(c.record->GetParent(), c.parent);
    EXPECT_EQ(GX::GxRuntimeClassManager::GetInstance()->FindByName(c.name), c.record);
  }
}

TEST(GxFileCapTest, SczPathAppendsAndCuts) {
  char buffer[8];
  GX::MakeSczPath(buffer, sizeof(buffer), "abc");
  EXPECT_STREQ(buffer, "abc.scz");
  GX::MakeSczPath(buffer, 6, "abc");
  EXPECT_STREQ(buffer, "abc.s");
}

TEST(GxFileCapTest, CloseWithoutLoadEndsClosed) {
  RecordingCap cap("never", nullptr);
  cap.StartLoad();
  ASSERT_NE(cap.GetFile(), nullptr);
  cap.Close();
  EXPECT_EQ(cap.GetFile(), nullptr);
  EXPECT_EQ(cap.IsClosed(), 1);
  EXPECT_EQ(cap.Update(), 1);
}

class GxFileCapLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    server_ = q7test::NewFileServer(folder_);
    manager_ = new FileManager(nullptr, nullptr, 31);
    manager_->AddRef();
  }
  void TearDown() override {
    // Capsules and their files go before the server they are queued with.
    delete manager_;
    delete server_;
  }
  void Write(const std::string& name, const Bytes& bytes) { q7test::WriteFile(folder_.path() / name, bytes); }
  bool RunUntil(const std::function<bool()>& done) {
    return q7test::FramesUntil(done, [this] {
      UpdateFileServer();
      manager_->Update();
    });
  }

  q7test::TempFolder folder_{"gx_file_cap"};
  KtFileServer* server_ = nullptr;
  FileManager* manager_ = nullptr;
};

TEST_F(GxFileCapLoadTest, LoadsThroughTheFileServerWithOrWithoutScz) {
  Write("data.bin", {1, 2, 3, 4, 5});
  Write("data.bin.scz", {9, 8, 7});
  for (bool scz : {false, true}) {
    SCOPED_TRACE(scz ? "scz" : "plain");
    gxtest::CountingAllocator allocator;
    auto* cap = new RecordingCap("data.bin", &allocator);
    cap->AddRef();
    cap->SetScz(scz);
    ASSERT_EQ(manager_->QueueDefault(cap), cap);
    ASSERT_TRUE(RunUntil([&] { return cap->IsLoaded() != 0; }));
    const Bytes expected = scz ? Bytes{9, 8, 7} : Bytes{1, 2, 3, 4, 5};
    EXPECT_EQ(cap->loaded, expected);
    EXPECT_EQ(cap->early, expected);
    EXPECT_EQ(cap->calls, (std::vector<std::string>{"early", "loaded"}));
    EXPECT_FALSE(manager_->IsQueued(cap));
    EXPECT_EQ(allocator.allocs, 1);
    cap->Close();
    EXPECT_EQ(allocator.frees, 1);
    cap->Release();
  }
  EXPECT_TRUE(GX::SczFileExists("data.bin", 1));
  EXPECT_TRUE(GX::SczFileExists("data.bin", 0));
  EXPECT_FALSE(GX::SczFileExists("other.bin", 0));
}

TEST_F(GxFileCapLoadTest, MissingFileLeavesItsQueueAndEndsTheWait) {
  Write("present.bin", {1});
  auto* missing = new RecordingCap("missing.bin", nullptr);
  auto* present = new RecordingCap("present.bin", nullptr);
  missing->AddRef();
  present->AddRef();
  manager_->QueueDefault(missing);
  manager_->QueueDefault(present);
  missing->WaitUntilLoaded();
  EXPECT_TRUE(missing->HasFailed());
  EXPECT_EQ(missing->IsLoaded(), 0);
  // The capsule behind the missing one still loads.
  ASSERT_TRUE(RunUntil([&] { return present->IsLoaded() != 0; }));
  EXPECT_TRUE(missing->calls.empty());
  missing->Release();
  present->Release();
}

TEST_F(GxFileCapLoadTest, GxFileFreesThroughItsAllocatorWhenDeleted) {
  Write("a.bin", {1, 2});
  gxtest::CountingAllocator allocator;
  auto* file = new GX::GxFile(&allocator);
  file->Reopen("a.bin", 0);
  server_->LoadSync(file);
  ASSERT_TRUE(file->IsLoaded());
  EXPECT_EQ(allocator.allocs, 1);
  delete file;
  EXPECT_EQ(allocator.frees, 1);
}

// A pack subclass that turns every file into a capsule, one file per step.
class ListingPackCap : public GX::NPackFileCap {
 public:
  ListingPackCap(const char* path, GX::GxAllocator* allocator, GX::GxAllocator* i, GX::GxAllocator* v)
      : NPackFileCap(nullptr, path, allocator, i, v) {}
  void CreateResources(GX::ResFileFinder* finder, GX::ResCapList* list) override {
    ++steps;
    if (finder->GetIndex() == -1 ? finder->First() == 0 : finder->Next() == 0) return;
    auto* capsule = new GX::ResCap(finder->GetName());
    list->Add(capsule);
    RequestMoreSteps();
  }
  int steps = 0;
};

struct PackCase {
  const char* what;
  std::vector<std::string> part_names;
  int expect_i, expect_v, expect_own;  // blocks served by each allocator
};

TEST_F(GxFileCapLoadTest, PackLoadsItsPartsWithThePartAllocators) {
  const PackCase cases[] = {
      {"parts i and v", {"i", "v"}, 1, 1, 1},
      {"a part of another name", {"x"}, 0, 0, 2},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<gxtest::PackFile> files{{"own.bin", 0, {1, 2}, 1}};
    for (size_t n = 0; n < c.part_names.size(); ++n)
      files.push_back(
          {"part" + std::to_string(n + 1) + ".bin", uint32_t(n + 1), {uint8_t(10 + n), 42}, int32_t(n + 2)});
    gxtest::PackImages images = gxtest::BuildPack("pack.pk", c.part_names, files);
    Write("pack.pk", images.image);
    for (size_t n = 0; n < c.part_names.size(); ++n) Write("pack.pk" + c.part_names[n], images.parts[n + 1]);

    gxtest::CountingAllocator own, i, v;
    auto* pack = new ListingPackCap("pack.pk", &own, &i, &v);
    pack->AddRef();
    ASSERT_EQ(manager_->QueueDefault(pack), pack);
    ASSERT_TRUE(RunUntil([&] { return pack->IsLoaded() != 0; }));
    EXPECT_FALSE(manager_->IsQueued(pack));
    EXPECT_EQ(i.allocs, c.expect_i);
    EXPECT_EQ(v.allocs, c.expect_v);
    EXPECT_EQ(own.allocs, c.expect_own);
    for (size_t n = 0; n < c.part_names.size(); ++n) {
      GX::NPackKindFileCap* part = pack->GetPartCapsule(int32_t(n + 1));
      ASSERT_NE(part, nullptr);
      EXPECT_STREQ(part->GetPath(), ("pack.pk" + c.part_names[n]).c_str());
      EXPECT_EQ(part->GetPart(), int32_t(n + 1));
    }
    EXPECT_EQ(pack->GetPendingParts(), 0);
    for (const gxtest::PackFile& file : files) {
      const auto* data = static_cast<const uint8_t*>(pack->GetPack()->FindFileData(file.name.c_str()));
      ASSERT_NE(data, nullptr) << file.name;
      EXPECT_EQ(Bytes(data, data + file.data.size()), file.data);
    }
    // One capsule per file, over as many steps, then the closing step.
    EXPECT_EQ(pack->GetResourceCount(), int32_t(files.size()));
    EXPECT_EQ(pack->steps, int32_t(files.size()) + 1);
    EXPECT_EQ(pack->GetResource(0)->GetHash(), KtStringHash(files.back().name.c_str()));
    EXPECT_EQ(pack->GetResource(int32_t(files.size())), nullptr);
    pack->Close();
    EXPECT_EQ(pack->GetResourceCount(), 0);
    EXPECT_EQ(pack->GetPartCapsule(1), nullptr);
    // Closing the pack cancels its parts: every buffer went back to the allocator that served it.
    EXPECT_EQ(own.frees, own.allocs);
    EXPECT_EQ(i.frees, i.allocs);
    EXPECT_EQ(v.frees, v.allocs);
    pack->Release();
  }
}

TEST_F(GxFileCapLoadTest, PackCarriesTheSczFlagToItsParts) {
  gxtest::PackImages images = gxtest::BuildPack("p.pk", {"i"}, {{"a", 1, {5}, 0}});
  Write("p.pk.scz", images.image);
  Write("p.pki.scz", images.parts[1]);
  auto* pack = new GX::NPackFileCap("p.pk", nullptr);
  pack->AddRef();
  pack->UseSczPath(1);
  EXPECT_EQ(pack->GetUseSczPath(), 1);
  manager_->QueueDefault(pack);
  ASSERT_TRUE(RunUntil([&] { return pack->IsLoaded() != 0; }));
  EXPECT_NE(pack->GetPack()->FindFileData("a"), nullptr);
  pack->Release();
}

TEST_F(GxFileCapLoadTest, PartPathHeldByAnotherCapsuleIsLeftToIt) {
  gxtest::PackImages images = gxtest::BuildPack("q.pk", {"i"}, {{"a", 1, {5}, 0}, {"b", 0, {6}, 1}});
  Write("q.pk", images.image);
  Write("q.pki", images.parts[1]);
  auto* other = new RecordingCap("q.pki", nullptr);
  other->AddRef();
  manager_->QueueDefault(other);
  auto* pack = new GX::NPackFileCap("q.pk", nullptr);
  pack->AddRef();
  manager_->QueueDefault(pack);
  ASSERT_TRUE(RunUntil([&] { return pack->IsLoaded() != 0 && other->IsLoaded() != 0; }));
  EXPECT_EQ(pack->GetPartCapsule(1), nullptr);
  EXPECT_EQ(pack->GetPack()->FindFileData("a"), nullptr);
  EXPECT_NE(pack->GetPack()->FindFileData("b"), nullptr);
  pack->Release();
  other->Release();
}

TEST_F(GxFileCapLoadTest, CancellingAPackWithPartsPendingStopsItsParts) {
  gxtest::PackImages images = gxtest::BuildPack("c.pk", {"i", "v"}, {{"a", 1, {5}, 0}, {"b", 2, {6}, 1}});
  Write("c.pk", images.image);  // the parts are missing: they stay pending
  auto* pack = new ListingPackCap("c.pk", nullptr, nullptr, nullptr);
  pack->AddRef();
  manager_->QueueDefault(pack);
  ASSERT_TRUE(RunUntil([&] { return pack->GetState() == FileCap::kLoaded; }));
  EXPECT_EQ(pack->GetPendingParts(), 0x6);
  // Missing parts fail the pack, which then leaves its queue instead of blocking it.
  ASSERT_TRUE(RunUntil([&] { return pack->HasFailed() && !manager_->IsQueued(pack); }));
  pack->WaitUntilLoaded();
  EXPECT_EQ(pack->IsLoading(), 1);
  EXPECT_EQ(pack->IsLoaded(), 0);
  GX::NPackKindFileCap* part = pack->GetPartCapsule(1);
  ASSERT_NE(part, nullptr);
  part->AddRef();
  pack->Cancel();
  EXPECT_EQ(pack->IsClosed(), 1);
  EXPECT_EQ(pack->GetPendingParts(), 0);
  EXPECT_FALSE(manager_->IsQueued(pack));
  // The surviving part no longer points at the pack.
  EXPECT_EQ(part->IsClosed(), 1);
  EXPECT_EQ(part->GetPackCapsule(), nullptr);
  EXPECT_FALSE(manager_->IsQueued(part));
  pack->Release();
  part->Release();
  EXPECT_EQ(manager_->GetChildCount(), 0);
}

}  // namespace
