#pragma once
// The movies of the movie table ("MovieGallery.dat"): a story movie named by
// its row is prepared from the row's file name and unlocked in the save
// image's movie gallery, so that the gallery offers it from then on.
#include <cstdint>

// The volume the story's and the gallery's movies ask for: the player's
// default (the music option / 10, see SetMovieSettings of media).
inline constexpr float kMovieDefaultVolume = -1.0f;

// Looks the label up in the movie table, unlocks its gallery entry and
// prepares its movie (PrepareMovie of media) at the default volume. False
// (logged) for a label the table lacks, a row without a file name or a
// movie that cannot be prepared (the entry is unlocked all the same once
// the row exists).
bool PrepareMovieEntry(const char* label);
