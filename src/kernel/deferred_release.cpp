#include "kernel/deferred_release.h"

#include "kernel/engine_bridge.h"
#include "kernel/heap.h"

void KtDeferredFree(void* block) {
  if (block == nullptr) return;
  if (auto defer = KtGetEngineBridge().defer_free_memory) return defer(block);
  KtHeapFree(block);
}

void KtDeferredDestroy(void* object, void (*destroy)(void* object)) {
  if (object == nullptr || destroy == nullptr) return;
  if (auto defer = KtGetEngineBridge().defer_destroy) return defer(object, destroy);
  destroy(object);
}

bool KtHasPendingDeferredReleases() {
  auto pending = KtGetEngineBridge().has_pending_releases;
  return pending != nullptr && pending();
}
