#pragma once
// The five galleries of the save image (EventGallery, MovieGallery, Artwork,
// SoundGallery, ShinmitsuEvent tables; labels): unlocked, viewed and new-mark
// bits. An entry is new while it is unlocked and its new mark is set;
// setting an entry viewed checks for the all-galleries achievement. SaveData
// inherits these accessors (SaveData::UnlockEventGallery).
#include <cstdint>

struct SaveGalleries {
  static void UnlockEventGallery(const char* label);
  static void SetEventGalleryViewed(const char* label);
  static int32_t IsEventGalleryUnlocked(const char* label);
  static int32_t IsEventGalleryViewed(const char* label);
  static int32_t IsEventGalleryNew(const char* label);
  static void ClearEventGalleryNew(const char* label);

  static void UnlockMovieGallery(const char* label);
  static void SetMovieGalleryViewed(const char* label);
  static int32_t IsMovieGalleryUnlocked(const char* label);
  static int32_t IsMovieGalleryViewed(const char* label);
  static int32_t IsMovieGalleryNew(const char* label);
  static void ClearMovieGalleryNew(const char* label);

  static void UnlockArtwork(const char* label);
  static void SetArtworkViewed(const char* label);
  static int32_t IsArtworkUnlocked(const char* label);
  static int32_t IsArtworkViewed(const char* label);
  static int32_t IsArtworkNew(const char* label);
  static void ClearArtworkNew(const char* label);

  static void UnlockSoundGallery(const char* label);
  static void SetSoundGalleryViewed(const char* label);
  static int32_t IsSoundGalleryUnlocked(const char* label);
  static int32_t IsSoundGalleryViewed(const char* label);
  static int32_t IsSoundGalleryNew(const char* label);
  static void ClearSoundGalleryNew(const char* label);

  static void UnlockShinmitsuEvent(const char* label);
  static void SetShinmitsuEventViewed(const char* label);
  static int32_t IsShinmitsuEventUnlocked(const char* label);
  static int32_t IsShinmitsuEventViewed(const char* label);
  static int32_t IsShinmitsuEventNew(const char* label);
  static void ClearShinmitsuEventNew(const char* label);

  // Every row of the five tables viewed: the all-galleries achievement.
  static void CheckAllGalleriesViewed();
  static void UnlockAllGalleries();
  // Every row viewed, each followed by the check.
  static void ViewAllGalleries();
};
