#include "tool_common.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formats/cri_error.h"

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

void ToolCaptureKitMessages() { CriErrorSetCallback(Capture, nullptr); }

std::string ToolLastKitMessage() { return g_last_message; }

int ToolPrint(const std::string& text, const char* command) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return ToolError("%s: write error", command);
  return 0;
}
