#include "save/save_currencies.h"

#include "save/save_access.h"
#include "save/save_progress.h"

using save_access::Live;

namespace {

constexpr uint32_t kCoinAchievement = 10000;
constexpr int32_t kGayaBreakAchievement = 500;
constexpr int32_t kObjectReactionAchievement = 1000;

int32_t CapCounter(uint32_t value) {
  return static_cast<int32_t>(value > SaveCurrencies::kMaxCounter ? SaveCurrencies::kMaxCounter : value);
}

int32_t CapCoins(uint32_t value) {
  return static_cast<int32_t>(value >= SaveCurrencies::kMaxCasinoCoins ? SaveCurrencies::kMaxCasinoCoins : value);
}

uint16_t CapMedals(uint16_t value) { return value >= SaveCurrencies::kMaxMedals ? SaveCurrencies::kMaxMedals : value; }

int32_t GetCounter(int32_t SaveImage::*field) {
  const SaveImage* image = Live();
  return image != nullptr ? image->*field : 0;
}

void IncCounter(int32_t SaveImage::*field, int32_t achievement_at, int32_t achievement) {
  SaveImage* image = Live();
  if (image == nullptr) return;
  image->*field = CapCounter(static_cast<uint32_t>(image->*field) + 1);
  if (image->*field >= achievement_at) save_access::RequestTrophy(achievement);
}

void SetCounter(int32_t SaveImage::*field, int32_t n) {
  if (SaveImage* image = Live()) image->*field = CapCounter(static_cast<uint32_t>(n));
}

}  // namespace

int32_t SaveCurrencies::GetCasinoCoins() {
  const SaveImage* image = Live();
  return image != nullptr ? image->casino_coins : 0;
}

void SaveCurrencies::AddCasinoCoins(int32_t n) {
  SaveImage* image = Live();
  if (image == nullptr) return;
  image->casino_coins = CapCoins(static_cast<uint32_t>(image->casino_coins) + static_cast<uint32_t>(n));
  if (static_cast<uint32_t>(image->casino_coins) >= kCoinAchievement) {
    save_access::RequestTrophy(save_trophy::kCoins10000);
  }
}

void SaveCurrencies::SetCasinoCoins(int32_t n) {
  if (SaveImage* image = Live()) image->casino_coins = CapCoins(static_cast<uint32_t>(n));
}

void SaveCurrencies::SpendCasinoCoins(uint32_t n) {
  SaveImage* image = Live();
  if (image == nullptr) return;
  const uint32_t coins = static_cast<uint32_t>(image->casino_coins);
  image->casino_coins = coins < n ? 0 : static_cast<int32_t>(coins - n);
}

uint16_t SaveCurrencies::GetMedals() {
  const SaveImage* image = Live();
  return image != nullptr ? image->medals : 0;
}

void SaveCurrencies::AddMedals(int32_t n) {
  if (SaveImage* image = Live()) image->medals = CapMedals(static_cast<uint16_t>(image->medals + n));
}

void SaveCurrencies::SetMedals(int32_t n) {
  if (SaveImage* image = Live()) image->medals = CapMedals(static_cast<uint16_t>(n));
}

void SaveCurrencies::SpendMedals(uint32_t n) {
  SaveImage* image = Live();
  if (image != nullptr) image->medals = image->medals < n ? 0 : static_cast<uint16_t>(image->medals - n);
}

void SaveCurrencies::MaxOutCurrencies() {
  SaveProgress::SetFriendshipPoints(SaveProgress::kMaxFriendshipPoints);
  SetMedals(kMaxMedals);
  SetCasinoCoins(static_cast<int32_t>(kMaxCasinoCoins));
}

int32_t SaveCurrencies::GetGayaBreakCount() { return GetCounter(&SaveImage::gaya_break_count); }
void SaveCurrencies::IncGayaBreakCount() {
  IncCounter(&SaveImage::gaya_break_count, kGayaBreakAchievement, save_trophy::kGayaBreak500);
}
void SaveCurrencies::SetGayaBreakCount(int32_t n) { SetCounter(&SaveImage::gaya_break_count, n); }

int32_t SaveCurrencies::GetObjectReactionCount() { return GetCounter(&SaveImage::object_reaction_count); }
void SaveCurrencies::IncObjectReactionCount() {
  IncCounter(&SaveImage::object_reaction_count, kObjectReactionAchievement, save_trophy::kObjectReaction1000);
}
void SaveCurrencies::SetObjectReactionCount(int32_t n) { SetCounter(&SaveImage::object_reaction_count, n); }
