// q7tool srd unpack / pack: a resource container and its companions told as a
// layout (writers/srd_layout.h) beside the data its items locate, and packed
// back from it byte for byte, whoever wrote the container.
//   srd unpack FILE.srd DIR --layout LAYOUT   FILE.srd"i" and "v" are read when they exist
//   srd pack OUT.srd --layout LAYOUT DIR      writes OUT.srdi / OUT.srdv when the layout has them
// Files are taken as they lie (a "$CMP" container is unpacked with cmp unpack first).
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "writers/srd_layout.h"
#include "tool_common.h"
#include "tool_layout_files.h"

namespace {

bool ReadCompanion(const std::string& path, std::vector<uint8_t>* out, bool* present, std::string* error) {
  std::error_code failure;
  *present = std::filesystem::exists(path, failure);
  return !*present || ToolReadFile(path, out, error);
}

}  // namespace

int SrdUnpackCommand(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[3], "--layout") != 0) return ToolUsageError("srd", "unpack");
  const std::string path = argv[1];
  SrdLayoutImages images;
  std::string error;
  if (!ToolReadFile(path, &images.srd, &error) || !ReadCompanion(path + "i", &images.srdi, &images.has_srdi, &error) ||
      !ReadCompanion(path + "v", &images.srdv, &images.has_srdv, &error)) {
    return ToolError("srd unpack: %s", error.c_str());
  }
  std::vector<SrdLayoutFile> files;
  std::string layout;
  if (!SrdUnpackWithLayout(images, &files, &layout, &error)) return ToolError("srd unpack: %s: %s", argv[1], error.c_str());
  std::vector<ToolLayoutFile> written;
  for (const SrdLayoutFile& file : files) written.push_back({&file.path, &file.data});
  if (!ToolWriteLayoutFiles(argv[2], written, layout, argv[4], &error)) {
    return ToolError("srd unpack: %s: %s", argv[1], error.c_str());
  }
  return 0;
}

int SrdPackCommand(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[2], "--layout") != 0) return ToolUsageError("srd", "pack");
  std::vector<uint8_t> text;
  std::string error;
  if (!ToolReadFile(argv[3], &text, &error)) return ToolError("srd pack: %s", error.c_str());
  SrdLayoutImages images;
  const std::string_view layout(reinterpret_cast<const char*>(text.data()), text.size());
  if (!SrdPackWithLayout(layout, ToolLayoutFileReader(argv[4]), &images, &error)) {
    return ToolError("srd pack: %s: %s", argv[3], error.c_str());
  }
  const std::string out = argv[1];
  // A companion the layout has not, left beside OUT by an earlier container,
  // would be read as this container's: it goes. Only a file of that exact
  // name; anything else there is refused before a byte is written.
  std::vector<std::string> stale;
  for (const auto& [has, name] : {std::pair{images.has_srdi, out + "i"}, std::pair{images.has_srdv, out + "v"}}) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::symlink_status(name, code);
    if (has || status.type() == std::filesystem::file_type::not_found) continue;
    if (status.type() != std::filesystem::file_type::regular && status.type() != std::filesystem::file_type::symlink)
      return ToolError("srd pack: %s: the layout has no such part and this is no file to remove", name.c_str());
    stale.push_back(name);
  }
  if (!ToolWriteFile(out, images.srd.data(), images.srd.size(), &error) ||
      (images.has_srdi && !ToolWriteFile(out + "i", images.srdi.data(), images.srdi.size(), &error)) ||
      (images.has_srdv && !ToolWriteFile(out + "v", images.srdv.data(), images.srdv.size(), &error))) {
    return ToolError("srd pack: %s", error.c_str());
  }
  for (const std::string& name : stale) {
    std::error_code code;
    if (!std::filesystem::remove(name, code) && code)
      return ToolError("srd pack: %s: cannot remove the stale companion: %s", name.c_str(), code.message().c_str());
  }
  return 0;
}
