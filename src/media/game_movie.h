#pragma once
// The game's movie: one movie at a time, prepared, started, stopped and
// released from the logic thread, played by a MovieTask on the window thread.
// The logic thread never touches the task: it posts its creation and its
// kill, and the two threads meet in one control block of atomic words (the
// task's ready and ended flags, the start and stop requests). UpdateMovie,
// once per logic frame, turns what the task reports into the movie state.
//
// The picture and sound come from a decoder (movie_decoder.h); until one is
// plugged in, the task only finds the file: a missing file logs one line and
// the movie ends at once, a found one reports ready and ends once started.
#include <cstdint>

class KtTask;
class KtMovieDecoder;

enum class MovieState : int32_t {
  kIdle = 0,       // no movie (or released)
  kPreparing = 1,  // the task is being made or opening its file
  kPrepared = 2,   // ready to start
  kPlaying = 3,
  kStopping = 4,   // asked to stop, the task has not ended yet
  kFinished = 5,   // played to its end or stopped
};

// Builds the movie from a name (the file "movie/NAME.mp4" of the data
// directory) or a path (a name holding '/', relative to the data directory),
// posts the creation of its task on the window thread and selects its sound
// volume: `volume` when it is 0 or more, else the settings' default (the
// music option / 10 in the game, so a movie's soundtrack follows the music
// volume). A movie still held is stopped and released first; while its task
// is still being freed, the new one's task waits for it (UpdateMovie posts
// it). False (and a log line) when the name is empty or too long.
bool PrepareMovie(const char* name_or_path, float volume);
// True while the movie is prepared (ready to start).
bool IsMoviePrepared();
// Asks the task to start playing; the state becomes playing. Only a prepared movie starts.
void StartMovie();
// Asks the task to stop; the state becomes stopping until the task has ended.
void StopMovie();
// True when the movie has finished, or there is none.
bool IsMovieFinished();
// Posts the kill of the task (the window thread frees it) and sets the state to idle.
void ReleaseMovie();
// The per-frame step (logic thread): preparing -> prepared once the task is
// ready; playing or stopping -> finished once the task has ended.
void UpdateMovie();
// 1 once the movie task is gone (none was made, or the window thread has freed it), else 0.
int32_t IsMovieIdle();
MovieState GetMovieState();
float GetMovieVolume();

// The parent of the movie tasks ("TaskRoot"; the program installs it at start-up).
// Without one the task is a top-level task of the task server.
void SetMovieTaskParent(KtTask* (*parent)());

// The decoder each new movie task plays with (null: the file check alone). The
// factory runs on the window thread when the task is made.
void SetMovieDecoderFactory(KtMovieDecoder* (*factory)());

// Where the movie task draws, and the present rate around it (the program's
// screen; null for the default, which draws nothing).
class KtMovieScreen;
void SetMovieScreen(KtMovieScreen* screen);

// The game's language settings that pick a movie's file and soundtrack.
struct MovieLanguage {
  int32_t region = 0;  // 0-5: "OTHER", "RJP", "RUS", "REU", "RAS", "RWN"
  int32_t text = 2;    // 0-6: "OTHER", "JP", "US", "FR", "CN", "ZH", "KR"
  int32_t voice = 0;   // 1: English voices
};
void SetMovieLanguage(const MovieLanguage& language);

// What the movies read of the player's options (logic thread, as a movie is
// prepared); the base gives full volume.
class MovieSettings {
 public:
  virtual ~MovieSettings() = default;
  // The soundtrack's volume (0-1) of a movie prepared without one.
  virtual float GetDefaultVolume() { return 1.0f; }
};
// Null puts the base back.
void SetMovieSettings(MovieSettings* settings);

// A movie's file and soundtrack from its path: a path whose characters 6-13
// are the movie's id, ending in its two-digit number ("movie/movie_90.mp4":
// id "movie_90", movie 90), gets the language's file for the movies that
// have one, and its soundtrack cue (the id, a shared cue, or the id's "_US"
// cue for English voices). The boot logo, a shorter path and a number that
// is not two digits play the path itself without a soundtrack.
struct MovieFileName {
  char path[272] = {};
  char cue[64] = {};
  int32_t number = -1;
};
MovieFileName GetMovieFileName(const char* path, const MovieLanguage& language);

// The caption line (of the movie's text table) shown at `clock` (two a
// frame while the movie plays), or -1; `table` gets the text table number.
int32_t GetMovieCaptionLine(int32_t number, int32_t clock, int32_t* table);

// Forgets the movie at once (tests; the task, if any, is left to its owner).
void ResetMovieForTest();
