#pragma once
// What the dig kit's holders share for reaching their window-thread tasks:
// a posted command with a copied payload, and the end of a task.
#include <atomic>

#include "kernel/task.h"
#include "kernel/window_command_poster.h"
#include "trial_minigames/minigame_task_slot.h"

template <class Payload>
void DigPost(void (*function)(void*), const Payload& payload) {
  KtGetWindowCommandPoster().Post(function, &payload, sizeof(payload));
}

// Ends a task on the window thread (see KillMinigameTask).
inline void DigKillTask(KtTask* task) { KillMinigameTask(task); }

// Makes a window-thread task `Task(host->GetTaskParent(), host)` and hands it
// to *out, which the logic thread reads once it is set.
template <class Task, class Host>
void DigPostCreate(Task** out, Host* host) {
  struct Command {
    Task** out;
    Host* host;
  };
  DigPost(
      [](void* p) {
        const auto& c = *static_cast<const Command*>(p);
        DigSetTask(*c.out, new Task(c.host->GetTaskParent(), c.host));
      },
      Command{out, host});
}

// Ends a window-thread task on the window thread.
inline void DigPostKill(KtTask* task) {
  DigPost([](void* p) { DigKillTask(*static_cast<KtTask* const*>(p)); }, task);
}

// A task pointer the window thread's commands set and clear while the logic
// thread polls it: both sides go through these, so the poll that sees the task
// also sees the task made.
template <class Task>
Task* DigTaskOf(Task* const& slot) {
  return std::atomic_ref<Task*>(const_cast<Task*&>(slot)).load(std::memory_order_acquire);
}
template <class Task>
void DigSetTask(Task*& slot, Task* task) {
  std::atomic_ref<Task*>(slot).store(task, std::memory_order_release);
}
