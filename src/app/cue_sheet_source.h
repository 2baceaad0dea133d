#pragma once
// Where `q7 --play-cue` finds a cue sheet: as a file (the partition archives,
// then the data directory), or, as the game keeps its sheets, inside a
// package: the common resident package, the two voice packages, and the
// packages "SeBank.dat" of the common package names for the sound-effect
// banks. The wave bank streams from a file: the sheet's name with ".awb"
// beside it, or "sound/NAME.awb" as the game's banks lie.
#include <string>
#include <vector>

class KtGame;

struct CueSheetSource {
  std::string package;             // empty: the sheet is a file
  std::vector<unsigned char> data;  // the sheet's bytes when it came from a package
  std::string wave_bank;           // empty: none found
  std::vector<unsigned char> settings;  // the common package's sound settings, when there
};

// Runs frames of `game` while packages load. False, with the reason, when
// neither a file nor a package holds `sheet`.
bool FindCueSheet(KtGame* game, const char* sheet, CueSheetSource* source, std::string* error);
