#include "theory_arming_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sdf_canvas.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "writers/theory_chain_texture.h"

namespace {

using sdf::Canvas;
using sdf::Color;

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

bool WriteImages(SrdWriter& writer, const std::string& path) {
  SrdImages images;
  std::string error;
  if (!writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_flash_textures: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (!WriteBytes(path, images.srd) || !WriteBytes(path + "v", images.srdv)) {
    std::fprintf(stderr, "make_flash_textures: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// 480 x 270: a hall running away from the viewer, its arches closing in
// towards the vanishing point in the middle, cold blue walls and a warmer
// light at the far end where the argument leads.
Canvas Corridor() {
  Canvas c(480, 270);
  c.Paint([](float x, float y) {
    const float dx = (x - 240.0f) / 240.0f, dy = (y - 135.0f) / 135.0f;
    const float d = std::max(std::fabs(dx), std::fabs(dy));  // 0 at the far end, 1 at the frame
    const float depth = 1.0f / std::max(d, 0.02f);            // distance down the hall
    const bool arch = std::fmod(depth, 1.6f) < 0.22f;
    const float far = std::clamp(1.0f - d * 1.4f, 0.0f, 1.0f);
    const float shade = std::clamp(0.25f + 0.55f * d, 0.0f, 1.0f) * (arch ? 1.35f : 1.0f);
    Color col{0.16f * shade + 0.9f * far * far, 0.20f * shade + 0.7f * far * far, 0.34f * shade + 0.4f * far * far, 1};
    col.r = std::min(col.r, 1.0f);
    col.g = std::min(col.g, 1.0f);
    col.b = std::min(col.b, 1.0f);
    return col;
  });
  return c;
}

bool WriteCorridor(const std::string& path) {
  SrdWriter writer;
  std::string error;
  const Canvas canvas = Corridor();
  const std::vector<uint8_t> rgba = canvas.Rgba8();
  SrdTexture texture;
  if (!BuildSrdTexture("riron_stage1", rgba.data(), uint32_t(canvas.width()), uint32_t(canvas.height()),
                       SrdTextureEncoding::kRgba8, false, &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error)) {
    std::fprintf(stderr, "make_flash_textures: riron_stage1: %s\n", error.c_str());
    return false;
  }
  return WriteImages(writer, path);
}

bool WriteChain(const std::string& path) {
  SrdWriter writer;
  std::string error;
  if (!AddTheoryChainTexture(&writer, &error)) {
    std::fprintf(stderr, "make_flash_textures: chain: %s\n", error.c_str());
    return false;
  }
  return WriteImages(writer, path);
}

}  // namespace

bool WriteTheoryArmingTextures(const std::string& out_dir) {
  const std::string dir = out_dir + "/theory_arming";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make_flash_textures: cannot make %s\n", dir.c_str());
    return false;
  }
  return WriteCorridor(dir + "/riron_stage1.srd") && WriteChain(dir + "/t_riron_zel-kchain_000.srd");
}
