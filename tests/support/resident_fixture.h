#pragma once
// Resident data for the tests of the layers above the tables: the common and
// the language resident package, written by our package writer into a test
// folder, a file server over that folder, and the resident manager stepped
// until both packages are loaded. Other files (wave banks, mode packages) may
// go into the same folder. The destructor destroys the resident manager,
// leaves the package manager empty and stops the file server.
// Links q7_tables, q7_files and q7_writers.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_server.h"
#include "files/package_manager.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "writers/ktc_writer.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"

namespace q7test {

class ResidentData {
 public:
  explicit ResidentData(const std::string& prefix) : folder_(prefix) {
    EnsureTestJobServer();
    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
  }
  ~ResidentData() {
    GameResidentManager::Destroy();
    PackageManager* packages = PackageManager::GetInstance();
    for (int32_t i = 0; packages->GetRecordName(i) != nullptr; ++i) packages->Release(packages->GetRecordName(i));
    Frames([&] { return packages->GetRecordCount() == 0; });
    EXPECT_EQ(packages->GetRecordCount(), 0);
    delete server_;
  }
  ResidentData(const ResidentData&) = delete;
  ResidentData& operator=(const ResidentData&) = delete;

  const TempFolder& folder() const { return folder_; }
  void Write(const std::string& name, const Bytes& bytes) { WriteFile(folder_.path() / name, bytes); }
  void WritePackage(const std::string& name, std::vector<KtcNode> files) {
    Bytes image;
    std::string error;
    EXPECT_TRUE(KtcWrite(KtcDir("", std::move(files)), KtcWriterOptions{}, &image, nullptr, &error)) << error;
    Write(name, image);
  }
  static std::string LanguagePackage() {
    char name[256];
    std::snprintf(name, sizeof(name), GameResidentManager::kLanguagePackageFormat,
                  GameResidentManager::GetLanguageCode(kResidentLanguageEnglish));
    return name;
  }

  // Writes both packages (besides any files already written), starts the file
  // server and loads them through a new resident manager; true once loaded.
  bool Load(std::vector<KtcNode> common, std::vector<KtcNode> language = {}) {
    WritePackage(GameResidentManager::kCommonPackage, std::move(common));
    WritePackage(LanguagePackage(), std::move(language));
    server_ = NewFileServer(folder_);
    GameResidentManager* manager = GameResidentManager::Create();
    manager->RequestResidentPackages();
    return Frames([&] { return manager->IsResidentLoaded() || manager->IsResidentFailed(); }) &&
           manager->IsResidentLoaded();
  }

  // One frame: the resident manager's step and `logic` on the logic side, the
  // package manager's and the file server's on the window side.
  void Frame(const std::function<void()>& logic = {}) {
    if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->Update();
    if (logic) logic();
    PackageManager::GetInstance()->Update();
    if (server_ != nullptr) {
      for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
    }
  }
  bool Frames(const std::function<bool()>& done, const std::function<void()>& logic = {}) {
    return FramesUntil(done, [&] { Frame(logic); });
  }

 private:
  TempFolder folder_;
  KtFileServer* server_ = nullptr;
};

}  // namespace q7test
