#pragma once
// Deferred stores: setters called on the logic thread (the 2D sprites' and
// the bloom manager's) whose fields the window thread reads while it draws
// post a command that stores the values at the window thread's next frame,
// so a frame never sees half a change. Each post carries the field's address
// and the values; the shapes are one value, two or three adjacent values (one
// array), a vector, one entry of a pair table, one of four vectors or all four.
// Nothing is posted for a null field. Posts go through the thread's open
// window-post batch, so they keep their order with the other posts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernel/engine_math.h"
#include "kernel/window_post_batch.h"

namespace Op {

namespace deferred_detail {

template <class T, size_t N>
struct Store {
  T* field;
  std::array<T, N> values;
  static void Run(void* payload) {
    auto* p = static_cast<Store*>(payload);
    for (size_t i = 0; i < N; ++i) p->field[i] = p->values[i];
  }
};

}  // namespace deferred_detail

// field[0..N-1] := values at the window thread's next frame.
template <class T, size_t N>
void PostDeferredStore(T* field, const std::array<T, N>& values) {
  static_assert(std::is_trivially_copyable_v<T>, "a deferred value travels as bytes");
  if (field == nullptr) return;
  const deferred_detail::Store<T, N> payload{field, values};
  KtWindowPostBatch::Post(&deferred_detail::Store<T, N>::Run, &payload, sizeof(payload));
}

// *field := value (a number, a vector, a task pointer).
template <class T>
void PostDeferredStore(T* field, const T& value) {
  PostDeferredStore<T, 1>(field, std::array<T, 1>{value});
}

// The same value into two fields (a requested and an effective mode).
template <class T>
void PostDeferredStoreBoth(T* first, T* second, const T& value) {
  struct Both {
    T* first;
    T* second;
    T value;
    static void Run(void* payload) {
      auto* p = static_cast<Both*>(payload);
      *p->first = p->value;
      *p->second = p->value;
    }
  };
  if (first == nullptr || second == nullptr) return;
  const Both payload{first, second, value};
  KtWindowPostBatch::Post(&Both::Run, &payload, sizeof(payload));
}

// Entry `index` of a pair table of `count` entries := (a, b); nothing for an
// index outside the table.
template <class T>
void PostDeferredPair(T (*table)[2], int32_t count, int32_t index, const T& a, const T& b) {
  if (table == nullptr || index < 0 || index >= count) return;
  PostDeferredStore<T, 2>(table[index], std::array<T, 2>{a, b});
}

// One of four vectors := value, or all four for a negative index; nothing
// for an index above 3.
inline void PostDeferredVector4(KtVector (*vectors)[4], int32_t index, const KtVector& value) {
  if (vectors == nullptr || index > 3) return;
  if (index >= 0) {
    PostDeferredStore(&(*vectors)[index], value);
    return;
  }
  PostDeferredStore<KtVector, 4>(&(*vectors)[0], std::array<KtVector, 4>{value, value, value, value});
}

}  // namespace Op
