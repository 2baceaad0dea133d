#include "media/movie_server.h"

#include "media/movie.h"

KtMovieServer::~KtMovieServer() {
  while (KtMovie* movie = movies_.first()) _Remove(movie);
}

void KtMovieServer::_Append(KtMovie* movie) { movies_.Append(this, movie); }

void KtMovieServer::_Remove(KtMovie* movie) { movies_.Remove(this, movie); }
