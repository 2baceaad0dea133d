// Writes the sea's normal map (writers/sea_normal_picture.h) as a resource
// container with one RGBA texture item and its mipmaps: OUT_DIR/sea.srd
// (+ ".srdv"), the resident picture a stage's sea scrolls twice.
//
// Usage: make_sea_texture OUT_DIR
#include <cstdio>
#include <string>

#include "write_rgba_texture.h"
#include "writers/sea_normal_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sea_texture OUT_DIR\n");
    return 2;
  }
  const RgbaPicture picture = DrawSeaNormalPicture();
  SrdWriter writer;
  SrdTexture texture;
  std::string error;
  if (!BuildSrdTexture("sea", picture.rgba.data(), picture.width, picture.height, SrdTextureEncoding::kRgba8, true,
                       &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error)) {
    std::fprintf(stderr, "make_sea_texture: sea: %s\n", error.c_str());
    return 1;
  }
  return WriteSrdImages("make_sea_texture", writer, std::string(argv[1]) + "/sea.srd") ? 0 : 1;
}
