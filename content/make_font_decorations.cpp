// Writes the font sprites' two decoration pictures (writers/font_decoration_pictures.h)
// as resource containers with one RGBA texture item each: OUT_DIR/font_bar.srd
// and OUT_DIR/font_line.srd (+ ".srdv").
//
// Usage: make_font_decorations OUT_DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "writers/font_decoration_pictures.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

bool Write(const std::string& path, const char* name, const FontDecorationPicture& picture) {
  SrdWriter writer;
  SrdTexture texture;
  SrdImages images;
  std::string error;
  if (!BuildSrdTexture(name, picture.rgba.data(), picture.width, picture.height, SrdTextureEncoding::kRgba8, false,
                       &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_font_decorations: %s: %s\n", name, error.c_str());
    return false;
  }
  std::ofstream srd(path, std::ios::binary), srdv(path + "v", std::ios::binary);
  srd.write(reinterpret_cast<const char*>(images.srd.data()), std::streamsize(images.srd.size()));
  srdv.write(reinterpret_cast<const char*>(images.srdv.data()), std::streamsize(images.srdv.size()));
  if (!srd || !srdv) {
    std::fprintf(stderr, "make_font_decorations: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_font_decorations OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool written = Write(dir + "/font_bar.srd", "font_bar", DrawFontBarPicture()) &&
                       Write(dir + "/font_line.srd", "font_line", DrawFontLinePicture());
  return written ? 0 : 1;
}
