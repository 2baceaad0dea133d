#include "platform/address_wait.h"

#if defined(__linux__)
#include <errno.h>
#include <linux/futex.h>
#include <time.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

#if defined(__linux__)
bool WaitOnAddress(const std::atomic<uint32_t>* word, uint32_t expected, uint32_t timeout_microseconds) {
  timespec timeout{static_cast<time_t>(timeout_microseconds / 1000000),
                   static_cast<long>(timeout_microseconds % 1000000) * 1000};
  // Private: the word is never shared with another process.
  return !(syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, &timeout, nullptr, 0) == -1 && errno == ETIMEDOUT);
}

int32_t WakeByAddress(const std::atomic<uint32_t>* word, int32_t count) {
  const long woken = syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
  return woken > 0 ? static_cast<int32_t>(woken) : 0;
}

#else
bool WaitOnAddress(const std::atomic<uint32_t>* word, uint32_t expected, uint32_t timeout_microseconds) {
  (void)timeout_microseconds;
  word->wait(expected);
  return true;
}

int32_t WakeByAddress(const std::atomic<uint32_t>* word, int32_t count) {
  if (count == 1)
    const_cast<std::atomic<uint32_t>*>(word)->notify_one();
  else
    const_cast<std::atomic<uint32_t>*>(word)->notify_all();
  return count;  // not told: counted as reached
}

#endif

}  // namespace platform
