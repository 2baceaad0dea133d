#pragma once
// Where a layer keeps a service that a layer above it installs (as the
// kernel's own services in engine_services.h): the installed object, or while
// there is none a default that does nothing, so the accessor never returns
// null. Installed at start-up and read from any thread.
#include <atomic>
#include <cstdint>

#include "kernel/engine_services.h"

template <class Service>
class KtServiceSlot {
 public:
  // Null: back to the default.
  void Install(Service* service) { installed_.store(service, std::memory_order_release); }
  Service& Get() {
    Service* service = installed_.load(std::memory_order_acquire);
    return service != nullptr ? *service : default_;
  }
  bool installed() const { return installed_.load(std::memory_order_acquire) != nullptr; }
  // Start-up: logs "service not installed: <name>" unless installed; returns 1 then, else 0.
  int32_t LogIfMissing(const char* name) const { return KtLogMissingService(installed(), name); }

 private:
  std::atomic<Service*> installed_{nullptr};
  Service default_;
};
