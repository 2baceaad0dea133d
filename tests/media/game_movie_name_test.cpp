// The movie's file, soundtrack cue and captions from its path and the language.
#include <gtest/gtest.h>

#include <string>

#include "media/game_movie.h"

namespace {

TEST(GameMovieNameTest, TheIdPicksTheLanguagesFileAndTheSoundtrack) {
  const struct {
    const char* path;
    MovieLanguage language;
    const char* file;
    const char* cue;
    int32_t number;
  } cases[] = {
      {"movie/movie_90.mp4", {}, "movie/movie_90.mp4", "movie_90", 90},  // not listed: the path itself
      {"movie/movie_05.mp4", {0, 3, 0}, "movie/movie_05_FR.mp4", "movie_05", 5},
      {"movie/movie_01.mp4", {1, 2, 0}, "movie/movie_01_RJP.mp4", "movie_01", 1},
      {"movie/movie_01.mp4", {5, 6, 0}, "movie/movie_01_KR.mp4", "movie_01", 1},
      {"movie/movie_04.mp4", {}, "movie/movie_04.mp4", "movie_04", 4},
      {"movie/movie_03.mp4", {0, 2, 1}, "movie/movie_03_US.mp4", "movie_03_US", 3},
      {"movie/movie_03.mp4", {0, 2, 0}, "movie/movie_03_US.mp4", "movie_03", 3},
      {"movie/movie_10.mp4", {0, 1, 0}, "movie/movie_10_JP.mp4", "movie_05", 10},
      {"movie/movie_24.mp4", {}, "movie/movie_24.mp4", "movie_21", 24},
      {"movie/movie_37.mp4", {0, 9, 0}, "movie/movie_37_OTHER.mp4", "movie_34", 37},  // a language out of range
      // No soundtrack: the boot logo, a name too short for an id, a number that is not two digits.
      {"boot/movie_logo.mp4", {}, "boot/movie_logo.mp4", "", -1},
      {"movie/ab.mp4", {}, "movie/ab.mp4", "", -1},
      {"movie/ending.mp4", {}, "movie/ending.mp4", "", -1},
      {"movie/movie_x1.mp4", {}, "movie/movie_x1.mp4", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const MovieFileName name = GetMovieFileName(c.path, c.language);
    EXPECT_STREQ(name.path, c.file);
    EXPECT_STREQ(name.cue, c.cue);
    EXPECT_EQ(name.number, c.number);
  }
}

TEST(GameMovieNameTest, CaptionsShowInTheirClockRanges) {
  const struct {
    int32_t movie, clock;
    int32_t line, table;
  } cases[] = {{3, 839, -1, 0},  {3, 840, 0, 48},  {3, 955, 0, 48},  {3, 958, -1, 0}, {3, 960, 1, 48},
               {3, 1290, 2, 48}, {3, 1291, -1, 0}, {33, 360, 0, 49}, {33, 481, -1, 0}, {90, 900, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.movie << " at " << c.clock);
    int32_t table = 0;
    EXPECT_EQ(GetMovieCaptionLine(c.movie, c.clock, &table), c.line);
    EXPECT_EQ(table, c.table);
  }
}

}  // namespace
