// q7tool lensflare dump / layout: a flare package's two tables as the flare
// reads them, and where its sprites stand for a light at a point of the
// virtual screen (the layout a view's task shows).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool_common.h"
#include "world/stage/lens_flare_layout.h"
#include "world/stage/lens_flare_tables.h"

namespace {

std::string F(float v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(v) + 0.0);
  // -0.0000 reads as 0.0000.
  if (std::strcmp(text, "-0.0000") == 0) return "0.0000";
  return text;
}

bool ReadTables(const char* parts_path, const char* texture_path, LensFlareTables* tables, std::string* error) {
  std::vector<uint8_t> parts, texture;
  if (!ToolReadGameFile(parts_path, &parts, error) || !ToolReadGameFile(texture_path, &texture, error)) return false;
  if (parts.empty()) {
    *error = std::string(parts_path) + ": empty";
    return false;
  }
  if (texture.empty()) {
    *error = std::string(texture_path) + ": empty";
    return false;
  }
  return ReadLensFlareTables(parts.data(), parts.size(), texture.data(), texture.size(), false, tables, error);
}

// "A,B[,C]" into n finite floats.
bool ParseFloats(const char* text, int32_t n, float* out) {
  const char* p = text;
  for (int32_t i = 0; i < n; ++i) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p || !(v == v) || v > 3.0e38f || v < -3.0e38f) return false;
    out[i] = v;
    p = end;
    if (i + 1 < n) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return *p == '\0';
}

}  // namespace

int LensFlareDumpCommand(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("lensflare", "dump");
  LensFlareTables tables;
  std::string error;
  if (!ReadTables(argv[1], argv[2], &tables, &error)) return ToolError("%s", error.c_str());
  std::string text = "parts " + std::to_string(tables.parts.size()) + "\n";
  for (size_t i = 0; i < tables.parts.size(); ++i) {
    const LensFlarePart& p = tables.parts[i];
    text += "part " + std::to_string(i) + " texture=" + std::to_string(p.texture) + " alpha=" +
            std::to_string(p.alpha) + " scale=" + F(p.scale) + " distance=" + F(p.distance) +
            " rotate=" + std::to_string(p.rotate) + "\n";
  }
  text += "textures " + std::to_string(tables.textures.size()) + "\n";
  for (size_t i = 0; i < tables.textures.size(); ++i) {
    const LensFlareTextureRect& r = tables.textures[i];
    text += "texture " + std::to_string(i) + " no=" + std::to_string(r.no) + " u=" + F(r.u) + " v=" + F(r.v) +
            " w=" + F(r.w) + " h=" + F(r.h) + "\n";
  }
  return ToolPrint(text, "lensflare dump");
}

int LensFlareLayoutCommand(int argc, char** argv) {
  if (argc < 3) return ToolUsageError("lensflare", "layout");
  float light[3] = {0.0f, 0.0f, 0.0f};
  float alpha = 1.0f;
  float tex[2] = {1.0f, 1.0f};
  bool have_light = false;
  for (int i = 3; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--light") == 0 && has_value) {
      if (!ParseFloats(argv[++i], 3, light)) return ToolError("lensflare layout: --light wants X,Y,DEPTH: %s", argv[i]);
      have_light = true;
    } else if (std::strcmp(argv[i], "--alpha") == 0 && has_value) {
      if (!ParseFloats(argv[++i], 1, &alpha)) return ToolError("lensflare layout: --alpha wants a number: %s", argv[i]);
    } else if (std::strcmp(argv[i], "--tex") == 0 && has_value) {
      if (!ParseFloats(argv[++i], 2, tex) || !(tex[0] > 0.0f) || !(tex[1] > 0.0f))
        return ToolError("lensflare layout: --tex wants W,H above 0: %s", argv[i]);
    } else {
      return ToolUsageError("lensflare", "layout");
    }
  }
  if (!have_light) return ToolError("lensflare layout: --light X,Y,DEPTH is needed");
  LensFlareTables tables;
  std::string error;
  if (!ReadTables(argv[1], argv[2], &tables, &error)) return ToolError("%s", error.c_str());
  const LensFlareLayout layout =
      LayOutLensFlare(tables.parts, tables.textures, tex[0], tex[1], light[0], light[1], light[2], alpha, 1);
  std::string text;
  for (size_t i = 0; i < layout.parts.size(); ++i) {
    const LensFlareSpriteState& s = layout.parts[i];
    text += "part " + std::to_string(i);
    if (s.shown == 0) {
      text += " shown=0\n";
      continue;
    }
    text += " shown=1 x=" + F(s.x) + " y=" + F(s.y) + " rot=" + F(s.rotation) + " alpha=" + F(s.alpha) + " u0=" +
            F(s.u0) + " v0=" + F(s.v0) + " u1=" + F(s.u1) + " v1=" + F(s.v1) + "\n";
  }
  text += "glare shown=" + std::to_string(layout.glare_shown);
  if (layout.glare_shown != 0) text += " alpha=" + F(layout.glare_alpha);
  text += "\n";
  return ToolPrint(text, "lensflare layout");
}
