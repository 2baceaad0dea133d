#include "save/save_kotodama.h"

#include <cstring>

#include "save/save_access.h"
#include "tables/trial_tables.h"

using save_access::Live;

namespace {

constexpr uint16_t kFree = 0xFFFF;
constexpr uint32_t kBulletCount = 256;  // the list, the states and the new-mark bits

int32_t BulletNo(const char* label, SaveImage** image) {
  *image = Live();
  return *image != nullptr ? save_access::SaveNoOf<KotodamaTable>(label, kBulletCount) : -1;
}

}  // namespace

void SaveKotodama::AddKotodama(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = BulletNo(label, &image);
  if (n < 0) return;
  for (uint16_t& entry : image->truth_bullets) {
    if (entry == n) return;
    if (entry == kFree) {
      entry = static_cast<uint16_t>(n);
      return;
    }
  }
}

const char* SaveKotodama::GetKotodamaLabel(int32_t i) {
  const SaveImage* image = Live();
  if (image == nullptr || i < 0 || i >= static_cast<int32_t>(kBulletCount)) return nullptr;
  const uint16_t entry = image->truth_bullets[i];
  return entry != kFree ? save_access::LabelOfSaveNo<KotodamaTable>(entry) : nullptr;
}

uint8_t SaveKotodama::GetKotodamaState(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = BulletNo(label, &image);
  return n >= 0 ? image->truth_bullet_state[n] : 0;
}

void SaveKotodama::SetKotodamaState(const char* label, uint8_t state) {
  SaveImage* image = nullptr;
  const int32_t n = BulletNo(label, &image);
  if (n >= 0) image->truth_bullet_state[n] = state;
}

void SaveKotodama::IncKotodamaState(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = BulletNo(label, &image);
  if (n >= 0) ++image->truth_bullet_state[n];
}

int32_t SaveKotodama::IsKotodamaNew(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = BulletNo(label, &image);
  return n >= 0 && save_access::TestBit(image->truth_bullet_new, static_cast<uint32_t>(n)) ? 1 : 0;
}

void SaveKotodama::ClearKotodamaNew(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = BulletNo(label, &image);
  if (n >= 0) save_access::ClearBit(image->truth_bullet_new, static_cast<uint32_t>(n));
}

void SaveKotodama::ResetKotodama() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  ClearKotodamaList();
  for (uint32_t& word : image->truth_bullet_new) word = ~0u;
  std::memset(image->truth_bullet_state, 0, sizeof(image->truth_bullet_state));
}

void SaveKotodama::ClearKotodamaList() {
  if (SaveImage* image = Live()) {
    for (uint16_t& entry : image->truth_bullets) entry = kFree;
  }
}
