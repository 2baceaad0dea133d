#pragma once
// Releases of heap blocks and objects that the render thread may still be
// reading. The video resource manager of the graphics core (its
// KtIVideoResourceService) carries them out at the end of the second frame
// after the release, from whatever thread they come; without it (tools, tests
// of the lower layers) they are released at once.

// Frees a heap block (KtHeapFree); null is ignored.
void KtDeferredFree(void* block);
// Calls destroy(object) once it is safe; a null object is ignored.
void KtDeferredDestroy(void* object, void (*destroy)(void* object));
// True while deferred releases wait for their frame.
bool KtHasPendingDeferredReleases();

// Deletes an object of a class with a virtual or known destructor.
template <class T>
void KtDeferredDelete(T* object) {
  KtDeferredDestroy(object, [](void* pointer) { delete static_cast<T*>(pointer); });
}
