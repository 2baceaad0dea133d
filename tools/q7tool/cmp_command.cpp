// q7tool cmp pack | unpack: the engine's compressed container, written with a
// codec chosen per block and read back through the engine's own decoder; with
// --layout, unpack and pack give any container the decoder reads byte for byte
// (writers/cmp_layout.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "files/file.h"
#include "writers/cmp_layout.h"
#include "tool_common.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 16 KB blocks keep every block within what the file server expands while reading.
constexpr int32_t kDefaultBlockKB = 16;

bool ParseNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = int32_t(parsed);
  return true;
}

// With a layout from unpack: the same container again.
int PackWithLayout(char** argv) {
  Bytes input;
  Bytes layout;
  std::string error;
  if (!ToolReadFile(argv[1], &input, &error) || !ToolReadFile(argv[4], &layout, &error)) {
    return ToolError("%s", error.c_str());
  }
  Bytes out;
  const std::string_view text(reinterpret_cast<const char*>(layout.data()), layout.size());
  if (!CmpPackWithLayout(text, input.data(), input.size(), &out, &error)) return ToolError("%s: %s", argv[4], error.c_str());
  if (!ToolWriteFile(argv[2], out.data(), out.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Pack(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[3], "--layout") == 0) return PackWithLayout(argv);
  if (argc < 3) return ToolUsageError("cmp", "pack");
  int32_t blockKB = kDefaultBlockKB;
  int32_t codec = kCmpCodecBest;
  bool prefix = false;
  for (int i = 3; i < argc; i += 2) {
    if (std::strcmp(argv[i], "--prefix") == 0) {
      prefix = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) return ToolUsageError("cmp", "pack");
    if (std::strcmp(argv[i], "--block") == 0) {
      if (!ParseNumber(argv[i + 1], 0, 0xFFFF, &blockKB)) return ToolError("--block wants 0 to 65535 (KB)");
    } else if (std::strcmp(argv[i], "--codec") == 0) {
      if (!ParseNumber(argv[i + 1], 0, kCmpCodecBest, &codec)) return ToolError("--codec wants 0 to 8");
    } else {
      return ToolUsageError("cmp", "pack");
    }
  }
  Bytes input;
  std::string error;
  if (!ToolReadFile(argv[1], &input, &error)) return ToolError("%s", error.c_str());
  if (input.size() > 0xFFFFFFF0u) return ToolError("%s: too large for a container (4 GB at most)", argv[1]);
  size_t outSize = 0;
  size_t workSize = 0;
  CmpGetBufferSizes(&outSize, &workSize, codec, input.size());
  // Room for the header and the padding of small inputs.
  // The prefix (a package's compressed form): its word, then zeros.
  const size_t head = prefix ? size_t(kKtFilePrefixSize) : 0;
  Bytes out(head + outSize + 64);
  Bytes work(workSize);
  const size_t length = CmpEncode(out.data() + head, out.size() - head, work.data(), work.size(), input.data(),
                                  input.size(), blockKB, codec);
  if (length == 0) return ToolError("%s: codec %d cannot code this input", argv[1], codec);
  for (int i = 0; i < 4 && prefix; ++i) out[size_t(i)] = uint8_t(kKtFileCompressedPackageMagic >> (8 * i));
  if (!ToolWriteFile(argv[2], out.data(), head + length, &error)) return ToolError("%s", error.c_str());
  return 0;
}

// Also writes the layout that packs the same container again.
int UnpackWithLayout(char** argv) {
  Bytes file;
  std::string error;
  if (!ToolReadFile(argv[1], &file, &error)) return ToolError("%s", error.c_str());
  Bytes expanded;
  std::string layout;
  if (!CmpUnpackWithLayout(file.data(), file.size(), &expanded, &layout, &error)) {
    return ToolError("%s: %s", argv[1], error.c_str());
  }
  if (!ToolWriteFile(argv[2], expanded.data(), expanded.size(), &error) ||
      !ToolWriteFile(argv[4], reinterpret_cast<const uint8_t*>(layout.data()), layout.size(), &error)) {
    return ToolError("%s", error.c_str());
  }
  return 0;
}

int Unpack(char** argv) {
  Bytes file;
  std::string error;
  if (!ToolReadFile(argv[1], &file, &error)) return ToolError("%s", error.c_str());
  Bytes expanded;
  if (!CmpUnpackWithLayout(file.data(), file.size(), &expanded, nullptr, &error)) {
    return ToolError("%s: %s", argv[1], error.c_str());
  }
  if (!ToolWriteFile(argv[2], expanded.data(), expanded.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

}  // namespace

// argv[0] is the verb, as in the old group dispatch's argv + 1.
int CmpPackCommand(int argc, char** argv) { return Pack(argc, argv); }

int CmpUnpackCommand(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[3], "--layout") == 0) return UnpackWithLayout(argv);
  if (argc != 3) return ToolUsageError("cmp", "unpack");
  return Unpack(argv);
}
