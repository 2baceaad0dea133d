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
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphic_server.h"
#include "platform/gpu/gpu_descs.h"
#include "platform/png.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "text/font.h"
#include "text/game_font_manager.h"
#include "text/game_pad_icon.h"
#include "text/game_text_tags.h"
#include "text/text_print.h"
#include "text_picture.h"
#include "tool_common.h"
#include "tool_render_engine.h"
#include "writers/stx_writer.h"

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
                           "--shadow-color", "--background", "--gpu", "--numbers", "--pad"})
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

// "N[,N...]": the numbers the text's DIG tags show, in order.
bool ParseNumbers(const char* text, std::vector<int32_t>* out) {
  out->clear();
  for (const char* p = text;;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 0 || v > 999999999) return false;
    out->push_back(int32_t(v));
    if (*end == '\0') return true;
    if (*end != ',') return false;
    p = end + 1;
  }
}

bool ParseFloat(const char* text, float* out) {
  char* end = nullptr;
  *out = std::strtof(text, &end);
  return end != text && *end == '\0' && std::isfinite(*out);
}

// UTF-8 with the escapes \n, \\ and \uXXXX to UTF-16; false on a malformed
// sequence. The text between escapes goes through the text tables' decoder.
bool ToUtf16(const std::string& in, std::u16string* out) {
  size_t run = 0;  // where the text not yet decoded starts
  auto decode_run = [&](size_t end) {
    std::u16string part;
    if (!StxUtf8ToUtf16(std::string_view(in).substr(run, end - run), &part)) return false;
    out->append(part);
    return true;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 >= in.size()) continue;
    const char e = in[i + 1];
    char16_t unit = 0;
    size_t length = 0;
    if (e == 'n') {
      unit = u'\n', length = 2;
    } else if (e == '\\') {
      unit = u'\\', length = 2;
    } else if (e == 'u' && i + 6 <= in.size()) {
      char hex[5] = {in[i + 2], in[i + 3], in[i + 4], in[i + 5], 0};
      char* end = nullptr;
      const unsigned long v = std::strtoul(hex, &end, 16);
      if (*end != '\0') return false;
      unit = char16_t(v), length = 6;
    }
    if (length == 0) continue;
    if (!decode_run(i)) return false;
    out->push_back(unit);
    run = i + length;
    i = run - 1;
  }
  return decode_run(in.size());
}

}  // namespace

// argv[0] is "render".
int TextRenderCommand(int argc, char** argv) {
  std::vector<const char*> positional;
  TextPictureOptions o;
  GpuBackendKind backend = GpuBackendKind::kVulkan;
  std::vector<int32_t> numbers;
  std::string pad;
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
    } else if (std::strcmp(a, "--numbers") == 0) {
      if (!ParseNumbers(value, &numbers)) return bad("bad numbers (N[,N...])");
      ++i;
    } else if (std::strcmp(a, "--pad") == 0) {
      pad = value;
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

  if (!o.tags && (!numbers.empty() || !pad.empty())) return ToolError("text render: --numbers and --pad go with --tags");
  if (o.tags) {
    // The game fills a text's DIG tags with its numbers before printing: so do
    // we, with the given ones (0 where none is given).
    numbers.resize(std::max<size_t>(numbers.size(), 64), 0);
    std::u16string filled(text.size() * 12 + 1, u'\0');
    const int32_t units = GameFontManager::ReplaceDigitTags(filled.data(), int32_t(filled.size()), text.c_str(),
                                                            numbers.data(), int32_t(numbers.size()), -1);
    filled.resize(size_t(std::max(units, 0)));
    text = filled;
  }

  std::vector<uint8_t> stx, srdv;
  std::string error;
  if (!ToolReadFile(base + ".stx", &stx, &error) || !ToolReadFile(base + ".srdv", &srdv, &error))
    return ToolError("%s", error.c_str());
  std::vector<uint8_t> pad_srd, pad_srdi, pad_srdv;
  if (!pad.empty() && !ToolReadResourceContainer(pad, &pad_srd, &pad_srdi, &pad_srdv, &error))
    return ToolError("%s", error.c_str());

  ToolRenderEngine engine;
  if (!engine.Start(backend, "text render", &error)) return ToolError("text render: %s", error.c_str());
  if (!KtTextSetFontTextureData(0, stx.data(), stx.size(), srdv.data(), srdv.size()))
    return ToolError("%s: not a font the game reads (%s.stx, %s.srdv)", base.c_str(), base.c_str(), base.c_str());

  // The game's own tags besides the printer's: colour styles ("CLT") and pad
  // icons ("PAD", drawn from the --pad pictures; without them they only take
  // their room).
  Kt2ResourceFile pad_file;
  if (o.tags) {
    if (!pad.empty()) {
      if (!Kt2ResourceFile::Load(&pad_file, pad_srd.data(), pad_srd.size(), pad_srdi.empty() ? nullptr : pad_srdi.data(),
                                 pad_srdi.size(), pad_srdv.empty() ? nullptr : pad_srdv.data(), pad_srdv.size(),
                                 Kt2ResourceFactory::GetInstance()))
        return ToolError("%s: the game's loader refuses it", pad.c_str());
      GameSetPadTextureFile(&pad_file);
    }
    KtTextSetUserTags(GameGetTextTags(), nullptr);
  }
  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  const bool drawn = DrawTextPicture(engine.server(), text, o, &rgba, &width, &height, &error);
  if (o.tags) {
    KtTextSetUserTags(nullptr, nullptr);
    GameSetPadTextureFile(nullptr);
  }
  if (!drawn) return ToolError("text render: %s", error.c_str());
  if (!platform::WritePng(output, uint32_t(width), uint32_t(height), rgba.data(), uint32_t(width) * 4, &error))
    return ToolError("%s: %s", output.c_str(), error.c_str());
  return 0;
}
