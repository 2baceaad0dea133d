#include "bonus/framework/rsc_save_data.h"

#include <cstring>

#include "save/save_data.h"

static_assert(RscSaveData::kSize == SaveImage::kBonusBlockSize);

void RscSaveData::LoadFromSaveImage() {
  const uint8_t* block = SaveData::GetBonusBlock();
  if (block != nullptr) {
    std::memcpy(this, block, kSize);
  } else {
    std::memset(this, 0, kSize);
  }
}

void RscSaveData::StoreToSaveImage() const { SaveData::SetBonusBlock(reinterpret_cast<const uint8_t*>(this)); }
