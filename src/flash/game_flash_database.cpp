#include "flash/game_flash_database.h"

#include <new>

#include "formats/game_flash_format.h"
#include "kernel/byte_order.h"


GameFlashDatabase::GameFlashDatabase(const uint8_t* section)
    : section_(section), first_record_(section + flash_format::kSectionHeaderSize) {}

GameFlashDatabase::~GameFlashDatabase() {
  for (uint32_t i = 0; i < built_count_; ++i) delete data_[i];
  delete[] data_;
}

uint32_t GameFlashDatabase::GetType() const { return ReadLe32(section_); }
uint32_t GameFlashDatabase::GetCount() const { return ReadLe32(section_ + 8); }

bool GameFlashDatabase::Build() {
  const uint32_t count = GetCount();
  if (count == 0) return true;
  data_ = new (std::nothrow) GameFlashData*[count]();
  if (data_ == nullptr) return false;
  const uint8_t* record = first_record_;
  for (uint32_t i = 0; i < count; ++i) {
    GameFlashData* data = CreateData(record);
    if (data == nullptr) return false;
    data_[i] = data;
    built_count_ = i + 1;
    if (!data->Build()) return false;
    record += flash_format::kRecordHeaderSize + ReadLe32(record + 4);
  }
  return true;
}

GameFlashData* GameFlashDatabase::CreateData(const uint8_t* record) { return new (std::nothrow) GameFlashData(record); }

GameFlashData* GameFlashPlaceDatabase::CreateData(const uint8_t* record) {
  return new (std::nothrow) GameFlashPlaceData(record);
}

GameFlashData* GameFlashTextureDatabase::CreateData(const uint8_t* record) {
  return new (std::nothrow) GameFlashTextureData(record);
}

GameFlashData* GameFlashShapeDatabase::CreateData(const uint8_t* record) {
  return new (std::nothrow) GameFlashShapeData(record);
}

GameFlashData* GameFlashTextDatabase::CreateData(const uint8_t* record) {
  return new (std::nothrow) GameFlashTextData(record);
}

bool GameFlashTextDatabase::Build() {
  if (!GameFlashDatabase::Build()) return false;
  // Initial texts are counted from the section's first record.
  for (uint32_t i = 0; i < built_count_; ++i) {
    GameFlashTextData* text = GetText(i);
    text->SetInitialText(reinterpret_cast<const char*>(first_record_ + text->GetInitialTextOffset()));
  }
  return true;
}

GameFlashData* GameFlashSpriteDatabase::CreateData(const uint8_t* record) {
  return new (std::nothrow) GameFlashTimelineData(record);
}

GameFlashTimelineData* GameFlashSpriteDatabase::FindByCharacterId(uint32_t character_id) const {
  for (uint32_t i = 0; i < built_count_; ++i) {
    if (data_[i]->GetCharacterId() == character_id) return GetTimeline(i);
  }
  return nullptr;
}

GameFlashData* GameFlashMainDatabase::CreateData(const uint8_t* record) {
  return new (std::nothrow) GameFlashTimelineData(record);
}
