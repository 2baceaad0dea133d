#pragma once
// The sample game's sixteen students by character number (the vote's cells,
// the speakers of the trial), and the letters the flash textures draw their
// names with (make_flash_textures opens the build's font once; without it
// a name picture stays clear).
#include <string>

#include "sdf_canvas.h"

// The student's full name, "" outside 0-15.
const char* StudentName(int character);
// The name a speaker-plate picture shows: a student's, or the stand-ins the
// plate substitutes (the special speakers 26 and 100 up).
const char* SpeakerPictureName(int speaker);
// Opens the font at PATH for NameText; false when FreeType cannot read it.
bool OpenNameLetters(const std::string& path);
// TEXT centred on a clear W x H picture, SIZE pixels per em, in INK over a
// soft dark edge (nothing drawn before OpenNameLetters).
sdf::Canvas NameText(const std::string& text, int width, int height, int size, sdf::Color ink);
// Draws TEXT centred on (cx, cy) into CANVAS the same way.
void DrawNameText(sdf::Canvas* canvas, const std::string& text, float cx, float cy, int size, sdf::Color ink);
