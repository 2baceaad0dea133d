#pragma once
// Our own pictures for the dig grid's piece texture file ("piece.srd") and
// its colour table ("piece_colors.dat"), drawn in code: six bevelled tiles,
// the highlight, four cracks, fifteen wipe masks, twelve white frame pieces,
// the flip band and shade, and the glow "piece_conc_ef.png". For tests,
// benchmarks and the sample game.
#include <string>

class SrdWriter;

// Adds the 41 textures in index order (index 6 unused, a clear square), then
// the glow, to the container. False with a reason when one is refused.
bool AddDigPieceTextures(SrdWriter* writer, std::string* error);

// The colour table as the text form of `q7tool dat build`.
std::string DigPieceColoursTableText();
