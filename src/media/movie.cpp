#include "media/movie.h"

#include "media/movie_server.h"

KtMovie::KtMovie() {
  if (KtMovieServer* server = KtMovieServer::GetInstance()) server->_Append(this);
}

KtMovie::~KtMovie() {
  if (KtMovieServer* server = list_link.owner) server->_Remove(this);
}
