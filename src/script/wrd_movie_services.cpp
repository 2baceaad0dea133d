// The story's movie request.
//
// A movie runs 0 -> 1 (prepared) -> 2 (playing) -> 3 or 4 -> 0 through the
// game's movie player (media/game_movie.h): a "MoviePlay" movie may be
// skipped with START or cancel and, once finished, is released; a
// "MoviePlayStop" movie lets the script go on when it has finished and stays
// until a "MoviePlayEnd" releases it. A movie that cannot be prepared, or
// whose player never becomes ready or never stops, counts as finished (one
// log line) rather than holding the story.
#include "script/wrd_movie_services.h"

#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "media/game_movie.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/movie_entry.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_bounded_copy.h"
#include "world/characters/chara_model_manager.h"

namespace {

constexpr uint32_t kPadStart = 0x400000;

// START skips a movie, and so does cancel (the pad's button or its keys).
bool IsSkipTrigger() {
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return false;
  const KtPad* pad = input->pad();
  return (pad != nullptr && pad->IsTrigger(kPadStart)) || input->IsCancelTrigger() != 0;
}

void SetMotionHold(int32_t value) {
  if (CharaModelManager* models = CharaModelManager::GetInstance()) models->SetMotionHold(value);
}

}  // namespace

// ---------------------------------------------------------------- movies

void WrdMovieServices::PrepareStoryMovie(const char* name) {
  movie_pending_[0] = '\0';
  movie_wait_frames_ = 0;
  if (name == nullptr || name[0] == '\0') {
    KtLog(KtLogLevel::kWarning, "story: a movie without a name counts as played");
    return;
  }
  // A "MoviePlayStop" movie kept after its end gives way to the new one.
  if (movie_state_ == 3) ReleaseMovie();
  if (IsMovieIdle() == 0) {
    // The last movie's task is still being freed: prepare this one once it has gone.
    if (!WrdCopyText(movie_pending_, sizeof(movie_pending_), name)) {
      KtLog(KtLogLevel::kWarning, "story: movie name too long: %.80s", name);
    }
    return;
  }
  // A name with a '/' is a path; any other is a row of the movie table.
  const bool is_path = std::strchr(name, '/') != nullptr;
  const bool prepared = is_path ? PrepareMovie(name, kMovieDefaultVolume) : PrepareMovieEntry(name);
  if (!prepared) KtLog(KtLogLevel::kWarning, "story: movie \"%.80s\" cannot be prepared; it counts as played", name);
}

void WrdMovieServices::UpdateMovie() {
  switch (movie_state_) {
    case 1:
      if (movie_pending_[0] != '\0' && IsMovieIdle() != 0) {
        char name[kPathSize];
        std::memcpy(name, movie_pending_, sizeof(name));
        const int32_t waited = movie_wait_frames_;
        PrepareStoryMovie(name);
        movie_wait_frames_ = waited;
      }
      if (IsMoviePrepared()) {
        StartMovie();
        movie_state_ = 2;
        movie_wait_frames_ = 0;
      } else if (::GetMovieState() == MovieState::kIdle && movie_pending_[0] == '\0') {
        movie_state_ = 2;  // nothing was prepared: finished at once
      } else if (++movie_wait_frames_ >= kMovieStuckFrames) {
        KtLog(KtLogLevel::kWarning, "story: the movie did not become ready in %d frames; it counts as played",
              kMovieStuckFrames);
        movie_pending_[0] = '\0';
        ReleaseMovie();
        movie_state_ = 2;
        movie_wait_frames_ = 0;
      }
      break;
    case 2:
      if (movie_no_skip_ == 0 && IsSkipTrigger()) {
        StopMovie();
        movie_state_ = 4;
      } else if (IsMovieFinished()) {
        if (movie_no_skip_ != 0) {
          if (manager_.GetWorkingState() != nullptr) manager_.GetWorkingState()->external_wait = 0;
          movie_state_ = 3;
        } else {
          movie_state_ = 4;
        }
      }
      break;
    case 4:
      if (IsMovieFinished() || ++movie_wait_frames_ >= kMovieStuckFrames) {
        if (!IsMovieFinished()) KtLog(KtLogLevel::kWarning, "story: the movie did not stop; it is released");
        ReleaseMovie();
        movie_state_ = 0;
        movie_wait_frames_ = 0;
        if (manager_.GetWorkingState() != nullptr) manager_.GetWorkingState()->external_wait = 0;
        SetMotionHold(0);
      }
      break;
    default:
      break;
  }
  ::UpdateMovie();
}

void WrdMovieServices::SetMovieRequest(int32_t state, int32_t no_skip) {
  movie_state_ = state;
  movie_no_skip_ = no_skip;
}

void WrdMovieServices::Reset() {
  movie_state_ = 0;
  movie_pending_[0] = '\0';
  movie_wait_frames_ = 0;
  movie_no_skip_ = 0;
}
