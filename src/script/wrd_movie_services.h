#pragma once
// WrdMovieServices: the story's movie request, a part of the story's
// manager (wrd_movie_services.cpp). A movie runs 0 -> 1 (prepared) -> 2
// (playing) -> 3 or 4 -> 0 through the game's movie player; the story holds
// on the external wait until it has played.
#include <cstdint>

class WrdScriptManager;

class WrdMovieServices {
 public:
  static constexpr int32_t kPathSize = 256;
  // Frames a requested movie may take to become ready, or to stop, before
  // it counts as finished (a movie that can never open must not hold the story).
  static constexpr int32_t kMovieStuckFrames = 600;

  explicit WrdMovieServices(WrdScriptManager& manager) : manager_(manager) {}
  WrdMovieServices(const WrdMovieServices&) = delete;
  WrdMovieServices& operator=(const WrdMovieServices&) = delete;

  // No request (the manager's Reset).
  void Reset();
  void SetMovieRequest(int32_t state, int32_t no_skip);
  int32_t GetMovieState() const { return movie_state_; }
  int32_t IsMovieSkipForbidden() const { return movie_no_skip_; }
  // Prepares the story's movie: a name containing '/' is a path, any other
  // a row of the movie table (its gallery entry unlocked). While the last
  // movie's task still lives the preparation waits for it (UpdateMovie).
  void PrepareStoryMovie(const char* name);
  // The request's state machine: plays the prepared movie through the game's
  // movie player; a movie that cannot be prepared counts as finished at once
  // (logged).
  void UpdateMovie();

 private:
  WrdScriptManager& manager_;
  int32_t movie_state_ = 0;
  int32_t movie_no_skip_ = 0;
  // The movie waiting for the last movie's task to go (empty: none) and the
  // frames the request has waited in its state.
  char movie_pending_[kPathSize] = {};
  int32_t movie_wait_frames_ = 0;
};
