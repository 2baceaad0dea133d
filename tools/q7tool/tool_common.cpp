#include "tool_common.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <climits>

#include "files/cmp_codecs.h"
#include "files/file.h"
#include "formats/cri_error.h"
#include "kernel/byte_order.h"

namespace {

std::string g_last_message;

void Capture(CriErrorSeverity, const char* text, void*) { g_last_message = text; }

}  // namespace

int ToolError(const char* format, ...) {
  std::fputs("q7tool: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  return 1;
}

bool ToolReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  out->clear();
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) out->insert(out->end(), buffer, buffer + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) *error = path + ": read error";
  return !failed;
}

bool ToolWriteFile(const std::string& path, const uint8_t* data, size_t size, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) *error = path + ": write error";
  return written && closed;
}

namespace {

// The file's kind as the file server learns it from the first sector: the
// game's own header check decides, not a guess of ours.
bool ParseFirstSector(const uint8_t* bytes, size_t size, KtFile* file) {
  uint8_t sector[kKtFileHeaderSize] = {};
  if (size > 0) std::memcpy(sector, bytes, std::min<size_t>(size, sizeof(sector)));
  file->SetSize(int32_t(std::min<size_t>(size, INT32_MAX)), 0);
  return file->ParseHeader(sector);
}

bool BlockFault(std::string* error, const char* what, size_t position, uint64_t value) {
  *error = "compressed block at byte " + std::to_string(position) + ": " + what + " (" + std::to_string(value) + ")";
  return false;
}

}  // namespace

bool ToolExpandGameFile(std::vector<uint8_t>* bytes, bool* expanded, std::string* error) {
  if (expanded != nullptr) *expanded = false;
  KtFile file;
  if (bytes->size() > size_t(INT32_MAX)) {
    *error = "larger than the file server reads (2 GB)";
    return false;
  }
  if (!ParseFirstSector(bytes->data(), bytes->size(), &file)) {
    *error = "compressed container with a damaged header";
    return false;
  }
  if (!file.IsBlockCompressed()) return true;
  // As the load thread walks it: the prefix and the container header with its
  // records skipped, then one block after the other until the content is whole.
  const uint8_t* p = bytes->data();
  const size_t n = bytes->size();
  size_t at = n >= 4 && ReadLe32(p) == kKtFileCompressedPackageMagic
                  ? size_t(kKtFilePrefixSize)
                  : 0;
  if (n < at + 32) return BlockFault(error, "container header cut short", 0, n);
  at += 32 + 16 * size_t(p[at + 12]);
  if (n < at) return BlockFault(error, "container header cut short", 0, n);
  const uint64_t total = uint64_t(file.GetExpandedSize());
  // No block expands more than this many times its length: a larger claim is a lie.
  if (total > uint64_t(n) * (kCmpBlockExpandedMax / kCmpChunkHeaderSize + 1))
    return BlockFault(error, "the container claims more than its blocks can hold", 0, total);
  std::vector<uint8_t> out(total);
  std::vector<uint8_t> work((kCmpLzChunkMax + 15) / 16 * 16);
  uint64_t done = 0;
  while (done < total) {
    if (n - at < kCmpChunkHeaderSize) return BlockFault(error, "header runs past the end of the file", at, n - at);
    uint64_t value = 0;
    if (const char* what = CmpCheckBlockHeader(p + at, total - done, &value)) return BlockFault(error, what, at, value);
    const uint64_t expandedSize = ReadBe32(p + at + 4);
    const uint64_t length = ReadBe32(p + at + 8);
    if (length > n - at) return BlockFault(error, "runs past the end of the file", at, length);
    if (CmpDecodeChunk(out.data() + done, size_t(expandedSize), work.data(), work.size(), p + at, size_t(length)) == 0)
      return BlockFault(error, "does not expand", at, length);
    done += expandedSize;
    at += length;
  }
  bytes->swap(out);
  if (expanded != nullptr) *expanded = true;
  return true;
}

bool ToolReadGameFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  if (!ToolReadFile(path, out, error)) return false;
  if (ToolExpandGameFile(out, nullptr, error)) return true;
  *error = path + ": " + *error;
  return false;
}

bool ToolIsCompressedGameFile(const std::string& path, bool* compressed, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t sector[kKtFileHeaderSize];
  const size_t got = std::fread(sector, 1, sizeof(sector), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    *error = path + ": read error";
    return false;
  }
  KtFile file;
  if (!ParseFirstSector(sector, got, &file)) {
    *error = path + ": compressed container with a damaged header";
    return false;
  }
  *compressed = file.IsBlockCompressed();
  return true;
}

void ToolCaptureKitMessages() { CriErrorSetCallback(Capture, nullptr); }

std::string ToolKitMessageText(const std::string& message) {
  // "E2011022806:CPK Analyzer::Cannot ..." reads "Cannot ...": the code and
  // the part that reported it mean nothing to the user of a file.
  size_t start = 0;
  if (message.size() > 1 && message[0] == 'E' && std::isdigit(static_cast<unsigned char>(message[1]))) {
    const size_t colon = message.find(':');
    if (colon != std::string::npos && message.compare(colon, 2, "::") != 0) start = colon + 1;
  }
  const size_t part = message.find("::", start);
  if (part != std::string::npos && message.find_first_not_of(
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ", start) == part)
    start = part + 2;
  return message.substr(start);
}

std::string ToolLastKitMessage() { return ToolKitMessageText(g_last_message); }

void ToolClearKitMessage() { g_last_message.clear(); }

std::string ToolRefusalReason(const char* fault, const char* otherwise) {
  const std::string own = fault != nullptr ? fault : "";
  if (own.empty()) return g_last_message.empty() ? otherwise : g_last_message;
  return g_last_message.empty() ? own : own + " (" + g_last_message + ")";
}

int ToolPrint(const std::string& text, const char* command) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return ToolError("%s: write error", command);
  return 0;
}
