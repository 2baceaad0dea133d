// The whole engine, headless on the null GPU: packages requested by name load
// on the file server's thread while the frame loop runs, from an archive
// partition (as a compressed container) and as a loose file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "writers/cpk_writer.h"
#include "platform/message_box.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using q7test::Bytes;
using q7test::WriteFile;

TEST(PackageLoadingTest, PackagesLoadWhileTheFrameLoopRuns) {
  const q7test::TempFolder folder("q7_app_packages");
  const fs::path& root = folder.path();
  const fs::path data = root / "data" / "WIN";
  const q7test::SamplePackage package = q7test::MakeSamplePackage(11);
  std::vector<CpkWriterEntry> entries(1);
  entries[0].path = "pack/sample.ktc";
  entries[0].data = q7test::WrapInCompressedContainer(package.image);
  Bytes archive;
  std::string error;
  ASSERT_TRUE(CpkWrite(entries, CpkWriterOptions{}, &archive, &error)) << error;
  WriteFile(data / "test.cpk", archive);
  WriteFile(data / "loose.ktc", package.image);
  // The single-instance lock lives in the runtime folder: one of our own.
  fs::create_directories(root / "run");
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);

  platform::SetHeadless(true);
  static const PartitionDescriptor partitions[] = {{"test.cpk", 0, 0, 1, 0}};
  GameOptions options;
  options.boot = false;
  options.use_config = false;
  options.gpu = platform::GpuBackendKind::kNull;
  options.sync_mode = 0;
  options.partitions = partitions;
  options.partition_count = 1;
  options.tear_down = true;
  auto* game = new Game(options);
  char program[] = "q7_app_tests";
  char dir_option[] = "-dir";
  char* argv[] = {program, dir_option, const_cast<char*>(folder.text().c_str()), nullptr};
  game->StartUp(KtGameStartUpRecord{3, argv, nullptr, nullptr, 0});
  ASSERT_TRUE(game->started());
  ASSERT_FALSE(IsPartitionBad(0));

  PackageManager* packages = PackageManager::GetInstance();
  const char* const names[] = {"pack/sample.ktc", "loose.ktc"};
  for (const char* name : names) ASSERT_TRUE(packages->Request(name, kMemoryResident));
  int32_t frames = 0;
  auto settled = [&] {
    for (const char* name : names)
      if (!packages->IsLoaded(name) && !packages->IsFailed(name)) return false;
    return true;
  };
  while (!settled() && frames < 3000) {
    game->Frame();
    ++frames;
  }
  EXPECT_GE(frames, 2);  // requested in one frame, loaded in a later one
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(packages->IsLoaded(name));
    EXPECT_TRUE(q7test::PackageMatches(packages->Find(name), package));
    packages->Release(name);
  }
  for (int32_t i = 0; i < 3; ++i) game->Frame();
  EXPECT_EQ(packages->GetRecordCount(), 0);
  game->ShutDown();
}

}  // namespace
