#pragma once
// Growing a vector without trusting the allocator to throw: the engine's
// operator new gives null instead, which a vector does not expect. The room is
// asked for first; the vector is resized only when it is there.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <typename T>
bool KtTryResize(std::vector<T>* v, size_t count) {
  if (count > SIZE_MAX / sizeof(T)) return false;
  if (count > v->capacity()) {
    void* probe = ::operator new(count * sizeof(T), std::nothrow);
    if (probe == nullptr) return false;
    ::operator delete(probe);
  }
  v->resize(count);
  return true;
}
