#pragma once
// The movie server only keeps the list of live movies, in creation order.
#include <cstdint>

#include "kernel/owned_list.h"
#include "kernel/weak_singleton.h"

class KtMovie;

class KtMovieServer : public KtInterfaceWeakSingleton<KtMovieServer> {
 public:
  KtMovieServer() = default;
  // Movies still alive are unlinked; they outlive the server unharmed.
  ~KtMovieServer() override;
  KtMovieServer(const KtMovieServer&) = delete;
  KtMovieServer& operator=(const KtMovieServer&) = delete;

  KtMovie* first() const { return movies_.first(); }
  KtMovie* last() const { return movies_.last(); }
  int32_t count() const { return movies_.count(); }

 private:
  friend class KtMovie;
  void _Append(KtMovie* movie);
  void _Remove(KtMovie* movie);

  KtOwnedList<KtMovie, KtMovieServer> movies_;
};
