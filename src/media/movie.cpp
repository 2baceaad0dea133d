#include "media/movie.h"

#include "media/movie_server.h"

KtMovie::KtMovie() {
  if (KtMovieServer* server = KtMovieServer::GetInstance()) server->_Append(this);
}

KtMovie::~KtMovie() {
  if (server_ != nullptr) server_->_Remove(this);
}
