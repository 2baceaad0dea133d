#pragma once
// The debug position manager: carries the debug mouse and a list of registered
// position objects, chained through a link of their own.
#include <cstdint>

#include "kernel/weak_singleton.h"

class KtMouse;

class KtDebugPosition {
 public:
  KtDebugPosition() = default;
  virtual ~KtDebugPosition() = default;
  KtDebugPosition(const KtDebugPosition&) = delete;
  KtDebugPosition& operator=(const KtDebugPosition&) = delete;

  KtDebugPosition* next() const { return next_; }

 private:
  friend class KtDebugPositionManager;
  KtDebugPosition* next_ = nullptr;
};

class KtDebugPositionManager : public KtInterfaceWeakSingleton<KtDebugPositionManager> {
 public:
  KtDebugPositionManager() = default;
  ~KtDebugPositionManager() override = default;

  void SetMouse(KtMouse* mouse) { mouse_ = mouse; }
  KtMouse* GetMouse() const { return mouse_; }
  void BeginFrame() {}
  void EndFrame() {}

  // Puts the object at the front of the list; null, or an object already listed, is ignored.
  void Push(KtDebugPosition* position);
  // Takes the object out of the list and clears its link; 1 when it was listed.
  int32_t Remove(KtDebugPosition* position);
  KtDebugPosition* head() const { return head_; }

 private:
  KtDebugPosition* head_ = nullptr;
  KtMouse* mouse_ = nullptr;
};
