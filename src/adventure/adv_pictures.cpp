#include "adventure/adv_pictures.h"

#include <cstdio>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "resource/resource_file.h"

namespace {

// Packages by path in a small table; a handle is an index into it.
class AdvGamePictures final : public AdvPictures {
 public:
  int32_t Request(const char* path) override {
    PackageManager* packages = PackageManager::GetInstance();
    if (packages == nullptr || path == nullptr || path[0] == '\0') return -1;
    for (int32_t i = 0; i < kCapacity; ++i) {
      if (paths_[i][0] != '\0') continue;
      std::snprintf(paths_[i], sizeof(paths_[i]), "%s", path);
      if (!packages->Request(paths_[i], 5)) {
        paths_[i][0] = '\0';
        return -1;
      }
      return i;
    }
    return -1;
  }
  int32_t RequestEntry(int32_t package, const char* entry) override {
    PackageManager* packages = PackageManager::GetInstance();
    if (packages == nullptr || entry == nullptr || GetState(package) != kLoaded) return -1;
    PackageIndex* index = packages->Find(_Path(package));
    void* image = index != nullptr ? index->GetData(entry) : nullptr;
    const int32_t size = index != nullptr ? index->GetSize(entry) : 0;
    if (image == nullptr || size <= 0) return -1;
    for (int32_t i = 0; i < kCapacity; ++i) {
      if (paths_[i][0] != '\0') continue;
      char name[PackageManager::kMemoryNameSize];
      MakeMemoryPackageName(name, image);
      packages->RegisterMemoryImage(image, static_cast<size_t>(size));
      std::snprintf(paths_[i], sizeof(paths_[i]), "%s", name);
      images_[i] = image;
      if (!packages->Request(paths_[i], 5)) {
        Release(i);
        return -1;
      }
      return i;
    }
    return -1;
  }
  int32_t GetState(int32_t handle) const override {
    const char* path = _Path(handle);
    PackageManager* packages = PackageManager::GetInstance();
    if (path == nullptr || packages == nullptr || packages->IsFailed(path)) return kMissing;
    return packages->IsLoaded(path) ? kLoaded : kLoading;
  }
  void ShowOnChild(int32_t handle, const char* entry, int32_t slot, const char* child) override {
    Kt2Texture* texture = _FirstTexture(handle, entry);
    GameFlashManager* flash = GameFlashManager::GetInstance();
    if (texture != nullptr && flash != nullptr) flash->SetChildTexture(slot, child, texture);
  }
  void ShowAsTexture(int32_t handle, int32_t slot, int32_t index) override {
    Kt2Texture* texture = _FirstTexture(handle, nullptr);
    GameFlashManager* flash = GameFlashManager::GetInstance();
    if (texture != nullptr && flash != nullptr) flash->SetTexture(slot, index, texture);
  }
  void Release(int32_t handle) override {
    const char* path = _Path(handle);
    if (path == nullptr) return;
    if (PackageManager* packages = PackageManager::GetInstance()) {
      packages->Release(path);
      if (images_[handle] != nullptr) packages->UnregisterMemoryImage(images_[handle]);
    }
    images_[handle] = nullptr;
    paths_[handle][0] = '\0';
  }

 private:
  static constexpr int32_t kCapacity = 32;
  Kt2Texture* _FirstTexture(int32_t handle, const char* entry) const {
    if (GetState(handle) != kLoaded) return nullptr;
    PackageIndex* index = PackageManager::GetInstance()->Find(_Path(handle));
    Kt2ResourceFile* file =
        index != nullptr ? index->GetResourceFile(entry != nullptr ? entry : "texture.srd") : nullptr;
    return file != nullptr && file->GetTextureCount() > 0 ? file->GetTexture(0) : nullptr;
  }
  const char* _Path(int32_t handle) const {
    return handle >= 0 && handle < kCapacity && paths_[handle][0] != '\0' ? paths_[handle] : nullptr;
  }
  char paths_[kCapacity][128] = {};
  const void* images_[kCapacity] = {};  // an entry's image, registered while requested
};

}  // namespace

AdvPictures& AdvPictures::Game() {
  static AdvGamePictures pictures;
  return pictures;
}
