#include "kernel/window_command_poster.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Runs the command at once on a copy, as a queue would hand it over.
class ImmediatePoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    alignas(16) uint8_t local[256];
    void* copy = local;
    if (size > sizeof(local)) {
      copy = std::aligned_alloc(16, (size + 15) & ~size_t{15});
      if (copy == nullptr) return false;
    }
    if (size > 0) std::memcpy(copy, payload, size);
    function(size > 0 ? copy : const_cast<void*>(payload));
    if (copy != local) std::free(copy);
    return true;
  }
};

ImmediatePoster g_immediate;
std::atomic<uint64_t> g_uncounted_serial{0};
std::atomic<KtWindowCommandPoster*> g_poster{nullptr};

}  // namespace

uint64_t KtWindowCommandPoster::PostSerial() { return g_uncounted_serial.fetch_add(1) + 1; }

void KtSetWindowCommandPoster(KtWindowCommandPoster* poster) { g_poster.store(poster); }

KtWindowCommandPoster& KtGetWindowCommandPoster() {
  KtWindowCommandPoster* poster = g_poster.load();
  return poster != nullptr ? *poster : g_immediate;
}
