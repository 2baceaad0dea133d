// q7tool font build / dump: the game's font files ("<base>.stx", a texture
// item whose first data-location entry is the font block, and "<base>.srdv",
// the glyph atlas) written from a TrueType font, and read back as the game
// reads them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/font_block.h"
#include "kernel/byte_order.h"
#include "kernel/resource_block.h"
#include "resource/texture.h"
#include "srd_item_text.h"
#include "tool_common.h"
#include "writers/font_layout.h"
#include "writers/font_writer.h"
#include "writers/srd_texture_writer.h"
#include "writers/stx_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool ParseFormat(const char* text, uint8_t* code) {
  static const struct {
    const char* name;
    uint8_t code;
  } kNames[] = {{"r8", kSrdTextureCodeR8}, {"bc1", kSrdTextureCodeBc1}, {"bc4", kSrdTextureCodeBc4}};
  for (const auto& n : kNames) {
    if (std::strcmp(text, n.name) == 0) {
      *code = n.code;
      return true;
    }
  }
  return false;
}

bool ParseNumber(const char* text, uint32_t low, uint32_t high, uint32_t* out) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = uint32_t(value);
  return true;
}

// The texts of the text tables under `dir`: every "*.txt" (in sorted path
// order) that reads as a text table's text form; other text files (scripts,
// descriptions) are not texts and are passed over.
bool CollectTexts(const std::string& dir, std::vector<uint32_t>* characters, size_t* tables, std::string* error) {
  std::error_code failure;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::recursive_directory_iterator it(dir, failure), end; !failure && it != end;
       it.increment(failure)) {
    if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
  }
  if (failure) {
    *error = dir + ": " + failure.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  *tables = 0;
  for (const auto& file : files) {
    Bytes bytes;
    if (!ToolReadFile(file.string(), &bytes, error)) return false;
    std::vector<StxEntry> entries;
    std::string ignored;
    if (!StxParseText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &entries, &ignored))
      continue;
    ++*tables;
    for (const StxEntry& entry : entries) {
      if (!FontCollectCharacters(StxUtf16ToUtf8(entry.text), characters)) {
        *error = file.string() + ": not UTF-8";
        return false;
      }
    }
  }
  return true;
}

int Build(int argc, char** argv) {
  if (argc < 3) return ToolUsageError("font", "build");
  const std::string input = argv[1], output = argv[2];
  FontWriterOptions options;
  options.name = std::filesystem::path(output).filename().string();
  std::vector<uint32_t> characters;
  std::vector<std::string> fallbacks;
  bool listed = false;
  std::string error;
  for (int i = 3; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    uint32_t number = 0;
    if (std::strcmp(argv[i], "--size") == 0 && has_value) {
      if (!ParseNumber(argv[++i], 8, 200, &number)) return ToolError("font build: --size takes 8 to 200");
      options.size = number;
    } else if (std::strcmp(argv[i], "--padding") == 0 && has_value) {
      if (!ParseNumber(argv[++i], 0, 64, &number)) return ToolError("font build: --padding takes 0 to 64");
      options.padding = uint8_t(number);
    } else if (std::strcmp(argv[i], "--format") == 0 && has_value) {
      if (!ParseFormat(argv[++i], &options.format_code))
        return ToolError("font build: unknown format \"%s\" (r8, bc1 or bc4)", argv[i]);
    } else if (std::strcmp(argv[i], "--chars") == 0 && has_value) {
      Bytes bytes;
      if (!ToolReadFile(argv[++i], &bytes, &error)) return ToolError("%s", error.c_str());
      if (!FontCollectCharacters(std::string(bytes.begin(), bytes.end()), &characters))
        return ToolError("%s: not UTF-8", argv[i]);
      listed = true;
    } else if (std::strcmp(argv[i], "--fallback") == 0 && has_value) {
      fallbacks.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--texts") == 0 && has_value) {
      size_t tables = 0;
      if (!CollectTexts(argv[++i], &characters, &tables, &error)) return ToolError("%s", error.c_str());
      if (tables == 0) return ToolError("%s: no text tables (\"ID<TAB>text\" files) found", argv[i]);
      listed = true;
    } else {
      ToolError("font build: unknown option \"%s\"", argv[i]);
      return ToolUsageError("font", "build");
    }
  }
  if (!listed) return ToolError("font build: which characters? (--chars FILE and/or --texts DIR)");

  // The build's own fallbacks (a data build sets them for every font it makes).
  if (const char* listed_fallbacks = std::getenv("Q7_FONT_FALLBACK")) {
    std::string list = listed_fallbacks;
    for (size_t start = 0; start <= list.size();) {
      const size_t colon = std::min(list.find(':', start), list.size());
      if (colon > start) fallbacks.push_back(list.substr(start, colon - start));
      start = colon + 1;
    }
  }
  Bytes font;
  if (!ToolReadFile(input, &font, &error)) return ToolError("%s", error.c_str());
  std::vector<Bytes> fallback_bytes(fallbacks.size());
  std::vector<FontFile> fallback_files;
  for (size_t i = 0; i < fallbacks.size(); ++i) {
    if (!ToolReadFile(fallbacks[i], &fallback_bytes[i], &error)) return ToolError("font build: %s", error.c_str());
    fallback_files.push_back(FontFile{fallback_bytes[i].data(), fallback_bytes[i].size()});
  }
  FontImages images;
  FontWriteReport report;
  if (!FontWrite(FontFile{font.data(), font.size()}, fallback_files, characters, options, &images, &report, &error))
    return ToolError("%s: %s", input.c_str(), error.c_str());
  if (!report.missing.empty()) {
    std::string list;
    for (size_t i = 0; i < report.missing.size() && i < 8; ++i) {
      char code[16];
      std::snprintf(code, sizeof(code), " U+%04X", report.missing[i]);
      list += code;
    }
    if (report.missing.size() > 8) list += " ...";
    std::fprintf(stderr, "q7tool: font build: %zu characters are not in %s%s, left out:%s\n", report.missing.size(),
                 input.c_str(), fallbacks.empty() ? "" : " nor its fallback fonts", list.c_str());
  }
  if (!ToolWriteFile(output + ".stx", images.stx.data(), images.stx.size(), &error) ||
      !ToolWriteFile(output + ".srdv", images.srdv.data(), images.srdv.size(), &error))
    return ToolError("%s", error.c_str());
  return 0;
}

std::string CharText(uint32_t code) {
  char text[32];
  if (code >= 0x21 && code < 0x7F) {
    std::snprintf(text, sizeof(text), "U+%04X '%c'", code, char(code));
    return text;
  }
  std::snprintf(text, sizeof(text), "U+%04X", code);
  return text;
}

// The code points with glyphs, in record order.
std::vector<uint32_t> GlyphCodes(const KtFontBlockView& view) {
  std::vector<uint32_t> codes;
  for (uint32_t w = 0; w < view.bitmap_words; ++w) {
    const uint32_t word = ReadLe32(view.bitmap + 4 * w);
    for (uint32_t bit = 0; bit < 32; ++bit) {
      if ((word >> bit) & 1) codes.push_back(w * 32 + bit);
    }
  }
  return codes;
}

int Dump(int argc, char** argv) {
  bool all = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--all") == 0) {
      all = true;
    } else if (path.empty()) {
      path = argv[i];
    } else {
      return ToolUsageError("font", "dump");
    }
  }
  if (path.empty()) return ToolUsageError("font", "dump");
  // FILE may name the ".stx" or the base both files share.
  std::string base = path;
  if (std::filesystem::path(path).extension() == ".stx") base = path.substr(0, path.size() - 4);
  Bytes header, pixels;
  std::string error;
  if (!ToolReadGameFile(base + ".stx", &header, &error) || !ToolReadGameFile(base + ".srdv", &pixels, &error))
    return ToolError("%s", error.c_str());

  FontFileRead font;
  if (!ReadFontFile(header, pixels, &font, &error)) return ToolError("%s.stx: %s", base.c_str(), error.c_str());
  const KtFontBlockView& view = font.view;
  const Kt2Texture& texture = *font.texture;
  const uint32_t block_size = font.block_size;
  const std::vector<uint32_t> codes = GlyphCodes(view);

  std::string text;
  char line[256];
  std::snprintf(line, sizeof(line), "texture \"%s\": %s %ux%u, %u level(s)\n", texture.GetName(),
                SrdFormatName(texture.GetFormatId()).c_str(), texture.GetWidth(), texture.GetHeight(),
                texture.GetMipCount());
  text += line;
  std::snprintf(line, sizeof(line),
                "block: version %u, %u bytes, code points below %u, base size %u, padding %u, ascent %u\n",
                view.version, block_size, view.code_point_count, view.base_size, view.padding, view.ascent);
  text += line;
  std::snprintf(line, sizeof(line), "characters: %u\n", view.glyph_count);
  text += line;
  if (view.extras != nullptr) {
    std::snprintf(line, sizeof(line), "extension: anchors %u, class entries %u, anchor pairs %u\n", view.anchor_count,
                  view.class_count, view.pair_count);
    text += line;
  }
  const uint32_t shown = all ? view.glyph_count : std::min<uint32_t>(view.glyph_count, 8);
  for (uint32_t i = 0; i < shown && i < codes.size(); ++i) {
    const KtFontGlyph g = KtFontReadGlyph(view, i);
    std::snprintf(line, sizeof(line), "%s: x %u y %u, %ux%u, bearings %d %d, y offset %d", CharText(codes[i]).c_str(),
                  g.x, g.y, g.width, g.height, g.left_bearing, g.right_bearing, g.y_offset);
    text += line;
    if (view.extras != nullptr) {
      const KtFontExtra e = KtFontReadExtra(view, i);
      std::snprintf(line, sizeof(line), ", anchors base %u mark %u", e.base_anchor_count, e.mark_anchor_count);
      text += line;
      if (e.class_index != kKtFontNoClass) text += ", class " + std::to_string(e.class_index);
    }
    text += "\n";
  }
  if (shown < view.glyph_count) text += "... (--all lists every glyph)\n";
  return ToolPrint(text, "font dump");
}

}  // namespace

bool ToolCheckFontFile(const Bytes& stx, const Bytes& srdv, std::string* error) {
  return FontFileTaken(stx, srdv, error);
}

int FontBuildCommand(int argc, char** argv) { return Build(argc, argv); }
int FontDumpCommand(int argc, char** argv) { return Dump(argc, argv); }
