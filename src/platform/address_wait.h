#pragma once
// Sleeping on a 32-bit word until another thread changes it and wakes the
// sleepers (a futex on Linux): the slow path of the engine's short locks.
#include <atomic>
#include <cstdint>

namespace platform {

// Sleeps while `*word` holds `expected`, at most `timeout_microseconds`;
// returns at once when it does not. A return says only that the word may have
// changed: callers check again. False when the sleep ran out its time.
bool WaitOnAddress(const std::atomic<uint32_t>* word, uint32_t expected, uint32_t timeout_microseconds);
// Wakes at most `count` threads sleeping in WaitOnAddress on `word`; how many
// it woke (where the system does not say, `count`).
int32_t WakeByAddress(const std::atomic<uint32_t>* word, int32_t count);

}  // namespace platform
