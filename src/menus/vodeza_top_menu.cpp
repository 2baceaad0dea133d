#include "menus/vodeza_top_menu.h"

#include "media/pad_input_manager.h"
#include "menus/vodeza_top_menu_panel.h"
#include "shell/menu_triggers.h"
#include "shell/render_command_queue.h"
#include "shell/wrapping_step.h"
#include "text/text_print.h"

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kGrey = 0xff808080u;

// Window thread only.
VodezaTopMenuPanel* g_panel = nullptr;

struct PanelCommand {
  KtTask* (*task_root)();
  int32_t visible;
  int32_t cursor;
};

void ShowPanel(void* payload) {
  const auto& c = *static_cast<const PanelCommand*>(payload);
  if (g_panel == nullptr) g_panel = new VodezaTopMenuPanel(c.task_root != nullptr ? c.task_root() : nullptr);
  g_panel->visible = c.visible;
  g_panel->cursor = c.cursor;
}

void RemovePanel(void*) {
  if (g_panel == nullptr) return;
  // A panel outside every tree has no server to free it.
  if (g_panel->GetParent() != nullptr) {
    g_panel->Kill();
  } else {
    g_panel->DestroyNow();
  }
  g_panel = nullptr;
}

}  // namespace

VodezaTopMenuPanel* GetVodezaTopMenuPanel() { return g_panel; }

std::vector<VodezaTopMenuPanel::Line> VodezaTopMenuPanel::Lines() const {
  std::vector<Line> lines;
  if (visible == 0) return lines;
  for (int32_t row = 0; row < 3; ++row) {
    lines.push_back(Line{kLabels[row], kFirstRowY + kRowPitch * float(row), row == cursor ? kWhite : kGrey});
  }
  return lines;
}

void VodezaTopMenuPanel::PrePhase3() {
  if (visible == 0) return;
  KtTextPushState();
  KtTextSetUserQueue(0);  // the overlay queue: over the frame, no depth test
  KtTextSetAlign(1);
  KtTextSetSingleLine(1);
  KtTextSetCharHeight(kRowHeight);
  for (const Line& line : Lines()) {
    KtTextSetColor(line.color);
    KtTextPrintNarrow(960.0f, line.y, line.text);
  }
  KtTextPopState();
}

VodezaMenuInput ReadVodezaMenuInput(const PadInputManager* input) {
  VodezaMenuInput in;
  if (input == nullptr) return in;
  // The directions as every menu reads them; decide and cancel are the
  // manager's own (with the mouse and their keyboard actions).
  const MenuTriggers triggers = ReadMenuTriggers(input);
  in.up = triggers.up;
  in.down = triggers.down;
  in.decide = input->IsDecideTrigger(1) != 0;
  in.cancel = input->IsCancelTrigger() != 0;
  return in;
}

void VodezaTopMenu::_Post(bool visible) const {
  const PanelCommand command{task_root_, visible ? 1 : 0, cursor_};
  RenderCommandQueue::Instance().Post(&ShowPanel, &command, sizeof command);
}

void VodezaTopMenu::Start() {
  cursor_ = 0;
  started_ = true;
  panel_ = true;
  _Post(true);
}

int32_t VodezaTopMenu::Step() { return Step(ReadVodezaMenuInput(PadInputManager::GetInstance())); }

int32_t VodezaTopMenu::Step(const VodezaMenuInput& input) {
  if (!started_) return kNone;
  if (input.decide) return kNewGame + cursor_;
  if (input.cancel) return kBack;
  const int32_t move = input.down ? 1 : input.up ? -1 : 0;
  // Only presses reach the menu: each one wraps at the ends.
  if (move != 0 && StepWrapping(&cursor_, move, 0, kEntryCount - 1, true)) _Post(true);
  return kNone;
}

void VodezaTopMenu::ReleaseFlash() {
  if (!panel_) return;
  RenderCommandQueue::Instance().Post(&RemovePanel, nullptr, 0);
  panel_ = false;
  started_ = false;
}
