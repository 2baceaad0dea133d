// The sample game's story data (build/<preset>/data/WIN) through the game's
// own path: the archives bound as the game binds them (English), the resident
// data loaded, the script manager's label tables bound from it, and the
// prologue loaded by script loading from its script and text packages, with
// the five story data packages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/language_selection.h"
#include "shell/partition_table_file.h"
#include "shell/save_data.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"

namespace {

class WrdSampleStory : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    char error[512] = {};
    ASSERT_TRUE(LoadPartitionTable(Q7_SAMPLE_DATA_DIR, &table_, error, sizeof error)) << error;
    count_ = MakeGamePartitions(table_.records, table_.count, "english", partitions_);
    ASSERT_EQ(count_, 3);
    KtFileServerSettings settings;
    settings.host_root = Q7_SAMPLE_DATA_DIR;
    settings.partitions = partitions_;
    settings.partition_count = count_;
    server_ = new KtFileServer(settings);
    WaitPartitions(-1);

    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    packages_ = PackageManager::GetInstance();
    resident_->RequestResidentPackages();
    ASSERT_TRUE(Frames([&] { return resident_->IsResidentLoaded() || resident_->IsResidentFailed(); }));
    ASSERT_TRUE(resident_->IsResidentLoaded()) << resident_->GetFailedPackageName();

    ASSERT_NE(CreateSaveData(), nullptr);
    SaveData::InitNewGame();
    manager_ = WrdScriptManager::Create();  // binds the label tables from the resident data
    ASSERT_NE(manager_, nullptr);
    manager_->SetTextLanguage(kTextLanguageUs);
    ASSERT_TRUE(manager_->BeginRun(1, 0));
  }

  void TearDown() override {
    if (manager_ != nullptr) manager_->UnloadScripts();
    WrdScriptManager::Destroy();
    SaveData::Destroy();
    GameResidentManager::Destroy();
    if (packages_ != nullptr) {
      for (int32_t i = 0; packages_->GetRecordName(i) != nullptr; ++i) packages_->Release(packages_->GetRecordName(i));
      EXPECT_TRUE(Frames([&] { return packages_->GetRecordCount() == 0; }));
    }
    delete server_;
    ResetResidentServices();
  }

  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(done, [&] {
      if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->Update();
      packages_->Update();
      for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
    });
  }

  PartitionTableFile table_;
  PartitionDescriptor partitions_[kPartitionArchiveCount];
  int32_t count_ = 0;
  KtFileServer* server_ = nullptr;
  GameResidentManager* resident_ = nullptr;
  PackageManager* packages_ = nullptr;
  WrdScriptManager* manager_ = nullptr;
};

std::string Utf8(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != u'\0'; ++text) out += static_cast<char>(*text < 0x80 ? *text : '?');
  return out;
}

TEST_F(WrdSampleStory, ThePrologueLoadsWithItsTextsAndTheStoryData) {
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 0));
  bool ready = false;
  ASSERT_TRUE(Frames([&] {
    const int32_t result = manager_->UpdateLoad();
    bool data = true;
    for (uint8_t state : manager_->wrd_data_state) data = data && state == 5;
    ready = result == 0 && data;
    return ready || result == WrdScriptManager::kLoadFailed;
  }));
  ASSERT_TRUE(ready) << manager_->GetLoadError();
  EXPECT_STREQ(manager_->GetScriptPackageName(0), "wrd_script/006/chap0.KTC");
  EXPECT_STREQ(manager_->GetTextPackageName(0), "wrd_script/006/chap0_text_US.KTC");
  const WrdScriptFile* reader = manager_->GetReader(0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(manager_->GetWorkingState()->pc[0], 0);
  EXPECT_EQ(Utf8(manager_->GetScriptText(1)).rfind("The ferry bumps", 0), 0u) << Utf8(manager_->GetScriptText(1));
  EXPECT_NE(manager_->GetScriptText(6), nullptr);

  // Every flag and work-variable name of the script stands in its table.
  int32_t flags = 0;
  int32_t works = 0;
  for (uint16_t i = 0; i < reader->GetParamCount(); ++i) {
    const char* name = reader->GetParamName(i);
    if (std::strncmp(name, "flg", 3) == 0) {
      EXPECT_TRUE(manager_->LookupName(kWrdLabelFlag, name).has_value()) << name;
      ++flags;
    } else if (std::strncmp(name, "wk", 2) == 0) {
      const auto work = manager_->LookupName(kWrdLabelWork, name);
      ASSERT_TRUE(work.has_value()) << name;
      EXPECT_STREQ(work->kind, "WAK") << name;
      ++works;
    }
  }
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(works, 1);
  ASSERT_TRUE(manager_->LookupName(kWrdLabelCommand, "on").has_value());
  EXPECT_EQ(manager_->LookupName(kWrdLabelCommand, "on")->number, 1);
  EXPECT_EQ(manager_->LookupName(kWrdLabelCommand, "off")->number, 0);
  ASSERT_TRUE(manager_->LookupName(kWrdLabelWork, "wkMode").has_value());
  EXPECT_EQ(manager_->LookupName(kWrdLabelWork, "wkMode")->number, WrdScriptManager::kWorkMode);

  // The sub-script of the same group: no load, the reader in the same frame.
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_sub", "lab_Top", 1));
  ASSERT_EQ(manager_->UpdateLoad(), 0) << manager_->GetLoadError();
  ASSERT_NE(manager_->GetReader(1), nullptr);
  EXPECT_EQ(Utf8(manager_->GetScriptText(1)).rfind("Somewhere behind the office", 0), 0u);

  // The story data.
  int32_t count = 0;
  EXPECT_NE(manager_->GetMapJumpTable(&count), nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_NE(manager_->GetMascotAnim(1), nullptr);
  EXPECT_NE(manager_->GetCharaEffectTable(&count), nullptr);
  EXPECT_EQ(count, 2);
  for (int32_t which = 0; which < 3; ++which) {
    EXPECT_NE(manager_->GetMapPointTable(which, &count), nullptr) << which;
  }
  ASSERT_TRUE(manager_->LoadMapText("HARBOUR"));
  EXPECT_EQ(Utf8(manager_->GetMapText(0)), "Bollard");
  ASSERT_TRUE(manager_->LoadMapText("DORM"));
  EXPECT_EQ(Utf8(manager_->GetMapText(1)), "Laundry room door");
}

}  // namespace
