#pragma once
// The dig kit's pictures of the sample game (make_flash_textures), under
// OUT_DIR/dig/: "bg_dig000.srd", the background behind the grid (a dig site
// of layered earth seen from above, lit in the middle where the grid lies),
// "piece.srd", the grid's pieces (writers/dig_piece_textures.h), and
// "piece_colors.tsv", their colour table in q7tool's text form.
#include <string>

bool WriteDigTextures(const std::string& out_dir);
