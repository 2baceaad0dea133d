// "q7tool text render FONT_BASE TEXT OUT.png [options]": prints a text with
// the engine text printer into an offscreen picture, the way the game puts
// text on the screen: the font files FONT_BASE.stx and FONT_BASE.srdv
// registered in font slot 0, the text printed (layout, inline tags with
// --tags, shadows) into the overlay queue, the queue flushed through KtEnv
// into a pass node, the nodes gathered, sorted and played on the GPU layer,
// and the target read back and written as PNG.
//
// The picture is made by text_picture.h. TEXT is UTF-8; "\n" and "\uXXXX"
// are read as escapes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "platform/gpu/gpu.h"
#include "platform/png.h"
#include "text/font.h"
#include "text_picture.h"
#include "tool_common.h"
#include "tool_render_engine.h"

namespace {

using platform::GpuBackendKind;
// RRGGBBAA to a packed colour (red in the lowest byte).
bool ParseColor(const char* text, uint32_t* out) {
  if (std::strlen(text) != 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (*end != '\0') return false;
  *out = uint32_t((v >> 24) & 0xFF) | uint32_t((v >> 16) & 0xFF) << 8 | uint32_t((v >> 8) & 0xFF) << 16 |
         uint32_t(v & 0xFF) << 24;
  return true;
}

bool IsValuedOption(const char* option) {
  for (const char* name : {"--width", "--height", "--shadow", "--offset", "--size", "--align", "--color",
                           "--shadow-color", "--background", "--gpu"})
    if (std::strcmp(option, name) == 0) return true;
  return false;
}

bool ParseInt(const char* text, int32_t low, int32_t high, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = int32_t(v);
  return true;
}

bool ParseFloat(const char* text, float* out) {
  char* end = nullptr;
  *out = std::strtof(text, &end);
  return end != text && *end == '\0' && std::isfinite(*out);
}

// UTF-8 with the escapes \n, \\ and \uXXXX to UTF-16; false on a malformed sequence.
bool ToUtf16(const std::string& in, std::u16string* out) {
  for (size_t i = 0; i < in.size();) {
    const uint8_t c = uint8_t(in[i]);
    if (c == '\\' && i + 1 < in.size()) {
      const char e = in[i + 1];
      if (e == 'n') {
        out->push_back(u'\n');
        i += 2;
        continue;
      }
      if (e == '\\') {
        out->push_back(u'\\');
        i += 2;
        continue;
      }
      if (e == 'u' && i + 6 <= in.size()) {
        char hex[5] = {in[i + 2], in[i + 3], in[i + 4], in[i + 5], 0};
        char* end = nullptr;
        const unsigned long v = std::strtoul(hex, &end, 16);
        if (*end != '\0') return false;
        out->push_back(char16_t(v));
        i += 6;
        continue;
      }
    }
    uint32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, extra = 3;
    } else {
      return false;
    }
    if (i + size_t(extra) >= in.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(in[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(char16_t(0xD800 + (cp >> 10)));
      out->push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(char16_t(cp));
    }
  }
  return true;
}

}  // namespace

// argv[0] is "render".
int TextRenderCommand(int argc, char** argv) {
  std::vector<const char*> positional;
  TextPictureOptions o;
  GpuBackendKind backend = GpuBackendKind::kVulkan;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto bad = [&](const char* what) { return ToolError("text render: %s \"%s\"", what, value ? value : ""); };
    if (std::strcmp(a, "--tags") == 0) {
      o.tags = true;
    } else if (std::strcmp(a, "--bidi") == 0) {
      o.bidi = true;
    } else if (std::strcmp(a, "--copies") == 0) {
      o.copies = true;
    } else if (value == nullptr && IsValuedOption(a)) {
      return ToolError("text render: option \"%s\" needs a value", a);
    } else if (std::strcmp(a, "--width") == 0) {
      if (!ParseInt(value, 1, kTextPictureMaxSide, &o.width)) return bad("bad width");
      ++i;
    } else if (std::strcmp(a, "--height") == 0) {
      if (!ParseInt(value, 1, kTextPictureMaxSide, &o.height)) return bad("bad height");
      ++i;
    } else if (std::strcmp(a, "--shadow") == 0) {
      if (!ParseInt(value, 0, 3, &o.shadow)) return bad("bad shadow type (0-3)");
      ++i;
    } else if (std::strcmp(a, "--offset") == 0) {
      if (!ParseFloat(value, &o.shadow_offset)) return bad("bad shadow offset");
      ++i;
    } else if (std::strcmp(a, "--size") == 0) {
      if (!ParseFloat(value, &o.size) || o.size <= 0.0f || o.size > 16.0f) return bad("bad size");
      ++i;
    } else if (std::strcmp(a, "--align") == 0) {
      if (!ParseInt(value, 0, 2, &o.align)) return bad("bad alignment (0-2)");
      ++i;
    } else if (std::strcmp(a, "--color") == 0) {
      if (!ParseColor(value, &o.color)) return bad("bad colour (RRGGBBAA)");
      ++i;
    } else if (std::strcmp(a, "--shadow-color") == 0) {
      if (!ParseColor(value, &o.shadow_color)) return bad("bad shadow colour (RRGGBBAA)");
      ++i;
    } else if (std::strcmp(a, "--background") == 0) {
      if (!ParseColor(value, &o.background)) return bad("bad background colour (RRGGBBAA)");
      ++i;
    } else if (std::strcmp(a, "--gpu") == 0) {
      if (!ToolParseGpu(value, &backend)) return ToolError("text render: unknown GPU \"%s\" (vulkan or null)", value);
      ++i;
    } else if (a[0] == '-' && a[1] == '-') {
      return ToolError("text render: unknown option \"%s\"", a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3) return ToolUsageError("text", "render");
  const std::string base = positional[0], output = positional[2];
  std::u16string text;
  if (!ToUtf16(positional[1], &text)) return ToolError("text render: the text is not UTF-8");

  std::vector<uint8_t> stx, srdv;
  std::string error;
  if (!ToolReadFile(base + ".stx", &stx, &error) || !ToolReadFile(base + ".srdv", &srdv, &error))
    return ToolError("%s", error.c_str());

  ToolRenderEngine engine;
  if (!engine.Start(backend, "text render", &error)) return ToolError("text render: %s", error.c_str());
  if (!KtTextSetFontTextureData(0, stx.data(), stx.size(), srdv.data(), srdv.size()))
    return ToolError("%s: not a font the game reads (%s.stx, %s.srdv)", base.c_str(), base.c_str(), base.c_str());

  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  if (!DrawTextPicture(engine.server(), text, o, &rgba, &width, &height, &error))
    return ToolError("text render: %s", error.c_str());
  if (!platform::WritePng(output, uint32_t(width), uint32_t(height), rgba.data(), uint32_t(width) * 4, &error))
    return ToolError("%s: %s", output.c_str(), error.c_str());
  return 0;
}
