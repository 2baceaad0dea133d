#pragma once
// What the dig kit's holders share for reaching their window-thread tasks:
// a posted command with a copied payload, and the end of a task.
#include "kernel/task.h"
#include "kernel/window_command_poster.h"

template <class Payload>
void DigPost(void (*function)(void*), const Payload& payload) {
  KtGetWindowCommandPoster().Post(function, &payload, sizeof(payload));
}

// A task outside every tree has no deletion pass to free it: it goes at once,
// with its children; one in the tree is marked dead for the deletion pass.
inline void DigKillTask(KtTask* task) {
  if (task == nullptr) return;
  if (task->GetParent() != nullptr) {
    task->Kill();
  } else {
    task->DestroyNow();
  }
}
