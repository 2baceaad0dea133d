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
#include "write_rgba_texture.h"

namespace {

using sdf::Canvas;
using sdf::Color;

bool WriteImages(SrdWriter& writer, const std::string& path) {
  return WriteSrdImages("make_flash_textures", writer, path);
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

// 32 x 32: the panel the battle's screen objects draw under each part, light
// with a darker rim so a part tinted by its screen stays told apart from the next.
bool WritePanels(const std::string& out_dir) {
  static const char* const kScreens[] = {
      "t_riron_time",         "t_riron_frame",         "t_riron_gauge",           "t_riron_gauge_fever",
      "t_riron_combo",        "t_riron_enemy_gauge",   "t_riron_enemy_gauge_bug", "t_riron_stage",
      "t_riron_stage_fever",  "t_riron_stage_shadow",  "t_riron_chara1",          "t_riron_chara1_emblem",
      "t_riron_hakai",        "t_riron_chara_zahyo",   "t_riron_chara_size",      "t_riron_kakusi1",
      "t_riron_msg",          "t_riron_todome_cutin_boushi", "t_riron_todome_cutin", "t_riron_rythm_frame",
      "t_riron_rythm_frame_onpu", "t_kai_cutin_boushi"};
  RgbaPicture panel;
  panel.width = panel.height = 32;
  panel.rgba.resize(32 * 32 * 4);
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      const bool rim = x < 3 || y < 3 || x > 28 || y > 28;
      uint8_t* px = &panel.rgba[(y * 32 + x) * 4];
      px[0] = px[1] = px[2] = rim ? 96 : 232;
      px[3] = 255;
    }
  }
  for (const char* screen : kScreens) {
    if (!WriteRgbaTexture("make_flash_textures", out_dir + "/" + screen + ".srd", "panel", panel)) return false;
  }
  return true;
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
  return WritePanels(out_dir) && WriteCorridor(dir + "/riron_stage1.srd") && WriteChain(dir + "/t_riron_zel-kchain_000.srd");
}
