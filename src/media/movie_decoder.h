#pragma once
// Where a movie decoder plugs into the movie task: the task opens the file
// through it, starts it when the game starts the movie and steps it once per
// window frame until it reports the end, and has it draw once per frame. The
// game's decoder is MoviePlayerDecoder (movie_player.h).
#include <cstdint>

struct KtPassNode;
struct KtRenderTarget;

class KtMovieDecoder {
 public:
  virtual ~KtMovieDecoder() = default;
  // Opens the file at `path` (relative to the data directory); false when it cannot be played.
  virtual bool Open(const char* path) = 0;
  virtual void Start() = 0;
  // One window frame of playback; false once the movie has ended.
  virtual bool Step() = 0;
  virtual void Stop() = 0;
  // The first frame is there and the movie can start; a decoder that reads
  // nothing ahead is ready once open.
  virtual bool IsReady() { return true; }
  virtual void Pause(bool) {}
  virtual void Draw(KtPassNode*, KtRenderTarget*) {}
};

// What the movie needs of the screen: the front 2D camera and the 2D colour
// target the task draws to (window thread), and presents at half rate from
// the movie's preparation to its release (logic thread; the calls post their
// change), and the caption lines over the picture. By default nothing is
// drawn and the rate stays.
class KtMovieScreen {
 public:
  virtual ~KtMovieScreen() = default;
  virtual KtPassNode* GetCamera() { return nullptr; }
  virtual KtRenderTarget* GetColorTarget() { return nullptr; }
  virtual void SetHalfRatePresent() {}
  virtual void RestorePresentInterval() {}
  // Draws line `line` of text table `table` as the movie's caption over the
  // picture (window thread, once a frame while it shows).
  virtual void DrawCaption(int32_t /*table*/, int32_t /*line*/) {}
};
