#include "kernel/deferred_release.h"

#include "kernel/engine_services.h"

void KtDeferredFree(void* block) {
  if (block == nullptr) return;
  KtGetVideoResourceService().DeferFree(block);
}

void KtDeferredDestroy(void* object, void (*destroy)(void* object)) {
  if (object == nullptr || destroy == nullptr) return;
  KtGetVideoResourceService().DeferDestroy(object, destroy);
}

bool KtHasPendingDeferredReleases() {
  return KtGetVideoResourceService().HasPendingReleases();
}
