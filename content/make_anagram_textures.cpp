// Draws the anagram stage's pictures, each a resource container of RGBA
// textures (PATH and PATH + "v"):
//   STAGE_DIR/item.srd   texture 0 the letters' round hit mask, textures 1-8
//                        the bubble looks (seven tints and the mascot's ring)
//   STAGE_DIR/wave.srd   the sweeping band of light, brightest in its middle
//   STAGE_DIR/spot.srd   the spot's soft disc
//   BG_DIR/bg_lamp.srd   texture 0 the light left where the stage is lit, then
//                        "lamp_dark" and "lamp_lit", the two pictures the key
//                        table "bg_lamp.dat" fades between
//   STAGE_DIR/catch_screen.srd   the pictures every screen of the stage
//                        package shares (content/catch_screens/): 0 a dark
//                        panel, 1 a warm light, 2 the cursor's ring; the data
//                        build copies it under each screen's name
//
// Usage: make_anagram_textures STAGE_DIR BG_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "writers/rgba_picture.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

constexpr char kProgram[] = "make_anagram_textures";

using Shader = std::function<void(float u, float v, uint8_t* rgba)>;

RgbaPicture Draw(uint32_t width, uint32_t height, const Shader& shade) {
  RgbaPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      shade((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), &picture.rgba[(size_t(y) * width + x) * 4]);
  return picture;
}

uint8_t Byte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Distance from the centre of the unit square, 1 at the inscribed circle.
float Radius(float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) * 2.0f; }

bool Write(const std::string& path, const std::vector<std::pair<std::string, RgbaPicture>>& textures) {
  SrdWriter writer;
  std::string error;
  for (const auto& [name, picture] : textures) {
    SrdTexture texture;
    if (!BuildSrdTexture(name.c_str(), picture.rgba.data(), picture.width, picture.height, SrdTextureEncoding::kRgba8,
                         false, &texture, &error) ||
        !AddSrdTexture(&writer, texture, &error)) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, name.c_str(), error.c_str());
      return false;
    }
  }
  SrdImages images;
  if (!writer.Finish(&images, &error)) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), error.c_str());
    return false;
  }
  std::ofstream srd(path, std::ios::binary), srdv(path + "v", std::ios::binary);
  srd.write(reinterpret_cast<const char*>(images.srd.data()), std::streamsize(images.srd.size()));
  srdv.write(reinterpret_cast<const char*>(images.srdv.data()), std::streamsize(images.srdv.size()));
  if (!srd || !srdv) {
    std::fprintf(stderr, "%s: cannot write %s\n", kProgram, path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s STAGE_DIR BG_DIR\n", kProgram);
    return 2;
  }
  const std::string stage = argv[1], bg = argv[2];

  std::vector<std::pair<std::string, RgbaPicture>> items;
  // The hit mask: opaque inside the bubble's circle, the alpha the catch reads.
  // The stage's pictures blend by their own colour, so every picture here is
  // black where it is transparent.
  items.emplace_back("item_mask", Draw(64, 64, [](float u, float v, uint8_t* p) {
                       const bool inside = Radius(u, v) < 0.94f;
                       p[0] = p[1] = p[2] = inside ? 40 : 0;
                       p[3] = inside ? 255 : 0;
                     }));
  static constexpr float kTints[8][3] = {{1.0f, 0.45f, 0.4f}, {1.0f, 0.75f, 0.3f}, {0.95f, 0.95f, 0.35f},
                                         {0.45f, 0.95f, 0.5f}, {0.4f, 0.8f, 1.0f},  {0.55f, 0.5f, 1.0f},
                                         {0.95f, 0.5f, 0.95f}, {1.0f, 1.0f, 1.0f}};
  for (int look = 0; look < 8; ++look) {
    const float* tint = kTints[look];
    const bool mascot = look == 7;
    items.emplace_back("item_look_" + std::to_string(look), Draw(64, 64, [&](float u, float v, uint8_t* p) {
                         const float r = Radius(u, v);
                         // A lit rim and a darker core; the mascot's look is a bright ring.
                         const float rim = mascot ? std::exp(-std::pow((r - 0.8f) * 8.0f, 2.0f))
                                                  : 0.35f + 0.65f * std::pow(std::clamp(r, 0.0f, 1.0f), 3.0f);
                         const bool inside = r < 0.94f;
                         for (int c = 0; c < 3; ++c) p[c] = inside ? Byte(tint[c] * rim) : 0;
                         p[3] = inside ? Byte(mascot ? rim : 0.85f) : 0;
                       }));
  }
  if (!Write(stage + "/item.srd", items)) return 1;

  if (!Write(stage + "/wave.srd", {{"wave", Draw(128, 32, [](float u, float, uint8_t* p) {
                                      const float light = std::exp(-std::pow((u - 0.5f) * 5.0f, 2.0f));
                                      p[0] = Byte(light * 0.9f);
                                      p[1] = Byte(light);
                                      p[2] = Byte(light);
                                      p[3] = Byte(light);
                                    })}}))
    return 1;
  if (!Write(stage + "/spot.srd", {{"spot", Draw(64, 64, [](float u, float v, uint8_t* p) {
                                      const float light = std::clamp(1.2f - Radius(u, v), 0.0f, 1.0f);
                                      p[0] = p[1] = p[2] = Byte(light);
                                      p[3] = Byte(light);
                                    })}}))
    return 1;

  // The screens' pictures are tinted and stretched by their quads: small is enough.
  if (!Write(stage + "/catch_screen.srd",
             {{"panel", Draw(16, 16, [](float, float, uint8_t* p) {
                 p[0] = 12;
                 p[1] = 14;
                 p[2] = 30;
                 p[3] = 200;
               })},
              {"light", Draw(16, 16, [](float, float, uint8_t* p) {
                 p[0] = 250;
                 p[1] = 225;
                 p[2] = 160;
                 p[3] = 255;
               })},
              {"ring", Draw(64, 64, [](float u, float v, uint8_t* p) {
                 const float ring = std::exp(-std::pow((Radius(u, v) - 0.82f) * 9.0f, 2.0f));
                 p[0] = Byte(ring);
                 p[1] = Byte(ring * 0.95f);
                 p[2] = Byte(ring * 0.8f);
                 p[3] = Byte(ring);
               })}}))
    return 1;

  std::vector<std::pair<std::string, RgbaPicture>> background;
  background.emplace_back("bg_lamp_light", Draw(64, 36, [](float, float, uint8_t* p) {
                            p[0] = 250;
                            p[1] = 235;
                            p[2] = 200;
                            p[3] = 255;
                          }));
  background.emplace_back("lamp_dark", Draw(64, 36, [](float u, float v, uint8_t* p) {
                            const float glow = std::exp(-std::pow(Radius(u, v * 0.6f + 0.2f) * 1.5f, 2.0f)) * 0.5f;
                            p[0] = Byte(glow);
                            p[1] = Byte(glow * 0.8f);
                            p[2] = Byte(glow * 0.5f);
                            p[3] = 255;
                          }));
  background.emplace_back("lamp_lit", Draw(64, 36, [](float u, float v, uint8_t* p) {
                            const float glow = std::exp(-std::pow(Radius(u, v * 0.6f + 0.2f), 2.0f));
                            p[0] = Byte(glow);
                            p[1] = Byte(glow * 0.9f);
                            p[2] = Byte(glow * 0.6f);
                            p[3] = 255;
                          }));
  return Write(bg + "/bg_lamp.srd", background) ? 0 : 1;
}
