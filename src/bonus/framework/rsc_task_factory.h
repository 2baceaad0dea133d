#pragma once
// The root task's factory: a function object of no arguments that makes the
// mode's main task. The function object lives in a block of the bonus modes'
// allocator (the "Kernel" heap), like everything the framework keeps.
#include <memory>
#include <new>
#include <utility>

#include "bonus/framework/rsc_std_allocator.h"
#include "bonus/framework/rsc_task_base.h"

class RscTaskFactory {
 public:
  RscTaskFactory() = default;
  // `make` returns a new RscTaskBase (or null). A heap without room leaves the
  // factory empty: it then makes nothing.
  template <typename F>
  explicit RscTaskFactory(F make) {
    rsc_std_allocator<_Holder<F>> allocator;
    if (_Holder<F>* block = allocator.allocate(1)) holder_ = new (block) _Holder<F>(std::move(make));
  }
  ~RscTaskFactory() { _Free(); }
  RscTaskFactory(RscTaskFactory&& other) noexcept : holder_(std::exchange(other.holder_, nullptr)) {}
  RscTaskFactory& operator=(RscTaskFactory&& other) noexcept {
    if (this != &other) {
      _Free();
      holder_ = std::exchange(other.holder_, nullptr);
    }
    return *this;
  }
  RscTaskFactory(const RscTaskFactory&) = delete;
  RscTaskFactory& operator=(const RscTaskFactory&) = delete;

  explicit operator bool() const { return holder_ != nullptr; }
  std::unique_ptr<RscTaskBase> operator()() const {
    return std::unique_ptr<RscTaskBase>(holder_ != nullptr ? holder_->Make() : nullptr);
  }

 private:
  struct _Base {
    virtual ~_Base() = default;
    virtual RscTaskBase* Make() = 0;
    virtual void Free() = 0;
  };
  template <typename F>
  struct _Holder final : _Base {
    explicit _Holder(F f) : make(std::move(f)) {}
    RscTaskBase* Make() override { return make(); }
    void Free() override {
      this->~_Holder();
      rsc_std_allocator<_Holder>().deallocate(this, 1);
    }
    F make;
  };
  void _Free() {
    if (holder_ != nullptr) holder_->Free();
    holder_ = nullptr;
  }

  _Base* holder_ = nullptr;
};
