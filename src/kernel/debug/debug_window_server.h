#pragma once
// The debug window server: per-frame hooks and the devices of the debug windows
// (inert), and the close operation that deletes a window.
#include <cstdint>

#include "kernel/weak_singleton.h"

class KtDebugWindowBase;
class KtPad;
class KtMouse;

class KtDebugWindowServer : public KtInterfaceWeakSingleton<KtDebugWindowServer> {
 public:
  KtDebugWindowServer() = default;
  ~KtDebugWindowServer() override = default;

  void BeginFrame() {}
  void EndFrame() {}
  void SetPad(KtPad*) {}
  void SetMouse(KtMouse*) {}
  void Show(KtDebugWindowBase*, int32_t) {}
  // Deletes the window; null is ignored.
  void Close(KtDebugWindowBase* window);
};
