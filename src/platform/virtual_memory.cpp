#include "platform/virtual_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {
thread_local int g_last_error = 0;

// Highest user-space address on x86-64 and AArch64 with 48-bit addressing.
constexpr uint64_t kUserSpaceTop = 0x0000800000000000ull;

uint64_t ParseHex(const char*& p, const char* end) {
  uint64_t v = 0;
  for (; p < end; ++p) {
    char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = (v << 4) | uint64_t(d);
  }
  return v;
}
}  // namespace

void* ReserveAddressSpace(size_t size) {
  void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    g_last_error = errno;
    return nullptr;
  }
  return p;
}

bool CommitAddressSpace(void* address, size_t size) {
  if (mprotect(address, size, PROT_READ | PROT_WRITE) != 0) {
    g_last_error = errno;
    return false;
  }
  return true;
}

void ReleaseAddressSpace(void* address, size_t size) {
  if (address) munmap(address, size);
}

// Walks /proc/self/maps (sorted by address) and measures the gaps between the
// mappings. It runs before the heaps exist, so it allocates nothing.
int64_t LargestFreeAddressRegion() {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    g_last_error = errno;
    return 0;
  }
  char buf[4096];
  size_t have = 0;
  uint64_t prev_end = 0x10000;  // the lowest pages are never mappable
  uint64_t largest = 0;
  bool eof = false;
  while (!eof || have > 0) {
    if (!eof && have < sizeof(buf)) {
      ssize_t n = read(fd, buf + have, sizeof(buf) - have);
      if (n <= 0) eof = true;
      else have += size_t(n);
    }
    // One complete line, or what is left at the end of the file.
    size_t line_end = 0;
    while (line_end < have && buf[line_end] != '\n') ++line_end;
    if (line_end == have && !eof && have < sizeof(buf)) continue;
    const char* p = buf;
    const char* end = buf + line_end;
    uint64_t start = ParseHex(p, end);
    uint64_t stop = start;
    if (p < end && *p == '-') {
      ++p;
      stop = ParseHex(p, end);
    }
    if (start < kUserSpaceTop && start > prev_end && start - prev_end > largest) largest = start - prev_end;
    if (stop > prev_end) prev_end = stop;
    size_t consumed = line_end < have ? line_end + 1 : have;
    for (size_t i = consumed; i < have; ++i) buf[i - consumed] = buf[i];
    have -= consumed;
  }
  close(fd);
  if (prev_end < kUserSpaceTop && kUserSpaceTop - prev_end > largest) largest = kUserSpaceTop - prev_end;
  return int64_t(largest);
}

int LastMemoryError() { return g_last_error; }

}  // namespace platform
