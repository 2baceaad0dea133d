// The story's movie request and the flash names of the flash commands.
//
// A movie runs 0 -> 1 (prepared) -> 2 (playing) -> 3 or 4 -> 0 through the
// game's movie player (media/game_movie.h): a "MoviePlay" movie may be
// skipped with the pause input and, once finished, is released; a
// "MoviePlayStop" movie lets the script go on when it has finished and stays
// until a "MoviePlayEnd" releases it. A movie that cannot be prepared, or
// whose player never becomes ready or never stops, counts as finished (one
// log line) rather than holding the story.
#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "media/game_movie.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "script/wrd_bounded_copy.h"
#include "script/wrd_script_manager.h"
#include "shell/movie_entry.h"
#include "world/chara_model_manager.h"

namespace {

constexpr uint32_t kPadStart = 0x400000;
constexpr int32_t kCancelAction = 11;  // the keyboard's cancel keys skip a movie as well

bool IsPauseTrigger() {
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return false;
  const KtPad* pad = input->pad();
  return (pad != nullptr && pad->IsTrigger(kPadStart)) || input->IsKeyActionTrigger(kCancelAction) != 0;
}

void SetMotionHold(int32_t value) {
  if (CharaModelManager* models = CharaModelManager::GetInstance()) models->SetMotionHold(value);
}

// The event names whose flash carries the language as a suffix.
// clang-format off
constexpr const char* kSuffixEvents[] = {
    "EV_016", "EV_017", "EV_055", "EV_085", "EV_122", "EV_123", "EV_124", "EV_136", "EV_138", "EV_139", "EV_143",
    "EV_215", "EV_305", "EV_309", "EV_333", "EV_439", "EV_593", "EV_651",
    "t_kai_cutin_zel-k", "t_kai_cutin_boushi", "t_kai_cutin_velmarn"};
// clang-format on

}  // namespace

// ---------------------------------------------------------------- movies

void WrdScriptManager::PrepareStoryMovie(const char* name) {
  movie_pending_[0] = '\0';
  movie_wait_frames_ = 0;
  if (name == nullptr || name[0] == '\0') {
    KtLog(KtLogLevel::kWarning, "story: a movie without a name counts as played");
    return;
  }
  const bool is_path = std::strchr(name, '/') != nullptr;
  // A "MoviePlayStop" movie kept after its end gives way to the new one.
  if (movie_state_ == 3) ReleaseMovie();
  if (IsMovieIdle() == 0) {
    // The last movie's task is still being freed: prepare this one once it has gone.
    if (!WrdCopyText(movie_pending_, sizeof(movie_pending_), name)) {
      KtLog(KtLogLevel::kWarning, "story: movie name too long: %.80s", name);
      return;
    }
    movie_pending_is_path_ = is_path ? 1 : 0;
    return;
  }
  const bool prepared = is_path ? PrepareMovie(name, kMovieDefaultVolume) : PrepareMovieEntry(name);
  if (!prepared) KtLog(KtLogLevel::kWarning, "story: movie \"%.80s\" cannot be prepared; it counts as played", name);
}

void WrdScriptManager::UpdateMovie() {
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
      if (movie_no_skip_ == 0 && IsPauseTrigger()) {
        StopMovie();
        movie_state_ = 4;
      } else if (IsMovieFinished()) {
        if (movie_no_skip_ != 0) {
          if (working_ != nullptr) working_->external_wait = 0;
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
        if (working_ != nullptr) working_->external_wait = 0;
        SetMotionHold(0);
      }
      break;
    default:
      break;
  }
  ::UpdateMovie();
}

// ---------------------------------------------------------------- flash names

bool WrdScriptManager::FormatLanguageName(const char* format, size_t format_size, const char* word, char* out,
                                          size_t capacity) {
  if (capacity == 0) return false;
  size_t n = 0;
  bool word_used = false;
  auto put = [&](char c) {
    if (n + 1 >= capacity) return false;
    out[n++] = c;
    return true;
  };
  for (size_t i = 0; i < format_size && format[i] != '\0'; ++i) {
    const char c = format[i];
    const char next = i + 1 < format_size ? format[i + 1] : '\0';
    if (c == '%' && next == 's' && !word_used) {
      for (const char* w = word; *w != '\0'; ++w) {
        if (!put(*w)) return false;
      }
      word_used = true;
      ++i;
    } else if (c == '%' && next == '%') {
      if (!put('%')) return false;
      ++i;
    } else if (!put(c)) {
      return false;
    }
  }
  out[n] = '\0';
  return true;
}

bool WrdScriptManager::MakeFlashName(const char* format, const char* word, char* out, size_t capacity) {
  if (format == nullptr || word == nullptr || capacity == 0) return false;
  const size_t bound =
      capacity < static_cast<size_t>(kFlashNameLength) + 1 ? capacity : static_cast<size_t>(kFlashNameLength) + 1;
  bool suffix = std::strcmp(format, "t_kai_cutin") == 0;
  for (const char* event : kSuffixEvents) suffix = suffix || std::strstr(format, event) != nullptr;
  if (suffix) {
    const int written = std::snprintf(out, bound, "%s_%s", format, word);
    return written >= 0 && static_cast<size_t>(written) < bound;
  }
  return FormatLanguageName(format, std::strlen(format), word, out, bound);
}
