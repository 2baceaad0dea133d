#pragma once
// The engine's movie decoder. Every movie joins the end of the movie server's
// list when constructed (when there is a server) and leaves it when destroyed.
//
// A movie plays the frames of a platform movie source (platform/movie_source.h)
// on the window thread: Update reads the first frame (state 0 -> 1), waits for
// Start (1 -> 2), then takes a new frame each time the presented 1/60 s ticks
// have advanced by 1, 2 or 3 since the last one (above 30, above 20, else) into
// a ring of four frames, until the stream ends (5) or Stop (4). Draw
// (movie_draw.cpp) converts the current frame into its texture at draw time.
#include <cstdint>
#include <memory>

#include "kernel/owned_list.h"
#include "platform/movie_source.h"

class KtMovieServer;
struct KtEnv;
class KtMovieTextures;
struct KtPassNode;
struct KtRenderTarget;

struct KtMovieOptions {
  int32_t loop = 0;             // seek back to the start at the end
  int32_t keep_last_frame = 0;  // an ended movie keeps drawing its last frame
};

class KtMovie {
 public:
  enum State : int32_t {
    kOpening = 0,
    kReady = 1,
    kPlaying = 2,
    kPaused = 3,
    kStopped = 4,
    kEnded = 5,
  };
  static constexpr int32_t kRingSize = 4;
  static constexpr float kDefaultFramesPerSecond = 30.0f;

  // A movie with nothing to play (the list alone).
  KtMovie();
  KtMovie(const char* path, const KtMovieOptions& options);
  virtual ~KtMovie();
  KtMovie(const KtMovie&) = delete;
  KtMovie& operator=(const KtMovie&) = delete;

  KtMovieServer* server() const { return list_link.owner; }
  KtMovie* previous() const { return list_link.previous; }
  KtMovie* next() const { return list_link.next; }

  // The decoder of the file; null (a file that could not be opened) ends the movie.
  void SetSource(std::unique_ptr<platform::MovieSource> source);
  // Lets the decoder go before what it reads from does; the state stays.
  void CloseSource() { source_.reset(); }

  // One window frame; `ticks` is the count of 1/60 s frames presented so far.
  void Update(int32_t ticks);
  void Start();
  void Pause(bool on);
  void Stop();
  // Back to `ms` into the movie.
  bool Seek(int32_t ms);
  // Draws the current frame over the whole target (movie_draw.cpp), on the
  // game server's main environment or on `env`; a null target keeps the env's.
  void Draw(KtPassNode* camera, float sort_key, KtRenderTarget* target);
  void DrawOn(KtEnv* env, KtPassNode* camera, float sort_key, KtRenderTarget* target);

  int32_t state() const { return state_; }
  int32_t current_index() const { return current_; }
  int32_t next_index() const { return next_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t visible_width() const { return visible_width_; }
  int32_t visible_height() const { return visible_height_; }
  float frames_per_second() const { return fps_; }
  // The right and bottom texture coordinates of the visible picture.
  float u() const { return width_ > 0 ? static_cast<float>(visible_width_) / static_cast<float>(width_) : 1.0f; }
  float v() const { return height_ > 0 ? static_cast<float>(visible_height_) / static_cast<float>(height_) : 1.0f; }
  const char* path() const { return path_; }
  // The frame to show; null before the first one.
  const platform::MovieFrameBuffer* current_frame() const { return current_ >= 0 ? &ring_[current_] : nullptr; }
  // Whether Draw shows anything now.
  bool IsShowing() const;
  // New frames taken since the start (tests and tools).
  int32_t frames_taken() const { return frames_taken_; }

  // Ticks between new frames for a rate: 1 above 30 fps, 2 above 20, else 3.
  static int32_t TicksPerFrame(float fps);

  // Written by the server's list only.
  KtOwnedLink<KtMovie, KtMovieServer> list_link;

 private:
  void _Open();
  void _End(const char* why);
  void _Take(platform::MovieFrameBuffer& frame);

  std::unique_ptr<platform::MovieSource> source_;
  platform::MovieFrameBuffer first_;  // held back for the first shown frame
  bool first_pending_ = false;
  platform::MovieFrameBuffer ring_[kRingSize];
  std::unique_ptr<KtMovieTextures> textures_;
  char path_[256] = {};
  KtMovieOptions options_;
  int32_t start_requested_ = 0;
  int32_t state_ = kOpening;
  int32_t current_ = -1;
  int32_t next_ = 0;
  int32_t last_tick_ = 0;
  bool ticked_ = false;
  int32_t width_ = 0, height_ = 0;
  float fps_ = kDefaultFramesPerSecond;
  int32_t visible_width_ = 0, visible_height_ = 0;
  int32_t frames_taken_ = 0;
};
