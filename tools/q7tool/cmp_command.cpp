// q7tool cmp pack | unpack: the engine's compressed container, written with a
// codec chosen per block and read back through the engine's own decoder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "files/file.h"
#include "tool_common.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 16 KB blocks keep every block within what the file server expands while reading.
constexpr int32_t kDefaultBlockKB = 16;

// No chunk expands more than this many times its own size (LZ tokens of 2 bytes
// for 127, Huffman codes of at least one bit), so larger claims are lies.
constexpr uint64_t kMaxExpansion = 1024;

bool ParseNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = int32_t(parsed);
  return true;
}

int Pack(int argc, char** argv) {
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

int Unpack(char** argv) {
  Bytes container;
  std::string error;
  if (!ToolReadFile(argv[1], &container, &error)) return ToolError("%s", error.c_str());
  // The compressed-package prefix, when there is one, stays out of the container.
  if (container.size() >= size_t(kKtFilePrefixSize) &&
      ReadLe32(container.data()) == kKtFileCompressedPackageMagic)
    container.erase(container.begin(), container.begin() + kKtFilePrefixSize);
  uint32_t expanded = 0;
  uint32_t workSize = 0;
  if (!CmpGetSizes(&expanded, &workSize, container.data(), container.size()))
    return ToolError("%s: not a \"$CMP\" container", argv[1]);
  const uint64_t limit = uint64_t(container.size()) * kMaxExpansion;
  if (expanded > limit || workSize > limit)
    return ToolError("%s: the container claims sizes its blocks cannot hold", argv[1]);
  Bytes out(expanded);
  Bytes work(workSize);
  if (CmpDecode(out.data(), out.size(), work.data(), work.size(), container.data(), container.size()) != 1)
    return ToolError("%s: damaged container", argv[1]);
  if (!ToolWriteFile(argv[2], out.data(), out.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

}  // namespace

// argv[0] is the verb, as in the old group dispatch's argv + 1.
int CmpPackCommand(int argc, char** argv) { return Pack(argc, argv); }

int CmpUnpackCommand(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("cmp", "unpack");
  return Unpack(argv);
}
