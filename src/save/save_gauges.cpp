#include "save/save_gauges.h"

#include <cmath>

#include "save/save_access.h"
#include "save/save_skills.h"
#include "tables/trial_tables.h"

using save_access::Live;

namespace {

struct GaugeSkills {
  const char* lv1;
  const char* lv2;
};
constexpr GaugeSkills kVoiceSkills = {"POWERFUL_VOICE_LV1", "POWERFUL_VOICE_LV2"};
constexpr GaugeSkills kConcentrationSkills = {"CONCENTRATION_LV1", "CONCENTRATION_LV2"};
constexpr uint16_t kConcentrationUse = 2000;

// The bonus of an equipped skill, or nothing.
bool EquippedBonus(const char* label, int32_t* bonus) {
  if (SaveSkills::IsSkillEquipped(label) == 0) return false;
  *bonus = SkillTable::GetDelta(SkillTable::FindRow(label));
  return true;
}

int32_t Level(const GaugeSkills& skills) {
  if (SaveSkills::IsSkillEquipped(skills.lv2) != 0) return 2;
  return SaveSkills::IsSkillEquipped(skills.lv1) != 0 ? 1 : 0;
}

uint32_t Max(uint16_t base, const GaugeSkills& skills, bool half_lv1) {
  int32_t bonus = 0;
  if (EquippedBonus(skills.lv2, &bonus)) return static_cast<uint32_t>(base + bonus);
  if (EquippedBonus(skills.lv1, &bonus)) return static_cast<uint32_t>(base + (half_lv1 ? bonus / 2 : bonus));
  return base;
}

uint16_t Sub(uint16_t* gauge, uint32_t n) {
  *gauge = n > *gauge ? 0 : static_cast<uint16_t>(*gauge - n);
  return *gauge;
}

void Add(uint16_t* gauge, uint32_t n, uint32_t max) {
  const uint32_t sum = *gauge + n;
  *gauge = static_cast<uint16_t>(sum < max ? sum : max);
}

// x * scale with the fraction dropped, as the game's float-to-int conversion
// gives it (a negative result wraps to a large unsigned amount).
uint32_t Scaled(float x, float scale) {
  const float value = x * scale;
  if (!std::isfinite(value) || value >= 2147483648.0f || value <= -2147483648.0f) return 0x80000000u;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

}  // namespace

uint16_t SaveGauges::GetVoice() {
  const SaveImage* image = Live();
  return image != nullptr ? image->voice_gauge : 0;
}

void SaveGauges::SetVoice(int32_t value) {
  if (SaveImage* image = Live()) image->voice_gauge = static_cast<uint16_t>(value);
}

uint16_t SaveGauges::SubVoice(uint32_t n) {
  SaveImage* image = Live();
  return image != nullptr ? Sub(&image->voice_gauge, n) : 0;
}

void SaveGauges::AddVoice(uint32_t n) {
  if (SaveImage* image = Live()) Add(&image->voice_gauge, n, GetMaxPowerfulVoice());
}

uint32_t SaveGauges::FillVoice() {
  SaveImage* image = Live();
  if (image == nullptr) return 0;
  const uint32_t max = GetMaxPowerfulVoice();
  image->voice_gauge = static_cast<uint16_t>(max);
  return max;
}

uint32_t SaveGauges::GetMaxPowerfulVoice() {
  const SaveImage* image = Live();
  return image != nullptr ? Max(image->voice_gauge_base_max, kVoiceSkills, false) : 0;
}

uint32_t SaveGauges::GetMaxPowerfulVoiceHalfLv1() {
  const SaveImage* image = Live();
  return image != nullptr ? Max(image->voice_gauge_base_max, kVoiceSkills, true) : 0;
}

int32_t SaveGauges::GetPowerfulVoiceLevel() { return Level(kVoiceSkills); }

void SaveGauges::AddVoiceBaseMax(int32_t n) {
  if (SaveImage* image = Live()) image->voice_gauge_base_max = static_cast<uint16_t>(image->voice_gauge_base_max + n);
}

uint16_t SaveGauges::GetConcentration() {
  const SaveImage* image = Live();
  return image != nullptr ? image->concentration : 0;
}

void SaveGauges::SetConcentration(int32_t value) {
  if (SaveImage* image = Live()) image->concentration = static_cast<uint16_t>(value);
}

void SaveGauges::UseConcentration() {
  if (SaveImage* image = Live()) Sub(&image->concentration, kConcentrationUse);
}

uint16_t SaveGauges::SubConcentration(uint32_t n) {
  SaveImage* image = Live();
  return image != nullptr ? Sub(&image->concentration, n) : 0;
}

void SaveGauges::DrainConcentration(float x) {
  if (SaveImage* image = Live()) Sub(&image->concentration, Scaled(x, 50.0f));
}

void SaveGauges::AddConcentrationScaled(float x) {
  if (SaveImage* image = Live()) Add(&image->concentration, Scaled(x, 20.0f), GetMaxConcentration());
}

uint32_t SaveGauges::FillConcentration() {
  SaveImage* image = Live();
  if (image == nullptr) return 0;
  const uint32_t max = GetMaxConcentration();
  image->concentration = static_cast<uint16_t>(max);
  return max;
}

int32_t SaveGauges::HasConcentrationOver2000() {
  const SaveImage* image = Live();
  return image != nullptr && image->concentration > kConcentrationUse ? 1 : 0;
}

uint32_t SaveGauges::GetMaxConcentration() {
  const SaveImage* image = Live();
  return image != nullptr ? Max(image->concentration_base_max, kConcentrationSkills, false) : 0;
}

int32_t SaveGauges::GetConcentrationLevel() { return Level(kConcentrationSkills); }

void SaveGauges::AddConcentrationBaseMax(int32_t n) {
  if (SaveImage* image = Live()) {
    image->concentration_base_max = static_cast<uint16_t>(image->concentration_base_max + n);
  }
}
