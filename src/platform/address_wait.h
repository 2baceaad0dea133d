#pragma once
// Sleeping on a 32-bit word until another thread changes it and wakes the
// sleepers (a futex on Linux): the slow path of the engine's short locks.
#include <atomic>
#include <cstdint>

namespace platform {

// Sleeps while `*word` holds `expected`, at most `timeout_microseconds`;
// returns at once when it does not. A return says only that the word may have
// changed: callers check again.
void WaitOnAddress(const std::atomic<uint32_t>* word, uint32_t expected, uint32_t timeout_microseconds);
// Wakes at most `count` threads sleeping in WaitOnAddress on `word`.
void WakeByAddress(const std::atomic<uint32_t>* word, int32_t count);

// Makes every running thread of the process pass a full memory barrier before
// it returns (membarrier on Linux). It lets a lock's unlock be a plain store
// followed by a plain load: the rare thread about to sleep pays the fence for
// all. False when the system offers no such barrier; the first call sets it up.
bool ProcessMemoryBarrier();
// Whether ProcessMemoryBarrier works here; asked once, cheap afterwards.
bool HasProcessMemoryBarrier();

}  // namespace platform
