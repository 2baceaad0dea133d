#pragma once
// `q7 --play-cue`: plays one cue of a cue sheet of the data directory (a file,
// or a sheet in one of the game's sound packages: cue_sheet_source.h) through
// the sound library and the audio output while the engine runs its frames.
#include <cstdint>

class KtGame;

struct CuePlayRequest {
  const char* sheet = nullptr;     // cue-sheet name: a file as the game names files, or a sheet in a package
  const char* cue = nullptr;       // cue name, or its id in decimal
  const char* settings = nullptr;  // settings file (ACF) to register first; null: none
  bool headless = false;           // SDL's dummy audio driver
  double max_seconds = 0.0;        // stop after this long; 0: the cue's length plus 5 s (30 s without end)
};

// Runs frames of `game` until the cue has played to its end (or the time is
// up), then stops the output and the sound system. Prints what it played and
// the output's underrun count; returns the process's exit status: 0 when the
// cue played to its end (or to the time limit; an endless cue stops after
// 30 s), whatever the underruns (they depend on the machine's load).
int PlayCue(KtGame* game, const CuePlayRequest& request);
