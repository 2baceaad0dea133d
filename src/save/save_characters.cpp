#include "save/save_characters.h"

#include "save/save_access.h"
#include "tables/character_tables.h"

using save_access::Live;

namespace {

constexpr uint32_t kCharacterCount = 32;  // friendship lists, SPE, flag bits
constexpr uint32_t kLovCount = 16;

int32_t CharaNo(const char* label, SaveImage** image, uint32_t count = kCharacterCount) {
  *image = Live();
  return *image != nullptr ? save_access::SaveNoOf<PersonTable>(label, count) : -1;
}

uint16_t* LevelEntry(int32_t list, const char* label) {
  if (list != 0 && list != 1) return nullptr;
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  if (n < 0) return nullptr;
  return list == 0 ? &image->friendship_level0[n] : &image->friendship_level1[n];
}

uint16_t CapLevel(int32_t list, uint16_t level) {
  const uint16_t cap = list == 0 ? SaveCharacters::kMaxLevel0 : SaveCharacters::kMaxLevel1;
  return level > cap ? cap : level;
}

}  // namespace

uint16_t SaveCharacters::GetCharaCounter(int32_t list, const char* label) {
  const uint16_t* entry = LevelEntry(list, label);
  return entry != nullptr ? *entry : 0;
}

void SaveCharacters::AddFriendshipLevel(int32_t list, const char* label, int32_t n) {
  uint16_t* entry = LevelEntry(list, label);
  if (entry == nullptr) return;
  *entry = CapLevel(list, static_cast<uint16_t>(*entry + n));
  if (list != 1 || *entry != kMaxLevel1) return;
  save_access::RequestTrophy(save_trophy::kFriendshipMax);
  const SaveImage* image = Live();
  int32_t at_max = 0;
  for (int32_t i = 1; i <= 15; ++i) at_max += image->friendship_level1[i] == kMaxLevel1 ? 1 : 0;
  if (at_max >= 15) save_access::RequestTrophy(save_trophy::kAllFriendshipMax);
}

void SaveCharacters::SetFriendshipLevel(int32_t list, const char* label, int32_t n) {
  if (uint16_t* entry = LevelEntry(list, label)) *entry = CapLevel(list, static_cast<uint16_t>(n));
}

void SaveCharacters::MaxAllFriendship() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  for (int32_t i = 0; i < 15; ++i) image->friendship_level0[i] = kMaxLevel0;
  for (int32_t i = 1; i <= 15; ++i) image->friendship_level1[i] = kMaxLevel1;
}

uint8_t SaveCharacters::GetCharaSpe(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  return n >= 0 ? image->character_spe[n] : 0;
}

void SaveCharacters::SetCharaSpe(const char* label, uint8_t value) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  if (n >= 0) image->character_spe[n] = value;
}

int32_t SaveCharacters::GetCharaLov(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image, kLovCount);
  return n >= 0 ? image->character_lov[n] : 0;
}

void SaveCharacters::SetCharaLov(const char* label, int32_t value) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image, kLovCount);
  if (n >= 0) image->character_lov[n] = static_cast<uint32_t>(value) > kMaxLov ? kMaxLov : value;
}

int32_t SaveCharacters::IsCharaFlagA(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  return n >= 0 && save_access::TestBit(&image->character_flags_a, static_cast<uint32_t>(n)) ? 1 : 0;
}

void SaveCharacters::SetCharaFlagA(const char* label, int32_t flag) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  if (n >= 0) save_access::PutBit(&image->character_flags_a, static_cast<uint32_t>(n), flag);
}

int32_t SaveCharacters::IsCharaFlagB(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  return n >= 0 && save_access::TestBit(&image->character_flags_b, static_cast<uint32_t>(n)) ? 1 : 0;
}

void SaveCharacters::SetCharaFlagB(const char* label, int32_t flag) {
  SaveImage* image = nullptr;
  const int32_t n = CharaNo(label, &image);
  if (n >= 0) save_access::PutBit(&image->character_flags_b, static_cast<uint32_t>(n), flag);
}
