#pragma once
// The base of the GX object framework: a non-copyable tag and an intrusive
// reference count. Counts are plain integers: every GX object is used from one
// thread at a time.
#include <cstdint>

namespace GX {

class GxNonCopyable {
 public:
  GxNonCopyable() = default;
  GxNonCopyable(const GxNonCopyable&) = delete;
  GxNonCopyable& operator=(const GxNonCopyable&) = delete;

 protected:
  ~GxNonCopyable() = default;
};

class GxReferenceCountObject : public GxNonCopyable {
 public:
  GxReferenceCountObject() = default;
  virtual ~GxReferenceCountObject() = default;
  // Each subclass decides what its last release does (capsules detach and delete themselves).
  virtual void OnLastRelease() = 0;

  void AddRef() { ++reference_count_; }
  // Only the step from 1 to 0 calls OnLastRelease: an object nobody ever held is not deleted here.
  void Release() {
    if (--reference_count_ == 0) OnLastRelease();
  }
  int32_t GetReferenceCount() const { return reference_count_; }

 private:
  int32_t reference_count_ = 0;
};

template <class T>
inline void GxAddRefIfNotNull(T* object) {
  if (object != nullptr) object->AddRef();
}

template <class T>
inline void GxReleaseIfNotNull(T* object) {
  if (object != nullptr) object->Release();
}

// Stores `object` in `slot`, moving the reference from the old object to the new one.
template <class T, class U>
inline void GxAssignWithReference(T*& slot, U* object) {
  if (slot == object) return;
  // Reference the new object first: releasing the old one may free the last holder of the new.
  GxAddRefIfNotNull(object);
  T* old = slot;
  slot = object;
  GxReleaseIfNotNull(old);
}

}  // namespace GX
