#pragma once
// The panels of the debug main menu on the window thread: tasks under the
// task root that take the posted DebugMainPanelUpdates and draw their texts in
// the phase-3 hook (CheckerPanel's text drawing). Unlike the debug title's
// panels they draw no black backing and have no decided state; the cursor
// row stands on a red bar, under the white texts.
#include <vector>

#include "debug_menus/checker_panel.h"
#include "debug_menus/debug_main_menu.h"

// The texts a panel in `state` shows, in drawing order (none while hidden).
void AddDebugMainPanelLines(const DebugMainPanelUpdate& state, std::vector<CheckerLine>* lines);

// The cursor's bar of a panel in `state` on the 1920 x 1080 virtual screen:
// from 8 pixels above the cursor row's text line to 40 below it, across the
// panel's own width; false while hidden and for the panels without a cursor.
struct DebugMainBar {
  float left, top, right, bottom;
};
bool DebugMainPanelBar(const DebugMainPanelUpdate& state, DebugMainBar* bar);

class DebugMainPanelTask : public CheckerPanel {
 public:
  // The task name of each panel.
  static const char* NameOf(DebugMainPanel panel);

  DebugMainPanelTask(KtTask* parent, DebugMainPanel panel);

  // Takes the update's fields, applies its volumes and plays its sound.
  void Apply(const DebugMainPanelUpdate& update);
  const DebugMainPanelUpdate& state() const { return state_; }

  // The cursor's bar on the front 2D layer, then the texts over it.
  void PrePhase3() override;

 protected:
  void _AddLines(std::vector<CheckerLine>* lines) const override { AddDebugMainPanelLines(state_, lines); }

 private:
  DebugMainPanelUpdate state_;
};
