#pragma once
// The panels of the debug main menu on the window thread: tasks under the
// task root that take the posted DebugMainPanelUpdates and draw their texts in
// the phase-3 hook (CheckerPanel's text drawing). Unlike the debug title's
// panels they draw no black backing and have no decided state; the cursor row
// is drawn red.
#include <vector>

#include "debug_menus/checker_panel.h"
#include "debug_menus/debug_main_menu.h"

// The texts a panel in `state` shows, in drawing order (none while hidden).
void AddDebugMainPanelLines(const DebugMainPanelUpdate& state, std::vector<CheckerLine>* lines);

class DebugMainPanelTask : public CheckerPanel {
 public:
  // The task name of each panel.
  static const char* NameOf(DebugMainPanel panel);

  DebugMainPanelTask(KtTask* parent, DebugMainPanel panel);

  // Takes the update's fields, applies its volumes and plays its sound.
  void Apply(const DebugMainPanelUpdate& update);
  const DebugMainPanelUpdate& state() const { return state_; }

 protected:
  void _AddLines(std::vector<CheckerLine>* lines) const override { AddDebugMainPanelLines(state_, lines); }

 private:
  DebugMainPanelUpdate state_;
};
