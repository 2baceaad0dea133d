#pragma once
// The movie server only keeps the list of live movies, in creation order.
#include <cstdint>

#include "kernel/weak_singleton.h"

class KtMovie;

class KtMovieServer : public KtInterfaceWeakSingleton<KtMovieServer> {
 public:
  KtMovieServer() = default;
  // Movies still alive are unlinked; they outlive the server unharmed.
  ~KtMovieServer() override;
  KtMovieServer(const KtMovieServer&) = delete;
  KtMovieServer& operator=(const KtMovieServer&) = delete;

  KtMovie* first() const { return first_; }
  KtMovie* last() const { return last_; }
  int32_t count() const { return count_; }

 private:
  friend class KtMovie;
  void _Append(KtMovie* movie);
  void _Remove(KtMovie* movie);

  KtMovie* first_ = nullptr;
  KtMovie* last_ = nullptr;
  int32_t count_ = 0;
};
