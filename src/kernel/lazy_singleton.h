#pragma once
// Base of the game objects that are made on first use and never deleted by
// the game: GetInstance makes the one object (null only without memory, then
// logged and asked again next time), Peek answers it without making it, and
// Destroy frees it (tests and the end of the process). A class with a
// private constructor befriends KtLazySingleton<T>; T::kSingletonName names
// it in the log.
//
// Logic thread only: the slot is a plain pointer.
#include <new>

#include "kernel/log.h"

template <class T>
class KtLazySingleton {
 public:
  static T* GetInstance() {
    if (instance_ == nullptr) {
      instance_ = new (std::nothrow) T;
      if (instance_ == nullptr) KtLog(KtLogLevel::kError, "%s: no memory", T::kSingletonName);
    }
    return instance_;
  }
  static T* Peek() { return instance_; }
  static void Destroy() {
    delete instance_;
    instance_ = nullptr;
  }

 protected:
  KtLazySingleton() = default;
  ~KtLazySingleton() = default;
  KtLazySingleton(const KtLazySingleton&) = delete;
  KtLazySingleton& operator=(const KtLazySingleton&) = delete;

 private:
  static inline T* instance_ = nullptr;
};
