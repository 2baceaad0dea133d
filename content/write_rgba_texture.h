#pragma once
// Writes a picture as a resource container with one RGBA8 texture item named
// `name`: PATH and PATH + "v". Shared by the content programs that draw single
// pictures; errors go to stderr prefixed with the program's name.
#include <cstdio>
#include <fstream>
#include <string>

#include "writers/rgba_picture.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

// Finishes `writer` and writes its container: PATH and PATH + "v".
inline bool WriteSrdImages(const char* program, SrdWriter& writer, const std::string& path) {
  SrdImages images;
  std::string error;
  if (!writer.Finish(&images, &error)) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), error.c_str());
    return false;
  }
  std::ofstream srd(path, std::ios::binary), srdv(path + "v", std::ios::binary);
  srd.write(reinterpret_cast<const char*>(images.srd.data()), std::streamsize(images.srd.size()));
  srdv.write(reinterpret_cast<const char*>(images.srdv.data()), std::streamsize(images.srdv.size()));
  if (!srd || !srdv) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
    return false;
  }
  return true;
}

inline bool WriteRgbaTexture(const char* program, const std::string& path, const char* name,
                             const RgbaPicture& picture) {
  SrdWriter writer;
  SrdTexture texture;
  std::string error;
  if (!BuildSrdTexture(name, picture.rgba.data(), picture.width, picture.height, SrdTextureEncoding::kRgba8, false,
                       &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error)) {
    std::fprintf(stderr, "%s: %s: %s\n", program, name, error.c_str());
    return false;
  }
  return WriteSrdImages(program, writer, path);
}
