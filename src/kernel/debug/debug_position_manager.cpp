#include "kernel/debug/debug_position_manager.h"

void KtDebugPositionManager::Push(KtDebugPosition* position) {
  if (position == nullptr) return;
  // Listed twice, the chain would loop.
  for (KtDebugPosition* p = head_; p != nullptr; p = p->next_)
    if (p == position) return;
  position->next_ = head_;
  head_ = position;
}

int32_t KtDebugPositionManager::Remove(KtDebugPosition* position) {
  if (position == nullptr) return 0;
  for (KtDebugPosition** link = &head_; *link != nullptr; link = &(*link)->next_) {
    if (*link == position) {
      *link = position->next_;
      position->next_ = nullptr;
      return 1;
    }
  }
  return 0;
}
