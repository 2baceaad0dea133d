// q7tool flash build | dump: flash files ("flash.sfl") and flash packages
// (".ktc" with "flash.sfl", "texture.srd" and "data_3d.dat") from and to the
// text form of writers/flash_writer_text.h. Dump reads every field the writer
// writes, so building a dump gives the same bytes.
#include <cstring>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "writers/flash_writer.h"
#include "writers/flash_writer_text.h"
#include "writers/ktc_writer.h"
#include "tool_common.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool ReadDescription(const std::string& path, FlashMovie* movie, std::string* error) {
  Bytes text;
  if (!ToolReadFile(path, &text, error)) return false;
  if (!FlashParseText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), movie, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

int Build(int argc, char** argv) {
  if (argc < 2) return ToolUsageError("flash", "build");
  const std::string description = argv[0];
  const std::string output = argv[1];
  std::string texturePath, anime3dPath;
  for (int i = 2; i < argc; ++i) {
    const bool package = std::strcmp(argv[i], "--package") == 0;
    const bool data3d = std::strcmp(argv[i], "--data3d") == 0;
    if ((!package && !data3d) || i + 1 >= argc) return ToolUsageError("flash", "build");
    (package ? texturePath : anime3dPath) = argv[++i];
  }
  FlashMovie movie;
  std::string error;
  if (!ReadDescription(description, &movie, &error)) return ToolError("%s", error.c_str());
  if (!anime3dPath.empty()) {
    FlashMovie table;
    if (!ReadDescription(anime3dPath, &table, &error)) return ToolError("%s", error.c_str());
    FlashMovie bare;
    bare.anime3d = table.anime3d;
    if (!table.anime3d || !(table == bare))
      return ToolError("%s: a --data3d description holds one anime3d table and nothing else", anime3dPath.c_str());
    if (movie.anime3d)
      return ToolError("%s already holds a 3D animation table; --data3d gives a second", description.c_str());
    movie.anime3d = table.anime3d;
  }
  if (movie.anime3d && texturePath.empty())
    return ToolError("%s: a 3D animation table goes into a package: give --package TEXTURE.srd",
                     description.c_str());
  Bytes sfl;
  if (!FlashWrite(movie, &sfl, &error)) return ToolError("%s: %s", description.c_str(), error.c_str());
  if (texturePath.empty()) {
    if (!ToolWriteFile(output, sfl.data(), sfl.size(), &error)) return ToolError("%s", error.c_str());
    return 0;
  }

  Bytes srd, srdi, srdv;
  if (!ToolReadResourceContainer(texturePath, &srd, &srdi, &srdv, &error)) return ToolError("%s", error.c_str());
  if (!ToolCheckResourceContainer(srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                                  srdv.empty() ? nullptr : srdv.data(), srdv.size(), &error))
    return ToolError("%s: %s", texturePath.c_str(), error.c_str());
  KtcNode root;
  root.directory = true;
  const auto add = [&](const char* name, Bytes data) {
    KtcNode node;
    node.name = name;
    node.data = std::move(data);
    node.storage = KtcStorage::kStored;
    root.children.push_back(std::move(node));
  };
  add("flash.sfl", std::move(sfl));
  add("texture.srd", std::move(srd));
  if (!srdi.empty()) add("texture.srdi", std::move(srdi));
  if (!srdv.empty()) add("texture.srdv", std::move(srdv));
  if (movie.anime3d) {
    Bytes table;
    if (!FlashWriteAnime3D(*movie.anime3d, &table, &error)) return ToolError("%s: anime3d: %s", description.c_str(), error.c_str());
    add("data_3d.dat", std::move(table));
  }
  Bytes image;
  if (!KtcWrite(root, KtcWriterOptions(), &image, nullptr, &error)) return ToolError("flash build: %s", error.c_str());
  if (!ToolWriteFile(output, image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("flash", "dump");
  const std::string path = argv[0];
  Bytes image;
  std::string error;
  if (!ToolReadGameFile(path, &image, &error)) return ToolError("%s", error.c_str());
  Bytes sfl, table;
  bool hasTable = false;
  const bool package = image.size() >= 4 && ReadLe32(image.data()) == kPackageMagic;
  if (package) {
    KtcNode root;
    if (!KtcRead(image.data(), image.size(), &root, nullptr, &error)) return ToolError("%s: %s", path.c_str(), error.c_str());
    bool found = false;
    if (!ToolPackageTopEntry(path, root, "flash.sfl", &sfl, &found, &error)) {
      if (!found) return ToolError("%s: the package holds no \"flash.sfl\"", path.c_str());
      return ToolError("%s: %s", path.c_str(), error.c_str());
    }
    hasTable = ToolPackageTopEntry(path, root, "data_3d.dat", &table, &found, &error);
    if (!hasTable && found) return ToolError("%s: %s", path.c_str(), error.c_str());
  } else {
    sfl = std::move(image);
  }
  FlashMovie movie;
  if (!FlashRead(sfl.data(), sfl.size(), &movie, &error))
    return ToolError("%s: %s%s", path.c_str(), package ? "flash.sfl: " : "", error.c_str());
  if (hasTable) {
    ToolCaptureKitMessages();
    std::vector<FlashAnime3DKey> keys;
    if (!FlashReadAnime3D(table.data(), table.size(), &keys, &error))
      return ToolError("%s: data_3d.dat: %s", path.c_str(), error.c_str());
    movie.anime3d = std::move(keys);
  }
  return ToolPrint(FlashFormatText(movie), "flash dump");
}

}  // namespace

int FlashBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int FlashDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
