// q7tool srd texture: a PNG as a resource container holding one texture item
// ("$TXR"), its levels in the ".srdv" companion next to it.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "platform/png.h"
#include "tool_common.h"

namespace {

bool ParseEncoding(const char* text, SrdTextureEncoding* out) {
  static const struct {
    const char* name;
    SrdTextureEncoding encoding;
  } kNames[] = {{"rgba8", SrdTextureEncoding::kRgba8},
                {"bgra8", SrdTextureEncoding::kBgra8},
                {"bc1", SrdTextureEncoding::kBc1},
                {"bc3", SrdTextureEncoding::kBc3}};
  for (const auto& n : kNames) {
    if (std::strcmp(text, n.name) == 0) {
      *out = n.encoding;
      return true;
    }
  }
  return false;
}

}  // namespace

// argv[0] is "texture".
int SrdTextureCommand(int argc, char** argv) {
  if (argc < 3) return ToolUsageError("srd", "texture");
  const std::string input = argv[1], output = argv[2];
  SrdTextureEncoding encoding = SrdTextureEncoding::kRgba8;
  bool mips = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mips") == 0) {
      mips = true;
    } else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
      if (!ParseEncoding(argv[++i], &encoding)) return ToolError("srd texture: unknown format \"%s\"", argv[i]);
    } else {
      ToolError("srd texture: unknown option \"%s\"", argv[i]);
      return ToolUsageError("srd", "texture");
    }
  }

  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  if (!platform::ReadPng(input, &width, &height, &rgba, &error))
    return ToolError("%s: %s", input.c_str(), error.c_str());
  SrdTexture texture;
  const std::string name = std::filesystem::path(input).stem().string();
  if (!BuildSrdTexture(name, rgba.data(), width, height, encoding, mips, &texture, &error))
    return ToolError("%s: %s", input.c_str(), error.c_str());
  SrdWriter writer;
  SrdImages images;
  if (!AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error))
    return ToolError("%s: %s", output.c_str(), error.c_str());
  if (!ToolWriteFile(output, images.srd.data(), images.srd.size(), &error) ||
      !ToolWriteFile(output + "v", images.srdv.data(), images.srdv.size(), &error))
    return ToolError("%s", error.c_str());
  return 0;
}
