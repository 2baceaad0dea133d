// q7tool vis build | dump | make: music visualiser files (".vis") from and to
// their text form (writers/vis_writer.h describes it), and made from a WAV
// file. Dump reads through the game's own reader; with --at it prints the
// eight levels the game reads at that playback position.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/vis_file.h"
#include "formats/wav_file.h"
#include "tool_common.h"
#include "writers/vis_writer.h"

namespace {

bool Number(const char* text, int64_t low, int64_t high, int64_t* out) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("vis", "build");
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  VisDocument document;
  if (!VisFromText(std::string(source.begin(), source.end()), &document, &error)) {
    return ToolError("%s: %s", argv[0], error.c_str());
  }
  const std::vector<uint8_t> image = VisWrite(document);
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  int64_t at = -1, rate = -1;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      if (!Number(argv[++i], 0, INT64_MAX / kVisFramesPerSecond, &at)) return ToolError("--at: a sample number");
    } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
      if (!Number(argv[++i], 0, INT32_MAX, &rate)) return ToolError("--rate: a rate in Hz");
    } else if (path == nullptr && argv[i][0] != '-') {
      path = argv[i];
    } else {
      return ToolUsageError("vis", "dump");
    }
  }
  if (path == nullptr || (at < 0) != (rate < 0)) return ToolUsageError("vis", "dump");
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(path, &image, &error)) return ToolError("%s", error.c_str());
  char reason[160] = {};
  if (!VisCheckFile(image.data(), image.size(), reason, sizeof(reason))) {
    return ToolError("%s: visualiser: %s", path, reason);
  }
  if (at >= 0) {
    VisView view;
    view.Open(image.data(), image.size());
    float levels[kVisLevelCount];
    view.LevelsAt(at, int32_t(rate), levels);
    std::string line;
    for (int32_t i = 0; i < kVisLevelCount; ++i) {
      char value[32];
      std::snprintf(value, sizeof(value), "%s%.6f", i == 0 ? "" : " ", double(levels[i]));
      line += value;
    }
    return ToolPrint(line + "\n", "vis dump");
  }
  VisDocument document;
  if (!VisFromFile(image.data(), image.size(), &document, &error)) return ToolError("%s: %s", path, error.c_str());
  return ToolPrint(VisToText(document), "vis dump");
}

int Make(int argc, char** argv) {
  bool packed = false;
  int64_t loop_start = 0, loop_length = 0;
  std::vector<const char*> paths;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--packed") == 0) {
      packed = true;
    } else if (std::strcmp(argv[i], "--loop") == 0 && i + 2 < argc) {
      if (!Number(argv[i + 1], 0, UINT32_MAX, &loop_start) || !Number(argv[i + 2], 0, UINT32_MAX, &loop_length)) {
        return ToolError("--loop: a start and a length in samples (32-bit)");
      }
      i += 2;
    } else if (argv[i][0] != '-') {
      paths.push_back(argv[i]);
    } else {
      return ToolUsageError("vis", "make");
    }
  }
  if (paths.size() != 2) return ToolUsageError("vis", "make");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(paths[0], &bytes, &error)) return ToolError("%s", error.c_str());
  WavFile wav;
  if (wav.Read(bytes.data(), bytes.size(), &error) != WavResult::kOk) return ToolError("%s: %s", paths[0], error.c_str());
  VisDocument document;
  if (!VisMakeFromWav(wav, packed, uint32_t(loop_start), uint32_t(loop_length), &document, &error)) {
    return ToolError("%s: %s", paths[0], error.c_str());
  }
  const std::vector<uint8_t> image = VisWrite(document);
  if (!ToolWriteFile(paths[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

}  // namespace

int VisBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int VisDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
int VisMakeCommand(int argc, char** argv) { return Make(argc - 1, argv + 1); }
