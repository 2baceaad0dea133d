#include "save/save_items.h"

#include "save/save_access.h"
#include "tables/character_tables.h"

using save_access::Live;
using save_access::SaveNoOf;

namespace {

constexpr uint16_t kListEnd = 0xFFFF;
constexpr uint32_t kItemCount = 256;     // counts, bits and the recent list
constexpr uint32_t kCostumeCount = 128;  // the costume bit sets

// The item's save number with the live image; -1 when either is missing.
int32_t ItemNo(const char* label, SaveImage** image) {
  *image = Live();
  return *image != nullptr ? SaveNoOf<ItemTable>(label, kItemCount) : -1;
}

void MoveToRecentEnd(SaveImage* image, uint16_t item) {
  uint16_t* list = image->recent_items;
  uint32_t write = 0;
  for (uint32_t read = 0; read < kItemCount && list[read] != kListEnd; ++read) {
    if (list[read] != item) list[write++] = list[read];
  }
  if (write < kItemCount) list[write] = item;
}

uint16_t CapCount(uint16_t count) { return count >= SaveItems::kMaxCount ? SaveItems::kMaxCount : count; }

bool AnyItemUnobtained(const SaveImage* image) {
  bool any = false;
  save_access::ForEachSaveNo<ItemTable>(
      kItemCount, [&](uint32_t n) { any = any || save_access::TestBit(image->item_never_obtained, n); });
  return any;
}

int32_t TestItemBit(const char* label, uint32_t* (*bits)(SaveImage*)) {
  SaveImage* image = nullptr;
  const int32_t n = ItemNo(label, &image);
  return n >= 0 && save_access::TestBit(bits(image), static_cast<uint32_t>(n)) ? 1 : 0;
}

void PutItemBit(const char* label, uint32_t* (*bits)(SaveImage*), int32_t flag) {
  SaveImage* image = nullptr;
  const int32_t n = ItemNo(label, &image);
  if (n >= 0) save_access::PutBit(bits(image), static_cast<uint32_t>(n), flag);
}

uint32_t* NeverObtained(SaveImage* image) { return image->item_never_obtained; }
uint32_t* ItemNew(SaveImage* image) { return image->item_new; }
uint32_t* ItemOffered(SaveImage* image) { return image->prize_items; }

int32_t TestCostumeBit(const char* label, uint32_t* (*bits)(SaveImage*)) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? SaveNoOf<KisekaeTable>(label, kCostumeCount) : -1;
  return n >= 0 && save_access::TestBit(bits(image), static_cast<uint32_t>(n)) ? 1 : 0;
}

void PutCostumeBit(const char* label, uint32_t* (*bits)(SaveImage*), int32_t flag) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? SaveNoOf<KisekaeTable>(label, kCostumeCount) : -1;
  if (n >= 0) save_access::PutBit(bits(image), static_cast<uint32_t>(n), flag);
}

uint32_t* CostumeOwned(SaveImage* image) { return image->costume_owned; }
uint32_t* CostumeNew(SaveImage* image) { return image->costume_new; }
uint32_t* CostumeOffered(SaveImage* image) { return image->prize_costumes; }

}  // namespace

void SaveItems::AddItem(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = ItemNo(label, &image);
  if (n < 0) return;
  const uint32_t item = static_cast<uint32_t>(n);
  MoveToRecentEnd(image, static_cast<uint16_t>(item));
  image->item_counts[item] = CapCount(static_cast<uint16_t>(image->item_counts[item] + 1));
  if (save_access::TestBit(image->item_never_obtained, item)) {
    save_access::ClearBit(image->item_never_obtained, item);
    if (!AnyItemUnobtained(image)) save_access::RequestTrophy(save_trophy::kAllItems);
  }
}

void SaveItems::SetItemCount(const char* label, int32_t count) {
  SaveImage* image = nullptr;
  const int32_t n = ItemNo(label, &image);
  if (n < 0) return;
  const uint32_t item = static_cast<uint32_t>(n);
  MoveToRecentEnd(image, static_cast<uint16_t>(item));
  image->item_counts[item] = CapCount(static_cast<uint16_t>(count));
  save_access::ClearBit(image->item_never_obtained, item);
}

void SaveItems::RemoveItem(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = ItemNo(label, &image);
  if (n < 0) return;
  uint16_t& count = image->item_counts[n];
  count = count == 0 ? 0 : static_cast<uint16_t>(count - 1);
}

uint16_t SaveItems::GetItemCount(const char* label) {
  SaveImage* image = nullptr;
  const int32_t n = ItemNo(label, &image);
  return n >= 0 ? image->item_counts[n] : 0;
}

int32_t SaveItems::IsItemUnobtained(const char* label) { return TestItemBit(label, NeverObtained); }
void SaveItems::SetItemUnobtained(const char* label, int32_t flag) { PutItemBit(label, NeverObtained, flag); }
int32_t SaveItems::IsItemNew(const char* label) { return TestItemBit(label, ItemNew); }
void SaveItems::ClearItemNew(const char* label) { PutItemBit(label, ItemNew, 0); }
int32_t SaveItems::IsItemOfferedInExchange(const char* label) { return TestItemBit(label, ItemOffered); }
void SaveItems::OfferItemInExchange(const char* label) { PutItemBit(label, ItemOffered, 1); }

const char* SaveItems::GetRecentItemLabel(int32_t i) {
  const SaveImage* image = Live();
  if (image == nullptr || i < 0 || i >= static_cast<int32_t>(kItemCount)) return nullptr;
  const uint16_t item = image->recent_items[i];
  return item != kListEnd ? save_access::LabelOfSaveNo<ItemTable>(item) : nullptr;
}

float SaveItems::GetItemCompletionRatio() {
  const SaveImage* image = Live();
  if (image == nullptr) return 0.0f;
  uint32_t rows = 0;
  uint32_t held = 0;
  for (DataTableRow row = ItemTable::FirstRow(); row.IsValid(); row.Next()) {
    ++rows;
    const uint16_t n = ItemTable::GetSaveNo(row);
    if (n < kItemCount && image->item_counts[n] != 0) ++held;
  }
  return rows != 0 ? static_cast<float>(held) / static_cast<float>(rows) : 0.0f;
}

void SaveItems::ObtainAllItems() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  save_access::ForEachSaveNo<ItemTable>(kItemCount, [image](uint32_t n) {
    image->item_counts[n] = kMaxCount;
    save_access::ClearBit(image->item_never_obtained, n);
    save_access::SetBit(image->prize_items, n);
  });
}

void SaveCostumes::SetCostumeOwned(const char* label) { PutCostumeBit(label, CostumeOwned, 1); }
int32_t SaveCostumes::IsCostumeOwned(const char* label) { return TestCostumeBit(label, CostumeOwned); }
int32_t SaveCostumes::IsCostumeNew(const char* label) { return TestCostumeBit(label, CostumeNew); }
void SaveCostumes::ClearCostumeNew(const char* label) { PutCostumeBit(label, CostumeNew, 0); }
void SaveCostumes::OfferCostumeInExchange(const char* label) { PutCostumeBit(label, CostumeOffered, 1); }
int32_t SaveCostumes::IsCostumeOfferedInExchange(const char* label) { return TestCostumeBit(label, CostumeOffered); }

void SaveCostumes::OwnAllCostumes() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  save_access::ForEachSaveNo<KisekaeTable>(kCostumeCount, [image](uint32_t n) {
    save_access::SetBit(image->costume_owned, n);
    save_access::SetBit(image->prize_costumes, n);
  });
}
