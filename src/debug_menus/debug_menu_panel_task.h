#pragma once
// A debug menu panel on the window thread: a task under the task root that
// draws a text menu on the front 2D layer in its phase-3 hook. The logic
// thread never writes its fields; it posts DebugPanelUpdates, which take
// effect at the start of the next window frame in posting order.
#include "debug_menus/debug_title_menu.h"
#include "kernel/task.h"

class DebugMenuPanelTask : public KtTask {
 public:
  DebugMenuPanelTask(KtTask* parent, const char* name) : KtTask(parent, name) {}

  // Takes the update's fields and plays its sound.
  void Apply(const DebugPanelUpdate& update);
  const DebugPanelUpdate& state() const { return state_; }

  void PrePhase3() override;

  // The colour of the cursor's bar: red, yellow once the row is decided.
  static uint32_t BarColor(const DebugPanelUpdate& state);

 private:
  DebugPanelUpdate state_;
};
