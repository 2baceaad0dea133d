#pragma once
// The closing-argument comic's data (formats/climax_data.h) from and to a
// text form (q7tool climax build / dump); build and dump round-trip byte for
// byte. One statement a line, '#' starts a comment, numbers decimal (i16):
//
//   time 300                          # the time limit in seconds
//   pages 2                           # the comic's page count
//   # a slot: correct piece, page, mark, four corners (x y), bubble, bubble anchor (x y)
//   slot 0 0 0  -100 -80  100 -80  100 80  -100 80  0  0 -120
//   # a replay page: last panel, then nine panel values (below 1000 a wait in
//   # frames; 1000 or more a story scene after value - 1000 frames)
//   replay 2  30 1030 30 0 0 0 0 0 0
//   # a piece: the value the game does not read, then its lock by the first
//   # difficulty setting (easy, normal, hard)
//   piece 0  0 0 0
//
// The slot, replay and piece lines give the header's counts in the order
// they stand; the piece record count is the piece count. What the reader
// would refuse (formats/climax_data.h) is refused here too.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/climax_data.h"

bool ClimaxDataFromText(const std::string& text, ClimaxData* out, std::string* error);
std::string ClimaxDataToText(const ClimaxData& data);
// The file's bytes of a text form (what q7tool climax build writes).
bool ClimaxBuildFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);
