// Writes the particles' picture (writers/particle_picture.h) as a resource
// container with one RGBA texture item: OUT_DIR/particle.srd (+ ".srdv").
//
// Usage: make_particle_texture OUT_DIR
#include <cstdio>
#include <string>

#include "write_rgba_texture.h"
#include "writers/particle_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_particle_texture OUT_DIR\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/particle.srd";
  return WriteRgbaTexture("make_particle_texture", path, "particle", DrawParticlePicture()) ? 0 : 1;
}
