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

  // The colour of a row's label: the cursor row red, yellow once decided
  // (the colours of the cursor bar), the others white.
  static uint32_t RowColor(const DebugPanelUpdate& state, int32_t row);

 private:
  DebugPanelUpdate state_;
};
