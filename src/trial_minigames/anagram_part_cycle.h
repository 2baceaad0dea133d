#pragma once
// The cycle the anagram's screen parts share: 0 idle, 1 set up, 2 loading
// (waiting for the players), 3 placed (idle on the next step), 4 show
// requested, 5 shown, 6 release requested.
#include <cstdint>

enum AnagramPartState : int32_t {
  kAnagramPartIdle = 0,
  kAnagramPartSetUp = 1,
  kAnagramPartLoading = 2,
  kAnagramPartPlaced = 3,
  kAnagramPartShowRequested = 4,
  kAnagramPartShown = 5,
  kAnagramPartReleasing = 6,
};

// What the part must do itself this step.
enum class AnagramPartWork { kNone, kPlaceWhenLoaded, kRelease };

// Takes the plain steps of the cycle; a part whose players are loaded in
// kPlaceWhenLoaded places them and moves to kAnagramPartPlaced, one that
// gets kRelease releases them (the state is idle already).
inline AnagramPartWork AnagramStepPartCycle(int32_t* state) {
  switch (*state) {
    case kAnagramPartSetUp:
      *state = kAnagramPartLoading;
      return AnagramPartWork::kNone;
    case kAnagramPartLoading:
      return AnagramPartWork::kPlaceWhenLoaded;
    case kAnagramPartPlaced:
      *state = kAnagramPartIdle;
      return AnagramPartWork::kNone;
    case kAnagramPartShowRequested:
      *state = kAnagramPartShown;
      return AnagramPartWork::kNone;
    case kAnagramPartReleasing:
      *state = kAnagramPartIdle;
      return AnagramPartWork::kRelease;
    default:
      return AnagramPartWork::kNone;
  }
}
