#include "menus/extra_common_list.h"

#include "save/save_data.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"

namespace {

ExtraCommonList* g_instance = nullptr;

// What the list reads of one gallery: its table's rows and its save-image bits.
class Gallery {
 public:
  virtual DataTableRow FirstRow() const = 0;
  virtual const char16_t* Name(const DataTableRow& row) const = 0;
  virtual int32_t IsUnlocked(const char* label) const = 0;
  virtual int32_t IsNew(const char* label) const = 0;
  virtual void SetViewed(const char* label) const = 0;
  virtual void ClearNew(const char* label) const = 0;
  virtual void Unlock(const char* label) const = 0;

 protected:
  ~Gallery() = default;
};

// One gallery's table and its save-image accessors, bound at compile time.
template <typename Table, auto kIsUnlocked, auto kIsNew, auto kSetViewed, auto kClearNew, auto kUnlock>
class GalleryOf final : public Gallery {
 public:
  DataTableRow FirstRow() const override { return Table::FirstRow(); }
  const char16_t* Name(const DataTableRow& row) const override { return Table::GetName(row); }
  int32_t IsUnlocked(const char* label) const override { return kIsUnlocked(label); }
  int32_t IsNew(const char* label) const override { return kIsNew(label); }
  void SetViewed(const char* label) const override { kSetViewed(label); }
  void ClearNew(const char* label) const override { kClearNew(label); }
  void Unlock(const char* label) const override { kUnlock(label); }
};

const GalleryOf<EventGalleryTable, &SaveData::IsEventGalleryUnlocked, &SaveData::IsEventGalleryNew,
                &SaveData::SetEventGalleryViewed, &SaveData::ClearEventGalleryNew, &SaveData::UnlockEventGallery>
    kEventGallery;
const GalleryOf<MovieGalleryTable, &SaveData::IsMovieGalleryUnlocked, &SaveData::IsMovieGalleryNew,
                &SaveData::SetMovieGalleryViewed, &SaveData::ClearMovieGalleryNew, &SaveData::UnlockMovieGallery>
    kMovieGallery;
const GalleryOf<ArtworkTable, &SaveData::IsArtworkUnlocked, &SaveData::IsArtworkNew, &SaveData::SetArtworkViewed,
                &SaveData::ClearArtworkNew, &SaveData::UnlockArtwork>
    kArtwork;
const GalleryOf<SoundGalleryTable, &SaveData::IsSoundGalleryUnlocked, &SaveData::IsSoundGalleryNew,
                &SaveData::SetSoundGalleryViewed, &SaveData::ClearSoundGalleryNew, &SaveData::UnlockSoundGallery>
    kSoundGallery;
const GalleryOf<ShinmitsuEventTable, &SaveData::IsShinmitsuEventUnlocked, &SaveData::IsShinmitsuEventNew,
                &SaveData::SetShinmitsuEventViewed, &SaveData::ClearShinmitsuEventNew,
                &SaveData::UnlockShinmitsuEvent>
    kShinmitsuEvent;

const Gallery* const kAccess[ExtraCommonList::kKindCount] = {&kEventGallery, &kMovieGallery, &kArtwork,
                                                             &kSoundGallery, &kShinmitsuEvent};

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
  const Gallery& access = *kAccess[kind];
  for (DataTableRow row = access.FirstRow(); row.IsValid() && count_ < kMaxEntries; row.Next()) {
    Entry& entry = entries_[count_++];
    entry.label = row.GetString(0);
    entry.name = access.Name(row);
    entry.unlocked = entry.label != nullptr && access.IsUnlocked(entry.label) != 0;
    entry.is_new = entry.unlocked && access.IsNew(entry.label) != 0;
  }
}

void ExtraCommonList::MarkViewed(int32_t i) {
  if (i < 0 || i >= count_ || kind_ < 0 || kind_ >= kKindCount || entries_[i].label == nullptr) return;
  Entry& entry = entries_[i];
  const Gallery& access = *kAccess[kind_];
  access.SetViewed(entry.label);
  if (!entry.is_new) return;
  access.ClearNew(entry.label);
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
    const Gallery& access = *kAccess[k];
    for (DataTableRow row = access.FirstRow(); row.IsValid(); row.Next()) {
      const char* label = row.GetString(0);
      if (label == nullptr || access.IsUnlocked(label) != 0) continue;
      access.Unlock(label);
      if (kind != nullptr) *kind = k;
      return label;
    }
  }
  return nullptr;
}
