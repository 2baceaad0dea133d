#pragma once
// The movie's task on the window thread (see game_movie.h): in its phase-1
// hook it opens the file once, waits for the decoder's first frame and the
// soundtrack, then follows the start and stop requests and steps the decoder
// while playing, reporting ready and ended through the movie's control
// block; its phase-3 hook draws the picture and the captions. Destroying it
// tells the logic thread the movie system is idle.
#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/task.h"
#include "media/movie_decoder.h"

// The words the logic thread and the task share.
struct MovieControl {
  std::atomic<int32_t> alive{0};  // a task is made or about to be
  std::atomic<int32_t> ready{0};  // the task has opened (or failed to find) its file
  std::atomic<int32_t> ended{0};  // the task will play no more
  std::atomic<int32_t> start{0};  // requests of the logic thread
  std::atomic<int32_t> stop{0};
  std::atomic<int32_t> sound{0};  // the movie has a soundtrack cue (written before the task is posted)
  std::atomic<int32_t> number{-1};  // the movie number (captions), -1 for none
  std::atomic<int32_t> caption{-1};  // the caption line the task draws, -1 for none
  char cue[256] = {};              // written before the task is posted
  float volume = 1.0f;
};

// The soundtrack's player as the task sees it (GameSoundManager by default).
class MovieSound {
 public:
  virtual ~MovieSound() = default;
  virtual bool IsPrepared();
  virtual void Play(const char* cue, float volume);
};

class MovieTask : public KtTask {
 public:
  static constexpr int32_t kPathSize = 1024;

  // `path` relative to `root` (the data directory); `decoder` may be null.
  MovieTask(KtTask* parent, MovieControl* control, const char* root, const char* path,
            std::unique_ptr<KtMovieDecoder> decoder);
  MovieTask(KtTaskServer* server, MovieControl* control, const char* root, const char* path,
            std::unique_ptr<KtMovieDecoder> decoder);
  ~MovieTask() override;

  void PrePhase1() override;
  void PrePhase3() override;

  const char* path() const { return path_; }
  void set_screen(KtMovieScreen* screen) { screen_ = screen; }
  void set_sound(MovieSound* sound) { sound_ = sound; }
  // Advances while the movie plays, two a window frame (captions).
  int32_t caption_clock() const { return caption_clock_; }

 private:
  void _Init(const char* root, const char* path);
  void _Open();
  void _End();

  MovieControl* control_;
  std::unique_ptr<KtMovieDecoder> decoder_;
  KtMovieScreen default_screen_;
  KtMovieScreen* screen_ = &default_screen_;
  MovieSound default_sound_;
  MovieSound* sound_ = &default_sound_;
  char path_[kPathSize] = {};
  char name_[kPathSize] = {};
  bool opened_ = false;
  bool playing_ = false;
  int32_t caption_clock_ = 0;
  int32_t shown_caption_ = -1;  // the caption line last drawn, for the log; -1 for none
};
