// Writes the particles' picture (writers/particle_picture.h) as a resource
// container with one RGBA texture item: OUT_DIR/particle.srd (+ ".srdv").
//
// Usage: make_particle_texture OUT_DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "writers/particle_picture.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_particle_texture OUT_DIR\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/particle.srd";
  const ParticlePicture picture = DrawParticlePicture();
  SrdWriter writer;
  SrdTexture texture;
  SrdImages images;
  std::string error;
  if (!BuildSrdTexture("particle", picture.rgba.data(), picture.width, picture.height, SrdTextureEncoding::kRgba8,
                       false, &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_particle_texture: %s\n", error.c_str());
    return 1;
  }
  std::ofstream srd(path, std::ios::binary), srdv(path + "v", std::ios::binary);
  srd.write(reinterpret_cast<const char*>(images.srd.data()), std::streamsize(images.srd.size()));
  srdv.write(reinterpret_cast<const char*>(images.srdv.data()), std::streamsize(images.srdv.size()));
  if (!srd || !srdv) {
    std::fprintf(stderr, "make_particle_texture: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
