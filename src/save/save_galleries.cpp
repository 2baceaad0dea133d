#include "save/save_galleries.h"

#include "save/save_access.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"

using save_access::Live;

namespace {

struct GalleryBits {
  uint32_t* unlocked;
  uint32_t* viewed;
  uint32_t* fresh;  // the new marks
  uint32_t count;
};

template <typename Table>
GalleryBits BitsOf(SaveImage* image);
template <>
GalleryBits BitsOf<EventGalleryTable>(SaveImage* i) {
  return {i->event_gallery_unlocked, i->event_gallery_viewed, i->event_gallery_new,
          save_access::BitsOf(i->event_gallery_unlocked)};
}
template <>
GalleryBits BitsOf<MovieGalleryTable>(SaveImage* i) {
  return {i->movie_gallery_unlocked, i->movie_gallery_viewed, i->movie_gallery_new,
          save_access::BitsOf(i->movie_gallery_unlocked)};
}
template <>
GalleryBits BitsOf<ArtworkTable>(SaveImage* i) {
  return {i->artwork_gallery_unlocked, i->artwork_gallery_viewed, i->artwork_gallery_new,
          save_access::BitsOf(i->artwork_gallery_unlocked)};
}
template <>
GalleryBits BitsOf<SoundGalleryTable>(SaveImage* i) {
  return {i->sound_gallery_unlocked, i->sound_gallery_viewed, i->sound_gallery_new,
          save_access::BitsOf(i->sound_gallery_unlocked)};
}
template <>
GalleryBits BitsOf<ShinmitsuEventTable>(SaveImage* i) {
  return {i->shinmitsu_event_unlocked, i->shinmitsu_event_viewed, i->shinmitsu_event_new,
          save_access::BitsOf(i->shinmitsu_event_unlocked)};
}

// The entry's bit number and bit sets; false when the image or a usable row is missing.
template <typename Table>
bool Entry(const char* label, GalleryBits* bits, uint32_t* n) {
  SaveImage* image = Live();
  if (image == nullptr) return false;
  *bits = BitsOf<Table>(image);
  const int32_t save_no = save_access::SaveNoOf<Table>(label, bits->count);
  *n = static_cast<uint32_t>(save_no);
  return save_no >= 0;
}

template <typename Table>
void Unlock(const char* label) {
  GalleryBits bits;
  uint32_t n;
  if (Entry<Table>(label, &bits, &n)) save_access::SetBit(bits.unlocked, n);
}

template <typename Table>
void SetViewed(const char* label) {
  GalleryBits bits;
  uint32_t n;
  if (!Entry<Table>(label, &bits, &n)) return;
  save_access::SetBit(bits.viewed, n);
  SaveGalleries::CheckAllGalleriesViewed();
}

template <typename Table>
int32_t IsUnlocked(const char* label) {
  GalleryBits bits;
  uint32_t n;
  return Entry<Table>(label, &bits, &n) && save_access::TestBit(bits.unlocked, n) ? 1 : 0;
}

template <typename Table>
int32_t IsViewed(const char* label) {
  GalleryBits bits;
  uint32_t n;
  return Entry<Table>(label, &bits, &n) && save_access::TestBit(bits.viewed, n) ? 1 : 0;
}

template <typename Table>
int32_t IsNew(const char* label) {
  GalleryBits bits;
  uint32_t n;
  if (!Entry<Table>(label, &bits, &n)) return 0;
  return save_access::TestBit(bits.unlocked, n) && save_access::TestBit(bits.fresh, n) ? 1 : 0;
}

template <typename Table>
void ClearNew(const char* label) {
  GalleryBits bits;
  uint32_t n;
  if (Entry<Table>(label, &bits, &n)) save_access::ClearBit(bits.fresh, n);
}

// True when every row of the table (that fits its bit set) is viewed.
template <typename Table>
bool AllViewed(SaveImage* image) {
  const GalleryBits bits = BitsOf<Table>(image);
  for (DataTableRow row = Table::FirstRow(); row.IsValid(); row.Next()) {
    const uint32_t n = Table::GetSaveNo(row);
    if (n < bits.count && !save_access::TestBit(bits.viewed, n)) return false;
  }
  return true;
}

template <typename Table>
void UnlockAll(SaveImage* image) {
  const GalleryBits bits = BitsOf<Table>(image);
  save_access::ForEachSaveNo<Table>(bits.count, [&](uint32_t n) { save_access::SetBit(bits.unlocked, n); });
}

template <typename Table>
void ViewAll(SaveImage* image) {
  const GalleryBits bits = BitsOf<Table>(image);
  save_access::ForEachSaveNo<Table>(bits.count, [&](uint32_t n) {
    save_access::SetBit(bits.viewed, n);
    SaveGalleries::CheckAllGalleriesViewed();
  });
}

}  // namespace

#define Q7_GALLERY_ACCESSORS(Table, Unlock_, SetViewed_, IsUnlocked_, IsViewed_, IsNew_, ClearNew_) \
  void SaveGalleries::Unlock_(const char* label) { Unlock<Table>(label); }                          \
  void SaveGalleries::SetViewed_(const char* label) { SetViewed<Table>(label); }                    \
  int32_t SaveGalleries::IsUnlocked_(const char* label) { return IsUnlocked<Table>(label); }        \
  int32_t SaveGalleries::IsViewed_(const char* label) { return IsViewed<Table>(label); }            \
  int32_t SaveGalleries::IsNew_(const char* label) { return IsNew<Table>(label); }                  \
  void SaveGalleries::ClearNew_(const char* label) { ClearNew<Table>(label); }

Q7_GALLERY_ACCESSORS(EventGalleryTable, UnlockEventGallery, SetEventGalleryViewed, IsEventGalleryUnlocked,
                     IsEventGalleryViewed, IsEventGalleryNew, ClearEventGalleryNew)
Q7_GALLERY_ACCESSORS(MovieGalleryTable, UnlockMovieGallery, SetMovieGalleryViewed, IsMovieGalleryUnlocked,
                     IsMovieGalleryViewed, IsMovieGalleryNew, ClearMovieGalleryNew)
Q7_GALLERY_ACCESSORS(ArtworkTable, UnlockArtwork, SetArtworkViewed, IsArtworkUnlocked, IsArtworkViewed, IsArtworkNew,
                     ClearArtworkNew)
Q7_GALLERY_ACCESSORS(SoundGalleryTable, UnlockSoundGallery, SetSoundGalleryViewed, IsSoundGalleryUnlocked,
                     IsSoundGalleryViewed, IsSoundGalleryNew, ClearSoundGalleryNew)
Q7_GALLERY_ACCESSORS(ShinmitsuEventTable, UnlockShinmitsuEvent, SetShinmitsuEventViewed, IsShinmitsuEventUnlocked,
                     IsShinmitsuEventViewed, IsShinmitsuEventNew, ClearShinmitsuEventNew)
#undef Q7_GALLERY_ACCESSORS

void SaveGalleries::CheckAllGalleriesViewed() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  if (AllViewed<EventGalleryTable>(image) && AllViewed<SoundGalleryTable>(image) &&
      AllViewed<MovieGalleryTable>(image) && AllViewed<ArtworkTable>(image) && AllViewed<ShinmitsuEventTable>(image)) {
    save_access::RequestTrophy(save_trophy::kAllGalleries);
  }
}

void SaveGalleries::UnlockAllGalleries() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  UnlockAll<EventGalleryTable>(image);
  UnlockAll<MovieGalleryTable>(image);
  UnlockAll<ArtworkTable>(image);
  UnlockAll<SoundGalleryTable>(image);
  UnlockAll<ShinmitsuEventTable>(image);
}

void SaveGalleries::ViewAllGalleries() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  ViewAll<EventGalleryTable>(image);
  ViewAll<MovieGalleryTable>(image);
  ViewAll<ArtworkTable>(image);
  ViewAll<SoundGalleryTable>(image);
  ViewAll<ShinmitsuEventTable>(image);
}
