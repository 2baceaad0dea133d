// The whole engine, headless on the null GPU: packages requested by name load
// on the file server's thread while the frame loop runs, from an archive
// partition (as a compressed container) and as a loose file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_game.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "formats/writers/cpk_writer.h"
#include "platform/message_box.h"
#include "support/package_fixture.h"

namespace {

namespace fs = std::filesystem;
using q7test::Bytes;

void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PackageLoadingTest, PackagesLoadWhileTheFrameLoopRuns) {
  const fs::path root = fs::temp_directory_path() / ("q7_app_packages_" + std::to_string(::getpid()));
  fs::remove_all(root);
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
  EngineGameOptions options;
  options.gpu = platform::GpuBackendKind::kNull;
  options.sync_mode = 0;
  options.partitions = partitions;
  options.partition_count = 1;
  auto* game = new EngineGame(options);
  const std::string root_text = root.string();
  char program[] = "q7_app_tests";
  char dir_option[] = "-dir";
  char* argv[] = {program, dir_option, const_cast<char*>(root_text.c_str()), nullptr};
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
  fs::remove_all(root);
  // Like the game, the engine is not torn down: its threads end with the process.
}

}  // namespace
