// The sample game's data build (build/<preset>/data/WIN) through the game's
// own path: its partition table file, the archives bound and checked against
// it, and the resident data loaded by GameResidentManager from the archives:
// every table parsed with every column its class reads, the 50 text tables,
// the adventure mode's package.
#include <gtest/gtest.h>

#include <string>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "shell/partition_table_file.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"

namespace {

TEST(SampleDataBoot, TheResidentDataLoadsFromTheSampleArchives) {
  EnsureTestJobServer();
  PartitionTableFile table;
  char error[512] = {};
  ASSERT_TRUE(LoadPartitionTable(Q7_SAMPLE_DATA_DIR, &table, error, sizeof error)) << error;
  ASSERT_TRUE(table.from_file);
  PartitionDescriptor partitions[kPartitionArchiveCount];
  const int32_t count = MakeGamePartitions(table.records, table.count, "english", partitions);
  ASSERT_EQ(count, 3);

  KtFileServerSettings settings;
  settings.host_root = Q7_SAMPLE_DATA_DIR;
  settings.partitions = partitions;
  settings.partition_count = count;
  KtFileServer* server = new KtFileServer(settings);
  WaitPartitions(-1);
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(partitions[i].path);
    EXPECT_FALSE(IsPartitionBad(i));
    EXPECT_EQ(GetPartitionSize(i), partitions[i].expected_size);
    EXPECT_EQ(GetPartitionFileCount(i), partitions[i].expected_count);
  }

  SetResidentTextLanguageIndex(kResidentLanguageEnglish);
  GameResidentManager* manager = GameResidentManager::Create();
  ASSERT_NE(manager, nullptr);
  PackageManager* packages = PackageManager::GetInstance();
  const auto frame = [&] {
    manager->Update();
    packages->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
  };
  manager->RequestResidentPackages();
  manager->RequestModeResident(GameResidentManager::kModeAdventure);
  ASSERT_TRUE(q7test::FramesUntil([&] { return manager->IsResidentLoaded() || manager->IsResidentFailed(); }, frame));
  ASSERT_TRUE(manager->IsResidentLoaded()) << manager->GetFailedPackageName();
  EXPECT_EQ(manager->GetParsedTableCount(), 46);
  EXPECT_EQ(manager->GetIncompleteTableCount(), 0);
  EXPECT_TRUE(ChapterTable::FindRow("Prologue").IsValid());
  EXPECT_EQ(ChapterTable::GetSaveNo(ChapterTable::FindRow("Chapter1")), 1);
  EXPECT_TRUE(SkillTable::FindRow("PONDER").IsValid());
  for (const char* file : {"BriselQ7.acf", "BGM.acb", "JINGLE.acb", "MOVIE.acb", "SE0_0.acb", "SeBank.dat",
                           "dummy_black.srd", "dummy_normal.srd", "dummy_distortion.srd", "font_line.srd",
                           "font_bar.srd"}) {
    EXPECT_GT(manager->GetSize(file), 0) << file;
  }

  ASSERT_NE(StxTableSet::Create(), nullptr);
  int32_t texts = 0;
  for (int32_t n = 0; n < kStxTableCount; ++n) {
    const StxTable* text = StxTableSet::GetInstance()->GetTable(n);
    if (text != nullptr && text->IsLoaded() && text->GetText(0) != nullptr) ++texts;
  }
  EXPECT_EQ(texts, 50);

  ASSERT_TRUE(q7test::FramesUntil([&] { return manager->IsModeResidentReady(); }, frame));
  manager->UpdateModeResident();
  EXPECT_FALSE(manager->IsModeResidentFailed());
  ASSERT_NE(manager->GetModeIndex(), nullptr);
  EXPECT_GT(manager->GetModeIndex()->GetSize("SE_ADV.acb"), 0);

  StxTableSet::Destroy();
  GameResidentManager::Destroy();
  for (int32_t i = 0; packages->GetRecordName(i) != nullptr; ++i) packages->Release(packages->GetRecordName(i));
  EXPECT_TRUE(q7test::FramesUntil([&] { return packages->GetRecordCount() == 0; }, [&] {
    packages->Update();
    UpdateFileServer();
  }));
  delete server;
  ResetResidentServices();
}

}  // namespace
