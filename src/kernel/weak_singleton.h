#pragma once
// Base of the engine's servers: the first instance constructed is the one
// GetInstance returns; destroying any instance clears the slot.

template <class T>
class KtInterfaceWeakSingleton {
 public:
  static T* GetInstance() { return static_cast<T*>(instance_); }
  // Destroys the registered instance, if any.
  static void DeleteInstance() {
    if (instance_ != nullptr) delete GetInstance();
    instance_ = nullptr;
  }

 protected:
  KtInterfaceWeakSingleton() {
    // The base pointer is kept: T is not constructed yet, so no cast to it here.
    if (instance_ == nullptr) instance_ = this;
  }
  virtual ~KtInterfaceWeakSingleton() { instance_ = nullptr; }
  KtInterfaceWeakSingleton(const KtInterfaceWeakSingleton&) = delete;
  KtInterfaceWeakSingleton& operator=(const KtInterfaceWeakSingleton&) = delete;

 private:
  static inline KtInterfaceWeakSingleton* instance_ = nullptr;
};
