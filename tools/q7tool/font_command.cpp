// q7tool font build / dump: the game's font files ("<base>.stx", a texture
// item whose first data-location entry is the font block, and "<base>.srdv",
// the glyph atlas) written from a TrueType font, and read back as the game
// reads them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/resource_block.h"
#include "resource/texture.h"
#include "tool_common.h"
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

  Bytes font;
  if (!ToolReadFile(input, &font, &error)) return ToolError("%s", error.c_str());
  FontImages images;
  FontWriteReport report;
  if (!FontWrite(font.data(), font.size(), characters, options, &images, &report, &error))
    return ToolError("%s: %s", input.c_str(), error.c_str());
  if (!report.missing.empty()) {
    std::string list;
    for (size_t i = 0; i < report.missing.size() && i < 8; ++i) {
      char code[16];
      std::snprintf(code, sizeof(code), " U+%04X", report.missing[i]);
      list += code;
    }
    if (report.missing.size() > 8) list += " ...";
    std::fprintf(stderr, "q7tool: font build: %zu characters are not in %s, left out:%s\n", report.missing.size(),
                 input.c_str(), list.c_str());
  }
  if (!ToolWriteFile(output + ".stx", images.stx.data(), images.stx.size(), &error) ||
      !ToolWriteFile(output + ".srdv", images.srdv.data(), images.srdv.size(), &error))
    return ToolError("%s", error.c_str());
  return 0;
}

}  // namespace

bool ToolCheckFontFile(const Bytes& stx, const Bytes& srdv, std::string* error, size_t* blockOffset,
                       uint32_t* blockSize) {
  // The texture as the font manager sets it up, from copies (set-up applies relocations).
  Bytes header = stx, pixels = srdv;
  Kt2Texture texture;
  if (header.empty() || pixels.empty() ||
      !texture.Setup(header.data(), header.size(), nullptr, 0, pixels.data(), pixels.size())) {
    *error = "the game refuses the font texture (damaged, incomplete or without its .srdv)";
    return false;
  }
  // The font block: data-location entry 0 of the texture item.
  header = stx;
  uint8_t* item = header.data();
  const uint8_t* end = header.data() + header.size();
  if (Kt2ResourceBlock::IsValid(item, end) && Kt2ResourceBlock::IsFileHeader(item))
    item = Kt2ResourceBlock::GetNext(item, end);
  Kt2ResourceBases bases;
  bases.image = header.data();
  bases.image_size = header.size();
  bases.srdv = pixels.data();
  bases.srdv_size = pixels.size();
  uint32_t size = 0;
  const uint8_t* block = item != nullptr && Kt2ResourceBlock::IsValid(item, end) &&
                                 Kt2ResourceBlock::GetData(item) != nullptr &&
                                 Kt2ResourceBlock::GetDataSize(item) > 5 && Kt2ResourceBlock::GetData(item)[5] > 0
                             ? Kt2ResourceBlock::GetDataLocation(0, item, end, bases, &size)
                             : nullptr;
  if (block == nullptr) {
    *error = "no font block (the texture has no data-location entry before its levels)";
    return false;
  }
  if (blockOffset != nullptr) *blockOffset = size_t(block - header.data());
  if (blockSize != nullptr) *blockSize = size;
  return true;
}

int FontBuildCommand(int argc, char** argv) { return Build(argc, argv); }
