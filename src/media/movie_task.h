#pragma once
// The movie's task on the window thread (see game_movie.h): in its phase-1
// hook it opens the file once, then follows the start and stop requests and
// steps the decoder while playing, reporting ready and ended through the
// movie's control block. Destroying it tells the logic thread the movie
// system is idle.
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

  const char* path() const { return path_; }

 private:
  void _Init(const char* root, const char* path);
  void _Open();

  MovieControl* control_;
  std::unique_ptr<KtMovieDecoder> decoder_;
  char path_[kPathSize] = {};
  bool opened_ = false;
  bool playing_ = false;
};
