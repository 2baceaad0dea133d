#include "menus/extra_common_list.h"

#include "save/save_data.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"

namespace {

ExtraCommonList* g_instance = nullptr;

// What the list reads of one gallery: its table's rows and its save-image bits.
struct GalleryAccess {
  DataTableRow (*first_row)();
  const char16_t* (*name)(const DataTableRow& row);
  int32_t (*is_unlocked)(const char* label);
  int32_t (*is_new)(const char* label);
  void (*set_viewed)(const char* label);
  void (*clear_new)(const char* label);
  void (*unlock)(const char* label);
};

template <typename Table>
const char16_t* RowName(const DataTableRow& row) {
  return Table::GetName(row);
}

const GalleryAccess kAccess[ExtraCommonList::kKindCount] = {
    {&EventGalleryTable::FirstRow, &RowName<EventGalleryTable>, &SaveData::IsEventGalleryUnlocked,
     &SaveData::IsEventGalleryNew, &SaveData::SetEventGalleryViewed, &SaveData::ClearEventGalleryNew, &SaveData::UnlockEventGallery},
    {&MovieGalleryTable::FirstRow, &RowName<MovieGalleryTable>, &SaveData::IsMovieGalleryUnlocked,
     &SaveData::IsMovieGalleryNew, &SaveData::SetMovieGalleryViewed, &SaveData::ClearMovieGalleryNew, &SaveData::UnlockMovieGallery},
    {&ArtworkTable::FirstRow, &RowName<ArtworkTable>, &SaveData::IsArtworkUnlocked, &SaveData::IsArtworkNew,
     &SaveData::SetArtworkViewed, &SaveData::ClearArtworkNew, &SaveData::UnlockArtwork},
    {&SoundGalleryTable::FirstRow, &RowName<SoundGalleryTable>, &SaveData::IsSoundGalleryUnlocked,
     &SaveData::IsSoundGalleryNew, &SaveData::SetSoundGalleryViewed, &SaveData::ClearSoundGalleryNew, &SaveData::UnlockSoundGallery},
    {&ShinmitsuEventTable::FirstRow, &RowName<ShinmitsuEventTable>, &SaveData::IsShinmitsuEventUnlocked,
     &SaveData::IsShinmitsuEventNew, &SaveData::SetShinmitsuEventViewed, &SaveData::ClearShinmitsuEventNew, &SaveData::UnlockShinmitsuEvent},
};

}  // namespace

ExtraCommonList* ExtraCommonList::Create() {
  if (g_instance == nullptr) g_instance = new ExtraCommonList;
  return g_instance;
}
ExtraCommonList* ExtraCommonList::GetInstance() { return g_instance; }
void ExtraCommonList::Delete() {
  delete g_instance;
  g_instance = nullptr;
}

void ExtraCommonList::Open(int32_t kind, int32_t start) {
  kind_ = kind;
  count_ = 0;
  changed_ = 0;
  start_ = start;
  if (kind < 0 || kind >= kKindCount) return;
  const GalleryAccess& access = kAccess[kind];
  for (DataTableRow row = access.first_row(); row.IsValid() && count_ < kMaxEntries; row.Next()) {
    Entry& entry = entries_[count_++];
    entry.label = row.GetString(0);
    entry.name = access.name(row);
    entry.unlocked = entry.label != nullptr && access.is_unlocked(entry.label) != 0;
    entry.is_new = entry.unlocked && access.is_new(entry.label) != 0;
  }
}

void ExtraCommonList::MarkViewed(int32_t i) {
  if (i < 0 || i >= count_ || kind_ < 0 || kind_ >= kKindCount || entries_[i].label == nullptr) return;
  Entry& entry = entries_[i];
  const GalleryAccess& access = kAccess[kind_];
  access.set_viewed(entry.label);
  if (!entry.is_new) return;
  access.clear_new(entry.label);
  entry.is_new = false;
  changed_ = 1;
}

void ExtraCommonList::Release() {
  count_ = 0;
  kind_ = -1;
  loaded_ = false;
}

const char* ExtraCommonList::UnlockFirstLocked(int32_t* kind) {
  for (int32_t k = 0; k < kKindCount; ++k) {
    const GalleryAccess& access = kAccess[k];
    for (DataTableRow row = access.first_row(); row.IsValid(); row.Next()) {
      const char* label = row.GetString(0);
      if (label == nullptr || access.is_unlocked(label) != 0) continue;
      access.unlock(label);
      if (kind != nullptr) *kind = k;
      return label;
    }
  }
  return nullptr;
}
