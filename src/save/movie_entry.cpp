#include "save/movie_entry.h"

#include "kernel/log.h"
#include "media/game_movie.h"
#include "save/save_data.h"
#include "tables/gallery_tables.h"

bool PrepareMovieEntry(const char* label) {
  const DataTableRow row = MovieGalleryTable::FindRow(label);
  if (!row.IsValid()) {
    KtLog(KtLogLevel::kWarning, "movie: no row \"%.60s\" in MovieGallery.dat", label != nullptr ? label : "");
    return false;
  }
  SaveData::UnlockMovieGallery(label);
  const char* file = MovieGalleryTable::GetFileName(row);
  if (file == nullptr || file[0] == '\0') {
    KtLog(KtLogLevel::kWarning, "movie: row \"%.60s\" names no file", label);
    return false;
  }
  return PrepareMovie(file, kMovieDefaultVolume);
}
