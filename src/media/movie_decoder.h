#pragma once
// Where a movie decoder plugs into the movie task: the task opens the file
// through it, starts it when the game starts the movie and steps it once per
// window frame until it reports the end. A real decoder (the platform's
// movie backend) draws the frames and feeds the movie sound; the task needs
// nothing else of it.
#include <cstdint>

class KtMovieDecoder {
 public:
  virtual ~KtMovieDecoder() = default;
  // Opens the file at `path` (the full path); false when it cannot be played.
  virtual bool Open(const char* path) = 0;
  virtual void Start() = 0;
  // One window frame of playback; false once the movie has ended.
  virtual bool Step() = 0;
  virtual void Stop() = 0;
};
