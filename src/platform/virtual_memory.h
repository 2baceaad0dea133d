#pragma once
// Address-space reservation and commit for the engine heaps.
#include <cstddef>
#include <cstdint>

namespace platform {

// Reserves `size` bytes of address space with no access. Null on failure.
void* ReserveAddressSpace(size_t size);
// Makes [address, address + size) readable and writable. False on failure.
bool CommitAddressSpace(void* address, size_t size);
// Gives a whole reservation back.
void ReleaseAddressSpace(void* address, size_t size);
// Size of the largest unmapped gap of the process's user address space.
int64_t LargestFreeAddressRegion();
// The error code of the last failed call of this file (errno).
int LastMemoryError();

}  // namespace platform
