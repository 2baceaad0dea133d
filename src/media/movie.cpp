#include "media/movie.h"

#include <cstdio>
#include <utility>

#include "kernel/log.h"
#include "media/movie_server.h"
#include "media/movie_textures.h"

KtMovie::KtMovie() {
  if (KtMovieServer* server = KtMovieServer::GetInstance()) server->_Append(this);
}

KtMovie::KtMovie(const char* path, const KtMovieOptions& options) : KtMovie() {
  std::snprintf(path_, sizeof(path_), "%s", path != nullptr ? path : "");
  options_ = options;
}

KtMovie::~KtMovie() {
  if (KtMovieServer* server = list_link.owner) server->_Remove(this);
}

void KtMovie::SetSource(std::unique_ptr<platform::MovieSource> source) {
  source_ = std::move(source);
  if (source_ == nullptr) _End("cannot be opened");
}

int32_t KtMovie::TicksPerFrame(float fps) {
  if (fps > 30.0f) return 1;
  if (fps > 20.0f) return 2;
  return 3;
}

bool KtMovie::IsShowing() const {
  if (current_ < 0) return false;
  return state_ == kPlaying || state_ == kPaused || (state_ == kEnded && options_.keep_last_frame != 0);
}

void KtMovie::_End(const char* why) {
  if (state_ != kEnded && why != nullptr) KtLog(KtLogLevel::kWarning, "movie %s: %s; it ends", path_, why);
  state_ = kEnded;
}

void KtMovie::_Open() {
  if (source_ == nullptr) {
    _End("has no decoder");
    return;
  }
  const platform::MovieReadStatus status = source_->ReadFrame(&first_);
  if (status != platform::MovieReadStatus::kFrame) {
    _End(status == platform::MovieReadStatus::kEnd ? "has no frame" : "cannot be read");
    return;
  }
  const platform::MovieStreamInfo& info = source_->info();
  width_ = first_.width;
  height_ = first_.height;
  visible_width_ = info.visible_width > 0 && info.visible_width <= width_ ? info.visible_width : width_;
  visible_height_ = info.visible_height > 0 && info.visible_height <= height_ ? info.visible_height : height_;
  // A file without a usable rate plays at 30 frames a second.
  fps_ = info.rate_numerator > 0 && info.rate_denominator > 0
             ? static_cast<float>(info.rate_numerator) / static_cast<float>(info.rate_denominator)
             : kDefaultFramesPerSecond;
  first_pending_ = true;
  state_ = kReady;
  KtLog(KtLogLevel::kInfo, "movie %s: %d x %d (%d x %d shown), %.3f frames a second", path_, width_, height_,
        visible_width_, visible_height_, static_cast<double>(fps_));
}

void KtMovie::_Take(platform::MovieFrameBuffer& frame) {
  std::swap(ring_[next_], frame);
  current_ = next_;
  next_ = (next_ + 1) % kRingSize;
  ++frames_taken_;
}

void KtMovie::Update(int32_t ticks) {
  if (state_ == kOpening) _Open();
  if (state_ == kReady && start_requested_ != 0) state_ = kPlaying;
  if (state_ != kPlaying) return;
  if (ticked_ && ticks - last_tick_ < TicksPerFrame(fps_)) return;
  if (first_pending_) {
    first_pending_ = false;
    _Take(first_);
  } else if (source_ == nullptr) {
    state_ = kEnded;
    return;
  } else {
    platform::MovieFrameBuffer& slot = ring_[next_];
    platform::MovieReadStatus status = source_->ReadFrame(&slot);
    if (status == platform::MovieReadStatus::kEnd && options_.loop != 0 && source_->Seek(0))
      status = source_->ReadFrame(&slot);
    if (status == platform::MovieReadStatus::kError) {
      _End("cannot be read");
      return;
    }
    if (status != platform::MovieReadStatus::kFrame) {
      KtLog(KtLogLevel::kInfo, "movie %s: ended after %d frames", path_, frames_taken_);
      state_ = kEnded;
      return;
    }
    current_ = next_;
    next_ = (next_ + 1) % kRingSize;
    ++frames_taken_;
  }
  last_tick_ = ticks;
  ticked_ = true;
}

void KtMovie::Start() {
  start_requested_ = 1;
  if (state_ == kReady) state_ = kPlaying;
}

void KtMovie::Pause(bool on) {
  if (on && state_ == kPlaying) state_ = kPaused;
  if (!on && state_ == kPaused) state_ = kPlaying;
}

void KtMovie::Stop() {
  if (state_ != kEnded) state_ = kStopped;
}

bool KtMovie::Seek(int32_t ms) { return source_ != nullptr && source_->Seek(static_cast<int64_t>(ms) * 1000); }
