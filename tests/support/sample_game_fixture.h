#pragma once
// The sample game's data build (build/<preset>/data/WIN) bound as the game
// binds it: its partition table file, the English archives, the game's sound
// settings for the file system, a file server over the archives and the
// resident data loaded by a new GameResidentManager. The destructor takes it
// all down again (the sound manager and the sound library when a test started
// them, the save image and the text tables, the resident manager, every
// package, the file server) and restores the file-system settings and the
// resident services.
// Links q7_shell (and what it uses).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "media/game_sound_manager.h"
#include "save/save_data.h"
#include "shell/language_selection.h"
#include "shell/partition_table_file.h"
#include "sound/sound_system_glue.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"

namespace q7test {

class SampleGame {
 public:
  SampleGame() = default;
  ~SampleGame() {
    if (GameSoundManager::Exists()) GameSoundManager::Destroy();
    if (IsSoundSystemInitialized()) ShutdownSoundSystem();
    SaveData::Destroy();
    StxTableSet::Destroy();
    GameResidentManager::Destroy();
    if (packages_ != nullptr) {
      for (int32_t i = 0; packages_->GetRecordName(i) != nullptr; ++i) packages_->Release(packages_->GetRecordName(i));
      EXPECT_TRUE(FramesUntil([&] { return packages_->GetRecordCount() == 0; },
                              [&] {
                                packages_->Update();
                                UpdateFileServer();
                              }));
    }
    delete server_;
    if (booted_) {
      SetFileSystemSettings(saved_settings_);
      ResetResidentServices();
    }
  }
  SampleGame(const SampleGame&) = delete;
  SampleGame& operator=(const SampleGame&) = delete;

  // Binds the archives of `data_dir` and loads the resident data with
  // `services` installed (text language English). False, with the reason as
  // a test failure, when any step fails.
  bool Boot(const char* data_dir, const ResidentServices& services) {
    EnsureTestJobServer();
    char error[512] = {};
    if (!LoadPartitionTable(data_dir, &table_, error, sizeof error)) {
      ADD_FAILURE() << error;
      return false;
    }
    count_ = MakeGamePartitions(table_.records, table_.count, "english", partitions_);
    EXPECT_EQ(count_, 3);
    // The game's sound settings; the file server keeps them when it starts the file system.
    saved_settings_ = GetFileSystemSettings();
    booted_ = true;
    FileSystemSettings sound = saved_settings_;
    sound.cue_sheet_handle_count = GameSoundManager::kSheetCount;
    sound.voice_pools = kGameVoicePools;
    sound.voice_pool_count = kGameVoicePoolCount;
    SetFileSystemSettings(sound);
    KtFileServerSettings settings;
    settings.host_root = data_dir;
    settings.partitions = partitions_;
    settings.partition_count = count_;
    server_ = new KtFileServer(settings);
    WaitPartitions(-1);

    SetResidentServices(services);
    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    resident_ = GameResidentManager::Create();
    packages_ = PackageManager::GetInstance();
    if (resident_ == nullptr) {
      ADD_FAILURE() << "no resident manager";
      return false;
    }
    resident_->RequestResidentPackages();
    if (!Frames([&] { return resident_->IsResidentLoaded() || resident_->IsResidentFailed(); }) ||
        !resident_->IsResidentLoaded()) {
      ADD_FAILURE() << "the resident data did not load: " << resident_->GetFailedPackageName();
      return false;
    }
    return count_ == 3;
  }

  // One game frame: the resident manager's step and `logic` on the logic
  // side, then the package manager's and the file server's steps.
  void Frame(const std::function<void()>& logic = {}) {
    resident_->Update();
    if (logic) logic();
    packages_->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
  }
  bool Frames(const std::function<bool()>& done, const std::function<void()>& logic = {}) {
    return FramesUntil(done, [&] { Frame(logic); });
  }

  const PartitionTableFile& table() const { return table_; }
  const PartitionDescriptor* partitions() const { return partitions_; }
  int32_t partition_count() const { return count_; }
  GameResidentManager* resident() const { return resident_; }
  PackageManager* packages() const { return packages_; }

 private:
  PartitionTableFile table_;
  PartitionDescriptor partitions_[kPartitionArchiveCount];
  int32_t count_ = 0;
  FileSystemSettings saved_settings_;
  bool booted_ = false;
  KtFileServer* server_ = nullptr;
  GameResidentManager* resident_ = nullptr;
  PackageManager* packages_ = nullptr;
};

}  // namespace q7test
