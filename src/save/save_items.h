#pragma once
// Items of the save image (ItemTable labels): counts (at most 999), the
// recently-obtained list (most recent last), the never-obtained, new-mark and
// prize-exchange bits, and the all-items achievement. SaveData inherits these
// accessors (SaveData::AddItem).
#include <cstdint>

struct SaveItems {
  static constexpr uint16_t kMaxCount = 999;

  // Moves the item to the end of the recent list (when there is room), adds
  // one (at most 999) and clears its never-obtained bit; the achievement
  // comes when that was the last item never obtained.
  static void AddItem(const char* label);
  // The recent-list step of AddItem, then count = n (at most 999) and the
  // never-obtained bit cleared; no achievement.
  static void SetItemCount(const char* label, int32_t n);
  // One less, not below 0; the recent list stays.
  static void RemoveItem(const char* label);
  static uint16_t GetItemCount(const char* label);
  static int32_t IsItemUnobtained(const char* label);
  static void SetItemUnobtained(const char* label, int32_t flag);
  static int32_t IsItemNew(const char* label);
  static void ClearItemNew(const char* label);
  static int32_t IsItemOfferedInExchange(const char* label);
  static void OfferItemInExchange(const char* label);
  // The label of entry i of the recent list; null for a free entry, an entry
  // without a row, or i outside 0-255.
  static const char* GetRecentItemLabel(int32_t i);
  // Rows with a nonzero count over all ItemTable rows (0 without rows).
  static float GetItemCompletionRatio();
  // Every row: count 999, obtained, offered in the exchange.
  static void ObtainAllItems();
};

// Costumes (KisekaeTable labels): owned, new-mark and prize-exchange bits.
struct SaveCostumes {
  static void SetCostumeOwned(const char* label);
  static int32_t IsCostumeOwned(const char* label);
  static int32_t IsCostumeNew(const char* label);
  static void ClearCostumeNew(const char* label);
  static void OfferCostumeInExchange(const char* label);
  static int32_t IsCostumeOfferedInExchange(const char* label);
  // Every row owned and offered.
  static void OwnAllCostumes();
};
