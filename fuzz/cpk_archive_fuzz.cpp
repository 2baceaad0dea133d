// Mounts arbitrary bytes as a CPK archive held in memory and makes every kind of
// lookup; whatever an entry lookup hands out must lie inside the bytes. An
// archive it mounts unpacks with its layout and packs back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/cpk_archive.h"
#include "formats/cri_error.h"
#include "writers/cpk_layout.h"
#include "fuzz_layout_folder.h"

namespace {

void Quiet(CriErrorSeverity, const char*, void*) {}

void CheckInside(int32_t found, const CpkFileInfo& info, size_t size) {
  if (found == 1 && info.position + info.stored_size > size) std::abort();
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
  std::vector<CpkLayoutFile> files;
  std::string layout;
  std::string error;
  if (!CpkUnpackWithLayout(data, size, &files, &layout, &error)) std::abort();
  const FuzzLayoutFolder folder(files);
  const SpanFileReader read = folder.Reader();
  std::vector<uint8_t> again;
  if (!CpkPackWithLayout(layout, read, &again, &error)) std::abort();
  if (again.size() != size || (size != 0 && std::memcmp(again.data(), data, size) != 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CriErrorSetCallback(Quiet, nullptr);
  std::vector<uint8_t> bytes(data, data + size);
  CpkAnalyzer analyzer;
  if (!analyzer.MountFromMemory(bytes.data(), bytes.size())) return 0;
  CpkFileInfo info;
  for (uint32_t n = 0; n < 64; ++n) {
    CheckInside(analyzer.GetEntry(n, &info), info, size);
    if (info.file_name != nullptr) {
      CpkFileInfo by_path;
      CheckInside(analyzer.FindByPath(info.file_name, &by_path), by_path, size);
      const char* dir;
      const char* file;
      analyzer.GetTocNames(n, &dir, &file);
    }
    CheckInside(analyzer.FindById(n, &info), info, size);
    CheckInside(analyzer.GetNthById(n, &info), info, size);
    CheckInside(analyzer.GetByItocIndex(n, &info), info, size);
    analyzer.GetTocId(n);
  }
  CheckInside(analyzer.FindByPath("/DIR\\file.bin", &info), info, size);
  std::vector<uint64_t> cache(256);
  for (uint32_t step : {1u, 3u, 16u}) {
    if (analyzer.BuildIdOffsetCache(cache.data(), static_cast<uint32_t>(cache.size()), step) == 1) {
      for (uint32_t id = 0; id < 64; ++id) CheckInside(analyzer.FindById(id, &info), info, size);
    }
  }
  analyzer.FindGroup("a/b");
  analyzer.FindGroup("");
  uint16_t align;
  analyzer.FindAttribute("tex", &align);
  uint32_t files;
  uint64_t total;
  analyzer.GetGroupInfo("a", "tex", &files, &total);
  for (uint32_t n = 0; n < 4; ++n) CheckInside(analyzer.GetGroupFile("a", nullptr, n, &info), info, size);
  analyzer.GetLocalDir();
  const char* local_dir;
  uint64_t stamp;
  analyzer.GetEtocEntry(0, &local_dir, &stamp);
  CheckRoundTrip(data, size);
  return 0;
}
