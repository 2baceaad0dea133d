// The movie's file name, soundtrack cue and captions, from its id and the
// game's language settings.
#include <cstdio>
#include <cstring>

#include "media/game_movie.h"

namespace {

// Movies with a file per language or region.
constexpr int32_t kLanguageMovies[] = {0,  1,  2,  3,  5,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 19, 34, 35, 36, 37, 38, 42, 46, 56, 61};
constexpr const char* kRegionCodes[] = {"OTHER", "RJP", "RUS", "REU", "RAS", "RWN"};
constexpr const char* kLanguageCodes[] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};

struct SharedCue {
  int32_t first, last, cue;
};
constexpr SharedCue kSharedCues[] = {{9, 10, 5}, {22, 25, 21}, {35, 38, 34}};

struct Caption {
  int32_t movie, from, to, table, line;
};
constexpr Caption kCaptions[] = {
    {3, 840, 955, 48, 0}, {3, 960, 1135, 48, 1}, {3, 1170, 1290, 48, 2}, {33, 360, 480, 49, 0}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* Code(const char* const* codes, int32_t count, int32_t index) {
  return index >= 0 && index < count ? codes[index] : codes[0];
}

}  // namespace

MovieFileName GetMovieFileName(const char* path, const MovieLanguage& language) {
  MovieFileName out;
  if (path == nullptr) return out;
  std::snprintf(out.path, sizeof(out.path), "%s", path);
  if (std::strstr(path, "movie_logo") != nullptr) return out;
  // A name too short to hold an id, or whose number is not two digits, is played as it is.
  if (std::strlen(path) < 14 || !IsDigit(path[12]) || !IsDigit(path[13])) return out;
  char id[9];
  std::memcpy(id, path + 6, 8);
  id[8] = '\0';
  const int32_t number = (path[12] - '0') * 10 + (path[13] - '0');
  out.number = number;
  for (const int32_t listed : kLanguageMovies) {
    if (listed != number) continue;
    const bool region = number == 1 && language.region != 5;
    const char* suffix = region ? Code(kRegionCodes, 6, language.region) : Code(kLanguageCodes, 7, language.text);
    std::snprintf(out.path, sizeof(out.path), "%s%s_%s%s", "movie/", id, suffix, ".mp4");
    break;
  }
  if ((number == 3 || number == 33) && language.voice == 1) {
    std::snprintf(out.cue, sizeof(out.cue), "%s_US", id);
  } else {
    std::snprintf(out.cue, sizeof(out.cue), "%s", id);
  }
  for (const SharedCue& shared : kSharedCues)
    if (number >= shared.first && number <= shared.last) std::snprintf(out.cue, sizeof(out.cue), "movie_%02d", shared.cue);
  return out;
}

int32_t GetMovieCaptionLine(int32_t number, int32_t clock, int32_t* table) {
  for (const Caption& caption : kCaptions) {
    if (caption.movie != number || clock < caption.from || clock > caption.to) continue;
    if (table != nullptr) *table = caption.table;
    return caption.line;
  }
  return -1;
}
