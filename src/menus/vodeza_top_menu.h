#pragma once
// The second story line's top menu (game mode 5): new game, continue, back to
// the title. The runner starts it once the mode's screen is ready and steps
// it once a logic frame; Step answers what was chosen.
//
// The menu's panel lives on the window thread (a task under the task root,
// vodeza_top_menu_panel.h) and changes only through posted commands, which
// carry their values, so the menu may be freed right after ReleaseFlash.
#include <cstdint>

class KtTask;
class PadInputManager;

// One logic frame's input as the menu reads it.
struct VodezaMenuInput {
  bool up = false;
  bool down = false;
  bool decide = false;
  bool cancel = false;
};

// The kept pad's D-pad or left stick up and down and the keys of the up and
// down actions; decide and cancel as PadInputManager reads them.
VodezaMenuInput ReadVodezaMenuInput(const PadInputManager* input);

class VodezaTopMenu {
 public:
  enum Result : int32_t { kNone = 0, kNewGame = 1, kContinue = 2, kBack = 3 };
  static constexpr int32_t kEntryCount = 3;  // the entries in order: new game, continue, back

  // `task_root` gives the panel's parent on the window thread (null: the
  // panel is made outside every task tree and never drawn).
  explicit VodezaTopMenu(KtTask* (*task_root)() = nullptr) : task_root_(task_root) {}
  ~VodezaTopMenu() { ReleaseFlash(); }
  VodezaTopMenu(const VodezaTopMenu&) = delete;
  VodezaTopMenu& operator=(const VodezaTopMenu&) = delete;

  // Shows the menu with the cursor on the first entry.
  void Start();
  // One frame with the input manager's input; what was chosen (kNone while nothing).
  int32_t Step();
  // One frame: up and down move the cursor, wrapping at the ends; decide
  // chooses the cursor's entry; cancel goes back. Nothing before Start.
  int32_t Step(const VodezaMenuInput& input);
  // Removes the panel.
  void ReleaseFlash();

  int32_t cursor() const { return cursor_; }
  bool started() const { return started_; }

 private:
  void _Post(bool visible) const;

  KtTask* (*task_root_)() = nullptr;
  int32_t cursor_ = 0;
  bool started_ = false;
  bool panel_ = false;
};
