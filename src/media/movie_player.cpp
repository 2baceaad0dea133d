#include "media/movie_player.h"

#include <string>

#include "kernel/game_server.h"
#include "kernel/log.h"

MoviePlayer::MoviePlayer(const char* name, const KtMovieOptions& options)
    : KtMovie(name, options), stream_(std::make_unique<CCriByteStream>(name)) {
  if (!stream_->IsOpen()) {
    SetSource(nullptr);
    return;
  }
  std::string error;
  std::unique_ptr<platform::MovieSource> source = platform::OpenMovieSource(stream_.get(), &error);
  if (source == nullptr) KtLog(KtLogLevel::kWarning, "movie %s: %s", name, error.c_str());
  SetSource(std::move(source));
}

// The decoder reads through the stream: it goes first.
MoviePlayer::~MoviePlayer() { CloseSource(); }

bool MoviePlayerDecoder::Open(const char* path) {
  KtMovieOptions options;
  options.keep_last_frame = 1;
  player_ = std::make_unique<MoviePlayer>(path, options);
  return player_->state() != KtMovie::kEnded;
}

void MoviePlayerDecoder::Start() {
  if (player_ != nullptr) player_->Start();
}

bool MoviePlayerDecoder::Step() {
  if (player_ == nullptr) return false;
  player_->Update(KtGetSummedPresentIntervals());
  return player_->state() != KtMovie::kEnded && player_->state() != KtMovie::kStopped;
}

void MoviePlayerDecoder::Stop() {
  if (player_ != nullptr) player_->Stop();
}

bool MoviePlayerDecoder::IsReady() { return player_ != nullptr && player_->state() >= KtMovie::kReady; }

void MoviePlayerDecoder::Pause(bool on) {
  if (player_ != nullptr) player_->Pause(on);
}

void MoviePlayerDecoder::Draw(KtPassNode* camera, KtRenderTarget* target) {
  if (player_ != nullptr) player_->Draw(camera, 1.0f, target);
}

KtMovieDecoder* CreateMoviePlayerDecoder() { return new MoviePlayerDecoder(); }
