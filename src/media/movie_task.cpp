#include "media/movie_task.h"

#include <cstdio>
#include <utility>

#include "kernel/log.h"
#include "platform/file.h"

MovieTask::MovieTask(KtTask* parent, MovieControl* control, const char* root, const char* path,
                     std::unique_ptr<KtMovieDecoder> decoder)
    : KtTask(parent, "MovieTask"), control_(control), decoder_(std::move(decoder)) {
  _Init(root, path);
}

MovieTask::MovieTask(KtTaskServer* server, MovieControl* control, const char* root, const char* path,
                     std::unique_ptr<KtMovieDecoder> decoder)
    : KtTask(server, "MovieTask"), control_(control), decoder_(std::move(decoder)) {
  _Init(root, path);
}

MovieTask::~MovieTask() {
  if (decoder_ != nullptr && playing_) decoder_->Stop();
  control_->alive.store(0);
}

void MovieTask::_Init(const char* root, const char* path) {
  const int n = std::snprintf(path_, sizeof(path_), "%s%s%s", root, root[0] != '\0' ? "/" : "", path);
  if (n < 0 || n >= kPathSize) path_[0] = '\0';
}

void MovieTask::_Open() {
  opened_ = true;
  const bool found = path_[0] != '\0' && platform::GetFileSize(path_) >= 0;
  if (!found) {
    KtLog(KtLogLevel::kWarning, "movie %s: no such file", path_);
    control_->ended.store(1);
  } else if (decoder_ != nullptr && !decoder_->Open(path_)) {
    KtLog(KtLogLevel::kWarning, "movie %s: cannot be played", path_);
    control_->ended.store(1);
  }
  control_->ready.store(1);
}

void MovieTask::PrePhase1() {
  if (!opened_) _Open();
  if (control_->ended.load() != 0) return;
  if (control_->stop.load() != 0) {
    if (decoder_ != nullptr && playing_) decoder_->Stop();
    playing_ = false;
    control_->ended.store(1);
    return;
  }
  if (!playing_ && control_->start.load() != 0) {
    playing_ = true;
    if (decoder_ != nullptr) decoder_->Start();
  }
  if (!playing_) return;
  // Without a decoder there is no picture to show: the movie ends once started.
  if (decoder_ == nullptr || !decoder_->Step()) {
    playing_ = false;
    control_->ended.store(1);
  }
}
