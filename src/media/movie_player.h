#pragma once
// The game's movie: a KtMovie read through the engine's byte stream
// (cri_byte_stream.h), so the file comes from the data archives or, failing
// them, the data directory. A file that cannot be found or opened as a movie
// ends the movie at once (logged).
//
// MoviePlayerDecoder is the movie task's decoder (movie_decoder.h) over it:
// the factory the program installs with SetMovieDecoderFactory.
#include <memory>

#include "media/cri_byte_stream.h"
#include "media/movie.h"
#include "media/movie_decoder.h"

class MoviePlayer final : public KtMovie {
 public:
  // `name` relative to the data directory.
  MoviePlayer(const char* name, const KtMovieOptions& options);
  ~MoviePlayer() override;

 private:
  std::unique_ptr<CCriByteStream> stream_;
};

class MoviePlayerDecoder final : public KtMovieDecoder {
 public:
  bool Open(const char* path) override;
  void Start() override;
  bool Step() override;
  void Stop() override;
  bool IsReady() override;
  void Pause(bool on) override;
  void Draw(KtPassNode* camera, KtRenderTarget* target) override;

  KtMovie* movie() const { return player_.get(); }

 private:
  std::unique_ptr<MoviePlayer> player_;
};

KtMovieDecoder* CreateMoviePlayerDecoder();
