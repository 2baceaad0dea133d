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

// 480 x 270: the hall's far end, a hall running away from the viewer, its arches closing in
// towards the vanishing point in the middle, cold blue walls and a warmer
// light at the far end where the argument leads.
Canvas Corridor(bool fever) {
  Canvas c(480, 270);
  c.Paint([fever](float x, float y) {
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
    if (fever) std::swap(col.r, col.b);  // the fever hall burns warm
    return col;
  });
  return c;
}

// 128 x 128: one surface of the hall, by kind (0 wall, 1 floor, 2 ceiling):
// stone courses on the walls, tiles on the floor, beams above; the fever
// hall's are warm where the plain one's are cold.
Canvas Surface(int32_t kind, bool fever) {
  Canvas c(128, 128);
  c.Paint([kind, fever](float x, float y) {
    bool line = false;
    if (kind == 0) line = std::fmod(y, 32.0f) < 3.0f || std::fmod(x + (std::fmod(y, 64.0f) < 32.0f ? 0.0f : 32.0f), 64.0f) < 3.0f;
    if (kind == 1) line = std::fmod(x, 32.0f) < 2.0f || std::fmod(y, 32.0f) < 2.0f;
    if (kind == 2) line = std::fmod(x, 42.0f) < 8.0f;
    const float base[3][3] = {{0.22f, 0.28f, 0.46f}, {0.30f, 0.30f, 0.38f}, {0.12f, 0.14f, 0.24f}};
    float r = base[kind][0], g = base[kind][1], b = base[kind][2];
    if (fever) std::swap(r, b);
    const float k = line ? 0.55f : 1.0f;
    return Color{r * k, g * k, b * k, 1};
  });
  return c;
}

// Stage 1's package picture list "texture.srd": the walls, floor, ceiling
// and end of the hall ("t_riron_stage1_<surface>_000.png"), and the fever
// hall's ("_001").
bool WriteCorridor(const std::string& path) {
  SrdWriter writer;
  std::string error;
  static const char* const kSurfaces[4] = {"wall", "floor", "ceiling", "end"};
  for (int32_t variant = 0; variant < 2; ++variant) {
    for (int32_t kind = 0; kind < 4; ++kind) {
      const Canvas canvas = kind == 3 ? Corridor(variant == 1) : Surface(kind, variant == 1);
      const std::vector<uint8_t> rgba = canvas.Rgba8();
      char name[48];
      std::snprintf(name, sizeof(name), "t_riron_stage1_%s_%03d.png", kSurfaces[kind], variant);
      SrdTexture texture;
      if (!BuildSrdTexture(name, rgba.data(), uint32_t(canvas.width()), uint32_t(canvas.height()),
                           SrdTextureEncoding::kRgba8, false, &texture, &error) ||
          !AddSrdTexture(&writer, texture, &error)) {
        std::fprintf(stderr, "make_flash_textures: %s: %s\n", name, error.c_str());
        return false;
      }
    }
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
      "t_riron_rythm_frame_onpu", "t_kai_cutin_boushi",
      "t_riron_rythm",
      "t_riron_todome_circle", "t_riron_todome_cross", "t_riron_todome_square", "t_riron_todome_triangle",
      "t_riron_hit", "t_riron_kakusi_s1",
      // The courtroom battle's: its hidden attack, photo panels, joint glow and final cut-in.
      "t_riron_kakusi6", "t_riron_photo", "t_riron_zel-k_ef", "t_vekto_cutin_final"};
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
  return WritePanels(out_dir) && WriteCorridor(dir + "/texture.srd") && WriteChain(dir + "/t_riron_zel-kchain_000.srd");
}
