#pragma once
// Base of every movie: it joins the end of the movie server's list when
// constructed (when there is a server) and leaves it when destroyed.
#include <cstdint>

#include "kernel/owned_list.h"

class KtMovieServer;

class KtMovie {
 public:
  KtMovie();
  virtual ~KtMovie();
  KtMovie(const KtMovie&) = delete;
  KtMovie& operator=(const KtMovie&) = delete;

  KtMovieServer* server() const { return list_link.owner; }
  KtMovie* previous() const { return list_link.previous; }
  KtMovie* next() const { return list_link.next; }

  // Written by the server's list only.
  KtOwnedLink<KtMovie, KtMovieServer> list_link;
};
