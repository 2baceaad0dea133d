// Writes the font sprites' two decoration pictures (writers/font_decoration_pictures.h)
// as resource containers with one RGBA texture item each: OUT_DIR/font_bar.srd
// and OUT_DIR/font_line.srd (+ ".srdv").
//
// Usage: make_font_decorations OUT_DIR
#include <cstdio>
#include <string>

#include "write_rgba_texture.h"
#include "writers/font_decoration_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_font_decorations OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const char* program = "make_font_decorations";
  const bool written = WriteRgbaTexture(program, dir + "/font_bar.srd", "font_bar", DrawFontBarPicture()) &&
                       WriteRgbaTexture(program, dir + "/font_line.srd", "font_line", DrawFontLinePicture());
  return written ? 0 : 1;
}
