#pragma once
// Base of every movie: it joins the end of the movie server's list when
// constructed (when there is a server) and leaves it when destroyed.
#include <cstdint>

class KtMovieServer;

class KtMovie {
 public:
  KtMovie();
  virtual ~KtMovie();
  KtMovie(const KtMovie&) = delete;
  KtMovie& operator=(const KtMovie&) = delete;

  KtMovieServer* server() const { return server_; }
  KtMovie* previous() const { return previous_; }
  KtMovie* next() const { return next_; }

 private:
  friend class KtMovieServer;

  KtMovieServer* server_ = nullptr;
  KtMovie* previous_ = nullptr;
  KtMovie* next_ = nullptr;
};
