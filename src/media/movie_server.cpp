#include "media/movie_server.h"

#include "media/movie.h"

KtMovieServer::~KtMovieServer() {
  while (first_ != nullptr) _Remove(first_);
}

void KtMovieServer::_Append(KtMovie* movie) {
  movie->server_ = this;
  movie->previous_ = last_;
  movie->next_ = nullptr;
  if (last_ != nullptr) {
    last_->next_ = movie;
  } else {
    first_ = movie;
  }
  last_ = movie;
  ++count_;
}

void KtMovieServer::_Remove(KtMovie* movie) {
  if (movie->server_ != this) return;
  if (movie->previous_ != nullptr) {
    movie->previous_->next_ = movie->next_;
  } else {
    first_ = movie->next_;
  }
  if (movie->next_ != nullptr) {
    movie->next_->previous_ = movie->previous_;
  } else {
    last_ = movie->previous_;
  }
  movie->previous_ = movie->next_ = nullptr;
  movie->server_ = nullptr;
  --count_;
}
