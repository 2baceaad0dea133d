#pragma once
// A window-thread task as the minigames' logic-thread holders keep it. The
// holder never touches the task: commands posted to the window thread (which
// run in posting order) make it, work on it and end it, and the holder reads
// only its pointer. The pointer lives in a cell on the heap that the creation
// command writes and the kill command clears, so a holder may go (or start
// over) while a creation is still queued: it hands the cell to a command
// posted behind every one queued for it, which ends whatever task the cell
// holds by then and frees the cell. Nobody waits for the window thread.
#include <atomic>
#include <type_traits>

#include "kernel/task.h"
#include "kernel/window_command_poster.h"

// A task outside every tree has no deletion pass to free it: it goes at once,
// with its children; one in the tree is marked dead for the deletion pass.
inline void KillMinigameTask(KtTask* task) {
  if (task == nullptr) return;
  if (task->GetParent() != nullptr) {
    task->Kill();
  } else {
    task->DestroyNow();
  }
}

template <class Task>
class MinigameTaskSlot {
 public:
  // A slot starts with a cell of its own, or (kEmpty) without one until Renew.
  enum Start { kOpen, kEmpty };

  explicit MinigameTaskSlot(Start start = kOpen) : cell_(start == kOpen ? new Cell : nullptr) {}
  // Posts the cell's end: a task that a queued creation still makes is killed.
  ~MinigameTaskSlot() { PostFree(); }
  MinigameTaskSlot(const MinigameTaskSlot&) = delete;
  MinigameTaskSlot& operator=(const MinigameTaskSlot&) = delete;

  // The task the last creation made and no kill has cleared; null without a
  // cell. The read that sees the task also sees it made.
  Task* Get() const { return cell_ != nullptr ? cell_->task.load(std::memory_order_acquire) : nullptr; }
  bool HasCell() const { return cell_ != nullptr; }

  // Posts the creation: on the window thread `Make{}(host)` (a lambda without
  // captures) makes the task, which goes into the cell. Nothing without a cell.
  template <class Host, class Make>
  void PostCreate(Host* host, Make) {
    static_assert(std::is_empty_v<Make> && std::is_default_constructible_v<Make>,
                  "the maker runs on the window thread and may capture nothing");
    struct Command {
      Cell* cell;
      Host* host;
    };
    if (cell_ == nullptr) return;
    _Post(
        [](void* payload) {
          const Command& c = *static_cast<const Command*>(payload);
          Task* task = Make{}(c.host);
          c.cell->task.store(task, std::memory_order_release);
        },
        Command{cell_, host});
  }

  // Posts the kill: the task the cell holds when the command runs ends, and
  // the cell is cleared (Get gives null from then on). Nothing without a cell.
  void PostKill() {
    if (cell_ == nullptr) return;
    _Post(
        [](void* payload) {
          Cell* cell = *static_cast<Cell* const*>(payload);
          KillMinigameTask(cell->task.load(std::memory_order_acquire));
          cell->task.store(nullptr, std::memory_order_release);
        },
        cell_);
  }

  // Hands the cell to a command behind every one queued for it: that command
  // ends the task the cell holds then, if any, and frees the cell. The slot is
  // left without a cell.
  void PostFree() {
    if (cell_ == nullptr) return;
    _Post(
        [](void* payload) {
          Cell* cell = *static_cast<Cell* const*>(payload);
          KillMinigameTask(cell->task.load(std::memory_order_acquire));
          delete cell;
        },
        cell_);
    cell_ = nullptr;
  }

  // Lets the current cell go (as PostFree) and starts over with an empty one.
  void Renew() {
    PostFree();
    cell_ = new Cell;
  }

 private:
  // Written on the window thread, read on the logic thread.
  struct Cell {
    std::atomic<Task*> task{nullptr};
  };

  template <class Payload>
  static void _Post(void (*function)(void*), const Payload& payload) {
    KtGetWindowCommandPoster().Post(function, &payload, sizeof(payload));
  }

  Cell* cell_;
};
