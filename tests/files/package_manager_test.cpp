#include "files/package_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_index.h"
#include "writers/cpk_writer.h"
#include "kernel/heap.h"
#include "platform/thread.h"
#include "support/file_server_fixture.h"
#include "support/holding_poster.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using q7test::Bytes;
using q7test::WriteFile;

// Bounds every wait: a package that never settles fails the test instead of hanging it.
constexpr int32_t kMaxFrames = 5000;

class PackageManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    manager_ = PackageManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    // Every test leaves the manager empty for the next one.
    for (const std::string& name : requested_) manager_->Release(name.c_str());
    Frames([&] { return manager_->GetRecordCount() == 0; });
    EXPECT_EQ(manager_->GetRecordCount(), 0);
    delete server_;
    server_ = nullptr;
  }
  void Start(const PartitionDescriptor* partitions = nullptr, int32_t count = 0) {
    server_ = q7test::NewFileServer(folder_, partitions, count);
  }
  bool Request(const std::string& name, int32_t category = kMemoryResident) {
    requested_.push_back(name);
    return manager_->Request(name.c_str(), category);
  }
  // One frame: the manager's step, then the file server's passes of a frame.
  void Frame() {
    manager_->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
  }
  // Frames until `done` holds; false when the bound ran out.
  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(done, [this] { Frame(); }, kMaxFrames);
  }
  bool LoadOrFail(const std::string& name) {
    return Frames([&] { return manager_->IsLoaded(name.c_str()) || manager_->IsFailed(name.c_str()); });
  }

  q7test::TempFolder folder_{"q7_packages"};
  const fs::path& root_ = folder_.path();
  KtFileServer* server_ = nullptr;
  PackageManager* manager_ = nullptr;
  std::vector<std::string> requested_;
};

// The same package read as a plain loose file, as a compressed loose file and
// from inside an archive, at the smallest and largest read chunk.
TEST_F(PackageManagerTest, PackagesLoadFromEveryKindOfFile) {
  const q7test::SamplePackage package = q7test::MakeSamplePackage(5);
  const Bytes compressed = q7test::WrapInCompressedContainer(package.image);
  WriteFile(root_ / "plain.ktc", package.image);
  WriteFile(root_ / "packed.ktc", compressed);
  std::vector<CpkWriterEntry> entries(1);
  entries[0].path = "pack/in_archive.ktc";
  entries[0].data = compressed;
  Bytes archive;
  std::string error;
  ASSERT_TRUE(CpkWrite(entries, CpkWriterOptions{}, &archive, &error)) << error;
  WriteFile(root_ / "test.cpk", archive);
  const PartitionDescriptor partitions[] = {{"test.cpk", 0, 0, 1, 0}};
  Start(partitions, 1);

  for (int32_t sectors : {32, 256}) {
    SCOPED_TRACE(sectors);
    server_->SetChunkSectors(sectors);
    for (const char* name : {"plain.ktc", "/packed.ktc", "pack/in_archive.ktc"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(Request(name, kMemoryScript));
      EXPECT_TRUE(manager_->IsRequested(name));
      EXPECT_FALSE(manager_->IsLoaded(name));
      ASSERT_TRUE(LoadOrFail(name));
      ASSERT_TRUE(manager_->IsLoaded(name));
      const PackageIndex* index = manager_->Find(name);
      EXPECT_TRUE(q7test::PackageMatches(index, package));
      ASSERT_NE(index->FindEntry("script.bin"), nullptr);
      EXPECT_EQ(index->FindEntry("script.bin")->memory_category, kMemoryScript);
      manager_->Release(name);
      EXPECT_FALSE(manager_->IsRequested(name));
      ASSERT_TRUE(Frames([&] { return manager_->GetState(name) == -1; }));
    }
  }
}

TEST_F(PackageManagerTest, ReleaseTakesThreeStepsARequestKeepsIt) {
  WriteFile(root_ / "a.ktc", q7test::MakeSamplePackage(1).image);
  Start();
  ASSERT_TRUE(Request("a.ktc"));
  ASSERT_TRUE(LoadOrFail("a.ktc"));
  const PackageIndex* index = manager_->Find("a.ktc");
  const void* data = index->GetData("script.bin");

  manager_->Release("a.ktc");
  manager_->Update();  // 4 -> 5
  EXPECT_TRUE(manager_->IsLoaded("a.ktc") == false);
  manager_->Update();  // 5 -> 6
  ASSERT_TRUE(Request("a.ktc"));
  EXPECT_TRUE(manager_->IsLoaded("a.ktc"));
  for (int32_t i = 0; i < 5; ++i) manager_->Update();
  EXPECT_TRUE(manager_->IsLoaded("a.ktc"));
  EXPECT_EQ(manager_->Find("a.ktc"), index);  // nothing was reloaded
  EXPECT_EQ(manager_->Find("a.ktc")->GetData("script.bin"), data);

  manager_->Release("a.ktc");
  for (int32_t step = 1; step <= 2; ++step) {
    manager_->Update();
    EXPECT_EQ(manager_->GetState("a.ktc"), step == 1 ? 5 : 6);
  }
  manager_->Update();
  EXPECT_EQ(manager_->GetState("a.ktc"), -1);
  EXPECT_EQ(manager_->Find("a.ktc"), nullptr);
}

TEST_F(PackageManagerTest, RequestsKeepTheirOrderAndReleasedRecordsLeaveNoGap) {
  Start();
  // Released before the first step: removed without a file being opened.
  ASSERT_TRUE(Request("never_read.ktc"));
  manager_->Release("never_read.ktc");
  manager_->Update();
  EXPECT_EQ(manager_->GetState("never_read.ktc"), -1);
  EXPECT_EQ(server_->GetQueueCount(), 0);

  for (const char* name : {"first.ktc", "middle_name.ktc", "last.ktc"}) ASSERT_TRUE(Request(name));
  EXPECT_EQ(manager_->GetRecordCount(), 3);
  EXPECT_EQ(manager_->GetUsedBytes(), 3 * (PackageManager::kRecordHeaderSize + 16));
  manager_->Release("middle_name.ktc");
  manager_->Update();
  EXPECT_EQ(manager_->GetRecordCount(), 2);
  EXPECT_EQ(manager_->GetUsedBytes(), 2 * (PackageManager::kRecordHeaderSize + 16));
  EXPECT_EQ(manager_->GetRecordName(0), std::string("first.ktc"));
  EXPECT_EQ(manager_->GetRecordName(1), std::string("last.ktc"));
  EXPECT_EQ(manager_->GetRecordName(2), nullptr);

  EXPECT_FALSE(manager_->IsLoaded("never_requested.ktc"));
  EXPECT_FALSE(manager_->IsRequested("never_requested.ktc"));
  EXPECT_EQ(manager_->Find("never_requested.ktc"), nullptr);
  manager_->Release("never_requested.ktc");  // no effect
  EXPECT_FALSE(manager_->Request("", 0));
  EXPECT_FALSE(manager_->Request(nullptr, 0));
}

TEST_F(PackageManagerTest, AFullRequestAreaRefusesFurtherRequests) {
  Start();
  // 40 + 16 bytes per name of up to 15 characters: 292 fit in 16 KB.
  int32_t accepted = 0;
  for (int32_t i = 0; i < 400; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "p%03d_xxxxxx.ktc", i);
    if (!Request(name)) break;
    ++accepted;
  }
  EXPECT_EQ(accepted, 292);
  EXPECT_LE(manager_->GetUsedBytes(), PackageManager::kRequestAreaSize);
  // A request for a known name still works, and space returns once records go.
  EXPECT_TRUE(manager_->Request("p000_xxxxxx.ktc", 0));
  manager_->Release("p000_xxxxxx.ktc");
  manager_->Update();
  EXPECT_TRUE(Request("another.ktc"));
}

// A missing file, a cut package and a compressed package with a bad block
// length each end as a failed package, never as a hang.
TEST_F(PackageManagerTest, BrokenPackagesFailCleanly) {
  const q7test::SamplePackage package = q7test::MakeSamplePackage(9);
  WriteFile(root_ / "cut.ktc", Bytes(package.image.begin(), package.image.begin() + package.image.size() / 2));
  Bytes bad_block = q7test::WrapInCompressedContainer(package.image);
  // The first block's length field (16-byte prefix, 32-byte header, then the chunk header).
  const size_t length_at = 16 + 32 + 8;
  bad_block[length_at] = 0x7F;
  WriteFile(root_ / "bad_block.ktc", bad_block);
  Start();
  for (const char* name : {"missing.ktc", "cut.ktc", "bad_block.ktc"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Request(name));
    ASSERT_TRUE(LoadOrFail(name));
    EXPECT_TRUE(manager_->IsFailed(name));
    EXPECT_FALSE(manager_->IsLoaded(name));
    EXPECT_EQ(manager_->Find(name), nullptr);
    for (int32_t i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(manager_->IsFailed(name));  // it stays failed until released
  }
}

// With its jobs finished in the step, a package is loaded in the very step
// that finds its file read, however long its copy jobs (a 200 KB LZ entry
// among them) take on the workers: a run counts the same frames for it on a
// busy machine as on an idle one.
TEST_F(PackageManagerTest, FinishedInTheStepAPackageIsLoadedInTheStepThatFindsItsFileRead) {
  struct FinishJobs {
    explicit FinishJobs(PackageManager* manager) : manager(manager) { manager->SetFinishJobsInStep(true); }
    ~FinishJobs() { manager->SetFinishJobsInStep(false); }
    PackageManager* manager;
  } finish(manager_);
  const char* names[] = {"p0.ktc", "p1.ktc", "p2.ktc", "p3.ktc"};
  for (uint32_t i = 0; i < 4; ++i) WriteFile(root_ / names[i], q7test::MakeSamplePackage(20 + i).image);
  Start();
  for (uint32_t i = 0; i < 4; ++i) {
    const char* name = names[i];
    SCOPED_TRACE(name);
    ASSERT_TRUE(Request(name));
    int32_t state = PackageManager::kRequested;
    for (int32_t frame = 0; frame < kMaxFrames; ++frame) {
      manager_->Update();
      state = manager_->GetState(name);
      if (state != PackageManager::kRequested && state != PackageManager::kReading) break;
      for (int32_t pass = 0; pass < 4; ++pass) UpdateFileServer();
      platform::SleepMilliseconds(1);  // the read takes its time, as in Frames
    }
    EXPECT_EQ(state, PackageManager::kLoaded);
    const PackageIndex* index = manager_->Find(name);
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(q7test::PackageMatches(index, q7test::MakeSamplePackage(20 + i)));
  }
}

TEST_F(PackageManagerTest, MemoryImagesLoadOnlyWhenRegistered) {
  Start();
  const q7test::SamplePackage package = q7test::MakeSamplePackage(3);
  void* image = KtHeapAlloc(kKtHeapMain, package.image.size(), 64, kKtHeapFront);
  ASSERT_NE(image, nullptr);
  std::memcpy(image, package.image.data(), package.image.size());
  char name[PackageManager::kMemoryNameSize];
  MakeMemoryPackageName(name, image);
  ASSERT_EQ(std::strlen(name), 18u);
  EXPECT_EQ(std::strncmp(name, "0x", 2), 0);

  // Not registered: the address is not followed.
  ASSERT_TRUE(Request(name));
  ASSERT_TRUE(LoadOrFail(name));
  EXPECT_TRUE(manager_->IsFailed(name));
  manager_->Release(name);
  manager_->Update();

  manager_->RegisterMemoryImage(image, package.image.size());
  // Upper-case digits name no address.
  std::string upper = name;
  for (char& c : upper) c = (c >= 'a' && c <= 'f') ? char(c - 'a' + 'A') : c;
  const bool has_letters = upper != name;
  ASSERT_TRUE(Request(name));
  if (has_letters) {
    ASSERT_TRUE(Request(upper));
  }
  ASSERT_TRUE(LoadOrFail(name));
  EXPECT_TRUE(manager_->IsLoaded(name));
  EXPECT_TRUE(q7test::PackageMatches(manager_->Find(name), package));
  if (has_letters) {
    ASSERT_TRUE(LoadOrFail(upper));
    EXPECT_TRUE(manager_->IsFailed(upper.c_str()));
  }
  manager_->Release(name);
  if (has_letters) manager_->Release(upper.c_str());
  ASSERT_TRUE(Frames([&] { return manager_->GetRecordCount() == 0; }));
  manager_->UnregisterMemoryImage(image);
  KtHeapFree(image);
}

// The loading screen and the name plates give a memory package back from the
// logic thread and unregister its image at once, possibly before the window
// thread has built the package (deferred releases hold the build back). The
// record waits for the release's marker instead of failing on an image that
// is no longer registered; a request before the marker revives it.
TEST_F(PackageManagerTest, AMemoryPackageReleasedBeforeItWasBuiltWaitsForItsRelease) {
  Start();
  const q7test::SamplePackage package = q7test::MakeSamplePackage(4);
  void* image = KtHeapAlloc(kKtHeapMain, package.image.size(), 64, kKtHeapFront);
  ASSERT_NE(image, nullptr);
  std::memcpy(image, package.image.data(), package.image.size());
  char name[PackageManager::kMemoryNameSize];
  MakeMemoryPackageName(name, image);

  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  struct PosterReset {
    ~PosterReset() { KtSetWindowCommandPoster(nullptr); }
  } reset;
  Frame();  // this thread steps the manager: the window thread
  for (const bool request_again : {false, true}) {
    SCOPED_TRACE(request_again ? "requested again" : "released");
    manager_->RegisterMemoryImage(image, package.image.size());
    ASSERT_TRUE(Request(name));
    testing::internal::CaptureStderr();
    std::thread([&] {
      manager_->Release(name);
      manager_->UnregisterMemoryImage(image);
    }).join();
    for (int32_t frame = 0; frame < 4; ++frame) {
      Frame();
      EXPECT_EQ(manager_->GetState(name), PackageManager::kRequested) << "frame " << frame;
    }
    if (request_again) {
      manager_->RegisterMemoryImage(image, package.image.size());
      ASSERT_TRUE(Request(name));
    }
    poster.RunAll();
    if (request_again) {
      ASSERT_TRUE(LoadOrFail(name));
      EXPECT_TRUE(manager_->IsLoaded(name));
      EXPECT_TRUE(q7test::PackageMatches(manager_->Find(name), package));
      manager_->Release(name);
      poster.RunAll();
      manager_->UnregisterMemoryImage(image);
    }
    EXPECT_TRUE(Frames([&] { return manager_->GetRecordCount() == 0; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  KtHeapFree(image);
}

// The logic thread gives a package back right after posting the command that
// stops its last user (a flash slot's release): the window thread may go on
// drawing with the package's data until it has run that command, which may be
// frames later. The release counts its frames only from there. A request
// made before the hand-over keeps the package; a hand-over that cannot be
// posted (the game is quitting) lets the release count at once.
TEST_F(PackageManagerTest, AReleaseFromAnotherThreadWaitsForTheCommandsThatThreadPostedBefore) {
  WriteFile(root_ / "a.ktc", q7test::MakeSamplePackage(1).image);
  Start();
  ASSERT_TRUE(Request("a.ktc"));
  ASSERT_TRUE(LoadOrFail("a.ktc"));  // this thread steps the manager: the window thread
  const PackageIndex* index = manager_->Find("a.ktc");
  ASSERT_NE(index, nullptr);
  const uint8_t* data = static_cast<const uint8_t*>(index->GetData("script.bin"));
  ASSERT_NE(data, nullptr);
  const std::vector<uint8_t> bytes(data, data + 5000);

  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  struct PosterReset {
    ~PosterReset() { KtSetWindowCommandPoster(nullptr); }
  } reset;
  static bool drawing = false;
  drawing = true;
  const auto stop_drawing = [](void*) { drawing = false; };
  const auto logic = [&](bool request_again) {
    std::thread([&] {
      KtGetWindowCommandPoster().Post(stop_drawing, nullptr, 0);
      manager_->Release("a.ktc");
      EXPECT_FALSE(manager_->IsRequested("a.ktc"));  // for the game, it is gone at once
      if (request_again) manager_->Request("a.ktc", kMemoryResident);
    }).join();
  };

  // The commands wait a few frames (the logic thread is ahead of the window).
  logic(false);
  for (int32_t frame = 0; frame < 8; ++frame) {
    ASSERT_TRUE(drawing);
    ASSERT_EQ(manager_->GetState("a.ktc"), PackageManager::kLoaded) << "taken apart at frame " << frame;
    EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);  // what a draw reads
    Frame();
  }
  poster.RunAll();
  EXPECT_FALSE(drawing);
  for (int32_t step = 0; step < 3; ++step) {
    EXPECT_NE(manager_->GetState("a.ktc"), -1) << "step " << step;
    manager_->Update();
  }
  EXPECT_EQ(manager_->GetState("a.ktc"), -1);

  // Requested again before the hand-over ran: the hand-over finds nothing to release.
  ASSERT_TRUE(Request("a.ktc"));
  ASSERT_TRUE(LoadOrFail("a.ktc"));
  drawing = true;
  logic(true);
  for (int32_t frame = 0; frame < 4; ++frame) Frame();
  poster.RunAll();
  for (int32_t frame = 0; frame < 4; ++frame) Frame();
  EXPECT_TRUE(manager_->IsLoaded("a.ktc"));
  EXPECT_TRUE(manager_->IsRequested("a.ktc"));

  // Nothing can be posted: the release counts from now.
  class RefusingPoster final : public KtWindowCommandPoster {
   public:
    bool Post(Function, const void*, size_t) override { return false; }
  } refusing;
  KtSetWindowCommandPoster(&refusing);
  std::thread([&] { manager_->Release("a.ktc"); }).join();
  for (int32_t step = 0; step < 3; ++step) manager_->Update();
  EXPECT_EQ(manager_->GetState("a.ktc"), -1);
}

}  // namespace
