// Writes slot 0 over and over through the storefront stand-in's remote
// storage, as the save job does, until it is killed: first a whole save with
// 1 medal, then saves with 2 and 1 medals in turn. The file "ready" in the
// working folder says the first save is down. The e2e test kills this
// process at chosen moments and checks that the slot holds one whole save.
#include <cstring>
#include <vector>

#include "kernel/log.h"
#include "platform/file.h"
#include "platform/storefront.h"
#include "save/save_data.h"
#include "save/save_slot_header.h"

namespace {

std::vector<uint8_t> SaveFile(uint16_t medals) {
  SaveImage image = SaveData::GetInstance()->live;
  image.medals = medals;
  // The header as the game writes it: the load checks hold it to the image.
  SaveSlotHeader header;
  BuildSlotHeader(image, SaveSlotHeaderTexts{}, &header);
  header.StampDateTime();
  std::vector<uint8_t> file(kSaveFileSize);
  std::memcpy(file.data(), &header, sizeof(header));
  std::memcpy(file.data() + sizeof(header), &image, sizeof(image));
  return file;
}

bool Write(const std::vector<uint8_t>& file) {
  auto* storefront = platform::RunningStorefront();
  bool done = false, ok = false;
  const auto call = storefront->RemoteStorage().FileWriteAsync(
      GetSaveFileName(0, 0), file.data(), static_cast<uint32_t>(file.size()),
      [&](const platform::StorefrontFileWriteResult& result) {
        done = true;
        ok = result.result == platform::StorefrontResult::kOk;
      });
  while (call != 0 && !done) platform::RunStorefrontCallbacks();
  return ok;
}

}  // namespace

int main() {
  KtLogSetLevel(KtLogLevel::kError);
  if (!platform::StartStorefront(platform::StorefrontOptions{}) || CreateSaveData() == nullptr) return 2;
  SaveData::InitNewGame();
  const std::vector<uint8_t> files[2] = {SaveFile(1), SaveFile(2)};
  if (!Write(files[0])) return 3;
  if (platform::WriteFileAtomic("ready", "", 0) != platform::FileResult::kOk) return 5;
  for (unsigned i = 1;; ++i) {
    if (!Write(files[i % 2])) return 4;
  }
}
