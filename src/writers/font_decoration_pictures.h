#pragma once
// The font sprites' two decoration pictures, white RGBA8 with the coverage in
// the alpha (the sprites tint them with their vertex colours):
//   bar   64 x 32: the band behind a text line, u along it, v across; alpha
//         0.55, fading out over the outer quarter of each side (its ends lie
//         beyond the screen)
//   line  64 x 8: the progress line, opaque in its middle half and fading to
//         nothing at both sides
// The sample game writes them as "font_bar.srd" and "font_line.srd"
// (content/make_font_decorations.cpp); tests draw with them.
#include "writers/rgba_picture.h"

RgbaPicture DrawFontBarPicture();
RgbaPicture DrawFontLinePicture();
